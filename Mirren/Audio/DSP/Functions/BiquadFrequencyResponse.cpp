// The coefficients of a second-order section as stored entries, and its two polynomials.
#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"

#include "Mirren/Audio/DSP/Functions/ResponseEntries.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::DSP::Functions
{

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteDouble(kInputCoefficient0Entry, coefficients.b0);
    isComplete = stream.WriteDouble(kInputCoefficient1Entry, coefficients.b1) && isComplete;
    isComplete = stream.WriteDouble(kInputCoefficient2Entry, coefficients.b2) && isComplete;
    isComplete = stream.WriteDouble(kOutputCoefficient1Entry, coefficients.a1) && isComplete;
    isComplete = stream.WriteDouble(kOutputCoefficient2Entry, coefficients.a2) && isComplete;
    isComplete = stream.WriteDouble(kInverseSampleRateEntry, inverseSampleRate) && isComplete;
    return isComplete;
}

bool CBiquadFrequencyResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    const SBiquadCoefficients defaults;
    bool isComplete =
        ReadDoubleEntry(stream, kInputCoefficient0Entry, coefficients.b0, defaults.b0);
    isComplete = ReadDoubleEntry(stream, kInputCoefficient1Entry, coefficients.b1, defaults.b1) &&
                 isComplete;
    isComplete = ReadDoubleEntry(stream, kInputCoefficient2Entry, coefficients.b2, defaults.b2) &&
                 isComplete;
    isComplete = ReadDoubleEntry(stream, kOutputCoefficient1Entry, coefficients.a1, defaults.a1) &&
                 isComplete;
    isComplete = ReadDoubleEntry(stream, kOutputCoefficient2Entry, coefficients.a2, defaults.a2) &&
                 isComplete;
    isComplete =
        ReadDoubleEntry(stream, kInverseSampleRateEntry, inverseSampleRate, 0.0) && isComplete;
    return isComplete || stream.IsIncremental();
}

std::complex<double> CBiquadFrequencyResponse::GetNumerator(std::complex<double> z) const noexcept
{
    return coefficients.b0 + (coefficients.b1 + coefficients.b2 * z) * z;
}

std::complex<double> CBiquadFrequencyResponse::GetDenominator(std::complex<double> z) const noexcept
{
    return 1.0 - (coefficients.a1 + coefficients.a2 * z) * z;
}

} // namespace Mirren::Audio::DSP::Functions
