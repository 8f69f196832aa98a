/*
 * Passes a gesture on a hosted plug-in parameter on to one control. Begin opens a gesture on the
 * control, value changes move it and end closes it. The capturing flag links the steps: without a
 * begin, a value change is dropped and an end closes nothing.
 */
#include "Mirren/Audio/PluginHost/MappedParameter.h"

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPosition.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::PluginHost
{

CMappedParameter::CMappedParameter(System::IThreadInvoker* invoker, HostedParameter* parameter,
                                   HostedParameter* control, double min, double max,
                                   CListenMode mode)
    : CParameterListener(invoker, parameter, CListenLater(), mode), control(control), min(min),
      max(max)
{
    if (parameter != nullptr && control != nullptr && parameter->IsCaptured())
    {
        capturing = true;
        control->BeginCapture();
    }
    // Last: an event raised on another thread may reach the watcher from here on.
    Listen();
}

double CMappedParameter::ControlPosition(double hostedPosition, double min, double max) noexcept
{
    // With min 0.2 and max 0.6, a hosted 0.3 gives 0.25; with the ends swapped it gives 0.75, so a
    // reversed range turns the control's direction round. NaN is replaced first because std::clamp
    // would let it through.
    double position = max != min ? (hostedPosition - min) / (max - min) : min;
    if (std::isnan(position))
        position = 0.0;
    return std::clamp(position, 0.0, 1.0);
}

void CMappedParameter::BeginCaptureOnInvoker()
{
    if (control == nullptr)
        return;
    capturing = true;
    control->BeginCapture();
}

void CMappedParameter::ValueChangedOnInvoker()
{
    HostedParameter* const hosted = GetParameter();
    if (!capturing || hosted == nullptr || control == nullptr)
        return;
    const double hostedPosition =
        DataModel::Objects::ToPosition(hosted->GetInfo(), hosted->GetValue());
    control->SetValue(DataModel::Objects::ToValue(control->GetInfo(),
                                                  ControlPosition(hostedPosition, min, max)));
}

void CMappedParameter::EndCaptureOnInvoker()
{
    if (control == nullptr)
        return;
    // Only the gesture this link began is ended.
    if (capturing)
        control->EndCapture();
    capturing = false;
}

void CMappedParameter::Detach()
{
    // Goes first so that no new event is taken while the control's gesture is ended; a delivery
    // still queued afterwards finds a null control and returns.
    CParameterListener::Detach();
    if (control != nullptr && control->IsCaptured())
        EndCaptureOnInvoker();
    control = nullptr;
}

} // namespace Mirren::Audio::PluginHost
