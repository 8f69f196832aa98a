// Measurements of the offline host's reports: where a signal reappears in another, and how loud
// a signal is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace Corvex::VST3Host
{

// The most frames of either signal that FindLag compares: the transform length stays within the
// framework FFT's limit, and a few seconds fix a lag.
inline constexpr int64_t kMaxCorrelatedFrames = 1 << 18;

// The lag l in [minLag, maxLag] at which output[t + l] best matches reference[t], by the largest
// cross-correlation over the first kMaxCorrelatedFrames of each; none when either signal is
// silent there or the range is empty. A negative lag is an output that starts inside the
// reference: output[t] is reference[t - l].
[[nodiscard]] std::optional<int64_t> FindLag(std::span<const float> reference,
                                             std::span<const float> output, int64_t maxLag,
                                             int64_t minLag = 0);

// How high a peak of the correlation must reach, as a share of the highest, for FindLagNear to
// take it for the expected lag. A periodic signal (a tone) matches itself a whole number of
// periods later about as well as at its true lag, and which of those peaks comes out highest
// depends on where the output starts and how its level moves; a lag off by a fraction of a
// period, or noise at another lag, comes nowhere near.
inline constexpr double kEqualPeakShare = 0.9;

// The lag at which output follows reference, as FindLag finds it, but expectedLag where the
// correlation has a peak there as high as kEqualPeakShare of the highest: the output then
// matches the reference delayed by expectedLag as well as at any other lag, as a periodic
// signal does at each whole period.
[[nodiscard]] std::optional<int64_t> FindLagNear(std::span<const float> reference,
                                                 std::span<const float> output, int64_t maxLag,
                                                 int64_t expectedLag, int64_t minLag = 0);

// The largest magnitude of the samples; 0 for none.
[[nodiscard]] float GetPeak(std::span<const float> samples) noexcept;

// 20 log10(peak), and -inf for 0.
[[nodiscard]] double ToDecibels(float peak) noexcept;

} // namespace Corvex::VST3Host
