// An event of another thread's object, repeated on this thread: listeners of a model that lives on
// one thread follow the events of a model on another without ever running on its thread.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/System/MTEventProvider.h"

#include <memory>

namespace Mirren::System
{
class IThreadInvoker;
class CCancellableThreadInvoker;
} // namespace Mirren::System

namespace Mirren::DataModel
{

// Lives on the proxy's thread and repeats there, once each, the notifications of a source event
// provider that lives on the source's thread. The forwarder that listens to the source is added
// and removed on the source's thread through a waiting invoke, so the source's listener list only
// ever changes on its own thread. Each source notification is posted to the proxy's thread on its
// own; one that the source fires on the proxy's thread, or with no proxy invoker at all, notifies
// the proxy's listeners at once, on the notifying thread.
//
// Listeners may be added, removed and notified from any thread; they run outside the provider's
// list lock, so a listener may itself add, remove or notify.
// Nothing posted by the proxy runs once it is destroyed: notifications still queued for the
// proxy's thread are dropped. Destroy the proxy on its own thread; on another, the destructor
// waits for a notification that is running on the proxy's thread at that moment.
//
// The source and both invokers are borrowed and must outlive the proxy.
class CEventProviderMTProxy : public System::CMTEventProvider
{
public:
    // proxyInvoker may be null: the proxy then repeats every notification on the source's thread,
    // synchronously. A null source is repeated by nobody. When sourceInvoker is null or does not
    // run the command (its loop is stopped), the forwarder is added from the calling thread, and
    // likewise removed: nothing then notifies the source on its own thread.
    CEventProviderMTProxy(Core::IEventProvider* source, System::IThreadInvoker* proxyInvoker,
                          System::IThreadInvoker* sourceInvoker);
    CEventProviderMTProxy(const CEventProviderMTProxy&) = delete;
    CEventProviderMTProxy& operator=(const CEventProviderMTProxy&) = delete;
    ~CEventProviderMTProxy() override;

private:
    // Runs member on the source's thread and returns once it has run.
    void RunOnSourceThread(void (CEventProviderMTProxy::*member)());
    void AddForwarder();
    void RemoveForwarder();
    // The source's listener, on the source's thread.
    void Forward();
    void NotifyListeners();

    System::IThreadInvoker* const sourceInvoker;
    System::IThreadInvoker* const proxyInvoker;
    Core::IEventProvider* const source;
    Core::TCommand<CEventProviderMTProxy> forwarder;
    Core::TCommand<CEventProviderMTProxy> notifyCommand;
    // Posts notifyCommand to the proxy's thread; its destruction drops what is still queued and
    // waits for a notification that runs elsewhere. Null without a proxy invoker.
    const std::unique_ptr<System::CCancellableThreadInvoker> notifications;
};

} // namespace Mirren::DataModel
