// The travel of a mixing-desk fader over a linear gain: a straight foot from silence up to a
// knee, then even steps in decibels up to the top of the travel.
#pragma once

#include "Mirren/DataModel/ParamPositionMapper.h"

namespace Mirren::Audio::DSP::Filters
{

// Position p below the knee k gives FromdB(minimum) x p / k; from the knee up, the gain in dB
// rises linearly from the minimum at k to minimum + range at 1. The knee lies strictly between
// 0 and 1. A value object owned by the fader's parameter description; any thread may read it.
class CFaderGainPositionMapper : public DataModel::Objects::IParamPositionMapper
{
public:
    CFaderGainPositionMapper(double rangeDb, double minimumDb, double kneePosition) noexcept
        : rangeDb(rangeDb), minimumDb(minimumDb), kneePosition(kneePosition)
    {
    }
    CFaderGainPositionMapper(const CFaderGainPositionMapper& other) = default;
    CFaderGainPositionMapper& operator=(const CFaderGainPositionMapper&) = delete;
    ~CFaderGainPositionMapper() override = default;

    // Values at or below 0 and NaN fall on the linear foot; positions beyond 0..1 extend the
    // law.
    [[nodiscard]] double ValueToPosition(double value) const override;
    // A position that is not a number falls on the linear foot (and gives NaN).
    [[nodiscard]] double PositionToValue(double position) const override;
    [[nodiscard]] IParamPositionMapper* Clone() const override
    {
        return new CFaderGainPositionMapper(*this);
    }

private:
    double rangeDb;
    double minimumDb;
    double kneePosition;
};

} // namespace Mirren::Audio::DSP::Filters
