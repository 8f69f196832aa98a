// The pitch effects' oversampled per-channel call: one sample of one channel raised through the
// oversampler's stages, processed at the top rate and brought back.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"

namespace Mirren::Audio::DSP::Algorithm
{

// RT: at level 0, leaf(channel, sample) replaces the sample; at level k, stage k − 1 of the
// oversampler interpolates the sample into two (the sample, then a zero), each goes through
// level k − 1, and the stage decimates the two results back into one. With S levels the leaf
// runs 2^S times per sample. level is held to the active stages; channel must be below the
// stages' channel count.
template<class Leaf>
[[nodiscard]] double ProcessOversampled(COversampler& oversampler, double sample, int channel,
                                        int level, Leaf& leaf) noexcept
{
    if (level > oversampler.GetActiveStages())
        level = oversampler.GetActiveStages();
    if (level <= 0)
    {
        leaf(channel, sample);
        return sample;
    }
    CHalfBandStage& stage = oversampler.GetStage(level - 1);
    const HalfBandPair pair = stage.interpolator.Interpolate(channel, sample);
    const double first = ProcessOversampled(oversampler, pair.first, channel, level - 1, leaf);
    const double second = ProcessOversampled(oversampler, pair.second, channel, level - 1, leaf);
    return stage.decimator.Decimate(channel, first, second);
}

} // namespace Mirren::Audio::DSP::Algorithm
