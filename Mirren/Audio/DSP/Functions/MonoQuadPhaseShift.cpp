// The phase of a first-order section and its registration for creation by class id.
#include "Mirren/Audio/DSP/Functions/MonoQuadPhaseShift.h"

#include "Mirren/Audio/DSP/Functions/SectionResponseMath.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Audio::DSP::Functions
{

double CMonoQuadPhaseShift::Evaluate(double frequencyHz) const
{
    const double normalized = frequencyHz * GetInverseSampleRate();
    if (normalized > kNyquistFraction)
        return 0.0;
    const std::complex<double> z = UnitCirclePoint(normalized);
    return AngleInTurns(GetNumerator(z)) - AngleInTurns(GetDenominator(z));
}

Math::IFunction* CMonoQuadPhaseShift::Clone() const
{
    return new CMonoQuadPhaseShift(*this);
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CMonoQuadPhaseShift, Mirren::Math::IFunction);
