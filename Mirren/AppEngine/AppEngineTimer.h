// The object of a TIMER element: fires its elapsed event at its period on the model's timer
// provider while enabled.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"

namespace Mirren::System
{
class ITimerProvider;
} // namespace Mirren::System

namespace Mirren::AppEngine
{

// Used on the model's thread; ticks arrive on the timer provider's thread, which is the model's
// for the providers of skin models. The timer never deletes its command from the provider.
class CAppEngineTimer : public virtual Core::IRefreshTime,
                        public virtual Core::IEnable,
                        public virtual Core::ICommand
{
public:
    // provider borrowed (null: the timer never runs). Starts disabled with period 0.
    explicit CAppEngineTimer(System::ITimerProvider* provider) : provider(provider) {}
    CAppEngineTimer(const CAppEngineTimer&) = delete;
    CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;
    // Removes a running timer from the provider.
    ~CAppEngineTimer() override;

    [[nodiscard]] Core::IEventProvider* GetElapsedEvent() noexcept { return &elapsedEvent; }

    // A new period restarts a running timer with it; the same period does nothing.
    void SetRefreshTime(int periodMs) override;
    [[nodiscard]] int GetRefreshTime() const override { return period; }
    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enableChangedEvent;
    }
    // Adds or removes the timer and notifies, when the state changes.
    void SetEnabled(bool enable) override;
    // One tick: notifies the elapsed event.
    void Execute() override { elapsedEvent.Notify(); }

private:
    Core::CEventProvider enableChangedEvent;
    Core::CEventProvider elapsedEvent;
    System::ITimerProvider* provider;
    int period = 0;
    bool isEnabled = false;
};

} // namespace Mirren::AppEngine
