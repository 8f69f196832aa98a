// The gain of the feedback comb and its registration for creation by class id.
#include "Mirren/Audio/DSP/Functions/CombFilterIIRGain.h"

#include "Mirren/Runtime/StaticFactory.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Mirren::Audio::DSP::Functions
{

double CCombFilterIIRGain::Evaluate(double frequencyHz) const
{
    constexpr double kTwoPi = 6.283185307179586;
    const double loopDelay = delay + 1.0;
    const std::complex<double> loop =
        feedback * std::polar(1.0, -(frequencyHz * invSampleRate * kTwoPi * loopDelay));
    // dry + wet·loop / (1 − loop) over one denominator.
    const double numerator = std::abs(dry + (wet - dry) * loop);
    const double denominator = std::abs(1.0 - loop);
    if (numerator >= denominator * kMaxGain)
        return kMaxGain;
    return numerator / denominator;
}

Math::IFunction* CCombFilterIIRGain::Clone() const
{
    return new CCombFilterIIRGain(*this);
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CCombFilterIIRGain, Mirren::Math::IFunction);
