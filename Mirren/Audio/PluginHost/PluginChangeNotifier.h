// Tells the plug-in GUI that a hosted plug-in's state changed. The hosted parameters raise their
// gesture and value events on any thread, the audio thread included; the notifier counts the
// gestures in one atomic word there and runs the change command on the GUI thread (its invoker's
// thread), once per gesture that changed a persistent parameter while undo tracking is on, or
// once until Reset while it is off.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Mirren::Core
{
class ICommand;
class ILock;
} // namespace Mirren::Core

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::Audio::PluginHost
{

// Lives on the GUI thread: constructed, connected, disconnected and deleted there. The work it
// posts is not handed over; each post checks a liveness token that Disconnect and the destructor
// clear, so a post still queued after them does nothing.
class CPluginChangeNotifier
{
public:
    // The lock and the command belong to the plug-in GUI and must outlive the notifier; either
    // may be null (nothing is locked, nothing is told).
    CPluginChangeNotifier(Core::ILock* guiLock, Core::ICommand* changeCommand);
    CPluginChangeNotifier(const CPluginChangeNotifier&) = delete;
    CPluginChangeNotifier& operator=(const CPluginChangeNotifier&) = delete;
    ~CPluginChangeNotifier();

    // The invoker of the GUI thread; null runs a change at once on the raising thread and never
    // commits a gesture. When polled, the owner's periodic GUI tick calls DeliverPending, and
    // events raised off the invoker's thread only mark their work (no lock, no allocation);
    // otherwise that work is posted to the invoker.
    void Connect(System::IThreadInvoker* invoker, bool isPolled = false);
    // Forgets the invoker; work posted before does nothing. Call it once no hosted parameter can
    // raise events into the notifier any more.
    void Disconnect();

    void SetUndoTracking(bool isTracking) noexcept { undoTracking.store(isTracking); }
    [[nodiscard]] bool IsUndoTracking() const noexcept { return undoTracking.load(); }
    // Clears the gesture count, the pending change and the marked work (a new plug-in, or none).
    void Reset() noexcept
    {
        state.store(0);
        marked.store(0);
    }
    // GUI thread: runs the marked work, the change before the commit.
    void DeliverPending();

    // RT, any thread. Value changes of non-persistent parameters are not to be reported.
    void OnGestureBegun() noexcept;
    void OnPersistentValueChanged();
    void OnGestureEnded();

    [[nodiscard]] int GetGestureCount() const noexcept
    {
        return static_cast<int>(state.load() >> 1);
    }
    [[nodiscard]] bool IsChangePending() const noexcept { return (state.load() & 1U) != 0; }

    class CLink;

private:
    friend class CLink;
    void RunChangeOnInvoker();
    void RunCommitOnInvoker();
    void PostOrRun(bool isCommit);
    void ReleaseLink();

    Core::ILock* const guiLock;
    Core::ICommand* const changeCommand;
    System::IThreadInvoker* invoker = nullptr;
    // Bit 0: a change is pending; the rest: the number of gestures in progress.
    std::atomic<std::uint32_t> state{0};
    std::atomic<bool> undoTracking{true};
    bool polled = false;
    // The work marked off the invoker's thread: bit 0 the change, bit 1 the commit.
    std::atomic<std::uint32_t> marked{0};
    std::unique_ptr<CLink> link;
};

} // namespace Mirren::Audio::PluginHost
