// The shared message-loop thread: one count under one lock, so that a release that ends the
// thread and an acquire that makes the next one never overlap.
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MessageLoopThread.h"

#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

struct SShared
{
    System::CCriticalSection lock;
    int useCount = 0;
    std::unique_ptr<System::CMessageLoopThread> thread;
};

// Built on first use; destroyed at unload, after the last instance released it.
SShared& GetShared()
{
    static SShared shared;
    return shared;
}

} // namespace

CSharedMessageLoopThread::~CSharedMessageLoopThread()
{
    Release();
}

System::CMessageLoop& CSharedMessageLoopThread::Acquire()
{
    if (loop != nullptr)
        return *loop;
    SShared& shared = GetShared();
    const Core::CScopedLock guard(&shared.lock);
    if (shared.useCount == 0)
        shared.thread = std::make_unique<System::CMessageLoopThread>();
    ++shared.useCount;
    loop = shared.thread.get();
    return *loop;
}

void CSharedMessageLoopThread::Release()
{
    if (loop == nullptr)
        return;
    loop = nullptr;
    SShared& shared = GetShared();
    // Ended inside the lock, so that an acquire cannot start a second thread meanwhile. Ending
    // waits for a running timer command; none takes this lock, so that wait cannot deadlock.
    const Core::CScopedLock guard(&shared.lock);
    if (--shared.useCount == 0)
        shared.thread.reset();
}

int CSharedMessageLoopThread::GetUseCount()
{
    SShared& shared = GetShared();
    const Core::CScopedLock guard(&shared.lock);
    return shared.useCount;
}

} // namespace Mirren::Audio::Plugin
