// What the response curves of a filter section share whatever its order: the coefficient record,
// the sample rate and the exact comparison that tells a filter whether its curves changed.
#pragma once

#include "Mirren/Math/Function.h"

namespace Mirren::Audio::DSP::Functions
{

// Base of the first- and second-order section curves; TCoefficients is the order's coefficient
// record, compared with ==. Evaluates and stores nothing itself: each order names its own entries.
template<class TCoefficients>
class TSectionFrequencyResponse : public virtual Math::IFunction
{
public:
    [[nodiscard]] const TCoefficients& GetCoefficients() const noexcept { return coefficients; }
    // RT: copies a few numbers, so filters may call it wherever their output curves are updated.
    // True when any coefficient differed (compared exactly) and all were copied; false when the
    // section was the same and nothing changed.
    bool SetCoefficients(const TCoefficients& newCoefficients) noexcept
    {
        if (newCoefficients == coefficients)
            return false;
        coefficients = newCoefficients;
        return true;
    }

    [[nodiscard]] double GetInverseSampleRate() const noexcept { return inverseSampleRate; }
    // 1 / sample rate; 0 evaluates every frequency at DC.
    void SetInverseSampleRate(double newInverseSampleRate) noexcept
    {
        inverseSampleRate = newInverseSampleRate;
    }

protected:
    TSectionFrequencyResponse() = default;
    TSectionFrequencyResponse(const TCoefficients& coefficients, double inverseSampleRate) noexcept
        : coefficients(coefficients), inverseSampleRate(inverseSampleRate)
    {
    }
    TSectionFrequencyResponse(const TSectionFrequencyResponse&) = default;
    TSectionFrequencyResponse& operator=(const TSectionFrequencyResponse&) = default;
    ~TSectionFrequencyResponse() override = default;

    // Read in place by the orders' DeSerialize.
    TCoefficients coefficients;
    double inverseSampleRate = 0.0;
};

} // namespace Mirren::Audio::DSP::Functions
