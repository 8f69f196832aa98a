// A stack of its own for the pump a host's loop calls: what runs there may hand the thread back
// to the host in the middle (a modal loop waiting for its next message) and go on where it
// stopped at the host's next call, so that the host's loop keeps running meanwhile.
#pragma once

#include <functional>
#include <memory>

namespace Platform
{

// One per thread, used on that thread only.
class CPumpStack
{
public:
    CPumpStack();
    CPumpStack(const CPumpStack&) = delete;
    CPumpStack& operator=(const CPumpStack&) = delete;
    // A body still suspended then never finishes: its stack stays mapped (windows may still
    // point into it) and what it holds is lost.
    ~CPumpStack();

    // Resumes the suspended body, or else starts body on the stack; returns when the body has
    // finished or suspended itself. What the body threw is thrown here. False when the stack
    // could not be made (the body then did not run).
    bool Run(const std::function<void()>& body);
    // From inside the body: hands the thread back to Run's caller until the next Run.
    void Suspend();
    // Whether the calling code runs on the stack now.
    [[nodiscard]] bool IsInside() const;
    // Whether a body waits on the stack to be resumed.
    [[nodiscard]] bool IsSuspended() const;

private:
    struct CState;
    static void Enter();

    std::unique_ptr<CState> state;
};

} // namespace Platform
