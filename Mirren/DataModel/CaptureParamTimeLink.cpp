// The straight-line movement of a parameter link: start, goal and the steps between them.
#include "Mirren/DataModel/CaptureParamTimeLink.h"

#include <cmath>

namespace Mirren::DataModel::Objects
{
namespace
{

// A NaN on either side counts as no difference, so that a NaN never keeps a movement going.
[[nodiscard]] bool Differ(double a, double b) noexcept
{
    return !std::isnan(a) && !std::isnan(b) && a != b;
}

} // namespace

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timerProvider, Source* source,
                                             Target* target,
                                             const System::IPerformanceCounter& counter)
    : TCaptureObjectTimeLink(timerProvider, source, target, counter)
{
}

CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::PrepareTransition()
{
    const Source* const source = GetSource();
    const Target* const target = GetTarget();
    if (source == nullptr || target == nullptr)
        return false;
    startValue = target->GetValue();
    goalValue = source->GetValue();
    return Differ(goalValue, startValue);
}

bool CCaptureParamTimeLink::StepTransition(double fraction)
{
    Target* const target = GetTarget();
    // Without a target the movement only runs out its time.
    if (target == nullptr)
        return true;
    if (!Differ(target->GetValue(), goalValue))
        return false;
    target->SetValue(startValue + (goalValue - startValue) * fraction);
    return Differ(target->GetValue(), goalValue);
}

} // namespace Mirren::DataModel::Objects
