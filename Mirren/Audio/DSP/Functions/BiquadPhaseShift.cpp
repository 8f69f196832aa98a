// The phase of a second-order section and its registration for creation by class id.
#include "Mirren/Audio/DSP/Functions/BiquadPhaseShift.h"

#include "Mirren/Audio/DSP/Functions/SectionResponseMath.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Audio::DSP::Functions
{

double CBiquadPhaseShift::Evaluate(double frequencyHz) const
{
    const double normalized = frequencyHz * GetInverseSampleRate();
    if (normalized > kNyquistFraction)
        return 0.0;
    const std::complex<double> z = UnitCirclePoint(normalized);
    return AngleInTurns(GetNumerator(z)) - AngleInTurns(GetDenominator(z));
}

Math::IFunction* CBiquadPhaseShift::Clone() const
{
    return new CBiquadPhaseShift(*this);
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CBiquadPhaseShift, Mirren::Math::IFunction);
