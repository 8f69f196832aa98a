// The steady actions of adjacent gain stages gathered for one block and applied channel by
// channel in a single pass, to the same bits as the stages one after the other.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/GainStage.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP
{

// Owned by a chain, used by its processing thread: Reserve off the audio thread, then per block
// Clear, one Add per stage in order and Apply, none of which allocates. A run kept (Keep) is
// applied again in later blocks without asking the stages, until Clear.
class CGainStageRun
{
public:
    // Not RT: room for runs of up to stagesCount stages over channelsCount streams.
    void Reserve(int32_t stagesCount, int32_t channelsCount);
    // RT: forgets the stages gathered so far, and that they were kept.
    void Clear() noexcept;
    // RT: the gathered actions hold for the blocks that follow, as long as nothing but this
    // run's Apply reaches the stages (their state then stays as the actions were read from it).
    void Keep() noexcept { isKept = true; }
    [[nodiscard]] bool IsKept() const noexcept { return isKept; }
    // RT: the next stage's steady action over the first width streams. False when the stage
    // wants its own Process for the block, would act beyond width or beyond the reserved room;
    // what was gathered is then to be dropped.
    [[nodiscard]] bool Add(const IGainStage& stage, int32_t width) noexcept;
    // RT: the gathered actions over the first streams of streams, samplesCount samples each.
    // False, touching nothing, when a stream that is scaled or silenced has no samples at a
    // stride of 1, or shares them with another such stream (the stages one after the other
    // would then see each other's writes).
    [[nodiscard]] bool Apply(IAudioStreams& streams, int32_t samplesCount) noexcept;
    // RT: the same over a view of the caller's, whose entries are read without virtual calls.
    [[nodiscard]] bool Apply(CAudioStreamsView& streams, int32_t samplesCount) noexcept;

private:
    template<class Streams>
    [[nodiscard]] bool ApplyTo(Streams& streams, int32_t samplesCount) noexcept;
    // Whether every touched stream can be written as Apply says, noting their samples in
    // streamData on the way.
    template<class Streams>
    [[nodiscard]] bool CanApply(Streams& streams) noexcept;
    [[nodiscard]] double* GetFactors(int32_t channel) noexcept
    {
        return factors.data() + static_cast<size_t>(channel) * static_cast<size_t>(maxStages);
    }

    int32_t maxStages = 0;
    int32_t maxChannels = 0;
    // The streams from 0 that some gathered stage acts on.
    int32_t touchedChannels = 0;
    bool isKept = false;
    // Per stream: whether a stage silenced it, and the factors of the stages after the last
    // silencing one, in order (maxStages per stream).
    std::vector<uint8_t> silenced;
    std::vector<int32_t> factorCounts;
    std::vector<double> factors;
    // Per stream, while Apply checks them: where its samples lie.
    std::vector<const float*> streamData;
    // One stage's factors as it reports them.
    std::vector<double> stageFactors;
};

} // namespace Mirren::Audio::DSP
