// Timers on a framework object's native window: the timer id is the command's address, each
// command is recorded with its period so that timers added before the window exists start when
// it is created, and the window's timer message runs the command it names.
#pragma once

#include "Mirren/System/TimerProvider.h"

#include "Platform/Types.h"

#include <cstdint>
#include <unordered_map>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::GUI
{

// The records and the native calls, for a window handed in by the caller. GUI thread only.
class CWin32WindowTimers
{
public:
    CWin32WindowTimers() = default;
    CWin32WindowTimers(const CWin32WindowTimers&) = delete;
    CWin32WindowTimers& operator=(const CWin32WindowTimers&) = delete;
    // Frees the records; the commands are not deleted.
    ~CWin32WindowTimers() = default;

    // With a window, (re)starts the window's timer; records the command with the period unless
    // it is recorded already. False only for a null command.
    bool Add(Platform::WindowHandle window, int periodMs, Core::ICommand* command);
    // With a window, stops the timer; forgets the command, then deletes it with destroy.
    void Remove(Platform::WindowHandle window, Core::ICommand* command, bool destroy);
    // At the window's creation: starts every recorded timer with its recorded period.
    void StartRecorded(Platform::WindowHandle window);
    // The window's timer message with that id: runs the recorded command; false for an id that
    // is no recorded command.
    bool HandleTimer(std::uintptr_t id);

private:
    std::unordered_map<Core::ICommand*, int> periods;
};

// The ITimerProvider of a widget or top-level window: the owner's native handle at each call.
template<class TOwner>
class TGUIWin32TimerProvider final : public System::ITimerProvider
{
public:
    explicit TGUIWin32TimerProvider(TOwner& owner) : owner(owner) {}

    bool AddTimer(int periodMs, Core::ICommand* command) override
    {
        return timers.Add(owner.GetNativeHandle(), periodMs, command);
    }
    void RemoveTimer(Core::ICommand* command, bool destroy) override
    {
        timers.Remove(owner.GetNativeHandle(), command, destroy);
    }
    // The window procedure calls these at creation and for each timer message.
    void StartRecorded() { timers.StartRecorded(owner.GetNativeHandle()); }
    bool HandleTimer(std::uintptr_t id) { return timers.HandleTimer(id); }

private:
    TOwner& owner;
    CWin32WindowTimers timers;
};

} // namespace Mirren::GUI
