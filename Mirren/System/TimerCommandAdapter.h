// A command that coalesces: however often it is executed between two ticks of its timer, its
// target runs once, at the next tick, on the timer provider's thread.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/System/TimerProvider.h"

#include <atomic>

namespace Mirren::System
{

// Execute may be called from any thread; the target runs on the provider's thread. The adapter
// keeps a timer of its own with the provider from construction to destruction; SetRefreshTime
// is called on the provider's thread. The provider must outlive the adapter.
class CTimerCommandAdapter : public virtual Core::ICommand, public virtual Core::IRefreshTime
{
public:
    // The refresh period until SetRefreshTime changes it.
    static constexpr int kDefaultRefreshTimeMs = 50;

    // With takeOwnership set, the target is deleted with the adapter.
    CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* target, bool takeOwnership);
    CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
    CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;

    // Asks for one run of the target at the next tick.
    void Execute() override;

    // Registers the adapter's timer again at the new period, also when it is unchanged.
    void SetRefreshTime(int periodMs) override;
    [[nodiscard]] int GetRefreshTime() const override { return refreshTimeMs; }

    // Removes the adapter's timer, then deletes an owned target.
    ~CTimerCommandAdapter() override;

private:
    void Tick();
    void Register();
    void Unregister();

    std::atomic<bool> isPending{false};
    ITimerProvider* const provider;
    Core::TOwnership<Core::ICommand> target;
    // The command registered with the provider; the provider deletes it on removal.
    Core::ICommand* tickCommand = nullptr;
    int refreshTimeMs = kDefaultRefreshTimeMs;
};

} // namespace Mirren::System
