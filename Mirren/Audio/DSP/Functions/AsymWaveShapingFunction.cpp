// The two-sided transfer curve, its stored entries and its registration by class id.
#include "Mirren/Audio/DSP/Functions/AsymWaveShapingFunction.h"

#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::DSP::Functions
{

double CAsymWaveShapingFunction::Evaluate(double x) const
{
    if (x >= 0.0)
        return positive.Evaluate(x);
    return -negative.Evaluate(-x);
}

Math::IFunction* CAsymWaveShapingFunction::Clone() const
{
    return new CAsymWaveShapingFunction(*this);
}

bool CAsymWaveShapingFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool wrotePositive = stream.WriteObject("positiveFunction", positive);
    const bool wroteNegative = stream.WriteObject("negativeFunction", negative);
    return wrotePositive && wroteNegative;
}

bool CAsymWaveShapingFunction::DeSerialize(Serialization::IReadDataStream& stream)
{
    // A stored pair with either side lost is reported, not passed off as read.
    const bool readPositive = stream.ReadObject("positiveFunction", positive);
    const bool readNegative = stream.ReadObject("negativeFunction", negative);
    return readPositive && readNegative;
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CAsymWaveShapingFunction,
                      Mirren::Audio::DSP::Functions::CAsymWaveShapingFunction);
MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CAsymWaveShapingFunction,
                      Mirren::Math::IFunction);
