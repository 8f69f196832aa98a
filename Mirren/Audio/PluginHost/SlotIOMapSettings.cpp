// The slot channel map's stored form: its entries, reading and writing, and equality.
#include "Mirren/Audio/PluginHost/SlotIOMapSettings.h"

#include "Mirren/Serialization/DataStream.h"

#include <cstdio>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr char kInputsCountEntry[] = "inputsCount";
constexpr char kOutputsCountEntry[] = "outputsCount";
constexpr char kInputsMapEntry[] = "inputsMap";
constexpr char kOutputsMapEntry[] = "outputsMap";
constexpr char kMuteEntry[] = "muteUnusedChannels";

void FitSlotMap(std::vector<int32_t>& map, int32_t count)
{
    // Growing fills with -1 and shrinking cuts the tail: {3, 4} fitted to 3 becomes {3, 4, -1},
    // fitted to 1 becomes {3}. A count of -1 gives size 0, which keeps the map of an automatic
    // side empty.
    map.resize(count < 0 ? 0 : static_cast<size_t>(count), -1);
}

// The entries of one map as a nested object: prefix + "Count", then prefix + index.
class CSlotMapEntries : public virtual Serialization::ISerializable
{
public:
    // Both the prefix and the map are borrowed, so the object may only be used while they live;
    // DeSerialize writes straight into the caller's vector.
    CSlotMapEntries(const char* prefix, std::vector<int32_t>& map) : prefix(prefix), map(map) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        char name[48];
        (void)std::snprintf(name, sizeof(name), "%sCount", prefix);
        bool isWritten = stream.WriteInt32(name, static_cast<int32_t>(map.size()));
        for (size_t index = 0; index < map.size(); ++index)
        {
            (void)std::snprintf(name, sizeof(name), "%s%zu", prefix, index);
            // The write stands left of &&, so the remaining entries are still written after one
            // has failed, and the failure is kept in the result.
            isWritten = stream.WriteInt32(name, map[index]) && isWritten;
        }
        return isWritten;
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        char name[48];
        (void)std::snprintf(name, sizeof(name), "%sCount", prefix);
        int32_t count = 0;
        // Without a count the map is left as it was, which an incremental stream accepts and a
        // full one reports as a failure.
        if (!stream.ReadInt32(name, count))
            return stream.IsIncremental();
        // The bound is tested before the map is sized, so a damaged count such as 2000000000
        // neither allocates memory nor touches the old entries.
        if (count < 0 || count > CSlotIOMapSettings::kMaxChannels)
            return false;
        // Once a count is present the old entries are all dropped, even on an incremental stream.
        map.assign(static_cast<size_t>(count), -1);
        bool isRead = true;
        for (size_t index = 0; index < map.size(); ++index)
        {
            (void)std::snprintf(name, sizeof(name), "%s%zu", prefix, index);
            isRead = stream.ReadInt32(name, map[index]) && isRead;
        }
        return isRead || stream.IsIncremental();
    }

private:
    const char* prefix;
    std::vector<int32_t>& map;
};

} // namespace

CSlotIOMapSettings::CSlotIOMapSettings() = default;
CSlotIOMapSettings::CSlotIOMapSettings(const CSlotIOMapSettings& other) = default;
CSlotIOMapSettings& CSlotIOMapSettings::operator=(const CSlotIOMapSettings& other) = default;
CSlotIOMapSettings::~CSlotIOMapSettings() = default;

void CSlotIOMapSettings::SetInputs(int32_t count, std::vector<int32_t> map)
{
    // Every negative count is stored as -1, so two automatic sides set with -5 and -1 compare
    // equal. The count must be settled before FitSlotMap uses it.
    inputsCount = count < 0 ? -1 : count;
    inputsMap = std::move(map);
    FitSlotMap(inputsMap, inputsCount);
}

void CSlotIOMapSettings::SetOutputs(int32_t count, std::vector<int32_t> map)
{
    outputsCount = count < 0 ? -1 : count;
    outputsMap = std::move(map);
    FitSlotMap(outputsMap, outputsCount);
}

void CSlotIOMapSettings::Reset() noexcept
{
    inputsCount = -1;
    outputsCount = -1;
    inputsMap.clear();
    outputsMap.clear();
    muteUnusedChannels = false;
}

bool CSlotIOMapSettings::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isWritten = stream.WriteInt32(kInputsCountEntry, inputsCount);
    isWritten = stream.WriteInt32(kOutputsCountEntry, outputsCount) && isWritten;
    // CSlotMapEntries holds a non-const map reference because its DeSerialize fills it; only its
    // Serialize runs here, which just reads the map, so the const promise holds.
    auto& self = const_cast<CSlotIOMapSettings&>(*this);
    if (inputsCount >= 0)
        isWritten = stream.WriteObject(kInputsMapEntry, CSlotMapEntries("in", self.inputsMap)) &&
                    isWritten;
    if (outputsCount >= 0)
        isWritten =
            stream.WriteObject(kOutputsMapEntry, CSlotMapEntries("out", self.outputsMap)) &&
            isWritten;
    return stream.WriteBool(kMuteEntry, muteUnusedChannels) && isWritten;
}

bool CSlotIOMapSettings::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    // The counts are read into locals and both are checked before either is stored: an outputs
    // count of 1025 returns false with the inputs side unchanged too.
    int32_t readInputs = inputsCount;
    int32_t readOutputs = outputsCount;
    bool isRead = stream.ReadInt32(kInputsCountEntry, readInputs);
    isRead = stream.ReadInt32(kOutputsCountEntry, readOutputs) && isRead;
    if (readInputs > kMaxChannels || readOutputs > kMaxChannels)
        return false;
    inputsCount = readInputs < 0 ? -1 : readInputs;
    outputsCount = readOutputs < 0 ? -1 : readOutputs;
    if (inputsCount >= 0)
    {
        CSlotMapEntries entries("in", inputsMap);
        isRead = stream.ReadObject(kInputsMapEntry, entries) && isRead;
    }
    else
        inputsMap.clear();
    if (outputsCount >= 0)
    {
        CSlotMapEntries entries("out", outputsMap);
        isRead = stream.ReadObject(kOutputsMapEntry, entries) && isRead;
    }
    else
        outputsMap.clear();
    if (!stream.ReadBool(kMuteEntry, muteUnusedChannels) && !isIncremental)
        muteUnusedChannels = false;
    // On an incremental stream a nested map refused for its length does not fail the whole read;
    // only the check of the two counts above does.
    return isRead || isIncremental;
}

bool CSlotIOMapSettings::operator==(const CSlotIOMapSettings& other) const noexcept
{
    // The maps are compared entry by entry in order, so equal counts with different channel
    // assignments are unequal.
    return inputsCount == other.inputsCount && outputsCount == other.outputsCount &&
           inputsMap == other.inputsMap && outputsMap == other.outputsMap &&
           muteUnusedChannels == other.muteUnusedChannels;
}

} // namespace Mirren::Audio::PluginHost
