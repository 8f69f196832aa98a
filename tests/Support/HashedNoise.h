// Reproducible noise for audio tests: the same value for the same channel and sample index, with
// no state carried from block to block, so that two runs over different block splits compare
// sample for sample.
#pragma once

namespace Mirren::Testing
{

// A value in [-0.5, 0.5); each channel has its own sequence.
[[nodiscard]] inline float HashedNoise(int channel, int sample)
{
    unsigned state =
        977u * static_cast<unsigned>(channel + 1) + 7919u * static_cast<unsigned>(sample);
    state ^= state >> 13;
    state *= 0x5bd1e995u;
    state ^= state >> 15;
    return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
}

} // namespace Mirren::Testing
