// The forwarding base of widget life-cycle listeners: a listener derives from it, overrides the
// events it wants and ends each override by calling the base, so that the target it was given
// (usually the widget's own native events handler) still sees every event.
#pragma once

#include "Mirren/GUI/WidgetEventsTarget.h"

namespace Mirren::GUI
{

// GUI thread only.
class CWidgetEventsTarget : public IWidgetEventsTarget
{
public:
    // The target is not owned and must outlive this one.
    explicit CWidgetEventsTarget(IWidgetEventsTarget& target) : target(target) {}

    void OnSize(const ISizeEvent& event) override;
    void OnMove(const IPositionEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnEvent(const IEvent& event) override;
    // The target's answer.
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDestroy(const IEvent& event) override;
    void OnOwnerChange(const IEvent& event) override;

private:
    IWidgetEventsTarget& target;
};

} // namespace Mirren::GUI
