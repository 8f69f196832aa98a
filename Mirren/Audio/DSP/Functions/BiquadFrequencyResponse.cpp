// The coefficients of a second-order section as stored entries, and its two polynomials.
#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"

#include "Mirren/Audio/DSP/Functions/ResponseEntries.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::DSP::Functions
{

// Saves and restores a second-order section and evaluates its two polynomials at a point z, from
// which the derived phase curve takes its angles. Writer and reader share their entry names, so an
// entry changed in one must change in the other. A failed entry stops neither of them: the
// remaining calls still run, and the results are joined into one flag.
bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteDouble(kInputCoefficient0Entry, coefficients.inputCoeff0);
    // The call stands left of &&, so an earlier failure cannot short-circuit it.
    isComplete =
        stream.WriteDouble(kInputCoefficient1Entry, coefficients.inputCoeff1) && isComplete;
    isComplete =
        stream.WriteDouble(kInputCoefficient2Entry, coefficients.inputCoeff2) && isComplete;
    isComplete =
        stream.WriteDouble(kOutputCoefficient1Entry, coefficients.outputCoeff1) && isComplete;
    isComplete =
        stream.WriteDouble(kOutputCoefficient2Entry, coefficients.outputCoeff2) && isComplete;
    isComplete = stream.WriteDouble(kInverseSampleRateEntry, inverseSampleRate) && isComplete;
    return isComplete;
}

bool CBiquadFrequencyResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Supplies the fallbacks, so a missing inputCoeff0 becomes 1, not 0, in a complete stream.
    const BiquadCoefficients defaults;
    bool isComplete = ReadDoubleEntry(stream, kInputCoefficient0Entry, coefficients.inputCoeff0,
                                      defaults.inputCoeff0);
    isComplete = ReadDoubleEntry(stream, kInputCoefficient1Entry, coefficients.inputCoeff1,
                                 defaults.inputCoeff1) &&
                 isComplete;
    isComplete = ReadDoubleEntry(stream, kInputCoefficient2Entry, coefficients.inputCoeff2,
                                 defaults.inputCoeff2) &&
                 isComplete;
    isComplete = ReadDoubleEntry(stream, kOutputCoefficient1Entry, coefficients.outputCoeff1,
                                 defaults.outputCoeff1) &&
                 isComplete;
    isComplete = ReadDoubleEntry(stream, kOutputCoefficient2Entry, coefficients.outputCoeff2,
                                 defaults.outputCoeff2) &&
                 isComplete;
    isComplete =
        ReadDoubleEntry(stream, kInverseSampleRateEntry, inverseSampleRate, 0.0) && isComplete;
    // Entries already read stay changed even when this returns false.
    return isComplete || stream.IsIncremental();
}

std::complex<double> CBiquadFrequencyResponse::GetNumerator(std::complex<double> z) const noexcept
{
    // Horner form, which needs no separate z²: coefficients 0.25, 0.5, 0.25 at z = 1 give 0.25 +
    // 0.75 = 1.
    return coefficients.inputCoeff0 + (coefficients.inputCoeff1 + coefficients.inputCoeff2 * z) * z;
}

std::complex<double> CBiquadFrequencyResponse::GetDenominator(std::complex<double> z) const noexcept
{
    // With outputCoeff1 = 0.5 and outputCoeff2 = 0, z = 1 gives 0.5; with outputCoeff1 = 1 it
    // gives 0, a pole at DC.
    return 1.0 - (coefficients.outputCoeff1 + coefficients.outputCoeff2 * z) * z;
}

} // namespace Mirren::Audio::DSP::Functions
