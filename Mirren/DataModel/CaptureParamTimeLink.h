// The link that glides a parameter to the value of another parameter in a straight line over a
// set duration (the skin's smoothed followers and the animation's inner link).
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectTimeLink.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::DataModel::Objects
{

// Each movement runs from the target's value at the change of the source to the source's value
// at that moment. The target limits or rounds the values it is given as it always does; a NaN on
// either side starts no movement and ends one under way at its next step.
class CCaptureParamTimeLink
    : public TCaptureObjectTimeLink<TIConstCaptureObject<double, IConstParamInfo>,
                                    TICaptureObject<double, IConstParamInfo>>
{
public:
    using Source = TIConstCaptureObject<double, IConstParamInfo>;
    using Target = TICaptureObject<double, IConstParamInfo>;

    // Either end may be null; see TCaptureObjectTimeLink for the provider and the counter.
    CCaptureParamTimeLink(
        System::ITimerProvider* timerProvider, Source* source = nullptr, Target* target = nullptr,
        const System::IPerformanceCounter& counter = System::GetSystemPerformanceCounter());
    ~CCaptureParamTimeLink() override;

    [[nodiscard]] double GetStartValue() const noexcept { return startValue; }
    [[nodiscard]] double GetGoalValue() const noexcept { return goalValue; }

protected:
    [[nodiscard]] bool PrepareTransition() override;
    [[nodiscard]] bool StepTransition(double fraction) override;

private:
    double startValue = 0.0;
    double goalValue = 0.0;
};

} // namespace Mirren::DataModel::Objects
