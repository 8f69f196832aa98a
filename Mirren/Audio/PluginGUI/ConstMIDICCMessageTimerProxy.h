// The GUI thread's view of the last controller message the plug-in received: the message's own
// events fire on the thread that writes it (often the audio thread), so the proxy only raises a
// flag there and fires its own events from a timer of the GUI thread.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/MemberTimer.h"

#include <atomic>
#include <memory>

namespace Mirren::System
{
class ITimerProvider;
}

namespace Mirren::Audio::Plugin
{

// Several messages between two ticks give one received and (when one differed) one changed
// notification. The values are read from the source when asked: the proxy keeps no copy.
//
// Threads: everything but the two source listeners runs on the timer provider's thread. The
// source and the timer provider are not owned and must outlive the proxy.
class CConstMIDICCMessageTimerProxy final : public virtual IConstMIDICCMessage,
                                            public virtual Core::IRefreshTime
{
public:
    static constexpr int kDefaultRefreshTimeMs = 50;

    // Registers the received listener, then the changed listener on the source, then the timer
    // (every 50 ms). Neither argument may be null.
    CConstMIDICCMessageTimerProxy(IConstMIDICCMessage* source,
                                  System::ITimerProvider* timerProvider);
    CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
    CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;
    // Removes the received listener, then the changed listener, then the timer.
    ~CConstMIDICCMessageTimerProxy() override;

    [[nodiscard]] SMIDICCMessageValues GetValues() const override { return source->GetValues(); }
    [[nodiscard]] int GetChannel() const override { return source->GetChannel(); }
    [[nodiscard]] int GetNumber() const override { return source->GetNumber(); }
    [[nodiscard]] int GetValue() const override { return source->GetValue(); }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return changedEvent; }
    [[nodiscard]] Core::IEventProvider& GetReceivedEvent() override { return receivedEvent; }

    // Replaces the timer by one of the new period, also when the period is the same.
    void SetRefreshTime(int periodMs) override;
    [[nodiscard]] int GetRefreshTime() const override { return timer.GetPeriodMs(); }

private:
    using Self = CConstMIDICCMessageTimerProxy;

    // On the source's thread.
    void OnSourceReceived() { isReceivedPending.store(true); }
    void OnSourceChanged() { isChangedPending.store(true); }
    // On the GUI thread: received first, then changed.
    void OnTimer();

    Core::CEventProvider changedEvent;
    Core::CEventProvider receivedEvent;
    std::atomic<bool> isReceivedPending{false};
    std::atomic<bool> isChangedPending{false};
    IConstMIDICCMessage* const source;
    Core::TCommand<Self> receivedListener;
    Core::TCommand<Self> changedListener;
    // Declared last, so that it goes before anything OnTimer reads.
    DataModel::TMemberTimer<Self> timer;
};

} // namespace Mirren::Audio::Plugin
