// The window timers' records and native calls.
#include "Mirren/GUI/WindowTimers.h"

#include "Mirren/Core/Command.h"

#include "Platform/MessageQueue.h"

namespace Mirren::GUI
{

namespace WindowTimersDetail
{
// Keeps native window timers and a map of periods keyed by command in step. Add and Remove touch
// both when there is a window and only the map when there is none, and StartRecorded later replays
// the map onto a window. HandleTimer turns a message's id back into a key and runs the command
// only while the map still holds it.
std::uintptr_t TimerId(const Core::ICommand* command)
{
    return reinterpret_cast<std::uintptr_t>(command);
}

unsigned NativePeriod(int periodMs)
{
    // A negative period becomes 0 before the cast, where -1 would otherwise turn into 4294967295.
    return periodMs < 0 ? 0U : static_cast<unsigned>(periodMs);
}
} // namespace WindowTimersDetail

bool CWin32WindowTimers::Add(Platform::WindowHandle window, int periodMs, Core::ICommand* command)
{
    if (command == nullptr)
        return false;
    if (window != Platform::kNoWindow)
        Platform::SetTimer(window, WindowTimersDetail::TimerId(command),
                           WindowTimersDetail::NativePeriod(periodMs));
    periods.emplace(command, periodMs);
    return true;
}

void CWin32WindowTimers::Remove(Platform::WindowHandle window, Core::ICommand* command,
                                bool destroy)
{
    if (command == nullptr)
        return;
    if (window != Platform::kNoWindow)
        Platform::KillTimer(window, WindowTimersDetail::TimerId(command));
    periods.erase(command);
    if (destroy)
        delete command;
}

void CWin32WindowTimers::StartRecorded(Platform::WindowHandle window)
{
    if (window == Platform::kNoWindow)
        return;
    for (const auto& [command, periodMs] : periods)
        Platform::SetTimer(window, WindowTimersDetail::TimerId(command),
                           WindowTimersDetail::NativePeriod(periodMs));
}

bool CWin32WindowTimers::HandleTimer(std::uintptr_t id)
{
    // The id is only compared as a key here, so a message left over from a forgotten timer gives
    // false.
    const auto record = periods.find(reinterpret_cast<Core::ICommand*>(id));
    if (record == periods.end())
        return false;
    // The command may remove, even delete, itself: nothing of the record is used afterwards.
    record->first->Execute();
    return true;
}

} // namespace Mirren::GUI
