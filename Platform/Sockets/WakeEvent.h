// A wake-up that another thread raises to end every socket wait watching it at once: closing a
// descriptor from another thread wakes no blocked poll on Linux and races with its reuse.
#pragma once

namespace Platform::Sockets
{

// An eventfd that stays raised until cleared. Raise and IsRaised may be called from any thread.
class CWakeEvent
{
public:
    CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;
    ~CWakeEvent();

    void Raise() noexcept;
    void Clear() noexcept;
    [[nodiscard]] bool IsRaised() const noexcept;
    // The descriptor a poll watches for readability; -1 when the event could not be created, in
    // which case no wait can be woken early (they still end at their timeouts).
    [[nodiscard]] int GetDescriptor() const noexcept { return descriptor; }

private:
    int descriptor = -1;
};

} // namespace Platform::Sockets
