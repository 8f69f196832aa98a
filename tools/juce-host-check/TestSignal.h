// The audio the host check feeds its instances and the comparisons it makes of what comes back:
// planar float channels, finite samples, identical renders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvex::JuceHostCheck
{

// Planar audio: one vector of samples per channel, all of one length.
using CAudio = std::vector<std::vector<float>>;

// Noise about 12 dB below full scale, different on every channel and the same for the same seed.
[[nodiscard]] CAudio MakeTestSignal(int channelsCount, int samplesCount, uint32_t seed);

// A pattern no plug-in writes by chance (a fixed odd value with the channel in it), for output
// buffers that must be overwritten.
[[nodiscard]] float GetFillPattern(int channel) noexcept;

// The first NaN or infinity, as "channel C sample S is V"; none when every sample is finite.
[[nodiscard]] std::optional<std::string> FindNonFinite(const CAudio& audio);

// The first sample where actual differs from expected (or a count of channels or samples that
// differs), with the number of differing samples; none when both are sample for sample equal.
[[nodiscard]] std::optional<std::string> FindDifference(const CAudio& expected,
                                                        const CAudio& actual);

// True when every sample of the channel is exactly 0.
[[nodiscard]] bool IsSilent(const std::vector<float>& channel) noexcept;

// Block lengths from 1 to maxBlockSamples, as a host that follows its timeline's edits and
// loops hands them: the shortest and longest first, then a fixed pseudo-random walk.
[[nodiscard]] std::vector<int> MakeVaryingBlockLengths(int maxBlockSamples);

} // namespace Corvex::JuceHostCheck
