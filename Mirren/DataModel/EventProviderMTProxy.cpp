// The cross-thread event repeater: a forwarder on the source's thread posts one notification per
// source notification through a cancellable invoker, so none arrives after the proxy has gone.
#include "Mirren/DataModel/EventProviderMTProxy.h"

#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/ThreadInvoker.h"

namespace Mirren::DataModel
{

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider* source,
                                             System::IThreadInvoker* proxyInvoker,
                                             System::IThreadInvoker* sourceInvoker)
    : sourceInvoker(sourceInvoker), proxyInvoker(proxyInvoker), source(source),
      forwarder(this, &CEventProviderMTProxy::Forward),
      notifyCommand(this, &CEventProviderMTProxy::NotifyListeners),
      notifications(proxyInvoker == nullptr
                        ? nullptr
                        : std::make_unique<System::CCancellableThreadInvoker>(proxyInvoker))
{
    RunOnSourceThread(&CEventProviderMTProxy::AddForwarder);
}

CEventProviderMTProxy::~CEventProviderMTProxy()
{
    // Once this returns the source no longer reaches the forwarder; the notifications already
    // posted are dropped when the cancellable invoker goes, before the listener list does.
    RunOnSourceThread(&CEventProviderMTProxy::RemoveForwarder);
}

void CEventProviderMTProxy::RunOnSourceThread(void (CEventProviderMTProxy::*member)())
{
    Core::TCommand<CEventProviderMTProxy> command(this, member);
    if (sourceInvoker != nullptr && sourceInvoker->InvokeAndWait(&command, false))
        return;
    command.Execute();
}

void CEventProviderMTProxy::AddForwarder()
{
    if (source != nullptr)
        source->AddListener(forwarder);
}

void CEventProviderMTProxy::RemoveForwarder()
{
    if (source != nullptr)
        source->RemoveListener(forwarder);
}

void CEventProviderMTProxy::Forward()
{
    if (notifications == nullptr || proxyInvoker->IsInvokerThread())
    {
        Notify();
        return;
    }
    // A proxy thread that refuses work is going away: its listeners are never called on the
    // source's thread instead, so the notification is dropped.
    static_cast<void>(notifications->Post(&notifyCommand, false));
}

void CEventProviderMTProxy::NotifyListeners()
{
    Notify();
}

} // namespace Mirren::DataModel
