// The small thread proxies of named objects: a mirrored description with a posted change
// notification, a repeated value-changed event, and serialization calls that wait for the
// source's thread.
#include "Mirren/DataModel/NamedObjectProxies.h"

#include "Mirren/DataModel/CaptureObjectMTProxy.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/ThreadInvoker.h"

#include <utility>

namespace Mirren::DataModel::Detail
{
namespace
{

// Runs call on the source's thread and waits for it; when that thread no longer runs commands
// (its loop has stopped), nothing else uses the source there, so the call runs here.
template<typename F>
void InvokeOnSourceThreadOrHere(System::IThreadInvoker& sourceInvoker, F call)
{
    TInvokedCall<F> command(std::move(call));
    if (!sourceInvoker.InvokeAndWait(&command, false))
        command.Execute();
}

[[nodiscard]] Core::IEventProvider* GetSourceEvent(Core::IValueChangedEventProvider& source,
                                                   System::IThreadInvoker& sourceInvoker)
{
    Core::IEventProvider* event = nullptr;
    InvokeOnSourceThreadOrHere(sourceInvoker, [&] { event = &source.GetValueChangedEvent(); });
    return event;
}

} // namespace

CConstObjectInfoProxy::CConstObjectInfoProxy(const IConstObjectInfo* source,
                                             System::IThreadInvoker* proxyInvoker,
                                             System::IThreadInvoker* sourceInvoker)
    : source(source), sourceInvoker(sourceInvoker), proxyInvoker(proxyInvoker),
      infoListener(this, &CConstObjectInfoProxy::OnSourceChanged),
      notifyCommand(this, &CConstObjectInfoProxy::NotifyIfPending),
      copyInfoCommand(this, &CConstObjectInfoProxy::CopyInfo),
      poster(proxyInvoker == nullptr
                 ? nullptr
                 : std::make_unique<System::CCancellableThreadInvoker>(proxyInvoker))
{
    RunOnSourceThreadOrHere(&CConstObjectInfoProxy::Connect);
}

CConstObjectInfoProxy::~CConstObjectInfoProxy()
{
    if (poster != nullptr)
        poster->SetAccepting(false);
    RunOnSourceThreadOrHere(&CConstObjectInfoProxy::Disconnect);
}

const char* CConstObjectInfoProxy::GetName() const
{
    FlushInfo();
    return mirror.GetName();
}

const char* CConstObjectInfoProxy::GetComment() const
{
    FlushInfo();
    return mirror.GetComment();
}

void CConstObjectInfoProxy::FlushInfo() const
{
    if (!infoPending.load())
        return;
    // The proxy is constant only as seen through the read-only face; a read refreshes the mirror.
    auto& self = const_cast<CConstObjectInfoProxy&>(*this);
    static_cast<void>(sourceInvoker->InvokeAndWait(&self.copyInfoCommand, false));
}

void CConstObjectInfoProxy::RunOnSourceThreadOrHere(void (CConstObjectInfoProxy::*member)())
{
    InvokeOnSourceThreadOrHere(*sourceInvoker, [this, member] { (this->*member)(); });
}

void CConstObjectInfoProxy::Connect()
{
    source->GetChangedEvent().AddListener(infoListener);
    CopyInfo();
}

void CConstObjectInfoProxy::Disconnect()
{
    source->GetChangedEvent().RemoveListener(infoListener);
}

void CConstObjectInfoProxy::CopyInfo()
{
    // Cleared first, so that a change made during the copy leaves the mirror marked out of date.
    infoPending.store(false);
    // Nobody listens to the mirror's own event; it stays quiet while the copy runs.
    auto& mirrorEvent = dynamic_cast<Core::CEventProvider&>(mirror.GetChangedEvent());
    mirrorEvent.SetEnabled(false);
    mirror.CopyNameAndComment(*source);
    mirror.SetMetadataPointer(source->GetMetadata());
    mirrorEvent.SetEnabled(true);
}

void CConstObjectInfoProxy::OnSourceChanged()
{
    infoPending.store(true);
    if (poster == nullptr)
    {
        changedEvent.Notify();
        return;
    }
    // One notification queued at a time; a proxy thread that refuses work is going away.
    if (notifyPending.exchange(true))
        return;
    if (!poster->Post(&notifyCommand, false))
        notifyPending.store(false);
}

void CConstObjectInfoProxy::NotifyIfPending()
{
    if (notifyPending.exchange(false))
        changedEvent.Notify();
}

CValueChangedEventProviderMTProxy::CValueChangedEventProviderMTProxy(
    Core::IValueChangedEventProvider* source, System::IThreadInvoker* proxyInvoker,
    System::IThreadInvoker* sourceInvoker)
    : event(GetSourceEvent(*source, *sourceInvoker), proxyInvoker, sourceInvoker)
{
}

bool CValueSerializeProxy::Serialize(Serialization::IWriteDataHolder& holder) const
{
    bool result = false;
    TInvokedCall call([&] { result = source->Serialize(holder); });
    if (!sourceInvoker->InvokeAndWait(&call, false))
        return false;
    return result;
}

bool CValueDeSerializeProxy::DeSerialize(Serialization::IReadDataHolder& holder)
{
    bool result = false;
    TInvokedCall call([&] { result = source->DeSerialize(holder); });
    if (!sourceInvoker->InvokeAndWait(&call, false))
        return false;
    return result;
}

} // namespace Mirren::DataModel::Detail
