// The hand-over of a GUI thread to a host's run loop, and the pump the host's calls run.
#include "Platform/HostRunLoop.h"

#include "Platform/Backend.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"

#include "Mirren/System/ThreadWaiter.h"

#include <unistd.h>

#include <memory>

namespace Platform
{

namespace
{

// More messages than this in one pump hand the thread back to the host first, so that a window
// that keeps posting to itself never holds the host's loop.
constexpr int kMaxMessagesPerPump = 512;

// What the host's loop calls for the thread itself: its wake-up descriptor and its deadline.
class CHostBridge : public IEventHandler, public ITimerHandler
{
public:
    explicit CHostBridge(IRunLoop& host) : host(host) {}

    void OnDescriptorReadable(int) override { PumpReady(); }
    void OnTimer() override { PumpReady(); }

    // Follows the thread's next deadline with a timer of the host's.
    void Reschedule(int limitMs)
    {
        const std::uint64_t periodMs = limitMs < 0 ? 0 : limitMs == 0 ? 1 : limitMs;
        if (periodMs == scheduledMs)
            return;
        if (scheduledMs != 0)
            host.UnregisterTimer(this);
        scheduledMs = periodMs;
        if (periodMs != 0)
            host.RegisterTimer(this, periodMs);
    }

    IRunLoop& host;
    std::uint64_t scheduledMs = 0;
};

std::unique_ptr<CHostBridge>& GetBridge()
{
    thread_local std::unique_ptr<CHostBridge> bridge;
    return bridge;
}

// Reads the wake-ups already written, so that the host's poll sees the descriptor quiet again.
void DrainWakeDescriptor()
{
    const int descriptor = Mirren::System::GetThreadWaiter()->GetDescriptor();
    std::uint64_t count = 0;
    if (descriptor >= 0) [[maybe_unused]]
        const ssize_t read = ::read(descriptor, &count, sizeof(count));
}

} // namespace

bool AttachHostRunLoop(IRunLoop* host)
{
    std::unique_ptr<CHostBridge>& bridge = GetBridge();
    if (host == nullptr || bridge != nullptr)
        return false;
    bridge = std::make_unique<CHostBridge>(*host);
    const int descriptor = Mirren::System::GetThreadWaiter()->GetDescriptor();
    if (descriptor >= 0)
        host->RegisterEventHandler(bridge.get(), descriptor);
    GetCurrentQueue()->GetRunLoop().SetHost(host);
    bridge->Reschedule(GetCurrentQueue()->GetSleepLimitMs());
    return true;
}

void DetachHostRunLoop()
{
    std::unique_ptr<CHostBridge>& bridge = GetBridge();
    if (bridge == nullptr)
        return;
    GetCurrentQueue()->GetRunLoop().SetHost(nullptr);
    bridge->host.UnregisterEventHandler(bridge.get());
    bridge->host.UnregisterTimer(bridge.get());
    bridge.reset();
    Mirren::System::GetThreadWaiter()->Signal();
}

bool PumpReady()
{
    DrainWakeDescriptor();
    // One round of serving: the invokers' calls and the messages sent from other threads, and
    // timers that fell due.
    [[maybe_unused]] const bool served =
        Mirren::System::GetThreadWaiter()->Wait([] { return true; });
    bool dispatched = false;
    int count = 0;
    CMessage message;
    while (PeekMessage(message, kNoWindow, 0, 0, Peek::NoRemove) && message.id != Msg::Quit)
    {
        if (++count > kMaxMessagesPerPump)
        {
            Mirren::System::GetThreadWaiter()->Signal();
            break;
        }
        if (!PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
            break;
        TranslateMessage(message);
        DispatchMessage(message);
        dispatched = true;
    }
    GetBackend().OnPumped();
    if (const std::unique_ptr<CHostBridge>& bridge = GetBridge())
        bridge->Reschedule(GetCurrentQueue()->GetSleepLimitMs());
    return dispatched;
}

} // namespace Platform
