// What the curve and surface viewers share: their five events, the listeners they keep on the
// bound function value while one is bound, and the listeners on their axis configurations.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::Core
{
class IConstCapture;
class IUpdate;
class IValueChangedEventProvider;
} // namespace Mirren::Core

namespace Mirren::DataModel::Controls
{

class IParamViewerConfig;

// An axis' config-changed event fires configuration-changed, then changed; an axis' zoom-changed
// event fires zoom-changed. The bound value's change runs the owner's Update; its gesture events
// fire the begin-capture and end-capture events.
class CFunctionViewerEvents
{
public:
    // owner must outlive the object.
    explicit CFunctionViewerEvents(Core::IUpdate& owner);
    CFunctionViewerEvents(const CFunctionViewerEvents&) = delete;
    CFunctionViewerEvents& operator=(const CFunctionViewerEvents&) = delete;
    ~CFunctionViewerEvents() = default;

    void AddAxis(IParamViewerConfig& axis);
    void RemoveAxis(IParamViewerConfig& axis);
    // The value's change and gesture events, while it is bound.
    void Hook(Core::IValueChangedEventProvider& value, Core::IConstCapture& capture);
    void Unhook(Core::IValueChangedEventProvider& value, Core::IConstCapture& capture);

    // Configuration-changed, then changed.
    void NotifyConfigurationChanged();

    Core::CEventProvider changed;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Core::CEventProvider configChanged;
    Core::CEventProvider zoomChanged;

private:
    void OnBeginCapture() { beginCapture.Notify(); }
    void OnEndCapture() { endCapture.Notify(); }
    void OnAxisZoomChanged() { zoomChanged.Notify(); }

    Core::TCommand<Core::IUpdate> valueListener;
    Core::TCommand<CFunctionViewerEvents> beginListener;
    Core::TCommand<CFunctionViewerEvents> endListener;
    Core::TCommand<CFunctionViewerEvents> axisConfigListener;
    Core::TCommand<CFunctionViewerEvents> axisZoomListener;
};

} // namespace Mirren::DataModel::Controls
