// What the gain and phase curves of a first-order filter section share: the section's
// coefficients, its sample rate and their stored entries.
#pragma once

#include "Mirren/Audio/DSP/Functions/SectionFrequencyResponse.h"

#include <complex>

namespace Mirren::Audio::DSP::Functions
{

// The section y[n] = b0·x[n] + b1·x[n−1] + a1·y[n−1]: the feedback coefficient is added. All
// three are 0 by default, the section that passes nothing.
struct SMonoQuadCoefficients
{
    double b0 = 0.0;
    double b1 = 0.0;
    double a1 = 0.0;

    [[nodiscard]] bool operator==(const SMonoQuadCoefficients&) const = default;
};

// Base of CMonoQuadGain and CMonoQuadPhaseShift; it evaluates nothing itself. Threads as for the
// second-order curves: changed by its owner alone, evaluated by any number of readers while it
// does not change. Stored as the doubles "inputCoeff0", "inputCoeff1", "outputCoeff1",
// "invSampleRate".
class CMonoQuadFrequencyResponse : public TSectionFrequencyResponse<SMonoQuadCoefficients>
{
public:
    // Writes all four entries; true only when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads all four entries. A missing one keeps its value in an incremental stream; in a
    // complete stream it becomes 0 and the read fails. True when every entry was read or the
    // stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    CMonoQuadFrequencyResponse() = default;
    CMonoQuadFrequencyResponse(const SMonoQuadCoefficients& coefficients,
                               double inverseSampleRate) noexcept
        : TSectionFrequencyResponse(coefficients, inverseSampleRate)
    {
    }
    CMonoQuadFrequencyResponse(const CMonoQuadFrequencyResponse&) = default;
    CMonoQuadFrequencyResponse& operator=(const CMonoQuadFrequencyResponse&) = default;
    ~CMonoQuadFrequencyResponse() override = default;

    // b0 + b1·z.
    [[nodiscard]] std::complex<double> GetNumerator(std::complex<double> z) const noexcept
    {
        return coefficients.b0 + coefficients.b1 * z;
    }
    // 1 − a1·z: the feedback coefficient is added in the section, so it is subtracted here.
    [[nodiscard]] std::complex<double> GetDenominator(std::complex<double> z) const noexcept
    {
        return 1.0 - coefficients.a1 * z;
    }
};

} // namespace Mirren::Audio::DSP::Functions
