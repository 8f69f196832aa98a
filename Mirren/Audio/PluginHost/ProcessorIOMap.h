// A plug-in slot's channel map: the counts, the map entries and the mute flag that a slot saves
// with its plug-in and compares, and the routing of one block through them, with the face of it
// that the hosting filters use on the audio thread (ProcessorIOMapInterface.h).
#pragma once

#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/EmptyStream.h"
#include "Mirren/Audio/DSP/ProcessorIOMapInterface.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP
{

// A count of -1 means the side follows the plug-in (automatic); the map of such a side is
// empty. Edits run off the audio thread and never during Process; Process takes no lock and
// allocates nothing (the stream views are sized when the counts change or the map is read).
class CProcessorIOMap : public virtual Serialization::ISerializable, public IProcessorIOMap
{
public:
    CProcessorIOMap();
    CProcessorIOMap(const CProcessorIOMap& other);
    CProcessorIOMap& operator=(const CProcessorIOMap& other);
    ~CProcessorIOMap() override;

    [[nodiscard]] int32_t GetInputsCount() const noexcept override { return inputsCount; }
    [[nodiscard]] int32_t GetOutputsCount() const noexcept override { return outputsCount; }
    // No effect for the current count. Leaving automatic gives the identity map; otherwise new
    // entries read -1 and the map is cut to the count. Counts beyond kMaxChannels are ignored.
    void SetInputsCount(int32_t count);
    void SetOutputsCount(int32_t count);
    // The entry of plug-in channel index; -1 for an automatic side or an index beyond the map.
    [[nodiscard]] int32_t GetInputMap(int32_t index) const noexcept;
    [[nodiscard]] int32_t GetOutputMap(int32_t index) const noexcept;
    // Ignored for an index beyond the map or a channel beyond kMaxChannels; -1 means none.
    void SetInputMap(int32_t index, int32_t channel);
    void SetOutputMap(int32_t index, int32_t channel);
    // The plug-in input reading slotChannel; -1 when none, or beyond the map.
    [[nodiscard]] int32_t GetInputReader(int32_t slotChannel) const noexcept;
    [[nodiscard]] int32_t GetOutputSource(int32_t slotChannel) const noexcept override;
    // False only when both sides are automatic.
    [[nodiscard]] bool IsCustom() const noexcept { return inputsCount >= 0 || outputsCount >= 0; }
    // Per plug-in input: the slot input feeding it; per plug-in output: the slot output it
    // feeds; -1 for none.
    [[nodiscard]] const std::vector<int32_t>& GetInputsMap() const noexcept { return inputsMap; }
    [[nodiscard]] const std::vector<int32_t>& GetOutputsMap() const noexcept { return outputsMap; }
    [[nodiscard]] bool IsMuteUnusedChannels() const noexcept override { return muteUnusedChannels; }
    // A negative count makes the side automatic and empties its map; map entries beyond the
    // count are dropped and missing ones read -1.
    void SetInputs(int32_t count, std::vector<int32_t> map);
    void SetOutputs(int32_t count, std::vector<int32_t> map);
    void SetMuteUnusedChannels(bool isMuting) noexcept { muteUnusedChannels = isMuting; }
    // Both sides automatic, flag off.
    void Reset() noexcept;

    // RT: runs processor for the context's block through the map. spareOutputs (may be null)
    // are the caller's scratch streams of the block's length: a plug-in output bound for a slot
    // channel that another plug-in input still reads, in place, is written there first and
    // copied afterwards. The limits (-1: none) cap the plug-in channels of an automatic side.
    void Process(Plugin::IAudioProcessor& processor, const DSP::CProcessContext& context,
                 DSP::IAudioStreams* spareOutputs, int32_t maxInputs,
                 int32_t maxOutputs) noexcept override;
    // RT: the same without scratch streams of the caller's.
    void Process(Plugin::IAudioProcessor& processor, const DSP::CProcessContext& context,
                 int32_t maxInputs, int32_t maxOutputs) noexcept;

    // "inputsCount", "outputsCount", "inputsMap" (only when inputsCount >= 0: "inCount" and
    // "in0", "in1"...), "outputsMap" (likewise with "out"), "muteUnusedChannels". True when
    // every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads that form; a stored count, map length or entry beyond kMaxChannels is refused and
    // leaves the map as it was. True
    // when the counts and the due maps were read, or the stream is incremental; the flag does
    // not count (missing, a full stream turns it off).
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] bool operator==(const CProcessorIOMap& other) const noexcept;
    [[nodiscard]] bool operator!=(const CProcessorIOMap& other) const noexcept
    {
        return !(*this == other);
    }

    // More channels than any host gives a slot.
    static constexpr int32_t kMaxChannels = 256;

private:
    // Sizes the views and the spare streams to the counts.
    void FitRuntime();
    // Reverse maps sized past the highest channel the maps name, then filled.
    void RebuildReverseMaps();

    int32_t inputsCount = -1;
    int32_t outputsCount = -1;
    std::vector<int32_t> inputsMap;
    std::vector<int32_t> outputsMap;
    bool muteUnusedChannels = false;

    // Rebuilt from the fields above; neither stored nor compared.
    std::vector<int32_t> reverseInputs;
    std::vector<int32_t> reverseOutputs;
    DSP::CConstAudioStreamsView inputView;
    DSP::CAudioStreamsView outputView;
    std::vector<DSP::CEmptyStream> spareStreams;
    DSP::CAudioStreamsView spareView;
};

} // namespace Mirren::Audio::DSP
