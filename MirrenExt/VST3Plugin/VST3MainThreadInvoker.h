// The host's main thread as a thread invoker. A Linux host has no hidden window to post to: the
// thread that enters the plug-in for set-up and controller calls is the main thread, and the work
// posted to it runs from a timer on the host's run loop when the host offers one, otherwise at
// the next call the host makes into the plug-in on that thread (which the processor's blocks
// bring about while work waits: CVST3Plug::ReportMainThreadCall).
#pragma once

#include "Mirren/System/ThreadInvoker.h"

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace MirrenExt::VST3Plugin
{

// Owned by the processor. Attach, RunPending and the run-loop calls come from the host's main
// thread; Post and IsInvokerThread from any thread. Not reference counted towards the host: the
// run loop's references are ignored and the owner unregisters the timer before it goes.
class CVST3MainThreadInvoker final : public Mirren::System::IThreadInvoker,
                                     public Steinberg::Linux::ITimerHandler
{
public:
    // The run loop's timer period.
    static constexpr Steinberg::Linux::TimerInterval kTimerPeriodMs = 20;

    CVST3MainThreadInvoker() = default;
    CVST3MainThreadInvoker(const CVST3MainThreadInvoker&) = delete;
    CVST3MainThreadInvoker& operator=(const CVST3MainThreadInvoker&) = delete;
    // Discards the queue (owned commands are deleted unrun) and leaves the run loop.
    ~CVST3MainThreadInvoker() override;

    // The calling thread becomes the main thread. A run loop found through context (the host
    // context of initialize, or a plug-in frame) gets a timer that serves the queue; a null
    // context or one without run loop leaves the queue to RunPending.
    void Attach(Steinberg::FUnknown* context);
    // Leaves the run loop, if any (a borrowed one too); later posts are refused until the next
    // Attach, and what was queued waits for it.
    void Detach();
    // Most hosts offer their run loop only through an editor view's frame: for an invoker
    // without a run loop of its own, the queue is served from the frame's run loop while views
    // are attached. Main thread. BorrowRunLoop answers whether the frame's run loop now serves
    // the queue (true for every view after the first); a view that got true calls
    // ReturnRunLoop when it goes, and the last one serves what is queued and gives the run loop
    // back. An invoker with a run loop of its own, or called off the main thread, borrows
    // nothing (false).
    [[nodiscard]] bool BorrowRunLoop(Steinberg::FUnknown* frame);
    void ReturnRunLoop();
    [[nodiscard]] bool IsAttached() const noexcept { return isAttached.load(); }
    [[nodiscard]] bool HasRunLoop() const noexcept { return runLoop != nullptr; }
    // RT, any thread: a run loop (the invoker's own or a view's) serves the queue.
    [[nodiscard]] bool IsServedByRunLoop() const noexcept { return isLoopServed.load(); }
    // RT, any thread: something posted waits to run.
    [[nodiscard]] bool HasPending() const noexcept { return pendingCount.load() > 0; }
    // Runs what was posted, in order, when called on the main thread; elsewhere does nothing.
    void RunPending();

    // Runs the command at once on the main thread; from any other thread it is refused (false),
    // since the main thread may be the one waiting.
    [[nodiscard]] bool InvokeAndWait(Mirren::Core::ICommand* command, bool takeOwnership) override;
    // Queued for the main thread; refused (false) before Attach or without command.
    [[nodiscard]] bool Post(Mirren::Core::ICommand* command, bool takeOwnership) override;
    [[nodiscard]] bool IsInvokerThread() const override;

    // ITimerHandler, called by the host's run loop on the main thread.
    void PLUGIN_API onTimer() override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    // Registers the timer with the run loop source offers, which becomes runLoop; false, and
    // nothing kept, when it offers none or refuses the timer.
    [[nodiscard]] bool UseRunLoopOf(Steinberg::FUnknown* source);

    struct CPosted
    {
        Mirren::Core::ICommand* command;
        bool isOwned;
    };

    std::mutex queueLock;
    std::deque<CPosted> queue;
    std::atomic<std::thread::id> mainThread{};
    std::atomic<bool> isAttached{false};
    // The queue's length, changed under queueLock, read without it.
    std::atomic<int> pendingCount{0};
    // runLoop is set, for the threads that may not read it.
    std::atomic<bool> isLoopServed{false};
    Steinberg::Linux::IRunLoop* runLoop = nullptr;
    // The views that borrowed runLoop; 0 when it is the invoker's own (or there is none).
    int borrowers = 0;
};

} // namespace MirrenExt::VST3Plugin
