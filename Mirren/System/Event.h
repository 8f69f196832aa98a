// A manual-reset event: once set, it lets every waiter pass until it is reset. Cheap enough to
// build one per blocking call.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Mirren::System
{

// Set, Reset and Wait may be called from any threads; each holds the event's mutex for its whole
// duration. Lock order: the mutex is a leaf, never held across a call out of the event. A setter touches the event no more once Set returns the mutex, so a waiter may
// destroy an event that lives on its stack as soon as its Wait has returned.
class CEvent
{
public:
    explicit CEvent(bool isInitiallySet);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    virtual ~CEvent();

    // Sets the event and wakes every waiter. Always true.
    bool Set();
    // Clears the event. Always true.
    bool Reset();
    // True at once when the event is set. A negative timeout waits without limit until it is set;
    // otherwise waits until it is set or timeoutMs have passed and returns whether it is set
    // then. Waiting never clears the event.
    [[nodiscard]] bool Wait(int timeoutMs);

private:
    std::condition_variable changed;
    std::mutex mutex;
    bool isSet;
};

} // namespace Mirren::System
