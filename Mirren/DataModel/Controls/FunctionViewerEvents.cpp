// The listeners of the curve and surface viewers on their bound value and their axes.
#include "Mirren/DataModel/Controls/FunctionViewerEvents.h"

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Update.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"

namespace Mirren::DataModel::Controls
{

// Relays what happens on a viewer's bound value and axes to the viewer's own events. The value's
// change goes straight to the owner's Update, while gesture and axis events each pass through a
// listener that notifies an event of this object. One pair of axis listeners serves whatever axes
// are added, so a notification doesn't tell which axis caused it.
CFunctionViewerEvents::CFunctionViewerEvents(Core::IUpdate& owner)
    : valueListener(&owner, &Core::IUpdate::Update),
      beginListener(this, &CFunctionViewerEvents::OnBeginCapture),
      endListener(this, &CFunctionViewerEvents::OnEndCapture),
      axisConfigListener(this, &CFunctionViewerEvents::NotifyConfigurationChanged),
      axisZoomListener(this, &CFunctionViewerEvents::OnAxisZoomChanged)
{
}

void CFunctionViewerEvents::AddAxis(IParamViewerConfig& axis)
{
    axis.GetConfigChangedEvent().AddListener(axisConfigListener);
    axis.GetZoomChangedEvent().AddListener(axisZoomListener);
}

void CFunctionViewerEvents::RemoveAxis(IParamViewerConfig& axis)
{
    axis.GetConfigChangedEvent().RemoveListener(axisConfigListener);
    axis.GetZoomChangedEvent().RemoveListener(axisZoomListener);
}

void CFunctionViewerEvents::Hook(Core::IValueChangedEventProvider& value,
                                 Core::IConstCapture& capture)
{
    value.GetValueChangedEvent().AddListener(valueListener);
    capture.GetBeginCaptureEvent().AddListener(beginListener);
    capture.GetEndCaptureEvent().AddListener(endListener);
}

// Nothing here remembers what was hooked, so the caller passes the same value and capture it gave
// to Hook; otherwise the listeners stay on the old ones.
void CFunctionViewerEvents::Unhook(Core::IValueChangedEventProvider& value,
                                   Core::IConstCapture& capture)
{
    value.GetValueChangedEvent().RemoveListener(valueListener);
    capture.GetBeginCaptureEvent().RemoveListener(beginListener);
    capture.GetEndCaptureEvent().RemoveListener(endListener);
}

// Also the handler of the axes' config-changed event, so a direct call looks the same to listeners
// as a change on an axis. A listener on both events runs twice per call.
void CFunctionViewerEvents::NotifyConfigurationChanged()
{
    configChanged.Notify();
    changed.Notify();
}

} // namespace Mirren::DataModel::Controls
