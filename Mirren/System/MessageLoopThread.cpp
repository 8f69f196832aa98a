// The self-starting message loop.
#include "Mirren/System/MessageLoopThread.h"

namespace Mirren::System
{
namespace
{

// Leaves the thread at the priority it inherits.
constexpr float kDefaultPriority = -1.0f;

} // namespace

CMessageLoopThread::CMessageLoopThread(const IPerformanceCounter& counter) : CMessageLoop(counter)
{
    static_cast<void>(Start(kDefaultPriority));
}

CMessageLoopThread::~CMessageLoopThread() = default;

} // namespace Mirren::System
