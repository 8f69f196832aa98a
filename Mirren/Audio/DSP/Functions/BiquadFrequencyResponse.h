// What the gain and phase curves of a second-order filter section share: the section's
// coefficients, its sample rate and their stored entries.
#pragma once

#include "Mirren/Audio/DSP/Functions/SectionFrequencyResponse.h"

#include <complex>

namespace Mirren::Audio::DSP::Functions
{

// The five coefficients of a second-order section, named after their stored entries:
// y[n] = inputCoeff0·x[n] + inputCoeff1·x[n−1] + inputCoeff2·x[n−2] + outputCoeff1·y[n−1]
//        + outputCoeff2·y[n−2]
// (b0/a0, b1/a0, b2/a0, −a1/a0 and −a2/a0 of the section's transfer function: the feedback
// coefficients are added, as the filters that fill these curves keep them). The defaults are the
// identity section.
struct BiquadCoefficients
{
    double inputCoeff0 = 1.0;
    double inputCoeff1 = 0.0;
    double inputCoeff2 = 0.0;
    double outputCoeff1 = 0.0;
    double outputCoeff2 = 0.0;

    [[nodiscard]] bool operator==(const BiquadCoefficients&) const = default;
};

// Base of CBiquadGain and CBiquadPhaseShift; it evaluates nothing itself. A filter owns its curves
// and changes them off the audio thread, then hands clones or dirty flags to the readers; any
// number of threads may evaluate one object that nobody changes meanwhile. Stored as the doubles
// "inputCoeff0", "inputCoeff1", "inputCoeff2", "outputCoeff1", "outputCoeff2", "invSampleRate".
class CBiquadFrequencyResponse : public TSectionFrequencyResponse<BiquadCoefficients>
{
public:
    // Writes all six entries; true only when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads all six entries. A missing one keeps its value in an incremental stream; in a
    // complete stream it takes its default (b0 1, the others 0) and the read fails. True when
    // every entry was read or the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    CBiquadFrequencyResponse() = default;
    CBiquadFrequencyResponse(const BiquadCoefficients& coefficients,
                             double inverseSampleRate) noexcept
        : TSectionFrequencyResponse(coefficients, inverseSampleRate)
    {
    }
    CBiquadFrequencyResponse(const CBiquadFrequencyResponse&) = default;
    CBiquadFrequencyResponse& operator=(const CBiquadFrequencyResponse&) = default;
    ~CBiquadFrequencyResponse() override = default;

    // b0 + b1·z + b2·z².
    [[nodiscard]] std::complex<double> GetNumerator(std::complex<double> z) const noexcept;
    // 1 − a1·z − a2·z²: the feedback coefficients are added in the section, so they are
    // subtracted here.
    [[nodiscard]] std::complex<double> GetDenominator(std::complex<double> z) const noexcept;
};

} // namespace Mirren::Audio::DSP::Functions
