// The default processing of a native message by the object that took its window over.
#pragma once

namespace Mirren::GUI
{

class IEvent;
class INativeEvent;

// Used on the thread of the object's native window.
class IWindowProc
{
public:
    // Passes the event's message to the procedure that was installed before the framework took
    // the window over (or to the default procedure) and stores the answer in the event.
    virtual void WindowProc(INativeEvent& event) = 0;
    virtual ~IWindowProc() {}
};

// Passes the message behind event, if it has one, to windowProc.
void PassToWindowProc(IWindowProc& windowProc, const IEvent& event);

} // namespace Mirren::GUI
