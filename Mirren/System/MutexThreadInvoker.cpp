// The invoker that runs commands on the calling thread under its lock.
#include "Mirren/System/MutexThreadInvoker.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/ScopedLock.h"

namespace Mirren::System
{

CMutexThreadInvoker::~CMutexThreadInvoker() = default;

bool CMutexThreadInvoker::InvokeAndWait(Core::ICommand* command, bool takeOwnership)
{
    {
        const Core::CScopedLock guard(&section);
        if (command != nullptr)
            command->Execute();
    }
    if (takeOwnership)
        delete command;
    return true;
}

bool CMutexThreadInvoker::Post(Core::ICommand* command, bool takeOwnership)
{
    return InvokeAndWait(command, takeOwnership);
}

} // namespace Mirren::System
