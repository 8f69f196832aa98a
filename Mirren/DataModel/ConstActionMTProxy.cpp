// The action thread proxy: listeners that post from the action's thread, reads and runs that
// wait for it.
#include "Mirren/DataModel/ConstActionMTProxy.h"

#include "Mirren/Core/ScopedLock.h"

namespace Mirren::DataModel::Objects
{

CConstActionMTProxy::CConstActionMTProxy(IConstAction* source,
                                         System::IThreadInvoker* proxyInvoker,
                                         System::IThreadInvoker* sourceInvoker)
    : incrementExecutingCommand(this, &CConstActionMTProxy::IncrementExecuting),
      decrementExecutingCommand(this, &CConstActionMTProxy::DecrementExecuting),
      updateCommand(this, &IProxyValueUpdate::Update),
      copyInfoCommand(this, &CConstActionMTProxy::CopyInfo),
      readEnabledCommand(this, &CConstActionMTProxy::ReadEnabled),
      executeSourceCommand(this, &CConstActionMTProxy::ExecuteSource),
      proxyInvoker(proxyInvoker), sourceInvoker(sourceInvoker), source(source),
      proxyThread(proxyInvoker)
{
    Core::TCommand<CConstActionMTProxy> connect(this, &CConstActionMTProxy::Connect);
    if (!sourceInvoker->InvokeAndWait(&connect, false) || !wasSourceExecuting)
        return;
    executingCount = 1;
    executingChanged.Notify();
}

CConstActionMTProxy::~CConstActionMTProxy()
{
    if (!isConnected)
        return;
    Core::TCommand<CConstActionMTProxy> disconnect(this, &CConstActionMTProxy::Disconnect);
    // A source thread that no longer runs commands notifies nobody either: the listeners are
    // then removed here, so that none is left behind pointing at the destroyed proxy.
    if (!sourceInvoker->InvokeAndWait(&disconnect, false))
        Disconnect();
}

void CConstActionMTProxy::Execute()
{
    if (!enabled)
        return;
    if (++executingCount == 1)
        executingChanged.Notify();
    // A refused run leaves the bracket of events balanced all the same.
    static_cast<void>(sourceInvoker->InvokeAndWait(&executeSourceCommand, false));
    if (--executingCount == 0)
        executingChanged.Notify();
}

void CConstActionMTProxy::Update()
{
    const Core::CScopedLock guard(&lock);
    if (!isUpdateEnabled)
        return;
    if (isEnabledPending.load())
    {
        const bool wasEnabled = enabled;
        if (sourceInvoker->InvokeAndWait(&readEnabledCommand, false))
            enabled = sourceEnabled;
        if (enabled != wasEnabled)
            enabledChanged.Notify();
    }
    // The copy runs silently on the source's thread; its one notification fires here, on the
    // proxy's thread, where the description's listeners live.
    if (isInfoPending.load() && sourceInvoker->InvokeAndWait(&copyInfoCommand, false))
        GetInfoChangedEvent().Notify();
}

void CConstActionMTProxy::SetUpdateEnabled(bool isEnabled)
{
    const Core::CScopedLock guard(&lock);
    isUpdateEnabled = isEnabled;
}

void CConstActionMTProxy::Connect()
{
    executingChangedListener =
        new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceExecutingChanged);
    source->GetExecutionEvent().AddListener(executingChangedListener);
    enabledChangedListener =
        new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceEnabledChanged);
    source->GetEnabledChangedEvent().AddListener(enabledChangedListener);
    infoChangedListener =
        new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceInfoChanged);
    source->GetInfo()->GetChangedEvent().AddListener(infoChangedListener);
    CopyInfo();
    wasSourceExecuting = source->IsExecuting();
    isConnected = true;
}

void CConstActionMTProxy::Disconnect()
{
    source->GetExecutionEvent().RemoveListener(executingChangedListener, true);
    source->GetEnabledChangedEvent().RemoveListener(enabledChangedListener, true);
    source->GetInfo()->GetChangedEvent().RemoveListener(infoChangedListener, true);
    isConnected = false;
}

void CConstActionMTProxy::OnSourceExecutingChanged()
{
    if (proxyInvoker == nullptr || isExecutingFromProxy)
        return;
    Core::ICommand* const change =
        source->IsExecuting() ? &incrementExecutingCommand : &decrementExecutingCommand;
    // A refused post leaves the mirror as it is: the proxy's thread no longer runs anything.
    static_cast<void>(proxyThread.Post(change, false));
}

void CConstActionMTProxy::OnSourceEnabledChanged()
{
    isEnabledPending.store(true);
    RequestUpdate();
}

void CConstActionMTProxy::OnSourceInfoChanged()
{
    isInfoPending.store(true);
    RequestUpdate();
}

void CConstActionMTProxy::CopyInfo()
{
    const IConstActionInfo* const sourceInfo = source->GetInfo();
    Core::CEventProvider& changed = GetInfoChangedEvent();
    changed.SetEnabled(false);
    info.CopyNameAndComment(*sourceInfo);
    info.SetMetadataPointer(sourceInfo->GetMetadata());
    changed.SetEnabled(true);
    isInfoPending.store(false);
}

void CConstActionMTProxy::ReadEnabled()
{
    isEnabledPending.store(false);
    sourceEnabled = source->IsEnabled();
}

void CConstActionMTProxy::ExecuteSource()
{
    isExecutingFromProxy = true;
    source->Execute();
    isExecutingFromProxy = false;
}

void CConstActionMTProxy::IncrementExecuting()
{
    if (++executingCount == 1)
        executingChanged.Notify();
}

void CConstActionMTProxy::DecrementExecuting()
{
    // An end whose start was never mirrored (its post was refused) must not leave the count
    // below zero, where the action would read as executing for good.
    if (executingCount == 0)
        return;
    if (--executingCount == 0)
        executingChanged.Notify();
}

void CConstActionMTProxy::RequestUpdate()
{
    if (proxyInvoker == nullptr)
        return;
    static_cast<void>(proxyThread.Post(&updateCommand, false));
}

Core::CEventProvider& CConstActionMTProxy::GetInfoChangedEvent()
{
    // Every description of the framework announces its changes through a CEventProvider.
    return dynamic_cast<Core::CEventProvider&>(info.GetChangedEvent());
}

} // namespace Mirren::DataModel::Objects
