// Flushing of values too small to matter, so that decaying filter states and gains never reach
// the slow subnormal arithmetic of the processor: the effects call it on every frame output and
// wherever they store a value derived from a parameter that can become tiny.
#pragma once

#include <bit>
#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{

// RT: +0 for a float whose exponent field is 0 (subnormals and both zeros, below 2^-126 in
// magnitude); any other value, infinities and NaNs included, unchanged.
[[nodiscard]] inline float FlushDenormal(float value) noexcept
{
    constexpr uint32_t kExponentMask = 0x7F800000u;
    return (std::bit_cast<uint32_t>(value) & kExponentMask) == 0 ? 0.0f : value;
}

// RT: +0 for a double whose exponent field is 0 or 1 (below 2^-1021 in magnitude); any other
// value unchanged. The smallest normal binade goes too: a state decaying there would turn
// subnormal on its next step.
[[nodiscard]] inline double FlushDenormal(double value) noexcept
{
    constexpr int kExponentShift = 52;
    constexpr uint64_t kExponentField = 0x7FFu;
    const uint64_t exponent = (std::bit_cast<uint64_t>(value) >> kExponentShift) & kExponentField;
    return exponent <= 1u ? 0.0 : value;
}

} // namespace Mirren::Audio::DSP::Algorithm
