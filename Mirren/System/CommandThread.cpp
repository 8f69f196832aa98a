// The command thread: its entry function is handed the command itself, so a run never reaches
// back into the thread object.
#include "Mirren/System/CommandThread.h"

namespace Mirren::System
{
namespace
{

bool RunCommand(void* userData)
{
    if (userData != nullptr)
        static_cast<Core::ICommand*>(userData)->Execute();
    // The exit code of a command thread is 0.
    return false;
}

} // namespace

CCommandThread::CCommandThread(Core::ICommand* command, bool takeOwnership, bool startNow)
    // The base must not start the thread: the command is held only once the holder part is
    // built, after the thread part.
    : CThread(&RunCommand, nullptr, false),
      Core::TOwnership<Core::ICommand>(command, takeOwnership)
{
    // A failed start shows as id 0; the owner asks GetThreadId when it needs to know.
    if (startNow)
        static_cast<void>(CCommandThread::Start(-1.0f));
}

bool CCommandThread::Start(float priority)
{
    SetUserData(GetObject());
    return CThread::Start(priority);
}

// The holder part deletes an owned command first, then the thread part lets a running thread go.
CCommandThread::~CCommandThread() = default;

} // namespace Mirren::System
