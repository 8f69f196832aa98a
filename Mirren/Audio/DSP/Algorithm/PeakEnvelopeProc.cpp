// The peak follower's set-up: state storage, coefficients and lengths.
#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"

#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

[[nodiscard]] double LengthToCoefficient(double lengthSamples) noexcept
{
    // Written as a negation so that NaN, which fails every comparison, also takes this branch.
    if (!(lengthSamples > 0.0))
        return 0.0;
    // A length of 100 gives about 0.977, and multiplying by it 100 times leaves a tenth of the
    // starting distance.
    return std::exp(-PeakEnvelopeProc::kLn10 / lengthSamples);
}

// Truncation held inside the int32 range; NaN reads as 0.
[[nodiscard]] int32_t TruncateLength(double lengthSamples) noexcept
{
    constexpr double kLargest = static_cast<double>(std::numeric_limits<int32_t>::max());
    // NaN fails this test as well, then fails the comparison with 0 and so ends as 0.
    if (!(lengthSamples > -kLargest))
        return lengthSamples < 0.0 ? -std::numeric_limits<int32_t>::max() : 0;
    // Tested before the cast, because converting a double outside the int32 range is undefined
    // behaviour.
    if (lengthSamples >= kLargest)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(lengthSamples);
}

} // namespace

PeakEnvelopeProc::PeakEnvelopeProc(int32_t channelsCount)
    : states(static_cast<size_t>(channelsCount > 0 ? channelsCount : 0))
{
}

void PeakEnvelopeProc::SetChannelsCount(int32_t count)
{
    // A negative count cast directly to size_t would ask for an enormous array.
    states.resize(static_cast<size_t>(count > 0 ? count : 0));
    states.shrink_to_fit();
}

void PeakEnvelopeProc::Setup(double attackSamples, int32_t holdLength,
                             double releaseLength) noexcept
{
    holdSamples = holdLength;
    releaseSamples = TruncateLength(releaseLength);
    releaseCoeff = LengthToCoefficient(releaseLength);
    attackCoeff = LengthToCoefficient(attackSamples);
}

void PeakEnvelopeProc::SetHoldAndFallSpeed(int32_t holdLength, double decadesPerSample) noexcept
{
    holdSamples = holdLength;
    attackCoeff = 0.0;
    // Handled apart because 1 / 0 is infinite, which TruncateLength would turn into the largest
    // int32 rather than 0.
    if (decadesPerSample == 0.0)
    {
        releaseSamples = 0;
        releaseCoeff = 1.0;
        return;
    }
    // At 0.25 decades per sample this stores 4 samples, and the coefficient below is 10^-0.25,
    // about 0.562.
    releaseSamples = TruncateLength(1.0 / decadesPerSample);
    releaseCoeff = std::exp(-kLn10 * decadesPerSample);
}

void PeakEnvelopeProc::ResetEnvelopes() noexcept
{
    for (PeakEnvelopeState& state : states)
    {
        state.holdCounter = 0;
        state.envelopeLevel = 0.0;
    }
}

} // namespace Mirren::Audio::DSP::Algorithm
