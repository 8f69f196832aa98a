// The gain of the feed-forward comb and its registration for creation by class id.
#include "Mirren/Audio/DSP/Functions/CombFilterGain.h"

#include "Mirren/Runtime/StaticFactory.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Functions
{

double CCombFilterGain::Evaluate(double frequencyHz) const
{
    constexpr double kTwoPi = 6.283185307179586;
    const double cosine = std::cos(frequencyHz * invSampleRate * kTwoPi * delay);
    // Rounding can leave a tiny negative square at a perfect notch; the notch is 0.
    const double square = cosine * 2.0 * dry * wet + dry * dry + wet * wet;
    return std::sqrt(std::max(square, 0.0));
}

Math::IFunction* CCombFilterGain::Clone() const
{
    return new CCombFilterGain(*this);
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CCombFilterGain, Mirren::Math::IFunction);
