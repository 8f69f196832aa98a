// The Mersenne Twister with its clock seed and the scaling of its outputs into ranges. The
// constants are the generator's published parameters for 32-bit words.
#include "Mirren/CoreUtilities/RandomGenerator.h"

namespace Mirren::CoreUtilities
{

namespace
{

// The clock seed is the time modulo this: 2^32 - 1.
constexpr uint64_t kClockSeedModulus = 4294967295u;
// An output times this lies in [0, 1]: 2^-32, in single precision.
constexpr float kFloatScale = 1.0f / 4294967296.0f;
// An output times this lies in [0, 1], the largest output giving 1: 1 / (2^32 - 1).
constexpr double kDoubleScale = 1.0 / 4294967295.0;

constexpr uint32_t kSeedMultiplier = 1812433253u;
constexpr int kSeedShift = 30;
constexpr int kShiftDistance = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kTwistMatrix = 0x9908B0DFu;
constexpr uint32_t kTemperingMaskB = 0x9D2C5680u;
constexpr uint32_t kTemperingMaskC = 0xEFC60000u;
constexpr int kTemperingShiftU = 11;
constexpr int kTemperingShiftS = 7;
constexpr int kTemperingShiftT = 15;
constexpr int kTemperingShiftL = 18;

} // namespace

CRandomGenerator::CRandomGenerator() : CRandomGenerator(GetClockSeed(std::time(nullptr))) {}

CRandomGenerator::CRandomGenerator(uint32_t seed) noexcept : index(kStateWords)
{
    state[0] = seed;
    for (int i = 1; i < kStateWords; ++i)
    {
        const uint32_t previous = state[i - 1];
        state[i] =
            kSeedMultiplier * (previous ^ (previous >> kSeedShift)) + static_cast<uint32_t>(i);
    }
}

uint32_t CRandomGenerator::GetClockSeed(std::time_t seconds) noexcept
{
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds) % kClockSeedModulus);
}

void CRandomGenerator::Twist() noexcept
{
    for (int i = 0; i < kStateWords; ++i)
    {
        const uint32_t word = (state[i] & kUpperMask) | (state[(i + 1) % kStateWords] & kLowerMask);
        const uint32_t mixed = (word >> 1) ^ ((word & 1u) != 0 ? kTwistMatrix : 0u);
        state[i] = state[(i + kShiftDistance) % kStateWords] ^ mixed;
    }
    index = 0;
}

uint32_t CRandomGenerator::NextInt() noexcept
{
    if (index >= kStateWords)
        Twist();
    uint32_t output = state[index++];
    output ^= output >> kTemperingShiftU;
    output ^= (output << kTemperingShiftS) & kTemperingMaskB;
    output ^= (output << kTemperingShiftT) & kTemperingMaskC;
    output ^= output >> kTemperingShiftL;
    return output;
}

float CRandomGenerator::ToFloat(uint32_t output, float a, float b) noexcept
{
    // The output is rounded to a float first, which is why the largest outputs reach b.
    return static_cast<float>(output) * kFloatScale * (b - a) + a;
}

double CRandomGenerator::ToDouble(uint32_t output, double a, double b) noexcept
{
    return static_cast<double>(output) * kDoubleScale * (b - a) + a;
}

} // namespace Mirren::CoreUtilities
