// Converts a whole clip to another sample rate.
#pragma once

namespace Mirren::Audio
{

namespace DSP
{
class IAudioData;
}

class CAudioData;

// A new clip at targetRate (owned by the caller), interleaved when the source is interleaved
// with more than one channel, planar otherwise. quality: 0 fastest, 2 best, anything else
// medium. Null for a source without channels or with a rate that is 0 or not a number, a
// target rate that is not above 0, or a converter error.
[[nodiscard]] CAudioData* ResampleAudioData(const DSP::IAudioData& source, double targetRate,
                                            int quality);

} // namespace Mirren::Audio
