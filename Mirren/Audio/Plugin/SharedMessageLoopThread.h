// The one message-loop thread of the process on which every plug-in instance runs its timers:
// made by the first instance that needs it, ended with the last one.
#pragma once

#include "Mirren/Core/SingletonInstance.h"

namespace Mirren::System
{
class CMessageLoop;
class CMessageLoopThread;
class CCriticalSection;
} // namespace Mirren::System

namespace Mirren::Audio::Plugin
{

// Holds at most one reference to the shared thread. Acquire and release on any thread; a
// process-wide lock serialises them, and the thread is made (and has started its loop) or ended
// inside it.
class CSharedMessageLoopThread
{
public:
    CSharedMessageLoopThread();
    CSharedMessageLoopThread(const CSharedMessageLoopThread&) = delete;
    CSharedMessageLoopThread& operator=(const CSharedMessageLoopThread&) = delete;
    // Releases the reference when one is held.
    ~CSharedMessageLoopThread();

    // The shared loop, taking this holder's reference on the first call; later calls count
    // nothing more. Never null.
    [[nodiscard]] System::CMessageLoop& Acquire();
    // Drops the reference; the last one ends the thread. Nothing when none is held. Ending
    // waits for a running timer command; none takes the holders' lock, so that cannot deadlock.
    void Release();
    // Null while no reference is held.
    [[nodiscard]] System::CMessageLoop* Get() const noexcept;

    // How many holders reference the thread (0: there is none). For diagnosis and tests.
    [[nodiscard]] static int GetUseCount();

private:
    using CThread = Core::TSingletonInstance<System::CMessageLoopThread, CSharedMessageLoopThread,
                                             System::CCriticalSection>;
    CThread thread;
};

} // namespace Mirren::Audio::Plugin
