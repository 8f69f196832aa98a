// The oversampler's stage list: configuration, activation and clearing.
#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"

#include <cstddef>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

constexpr int kConfiguredOrder = 6;

} // namespace

COversampler::COversampler(int channels, int stageCount)
{
    Configure(channels, stageCount);
}

void COversampler::Configure(int channels, int stageCount)
{
    channels = channels > 0 ? channels : 0;
    stageCount = stageCount > 0 ? stageCount : 0;
    stages.resize(static_cast<size_t>(stageCount));
    for (CHalfBandStage& stage : stages)
    {
        stage.interpolator.SetChannelCount(channels);
        stage.decimator.SetChannelCount(channels);
        // Each filter is handed its own current set, so only the order is fixed here.
        stage.interpolator.Design(kConfiguredOrder, stage.interpolator.GetCoefficientSet());
        stage.decimator.Design(kConfiguredOrder, stage.decimator.GetCoefficientSet());
        stage.channelCount = channels;
    }
    // Every stage needs its own buffer: Run keeps a stage's second values there while the deeper
    // calls fill theirs.
    workBuffers.assign(static_cast<size_t>(stageCount),
                       std::vector<double>(static_cast<size_t>(channels), 0.0));
    activeCount = stageCount;
}

void COversampler::SetStages(int count, int order, uint8_t set)
{
    count = count > 0 ? count : 0;
    if (static_cast<size_t>(count) > stages.size())
    {
        // Beyond the configuration: new one-channel stages, so that Process stays in bounds.
        stages.resize(static_cast<size_t>(count));
        workBuffers.resize(static_cast<size_t>(count), std::vector<double>(1, 0.0));
    }
    // Only stages that were inactive are cleared. Going from 1 to 3 resets stages 1 and 2, while
    // stage 0 runs on with its history; a lower count resets nothing. The loop needs the former
    // activeCount, so that is updated afterwards.
    for (int index = activeCount; index < count; ++index)
    {
        CHalfBandStage& stage = stages[static_cast<size_t>(index)];
        stage.interpolator.ResetStates();
        stage.decimator.ResetStates();
    }
    activeCount = count;
    // Stages that were already active are designed again too, so that all of them share one order
    // and set.
    for (int index = 0; index < activeCount; ++index)
    {
        CHalfBandStage& stage = stages[static_cast<size_t>(index)];
        stage.interpolator.Design(order, set);
        stage.decimator.Design(order, set);
    }
}

void COversampler::ResetStates() noexcept
{
    // Inactive stages can be left alone, since SetStages clears them when they become active
    // again.
    for (int index = 0; index < activeCount; ++index)
    {
        CHalfBandStage& stage = stages[static_cast<size_t>(index)];
        stage.interpolator.ResetStates();
        stage.decimator.ResetStates();
    }
}

} // namespace Mirren::Audio::DSP::Algorithm
