// The one message-loop thread of the process on which every plug-in instance runs its timers:
// made by the first instance that needs it, ended with the last one.
#pragma once

namespace Mirren::System
{
class CMessageLoop;
}

namespace Mirren::Audio::Plugin
{

// Holds at most one reference to the shared thread. Acquire and release on any thread; a
// process-wide lock serialises them, and the thread is made (and has started its loop) or ended
// inside it.
class CSharedMessageLoopThread
{
public:
    CSharedMessageLoopThread() = default;
    CSharedMessageLoopThread(const CSharedMessageLoopThread&) = delete;
    CSharedMessageLoopThread& operator=(const CSharedMessageLoopThread&) = delete;
    // Releases the reference when one is held.
    ~CSharedMessageLoopThread();

    // The shared loop, taking this holder's reference on the first call; later calls count
    // nothing more. Never null.
    [[nodiscard]] System::CMessageLoop& Acquire();
    // Drops the reference; the last one ends the thread. Nothing when none is held.
    void Release();
    // Null while no reference is held.
    [[nodiscard]] System::CMessageLoop* Get() const noexcept { return loop; }

    // How many holders reference the thread (0: there is none). For diagnosis and tests.
    [[nodiscard]] static int GetUseCount();

private:
    System::CMessageLoop* loop = nullptr;
};

} // namespace Mirren::Audio::Plugin
