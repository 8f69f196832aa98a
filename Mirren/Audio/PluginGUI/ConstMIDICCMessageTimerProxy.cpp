// The last controller message, carried over to the GUI thread tick by tick.
#include "Mirren/Audio/PluginGUI/ConstMIDICCMessageTimerProxy.h"

#include "Mirren/System/TimerProvider.h"

#include <cassert>

namespace Mirren::Audio::Plugin
{

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage* source,
                                                             System::ITimerProvider* timerProvider)
    : source(source), receivedListener(this, &Self::OnSourceReceived),
      changedListener(this, &Self::OnSourceChanged), timer(timerProvider, this, &Self::OnTimer)
{
    assert(source != nullptr);
    // The flags and both listeners are members built before this body runs, so a message that
    // arrives right after the registration finds them ready.
    source->GetReceivedEvent().AddListener(receivedListener);
    source->GetChangedEvent().AddListener(changedListener);
    timer.Start(kDefaultRefreshTimeMs);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    source->GetReceivedEvent().RemoveListener(receivedListener);
    source->GetChangedEvent().RemoveListener(changedListener);
    timer.Stop();
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int periodMs)
{
    timer.Start(periodMs);
}

void CConstMIDICCMessageTimerProxy::OnTimer()
{
    // The flag is taken and cleared in one step before the notification. A message that arrives
    // while listeners run raises it again and is reported at the next tick; three messages between
    // two ticks give one notification.
    if (isReceivedPending.exchange(false))
        receivedEvent.Notify();
    if (isChangedPending.exchange(false))
        changedEvent.Notify();
}

} // namespace Mirren::Audio::Plugin
