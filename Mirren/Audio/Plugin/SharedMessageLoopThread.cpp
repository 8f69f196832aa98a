// The shared message-loop thread: one process-wide instance of the loop thread, counted under
// one lock, so that a release that ends the thread and an acquire that makes the next one never
// overlap.
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"

#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MessageLoopThread.h"

namespace Mirren::Audio::Plugin
{

// Out of line, with the destructor: both need the complete thread type.
CSharedMessageLoopThread::CSharedMessageLoopThread() = default;

CSharedMessageLoopThread::~CSharedMessageLoopThread()
{
    Release();
}

System::CMessageLoop& CSharedMessageLoopThread::Acquire()
{
    return *thread.Get();
}

void CSharedMessageLoopThread::Release()
{
    thread.Release();
}

System::CMessageLoop* CSharedMessageLoopThread::Get() const noexcept
{
    return thread.Peek();
}

int CSharedMessageLoopThread::GetUseCount()
{
    return CThread::GetUseCount();
}

} // namespace Mirren::Audio::Plugin
