// The read-only thread proxy of a model value: connection, lazy copies on the source's thread and
// posted updates. The model has five kinds of value, and each is compiled here once, rather than
// in every file that uses its proxy.
#include "Mirren/DataModel/ConstCaptureObjectMTProxy.h"

#include "Mirren/Core/ScopedLock.h"

namespace Mirren::DataModel
{

template<typename R, typename CInfo>
TConstCaptureObjectMTProxy<R, CInfo>::TConstCaptureObjectMTProxy(
    R* source, System::IThreadInvoker* proxyInvoker, System::IThreadInvoker* sourceInvoker)
    : sourceInvoker(sourceInvoker), source(source),
      poster(proxyInvoker != nullptr
                 ? std::make_unique<System::CCancellableThreadInvoker>(proxyInvoker)
                 : nullptr)
{
    // The source may call the listeners as soon as Connect has added them. All members, poster
    // among them, are built by now, so an early notice can already be posted.
    Core::TCommand<Self> connect(this, &Self::Connect);
    RunOnSourceThreadOrHere(connect);
    // Connect set both capture flags to the same state, so no later UpdateCapture would see a
    // difference. A gesture already under way has to be announced here.
    if (capturing.load())
        beginCaptureEvent.Notify();
}

template<typename R, typename CInfo>
TConstCaptureObjectMTProxy<R, CInfo>::~TConstCaptureObjectMTProxy()
{
    // The listeners stay attached until Disconnect has run, so the source can still reach Post in
    // between. The poster has to exist that long, but should take no new commands.
    if (poster != nullptr)
        poster->SetAccepting(false);
    Core::TCommand<Self> disconnect(this, &Self::Disconnect);
    RunOnSourceThreadOrHere(disconnect);
    // The commands still queued point into this object, so the poster goes before the members they
    // use.
    poster.reset();
}

// In pull mode a begin or end reported since the last call is applied here, so its event fires
// before the state is returned. This works from the recorded flag alone, without a call into the
// source's thread, and SetUpdateEnabled does not hold it back.
template<typename R, typename CInfo>
bool TConstCaptureObjectMTProxy<R, CInfo>::IsCaptured() const
{
    if (IsPullMode())
        Mutable().UpdateCapture();
    return capturing.load();
}

// The fetch depends on valuePending, not on the notify flag, so with a proxy invoker a read can
// return a new value before value-changed has fired for it. While updating is off, the last
// mirrored value is returned.
template<typename R, typename CInfo>
auto TConstCaptureObjectMTProxy<R, CInfo>::GetValue() const -> Value
{
    Self& self = Mutable();
    if (IsPullMode())
        self.Update();
    self.FlushValue();
    return valueMirror.GetValue();
}

// With a proxy invoker this is the description as the last Update left it. In pull mode it is
// fetched here silently, and infoNotifyPending stays set until Update fires the event.
template<typename R, typename CInfo>
auto TConstCaptureObjectMTProxy<R, CInfo>::GetInfo() const -> const ConstInfo&
{
    if (IsPullMode())
        Mutable().FlushInfo();
    return infoMirror;
}

template<typename R, typename CInfo>
const char* TConstCaptureObjectMTProxy<R, CInfo>::GetValueAsText() const
{
    Self& self = Mutable();
    if (IsPullMode())
        self.Update();
    self.FlushText();
    return textMirror.Duplicate();
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::Update()
{
    // Cleared before the notify flags are read, so a change that arrives during this run queues
    // another Update. Clearing it at the end could leave a recorded change with nothing queued to
    // announce it.
    updatePosted.store(false);
    // Held while the events fire. A listener that reads the value can enter Flush, which takes
    // this lock again on the same thread, so the lock must be re-entrant.
    const Core::CScopedLock guard(&lock);
    // The notify flags stay set, so the next Update that finds updating on fires them.
    if (!updateEnabled)
        return;
    if (valueNotifyPending.exchange(false))
        valueChangedEvent.Notify();
    if (infoNotifyPending.exchange(false))
    {
        // Fetched before the event, because GetInfo does not fetch when there is a proxy invoker.
        FlushInfo();
        InfoChangedEvent().Notify();
    }
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::SetUpdateEnabled(bool isEnabled)
{
    const Core::CScopedLock guard(&lock);
    updateEnabled = isEnabled;
}

template<typename R, typename CInfo>
bool TConstCaptureObjectMTProxy<R, CInfo>::RunOnSourceThread(Core::ICommand& command)
{
    return sourceInvoker->InvokeAndWait(&command, false);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::NotifyCaptureChanged(bool isCapturing)
{
    if (isCapturing)
        beginCaptureEvent.Notify();
    else
        endCaptureEvent.Notify();
}

template<typename R, typename CInfo>
Core::CEventProvider& TConstCaptureObjectMTProxy<R, CInfo>::InfoChangedEvent()
{
    return dynamic_cast<Core::CEventProvider&>(infoMirror.GetChangedEvent());
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::RunOnSourceThreadOrHere(Core::ICommand& command)
{
    if (!RunOnSourceThread(command))
        command.Execute();
}

// The first test spares an up-to-date read the lock; the second, under the lock, also sees whether
// updating is on. Only the copy clears the flag, so when the source invoker refuses, the mirror
// keeps its old content and the next read tries again.
template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::Flush(const std::atomic<bool>& pending,
                                                 Core::ICommand& copyCommand)
{
    if (!pending.load())
        return;
    const Core::CScopedLock guard(&lock);
    if (updateEnabled && pending.load())
        static_cast<void>(RunOnSourceThread(copyCommand));
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::Connect()
{
    source->GetBeginCaptureEvent().AddListener(beginCaptureListener);
    source->GetEndCaptureEvent().AddListener(endCaptureListener);
    source->GetValueChangedEvent().AddListener(valueListener);
    source->GetInfo().GetChangedEvent().AddListener(infoListener);
    // Copied after the listeners are added, so a change in between is either in the copy or marks
    // it pending again. The text is left for its first read.
    CopyValue();
    CopyInfo();
    const bool isCaptured = source->IsCaptured();
    capturing.store(isCaptured);
    capturePending.store(isCaptured);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::Disconnect()
{
    source->GetBeginCaptureEvent().RemoveListener(beginCaptureListener);
    source->GetEndCaptureEvent().RemoveListener(endCaptureListener);
    source->GetValueChangedEvent().RemoveListener(valueListener);
    source->GetInfo().GetChangedEvent().RemoveListener(infoListener);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::CopyValue()
{
    valuePending.store(false);
    valueMirror.SetValue(source->GetValue());
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::CopyInfo()
{
    infoPending.store(false);
    Core::CEventProvider& changedEvent = InfoChangedEvent();
    // This runs on the source's thread, where the mirror's own listeners must not be called;
    // Update notifies them later.
    changedEvent.SetEnabled(false);
    const ConstInfo& sourceInfo = source->GetInfo();
    Kind::CopyDescription(infoMirror, sourceInfo);
    // Shared, not cloned: the metadata is the source's and may be written from any thread.
    infoMirror.SetMetadataPointer(sourceInfo.GetMetadata());
    changedEvent.SetEnabled(true);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::CopyText()
{
    textPending.store(false);
    textMirror.Adopt(const_cast<char*>(source->GetValueAsText()));
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::OnSourceValueChanged()
{
    // The flags are set before the post, so the Update it queues finds them.
    valuePending.store(true);
    textPending.store(true);
    valueNotifyPending.store(true);
    if (!isWriting.load())
        Post(updatePosted, updateCommand);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::OnSourceInfoChanged()
{
    infoPending.store(true);
    infoNotifyPending.store(true);
    Post(updatePosted, updateCommand);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::OnSourceBeginCapture()
{
    // A post is needed only when the reported state differs. If a gesture begins and ends before
    // the proxy's thread runs, the begin posts, the end does not, and UpdateCapture finds false on
    // both sides and fires nothing.
    capturePending.store(true);
    if (!capturing.load())
        Post(capturePosted, captureCommand);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::OnSourceEndCapture()
{
    capturePending.store(false);
    if (capturing.load())
        Post(capturePosted, captureCommand);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::Post(std::atomic<bool>& isPosted,
                                                Core::ICommand& command)
{
    // Three changes before Update runs make one post: the first exchange returns false, the next
    // two true. A refused post resets the flag, so a later change tries again.
    if (poster == nullptr || isPosted.exchange(true))
        return;
    if (!poster->Post(&command, false))
        isPosted.store(false);
}

template<typename R, typename CInfo>
void TConstCaptureObjectMTProxy<R, CInfo>::UpdateCapture()
{
    capturePosted.store(false);
    const bool isCapturing = capturePending.load();
    if (ExchangeCapturing(isCapturing) != isCapturing)
        NotifyCaptureChanged(isCapturing);
}

// These match the extern declarations in the header; a further kind needs an entry in both places.
template class TConstCaptureObjectMTProxy<TIConstCaptureObject<double, Objects::IConstParamInfo>,
                                          Objects::CParamInfo>;
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const char*, Objects::IConstStringInfo>, Objects::CStringInfo>;
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>, Objects::CCurveInfo>;
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::CSurfaceInfo>;
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;

} // namespace Mirren::DataModel
