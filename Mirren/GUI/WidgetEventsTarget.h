// The listeners through which a windowed widget reports its life-cycle events, each after the
// widget's own bookkeeping.
#pragma once

namespace Mirren::GUI
{

class IEnableEvent;
class IEvent;
class IPositionEvent;
class ISizeEvent;
class IWindowCreateEvent;

// Called on the GUI thread.
class IWidgetBaseEventsTarget
{
public:
    virtual void OnSize(const ISizeEvent& event) = 0;
    virtual void OnMove(const IPositionEvent& event) = 0;
    virtual void OnEnable(const IEnableEvent& event) = 0;
    // Left to derived classes: the windowed widgets never raise it.
    virtual void OnEvent(const IEvent& event) = 0;
    virtual ~IWidgetBaseEventsTarget() {}
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
    // False makes the native creation fail.
    virtual bool OnCreate(const IWindowCreateEvent& event) = 0;
    virtual void OnDestroy(const IEvent& event) = 0;
    // The top-level window that contains the widget changed; the event is the message during
    // which the change was seen.
    virtual void OnOwnerChange(const IEvent& event) = 0;
};

} // namespace Mirren::GUI
