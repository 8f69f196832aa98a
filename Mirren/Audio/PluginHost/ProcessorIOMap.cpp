// The slot channel map's stored form: its entries, their edits, reading and writing, and
// equality.
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <algorithm>
#include <utility>

namespace Mirren::Audio::DSP
{

namespace
{

// Serialize and DeSerialize share these names, so renaming one leaves data stored under the old
// name unread.
constexpr char kInputsCountEntry[] = "inputsCount";
constexpr char kOutputsCountEntry[] = "outputsCount";
constexpr char kInputsMapEntry[] = "inputsMap";
constexpr char kOutputsMapEntry[] = "outputsMap";
constexpr char kMuteEntry[] = "muteUnusedChannels";

// Growth is filled with -1 and excess entries are cut: {0, 1} fitted to 4 becomes {0, 1, -1, -1},
// fitted to 1 it becomes {0}. An automatic side, with its count of -1, gets an empty map.
void FitSlotMap(std::vector<int32_t>& map, int32_t count)
{
    map.resize(count < 0 ? 0 : static_cast<size_t>(count), -1);
}

// reverse[j] = the highest plug-in channel among the first count entries that names j.
void FillReverseSlotMap(std::vector<int32_t>& reverse, const std::vector<int32_t>& map,
                        int32_t count)
{
    // Only the contents are renewed here; the caller must have sized reverse, and channels past
    // its end are skipped.
    std::fill(reverse.begin(), reverse.end(), -1);
    // Map length and count can differ after DeSerialize, which takes each from its own stored
    // value, so the shorter one bounds the walk.
    const size_t used = std::min(map.size(), static_cast<size_t>(std::max(count, 0)));
    for (size_t index = 0; index < used; ++index)
    {
        // Later entries overwrite earlier ones: map {1, 1} with a reverse of size 2 gives {-1, 1}.
        const int32_t channel = map[index];
        if (channel >= 0 && static_cast<size_t>(channel) < reverse.size())
            reverse[static_cast<size_t>(channel)] = static_cast<int32_t>(index);
    }
}

// Sizes the reverse map exactly to the highest channel named, then fills it: {0, 3} gives {0, -1,
// -1, 1}. With no channel named, highest stays -1 and the reverse map is empty.
void RebuildReverseSlotMap(std::vector<int32_t>& reverse, const std::vector<int32_t>& map,
                           int32_t count)
{
    const size_t used = std::min(map.size(), static_cast<size_t>(std::max(count, 0)));
    int32_t highest = -1;
    for (size_t index = 0; index < used; ++index)
        highest = std::max(highest, map[index]);
    reverse.assign(static_cast<size_t>(highest + 1), -1);
    FillReverseSlotMap(reverse, map, count);
}

// A new count for one side; false when nothing changes.
bool SetSlotMapCount(int32_t& count, std::vector<int32_t>& map, std::vector<int32_t>& reverse,
                     int32_t newCount)
{
    // An excessive count is ignored here, while SetInputs and SetOutputs clamp it to kMaxChannels.
    if (newCount > CProcessorIOMap::kMaxChannels)
        return false;
    // All negative counts become -1 before the comparison, so setting -5 on an automatic side
    // counts as no change.
    newCount = std::max(newCount, -1);
    if (newCount == count)
        return false;
    // Must be taken before count is overwritten, as it decides between the identity map and
    // keeping the old entries.
    const bool wasAutomatic = count < 0;
    count = newCount;
    FitSlotMap(map, count);
    if (wasAutomatic)
    {
        for (size_t index = 0; index < map.size(); ++index)
            map[index] = static_cast<int32_t>(index);
        // The identity map is its own inverse. In the other branch reverse keeps its size and is
        // only refilled, which drops the entries the new count cut off; going back to automatic
        // leaves it all -1.
        reverse = map;
    }
    else
        FillReverseSlotMap(reverse, map, count);
    return true;
}

void SetSlotMapEntry(std::vector<int32_t>& map, std::vector<int32_t>& reverse, int32_t count,
                     int32_t index, int32_t channel)
{
    // An automatic side has an empty map, so every index is refused there until a count is set.
    if (index < 0 || static_cast<size_t>(index) >= map.size() ||
        channel >= CProcessorIOMap::kMaxChannels)
        return;
    // With -1 as the lowest value, channel + 1 below cannot be negative before its conversion to
    // size_t.
    channel = std::max(channel, -1);
    map[static_cast<size_t>(index)] = channel;
    // The reverse map only grows here; trailing -1 entries left by an earlier, higher channel read
    // the same as a lookup beyond its end.
    if (reverse.size() < static_cast<size_t>(channel + 1))
        reverse.resize(static_cast<size_t>(channel + 1), -1);
    // A full refill is needed because the channel this entry gives up may pass to another one.
    // With map {2, 2}, reverse[2] is 1; moving entry 1 to channel 0 must turn reverse[2] into 0.
    FillReverseSlotMap(reverse, map, count);
}

int32_t GetSlotMapEntry(const std::vector<int32_t>& map, int32_t count, int32_t index)
{
    if (count < 0 || index < 0 || static_cast<size_t>(index) >= map.size())
        return -1;
    return map[static_cast<size_t>(index)];
}

// New map entries name no channel.
class CNoChannel : public Core::TIArgCommand<int32_t&>
{
public:
    void Execute(int32_t& channel) override { channel = -1; }
};

// The entries of one map as a nested object under the framework's list convention (prefix +
// "Count", then prefix + index); a stored count or channel beyond any slot's is refused.
class CSlotMapEntries : public virtual Serialization::ISerializable
{
public:
    // Keeps the pointer and the reference, so the prefix text and the map must outlive this
    // object.
    CSlotMapEntries(const char* prefix, std::vector<int32_t>& map) : prefix(prefix), map(map) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return Serialization::TStdContainerSerializer<int32_t>(map, prefix).Serialize(stream);
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // The count is checked before the container reader gets the stream. A missing count is no
        // refusal; the reader then decides the result.
        Core::CCharString name;
        Serialization::FormatContainerCountName(prefix, name);
        int32_t count = 0;
        if (stream.ReadInt32(name.c_str(), count) &&
            (count < 0 || count > CProcessorIOMap::kMaxChannels))
        {
            isRefused = true;
            return false;
        }
        // Declared before the reader that is given its address, so that it outlives it.
        CNoChannel noChannel;
        Serialization::TStdContainerDeSerializer<int32_t> reader(map, prefix, &noChannel);
        const bool isRead = reader.DeSerialize(stream);
        // An entry sizes the reverse map: a channel no slot has refuses the whole map.
        for (const int32_t channel : map)
        {
            // Negative entries pass, since the reverse fill skips them. The check also runs after
            // a failed read, so a channel out of range is reported as a refusal and not as a plain
            // failure.
            if (channel >= CProcessorIOMap::kMaxChannels)
            {
                isRefused = true;
                return false;
            }
        }
        return isRead;
    }

    // A stored count or entry beyond any slot's channels was met.
    [[nodiscard]] bool IsRefused() const noexcept { return isRefused; }

private:
    const char* prefix;
    std::vector<int32_t>& map;
    // Never set back to false, so each read needs a fresh object, as in DeSerialize.
    bool isRefused = false;
};

} // namespace

CProcessorIOMap::CProcessorIOMap() = default;
// The views and spare streams are not copied; FitRuntime sizes this object's own. A new stored
// field must be added both here and in operator=.
CProcessorIOMap::CProcessorIOMap(const CProcessorIOMap& other)
    : inputsCount(other.inputsCount), outputsCount(other.outputsCount), inputsMap(other.inputsMap),
      outputsMap(other.outputsMap), muteUnusedChannels(other.muteUnusedChannels),
      reverseInputs(other.reverseInputs), reverseOutputs(other.reverseOutputs)
{
    FitRuntime();
}

CProcessorIOMap& CProcessorIOMap::operator=(const CProcessorIOMap& other)
{
    if (this == &other)
        return *this;
    inputsCount = other.inputsCount;
    outputsCount = other.outputsCount;
    inputsMap = other.inputsMap;
    outputsMap = other.outputsMap;
    muteUnusedChannels = other.muteUnusedChannels;
    reverseInputs = other.reverseInputs;
    reverseOutputs = other.reverseOutputs;
    FitRuntime();
    return *this;
}

CProcessorIOMap::~CProcessorIOMap() = default;

void CProcessorIOMap::SetInputs(int32_t count, std::vector<int32_t> map)
{
    // Clamped, not ignored: 300 becomes 256, and any negative count becomes -1.
    inputsCount = count < 0 ? -1 : std::min(count, kMaxChannels);
    inputsMap = std::move(map);
    FitSlotMap(inputsMap, inputsCount);
    // The highest entry sizes the reverse map, so entries from kMaxChannels up become -1 before
    // the rebuild.
    for (int32_t& entry : inputsMap)
        entry = entry >= kMaxChannels ? -1 : entry;
    RebuildReverseMaps();
    FitRuntime();
}

void CProcessorIOMap::SetOutputs(int32_t count, std::vector<int32_t> map)
{
    outputsCount = count < 0 ? -1 : std::min(count, kMaxChannels);
    outputsMap = std::move(map);
    FitSlotMap(outputsMap, outputsCount);
    for (int32_t& entry : outputsMap)
        entry = entry >= kMaxChannels ? -1 : entry;
    RebuildReverseMaps();
    FitRuntime();
}

void CProcessorIOMap::Reset() noexcept
{
    inputsCount = -1;
    outputsCount = -1;
    inputsMap.clear();
    outputsMap.clear();
    reverseInputs.clear();
    reverseOutputs.clear();
    muteUnusedChannels = false;
    FitRuntime();
}

void CProcessorIOMap::SetInputsCount(int32_t count)
{
    // The views depend only on the counts, so an unchanged or ignored count needs no refit.
    if (SetSlotMapCount(inputsCount, inputsMap, reverseInputs, count))
        FitRuntime();
}

void CProcessorIOMap::SetOutputsCount(int32_t count)
{
    if (SetSlotMapCount(outputsCount, outputsMap, reverseOutputs, count))
        FitRuntime();
}

int32_t CProcessorIOMap::GetInputMap(int32_t index) const noexcept
{
    return GetSlotMapEntry(inputsMap, inputsCount, index);
}

int32_t CProcessorIOMap::GetOutputMap(int32_t index) const noexcept
{
    return GetSlotMapEntry(outputsMap, outputsCount, index);
}

void CProcessorIOMap::SetInputMap(int32_t index, int32_t channel)
{
    // Changing an entry leaves the count alone, so no FitRuntime is needed.
    SetSlotMapEntry(inputsMap, reverseInputs, inputsCount, index, channel);
}

void CProcessorIOMap::SetOutputMap(int32_t index, int32_t channel)
{
    SetSlotMapEntry(outputsMap, reverseOutputs, outputsCount, index, channel);
}

// Reads the answer from the reverse map instead of searching. When several inputs read one
// channel, the highest is returned: map {0, 0} gives 1 for channel 0.
int32_t CProcessorIOMap::GetInputReader(int32_t slotChannel) const noexcept
{
    if (slotChannel < 0 || static_cast<size_t>(slotChannel) >= reverseInputs.size())
        return -1;
    return reverseInputs[static_cast<size_t>(slotChannel)];
}

// An automatic side gives -1 for every channel, so Process does not ask here in that case.
int32_t CProcessorIOMap::GetOutputSource(int32_t slotChannel) const noexcept
{
    if (slotChannel < 0 || static_cast<size_t>(slotChannel) >= reverseOutputs.size())
        return -1;
    return reverseOutputs[static_cast<size_t>(slotChannel)];
}

void CProcessorIOMap::RebuildReverseMaps()
{
    RebuildReverseSlotMap(reverseInputs, inputsMap, inputsCount);
    RebuildReverseSlotMap(reverseOutputs, outputsMap, outputsCount);
}

void CProcessorIOMap::FitRuntime()
{
    // The -1 of an automatic side becomes 0: such a side runs through the leading streams in
    // Process and needs no view entries.
    const int inputs = std::max(inputsCount, 0);
    const int outputs = std::max(outputsCount, 0);
    if (inputView.GetCapacity() != inputs)
        inputView.Reserve(inputs);
    if (outputView.GetCapacity() != outputs)
        outputView.Reserve(outputs);
    // spareView and spareStreams must keep the same size, as Process takes its loop bound from the
    // view's capacity and indexes the streams with it.
    if (spareView.GetCapacity() != outputs)
        spareView.Reserve(outputs);
    spareStreams.resize(static_cast<size_t>(outputs));
}

bool CProcessorIOMap::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isWritten = stream.WriteInt32(kInputsCountEntry, inputsCount);
    // The call stands before isWritten in the &&, so later items are still written after one has
    // failed.
    isWritten = stream.WriteInt32(kOutputsCountEntry, outputsCount) && isWritten;
    // CSlotMapEntries serves both directions and therefore holds a non-const reference; only its
    // const Serialize is used here.
    auto& self = const_cast<CProcessorIOMap&>(*this);
    if (inputsCount >= 0)
        isWritten =
            stream.WriteObject(kInputsMapEntry, CSlotMapEntries("in", self.inputsMap)) && isWritten;
    if (outputsCount >= 0)
        isWritten = stream.WriteObject(kOutputsMapEntry, CSlotMapEntries("out", self.outputsMap)) &&
                    isWritten;
    return stream.WriteBool(kMuteEntry, muteUnusedChannels) && isWritten;
}

bool CProcessorIOMap::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    // Starting from the current counts lets a stream without them keep the present values.
    int32_t readInputs = inputsCount;
    int32_t readOutputs = outputsCount;
    bool isRead = stream.ReadInt32(kInputsCountEntry, readInputs);
    isRead = stream.ReadInt32(kOutputsCountEntry, readOutputs) && isRead;
    if (readInputs > kMaxChannels || readOutputs > kMaxChannels)
        return false;
    // Read into copies, so that a refused map leaves this one as it was.
    std::vector<int32_t> readInputsMap = inputsMap;
    std::vector<int32_t> readOutputsMap = outputsMap;
    if (readInputs >= 0)
    {
        CSlotMapEntries entries("in", readInputsMap);
        // A refusal ends the read with nothing changed; any other failure, such as a missing map,
        // only lowers the result and the read goes on.
        if (!stream.ReadObject(kInputsMapEntry, entries))
        {
            if (entries.IsRefused())
                return false;
            isRead = false;
        }
    }
    else
        readInputsMap.clear();
    if (readOutputs >= 0)
    {
        CSlotMapEntries entries("out", readOutputsMap);
        if (!stream.ReadObject(kOutputsMapEntry, entries))
        {
            if (entries.IsRefused())
                return false;
            isRead = false;
        }
    }
    else
        readOutputsMap.clear();
    // From here on the object changes, and the reverse maps and views must follow the new counts
    // and maps.
    inputsCount = readInputs < 0 ? -1 : readInputs;
    outputsCount = readOutputs < 0 ? -1 : readOutputs;
    inputsMap = std::move(readInputsMap);
    outputsMap = std::move(readOutputsMap);
    RebuildReverseMaps();
    FitRuntime();
    if (!stream.ReadBool(kMuteEntry, muteUnusedChannels) && !isIncremental)
        muteUnusedChannels = false;
    // Unlike the early returns, a false here comes after the values that could be read were taken
    // over.
    return isRead || isIncremental;
}

bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const noexcept
{
    // The reverse maps are left out because equal maps can have reverse maps of different length:
    // setting entry 0 to channel 5 and back to 0 leaves six entries where a rebuild makes one.
    return inputsCount == other.inputsCount && outputsCount == other.outputsCount &&
           inputsMap == other.inputsMap && outputsMap == other.outputsMap &&
           muteUnusedChannels == other.muteUnusedChannels;
}

} // namespace Mirren::Audio::DSP
