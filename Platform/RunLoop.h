// The run loop of a GUI thread as other code sees it: descriptors to watch and timers to run on
// that thread, served by every wait of the thread. It has the shape of the run loop a host offers
// a plug-in editor, so the same registrations can be handed to a host's loop when there is one.
#pragma once

#include <cstdint>

namespace Platform
{

class IEventHandler
{
public:
    // Called on the run loop's thread when the descriptor is readable.
    virtual void OnDescriptorReadable(int descriptor) = 0;
    virtual ~IEventHandler() {}
};

class ITimerHandler
{
public:
    // Called on the run loop's thread once per period, on the backend's clock. After a stall it
    // is called once, and the next period counts from that call.
    virtual void OnTimer() = 0;
    virtual ~ITimerHandler() {}
};

// Handlers are not owned. A handler unregistered, also from inside a call of itself or of another
// handler, is never called again after Unregister returns on the loop's thread. Any thread may
// register and unregister.
class IRunLoop
{
public:
    // False for a null handler or a negative descriptor.
    virtual bool RegisterEventHandler(IEventHandler* handler, int descriptor) = 0;
    // Removes every registration of the handler; false when it had none.
    virtual bool UnregisterEventHandler(IEventHandler* handler) = 0;
    // False for a null handler or a period of 0.
    virtual bool RegisterTimer(ITimerHandler* handler, std::uint64_t periodMs) = 0;
    // Removes every timer of the handler; false when it had none.
    virtual bool UnregisterTimer(ITimerHandler* handler) = 0;
    virtual ~IRunLoop() {}
};

// The calling thread's run loop; it lives as long as the thread.
[[nodiscard]] IRunLoop& GetRunLoop();

} // namespace Platform
