// The hand-over of a GUI thread to a host's run loop, and the pump the host's calls run.
#include "Platform/HostRunLoop.h"

#include "Platform/Backend.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/PumpStack.h"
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
    // The pump the host's calls run, on a stack of its own: a modal loop inside it (a menu, a
    // dialog) waits by handing the thread back to the host's loop, which goes on serving its
    // own timers and descriptors, and the host's next call to us resumes it.
    CPumpStack stack;
    // Whether the round on the stack dispatched anything, once finished.
    bool wasDispatched = false;
    // Set while the hand-over ends: the waits on the stack wait as they would without a host.
    bool isFinishing = false;
};

std::unique_ptr<CHostBridge>& GetBridge()
{
    thread_local std::unique_ptr<CHostBridge> bridge;
    return bridge;
}

// A bridge whose hand-over ended from inside its own pump's stack: kept until the round on that
// stack has finished and the host's call that ran it is back.
std::unique_ptr<CHostBridge>& GetRetiringBridge()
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

// One round of the pump: see PumpReady.
bool PumpRound()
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

// The hand-over ends while a modal loop waits on the pump's stack: the host's loop calls no
// more, so the loop is ended (a quit request ends every modal loop, each passing it on) and the
// round finishes before the thread is taken back. The request was ours and goes after, so that
// it ends no later loop.
void FinishSuspendedPump(CHostBridge& bridge)
{
    if (!bridge.stack.IsSuspended())
        return;
    bridge.isFinishing = true;
    PostQuitMessage(0);
    while (bridge.stack.IsSuspended())
        bridge.stack.Run({});
    CMessage quit;
    static_cast<void>(PeekMessage(quit, kNoWindow, Msg::Quit, Msg::Quit, Peek::Remove));
    bridge.isFinishing = false;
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
    FinishSuspendedPump(*bridge);
    // What the thread's windows changed last (a window destroyed or hidden just before) reaches
    // the window system now: the host's loop calls no more, and a tip left showing would stay on
    // the screen until the thread is handed over again.
    GetBackend().OnPumped();
    GetCurrentQueue()->GetRunLoop().SetHost(nullptr);
    bridge->host.UnregisterEventHandler(bridge.get());
    bridge->host.UnregisterTimer(bridge.get());
    // Ended from the pump's own stack (a choice that closes the editor): the stack runs on until
    // its round ends, its waits no longer handing the thread back.
    if (bridge->stack.IsInside())
        GetRetiringBridge() = std::move(bridge);
    bridge.reset();
    Mirren::System::GetThreadWaiter()->Signal();
}

bool PumpReady()
{
    CHostBridge* const bridge = GetBridge().get();
    // Without a host, or inside the pump's own stack already, the round runs where it is.
    if (bridge == nullptr || bridge->stack.IsInside())
        return PumpRound();
    const bool wasSuspended = bridge->stack.IsSuspended();
    bridge->wasDispatched = false;
    if (!bridge->stack.Run([bridge] { bridge->wasDispatched = PumpRound(); }))
        return PumpRound();
    if (GetRetiringBridge().get() == bridge)
    {
        const bool wasDispatched = bridge->wasDispatched;
        GetRetiringBridge().reset();
        return wasDispatched;
    }
    if (bridge->stack.IsSuspended())
    {
        // A modal loop waits: the host's loop wakes us for its messages and timers.
        bridge->Reschedule(GetCurrentQueue()->GetSleepLimitMs());
        return true;
    }
    return bridge->wasDispatched || wasSuspended;
}

bool WaitInHostPump(const std::function<bool()>& isDone)
{
    CHostBridge* const bridge = GetBridge().get();
    if (bridge == nullptr || !bridge->stack.IsInside() || bridge->isFinishing)
        return false;
    const std::shared_ptr<Mirren::System::CThreadWaiter>& waiter =
        Mirren::System::GetThreadWaiter();
    // Served until nothing is left to do, then back to the host's loop until its next call.
    while (!waiter->Wait(isDone, 0))
    {
        GetBackend().OnPumped();
        bridge->Reschedule(GetCurrentQueue()->GetSleepLimitMs());
        bridge->stack.Suspend();
        DrainWakeDescriptor();
    }
    return true;
}

} // namespace Platform
