// The gain of a first-order section and its registration for creation by class id.
#include "Mirren/Audio/DSP/Functions/MonoQuadGain.h"

#include "Mirren/Audio/DSP/Functions/SectionResponseMath.h"
#include "Mirren/Runtime/StaticFactory.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Functions
{

double CMonoQuadGain::Evaluate(double frequencyHz) const
{
    const double normalized = std::min(frequencyHz * GetInverseSampleRate(), kNyquistFraction);
    const std::complex<double> z = UnitCirclePoint(normalized);
    return std::abs(GetNumerator(z)) / std::abs(GetDenominator(z));
}

Math::IFunction* CMonoQuadGain::Clone() const
{
    return new CMonoQuadGain(*this);
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CMonoQuadGain, Mirren::Math::IFunction);
