// Processing at two, four or more times the host rate: a chain of halfband stages that raises
// each channel's rate, runs a per-sample processor there and brings the result back.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/HalfBandFilter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// One factor of two: the interpolator (gain 1) up, the decimator (gain 0.5) down, over
// channelCount channels.
struct CHalfBandStage
{
    CHalfBandFilter interpolator{1.0};
    CHalfBandFilter decimator{0.5};
    int channelCount = 1;
};

// Stage 0 works at the highest rate, the last active stage at the host rate. Stages beyond the
// active count keep their channels and coefficients, so lowering the count and raising it again
// finds them, cleared. Not thread-safe: one owner at a time.
class COversampler
{
public:
    COversampler() = default;
    // Not RT: Configure(channels, stageCount).
    COversampler(int channels, int stageCount);

    // Not RT: stageCount stages for channels channels, all active, designed with order 6 of
    // each filter's current set, with their work buffers.
    void Configure(int channels, int stageCount);
    // RT within the configured stage count: count stages active; stages that become active start
    // cleared; every active stage designed with order and set. More stages than configured
    // allocate and serve one channel.
    void SetStages(int count, int order, uint8_t set);
    // RT: both filters of every active stage cleared.
    void ResetStates() noexcept;

    // RT: processor.Evaluate(double) runs on each channel of frame (processor.GetChannelCount()
    // of them at the innermost depth) at 2^depth times the frame's rate. depth is held to the
    // active stages.
    template<class Processor>
    void Process(Processor& processor, double* frame, int depth) noexcept
    {
        if (depth > activeCount)
            depth = activeCount;
        Run(processor, frame, depth);
    }

    [[nodiscard]] int GetActiveStages() const noexcept { return activeCount; }
    [[nodiscard]] int GetConfiguredStages() const noexcept
    {
        return static_cast<int>(stages.size());
    }
    [[nodiscard]] const CHalfBandStage& GetStage(int index) const noexcept
    {
        return stages[static_cast<size_t>(index)];
    }
    // For per-channel callers that run a stage's filters themselves.
    [[nodiscard]] CHalfBandStage& GetStage(int index) noexcept
    {
        return stages[static_cast<size_t>(index)];
    }

private:
    template<class Processor>
    void Run(Processor& processor, double* frame, int depth) noexcept
    {
        if (depth <= 0)
        {
            const int count = processor.GetChannelCount();
            for (int c = 0; c < count; ++c)
                frame[c] = processor.Evaluate(frame[c]);
            return;
        }
        const auto k = static_cast<size_t>(depth - 1);
        CHalfBandStage& stage = stages[k];
        double* second = workBuffers[k].data();
        for (int c = 0; c < stage.channelCount; ++c)
        {
            const HalfBandPair pair = stage.interpolator.Interpolate(c, frame[c]);
            frame[c] = pair.first;
            second[c] = pair.second;
        }
        Run(processor, frame, depth - 1);
        Run(processor, second, depth - 1);
        for (int c = 0; c < stage.channelCount; ++c)
            frame[c] = stage.decimator.Decimate(c, frame[c], second[c]);
    }

    std::vector<CHalfBandStage> stages;
    // Per stage, the second high-rate value of every channel while the stage is open.
    std::vector<std::vector<double>> workBuffers;
    int activeCount = 0;
};

} // namespace Mirren::Audio::DSP::Algorithm
