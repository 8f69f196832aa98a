// A message loop that runs from construction to destruction.
#pragma once

#include "Mirren/System/MessageLoop.h"

namespace Mirren::System
{

// Started at construction with the thread's default priority; the destructor stops it. A
// thread that could not be started shows as IsRunning false.
class CMessageLoopThread : public CMessageLoop
{
public:
    explicit CMessageLoopThread(const IPerformanceCounter& counter = GetSystemPerformanceCounter());
    ~CMessageLoopThread() override;
};

} // namespace Mirren::System
