// Many timers on one underlying timer: each timer's period is rounded onto a 10 ms grid and the
// underlying timer ticks at the greatest common divisor of them all.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/System/TimerProvider.h"

#include <list>

namespace Mirren::System
{

// A timer provider whose timers all share one timer of an underlying provider, which then wakes
// once per base period for all of them. Registered with the underlying provider exactly while
// it is enabled and has at least one timer.
//
// Everything, ticks included, happens on the underlying provider's thread: the serializer takes
// no lock. Lock order: it holds none of its own; its tick runs under whatever the underlying
// provider holds while ticking (the message loop's record lock), which is why its timers are
// changed on that thread. A command run by a tick may add and remove timers, its own included. The underlying
// provider must outlive the serializer, or drop its timers first; the destructor does not
// unregister (disable the serializer first).
class CTimerSerializer : public virtual Core::ICommand,
                         public virtual ITimerProvider,
                         public virtual Core::IEnable
{
public:
    // The grid of the periods, and the shortest period.
    static constexpr int kGridMs = 10;

    // The provider may be null until SetTimerProvider gives one.
    CTimerSerializer(ITimerProvider* provider, bool isEnabled);
    CTimerSerializer(const CTimerSerializer&) = delete;
    CTimerSerializer& operator=(const CTimerSerializer&) = delete;

    // The tick, run by the underlying provider every base period: every timer's elapsed time
    // grows by the base period, and those that reach their period start over and run.
    void Execute() override;

    // The period is rounded up to the grid, at least kGridMs. A command added twice is two
    // timers. False only for a null command.
    bool AddTimer(int periodMs, Core::ICommand* command) override;
    // Removes the command's first timer, if any.
    void RemoveTimer(Core::ICommand* command, bool destroy) override;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    // Fires on every change of the enabled state, re-arming included (it disables and enables).
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }
    void SetEnabled(bool enable) override;

    // Moves the serializer to another underlying provider (null: none), keeping its state.
    void SetTimerProvider(ITimerProvider* newProvider);
    // Every timer counts its period from the next tick on.
    void ResetPhases();

    ~CTimerSerializer() override;

private:
    struct CEntry
    {
        Core::ICommand* command;
        int elapsedMs;
        int periodMs;
    };
    using Entries = std::list<CEntry>;

    // Sets the base period; when it changed and the serializer is enabled, registers again at
    // the new period.
    void ChangeBasePeriod(int newBaseMs);
    [[nodiscard]] int ComputeBasePeriod() const;

    Entries entries;
    // The entry the running tick visits next; entries.end() outside a tick.
    Entries::iterator cursor;
    // -1 while there is no entry.
    int basePeriodMs = -1;
    ITimerProvider* provider;
    bool isEnabled;
    Core::CEventProvider enabledChanged;
};

} // namespace Mirren::System
