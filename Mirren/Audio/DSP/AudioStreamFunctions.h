// Copies, mixes, clears, comparisons, fades and cross-fades of audio streams, shared by every
// filter. All of them run on the caller's thread and allocate nothing.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <cstdint>

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::Audio::DSP
{

// Shared rules. The caller keeps n within the streams involved. Reads honour the silent flag:
// a silent source, a missing source channel and a null source address all read as zeros.
// Writes go through the writable address, so a written stream is no longer silent. A target
// with increment 0 holds one float: copies, clears and additions store into it once (for
// sample 0), inversion negates it once, and fades and cross-fades overwrite it for every
// sample so that it ends with the last one. A null target address makes writes do nothing.

// RT: target = source for n samples. A silent source with n within it and n equal to the
// target's length only marks the target silent. Copying a stream onto itself, or onto a
// stream that reads the same address at the same stride, does nothing.
void CopyAudioStream(const IAudioStream& source, IAudioStream& target, int n) noexcept;
// RT: pairwise for the common channels; every further target channel receives the last source
// channel (a mono source spreads over all targets). Nothing at all for an empty source.
void CopyAudioStreams(const IConstAudioStreams& source, IAudioStreams& target, int n) noexcept;
// RT: pairwise for the common channels; every further target channel is cleared as
// ClearAudioStream does (all of them for an empty source).
void CopyAudioStreamsAndClearRest(const IConstAudioStreams& source, IAudioStreams& target,
                                  int n) noexcept;

// RT: target += source for n samples; nothing for a silent source or n below 1. Adding into a
// silent target adds into zeros.
void AddAudioStream(const IAudioStream& source, IAudioStream& target, int n) noexcept;
// RT: pairwise for the common channels; the last source channel is added into every further
// target channel.
void AddAudioStreams(const IConstAudioStreams& source, IAudioStreams& target, int n) noexcept;

// RT: n equal to the stream's length only marks it silent; otherwise n zeros are written and
// the stream is no longer silent.
void ClearAudioStream(IAudioStream& stream, int n) noexcept;
// RT: the same on a work stream held by its own type, inline (the owners of work streams clear
// them block after block): its one contiguous channel.
inline void ClearAudioStream(CDynamicAudioStream& stream, int n) noexcept
{
    if (n == stream.GetSamplesCount())
    {
        stream.SetSilent(true);
        return;
    }
    ZeroSamples(stream.GetData(), n, 1);
}
void ClearAudioStreams(IAudioStreams& streams, int n) noexcept;
// RT: zeroes every sample, then marks the stream silent.
void SilenceAudioStream(IAudioStream& stream) noexcept;
void SilenceAudioStreams(IAudioStreams& streams) noexcept;

// RT: true when flagged silent; otherwise, for increment 0, when there are no samples or the
// value is strictly below threshold in magnitude, and for any other increment when no sample
// exceeds threshold in magnitude.
[[nodiscard]] bool IsAudioStreamSilent(const IAudioStream& stream, float threshold) noexcept;
// RT: every stream silent; true for no streams.
[[nodiscard]] bool AreAudioStreamsSilent(const IConstAudioStreams& streams,
                                         float threshold) noexcept;
// RT: the number of samples up to and including the last one above threshold in magnitude (0
// for a silent stream; for increment 0, the whole length unless the value is below threshold).
[[nodiscard]] int GetAudioStreamTailLength(const IAudioStream& stream, float threshold) noexcept;
// RT: the longest tail of the streams; 0 for none.
[[nodiscard]] int GetAudioStreamsTailLength(const IConstAudioStreams& streams,
                                            float threshold) noexcept;

// RT: true when the first n samples match (a negative n compares the longer length); false
// when only one of the two is shorter than n. Samples match when equal or when either is not a
// number.
[[nodiscard]] bool AudioStreamEqual(const IAudioStream& first, const IAudioStream& second,
                                    int n) noexcept;
// RT: same count and every pair equal.
[[nodiscard]] bool AudioStreamsEqual(const IConstAudioStreams& first,
                                     const IConstAudioStreams& second, int n) noexcept;
// RT: the memory spans of the two streams (first to last sample) intersect.
[[nodiscard]] bool AudioStreamsOverlap(const IAudioStream& first,
                                       const IAudioStream& second) noexcept;

// RT: the common buffer start of a vector whose channels all lie within one frame of the
// lowest address (stride = the largest increment), or null; length receives the floats that
// the frames span.
[[nodiscard]] const float* GetInterleavedBuffer(const IConstAudioStreams& streams,
                                                int64_t* length = nullptr) noexcept;
// RT: offset of channel index within its frame of the interleaved buffer, or -1 when the index
// is outside the vector or the vector is not interleaved.
[[nodiscard]] int GetInterleavedOffset(const IConstAudioStreams& streams, int index) noexcept;

// RT: negates n samples of every stream by flipping the sign bit (0 becomes -0); a silent
// stream of exactly n samples is left alone.
void InvertAudioStreams(IAudioStreams& streams, int n) noexcept;
// RT: replaces every sample that is not a normal finite number (zeros, subnormals, infinities,
// NaNs) by +0 in every stream that is not silent.
void SanitizeAudioStreams(IAudioStreams& streams) noexcept;

// RT: target = source x g for every target channel, g starting at gain for each channel and
// moving by step after each sample, held to [0, 1] (a gain that is not a number counts as 0);
// curve, when given, maps g to the applied factor. The final g is written back to gain; true
// while it is strictly between 0 and 1. Results with a zero exponent field are stored as +0.
bool FadeAudioStreams(const IConstAudioStreams& source, IAudioStreams& target, int n,
                      float& gain, float step, const Math::IFunction* curve = nullptr) noexcept;
// RT: the same ramp walked from each stream's last sample towards its first.
bool FadeAudioStreamsBackwards(const IConstAudioStreams& source, IAudioStreams& target, int n,
                               float& gain, float step,
                               const Math::IFunction* curve = nullptr) noexcept;
// RT: target = a + g x (b - a), g moving by step after each sample and held to [0, 1] (a gain
// that is not a number counts as 0); the final g is written back; true while it is strictly
// between 0 and 1.
bool CrossfadeAudioStream(const IAudioStream& a, const IAudioStream& b, IAudioStream& target,
                          int n, float& gain, float step) noexcept;
// RT: the same for every target channel (at most maximumChannels when that is 0 or more), each
// starting at gain; a missing channel of a or b reads as zeros.
bool CrossfadeAudioStreams(const IConstAudioStreams& a, const IConstAudioStreams& b,
                           IAudioStreams& target, int n, float& gain, float step,
                           int maximumChannels = -1) noexcept;

} // namespace Mirren::Audio::DSP
