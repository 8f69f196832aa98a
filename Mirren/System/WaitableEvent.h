// An auto-reset event: each Set lets exactly one Wait pass, for handing work to the one thread
// that owns it (the message loop waits on one between messages).
#pragma once

#include <condition_variable>
#include <mutex>

namespace Mirren::System
{

// Set and Wait may be called from any threads, each holding the event's mutex for its whole
// duration; the event is meant for one waiter at a time. Lock order: the mutex is a leaf, never
// held across a call out of the event. Set takes it: real-time code signals through CSemaphore. A Wait that returns true has cleared
// the event, so several Set calls before a Wait count as one.
class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool isInitiallySet);
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;
    virtual ~CWaitableEvent();

    // Sets the event and wakes one waiter. Always true.
    bool Set();
    // True, clearing the event, when it is set or becomes set in time. A negative timeout waits
    // without limit; otherwise false when timeoutMs pass with the event unset.
    [[nodiscard]] bool Wait(int timeoutMs);
    // The same with a fractional timeout, rounded to the nearest nanosecond. A negative timeout,
    // one that is not a number, and one too long to count in nanoseconds wait without limit.
    [[nodiscard]] bool Wait(double timeoutMs);

private:
    // Waits without limit when timeoutNs is negative.
    bool WaitNanoseconds(long long timeoutNs);

    std::condition_variable changed;
    std::mutex mutex;
    bool isSet;
};

} // namespace Mirren::System
