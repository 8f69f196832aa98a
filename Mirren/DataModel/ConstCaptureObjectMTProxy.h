// A model value seen from a thread other than its own: the proxy keeps there a mirror of the
// value, its description, its text and its gesture state, and fires the value's events there.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObjectProxy.h"
#include "Mirren/DataModel/CaptureObjectProxyKind.h"
// The descriptions of the five kinds, whose mirrors the proxy holds.
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/ThreadInvoker.h"

#include <atomic>
#include <memory>

namespace Mirren::DataModel
{

// R is the read-only model value interface TIConstCaptureObject<T, IConstInfo>; CInfo the
// description class that mirrors IConstInfo.
//
// Everything that touches the source (listeners, copies) runs on the source's thread through the
// source invoker while the calling thread waits. That invoker is what keeps the proxy's reads
// apart from the source's writes: a value that several threads write is proxied through an
// invoker that runs inside its writers' lock (a CMutexThreadInvoker whose lock the value shares).
// The source's listeners only record what changed in flags and post one update to the proxy
// invoker, which fires the proxy's events on the proxy's thread; the value, the description and
// the text are fetched lazily, when a client reads them. Without a proxy invoker the proxy works
// in pull mode: nothing is posted, and each read first brings the proxy up to date (and may fire
// its events from within the read).
//
// Threads: clients, Update and SetUpdateEnabled on the proxy's thread; construction and
// destruction on the proxy's thread or on any thread while the proxy's thread is not calling the
// proxy. The source and both invokers must outlive the proxy. Updates and gesture notices posted
// and still queued when the proxy is destroyed never run.
//
// The members are defined in ConstCaptureObjectMTProxy.cpp, which compiles the proxy of each of
// the model's five kinds (parameter, string, curve, surface, custom property) once.
template<typename R, typename CInfo>
class TConstCaptureObjectMTProxy : public virtual TIConstCaptureObjectProxy<R>
{
    using Self = TConstCaptureObjectMTProxy<R, CInfo>;
    using Kind = TCaptureObjectProxyKind<R>;

public:
    using Value = typename Kind::Value;
    using ConstInfo = typename Kind::ConstInfo;

    // Returns once the source's thread has connected the proxy (at once on that thread). A proxy
    // built while the source is in a gesture reports it captured and has fired begin-capture.
    TConstCaptureObjectMTProxy(R* source, System::IThreadInvoker* proxyInvoker,
                               System::IThreadInvoker* sourceInvoker);

    TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
    TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent; }

    [[nodiscard]] bool IsCaptured() const override;

    // For a text or an object, the mirror's own copy: valid until the mirror next changes (a
    // fetch or a write through the proxy).
    [[nodiscard]] Value GetValue() const override;

    // The mirrored description; its changed event fires on the proxy's thread, from Update.
    [[nodiscard]] const ConstInfo& GetInfo() const override;
    [[nodiscard]] const ConstInfo& GetConstInfo() const override { return GetInfo(); }

    // A new array (new char[]) that the caller releases with delete[].
    [[nodiscard]] const char* GetValueAsText() const override;

    // Fires value-changed, then the description's changed event (after fetching the
    // description), each when a source change left it pending. However many changes the source
    // made, each event fires once per run.
    void Update() override;
    void SetUpdateEnabled(bool isEnabled) override;

    // Disconnects on the source's thread; updates still queued for the proxy never run.
    ~TConstCaptureObjectMTProxy() override;

protected:
    using Mirror = typename Kind::Mirror;

    // Runs the command on the source's thread and waits for it; false when the source invoker
    // did not run it.
    bool RunOnSourceThread(Core::ICommand& command);

    // Brings the value mirror up to date when the source changed since the last fetch and
    // updating is on. Waits for the source's thread holding the proxy's lock.
    void FlushValue() { Flush(valuePending, copyValueCommand); }

    // The source's side of a write made through the proxy: while it runs, the source's
    // value-changed notices record their flags but post nothing, since the writer notifies the
    // proxy's clients itself. Source thread.
    class CWriteScope
    {
    public:
        explicit CWriteScope(Self& proxy) : proxy(proxy), wasWriting(proxy.isWriting.exchange(true))
        {
        }
        CWriteScope(const CWriteScope&) = delete;
        CWriteScope& operator=(const CWriteScope&) = delete;
        // The mirror holds what the source now holds.
        ~CWriteScope()
        {
            proxy.isWriting.store(wasWriting);
            proxy.valuePending.store(false);
        }

    private:
        Self& proxy;
        const bool wasWriting;
    };

    [[nodiscard]] R& GetSource() const noexcept { return *source; }
    // Written on the source's thread only while the proxy's thread waits for it.
    [[nodiscard]] Mirror& GetValueMirror() noexcept { return valueMirror; }
    [[nodiscard]] Core::CCharString& GetTextMirror() noexcept { return textMirror; }
    void MarkTextPending() noexcept { textPending.store(true); }
    void NotifyValueChanged() { valueChangedEvent.Notify(); }

    // Sets the capture state the proxy reports and returns the previous one. Proxy thread.
    bool ExchangeCapturing(bool isCapturing) noexcept { return capturing.exchange(isCapturing); }
    void NotifyCaptureChanged(bool isCapturing);

private:
    // Reads bring the mirror up to date and may notify. A proxy is never a constant object; it is
    // constant only as seen through the read-only interface.
    [[nodiscard]] Self& Mutable() const noexcept { return const_cast<Self&>(*this); }
    [[nodiscard]] bool IsPullMode() const noexcept { return poster == nullptr; }

    // The mirror's changed event; CObjectInfo's event is a CEventProvider, which can be switched
    // off during a copy.
    [[nodiscard]] Core::CEventProvider& InfoChangedEvent();

    // When the source invoker no longer runs commands (its thread has stopped), nothing runs the
    // source's events any more, and connecting or disconnecting here is the only way left to keep
    // the listeners consistent with the proxy's life.
    void RunOnSourceThreadOrHere(Core::ICommand& command);

    void FlushInfo() { Flush(infoPending, copyInfoCommand); }
    void FlushText() { Flush(textPending, copyTextCommand); }

    void Flush(const std::atomic<bool>& pending, Core::ICommand& copyCommand);

    // Source thread.
    void Connect();
    void Disconnect();

    // The copies run on the source's thread while the proxy's thread waits. Each clears its flag
    // before reading, so that a change made meanwhile on a third thread leaves it set again.
    void CopyValue();
    void CopyInfo();
    void CopyText();

    // The source's listeners: flags and at most one queued post each, no lock.
    void OnSourceValueChanged();
    void OnSourceInfoChanged();
    void OnSourceBeginCapture();
    void OnSourceEndCapture();

    // Posts the command unless it is already queued.
    void Post(std::atomic<bool>& isPosted, Core::ICommand& command);

    // Proxy thread: takes the capture state the source last reported.
    void UpdateCapture();

    Core::CEventProvider valueChangedEvent;
    Core::CEventProvider beginCaptureEvent;
    Core::CEventProvider endCaptureEvent;
    System::IThreadInvoker* const sourceInvoker;
    Mirror valueMirror;
    CInfo infoMirror{TCaptureKind<ConstInfo>::CreateDefaultInfo()};

    // Set by the source's thread, cleared by the copies (pending) or by Update (notify).
    std::atomic<bool> valuePending{true};
    std::atomic<bool> infoPending{true};
    std::atomic<bool> textPending{true};
    std::atomic<bool> valueNotifyPending{false};
    std::atomic<bool> infoNotifyPending{false};
    // What the proxy reports; changed on the proxy's thread only, read by the listeners.
    std::atomic<bool> capturing{false};
    // What the source last reported.
    std::atomic<bool> capturePending{false};
    // True while an update (or a capture notice) is queued on the proxy invoker.
    std::atomic<bool> updatePosted{false};
    std::atomic<bool> capturePosted{false};
    // True while a write made through the proxy runs on the source's thread.
    std::atomic<bool> isWriting{false};

    Core::CCharString textMirror;
    R* const source;

    Core::TCommand<Self> valueListener{this, &Self::OnSourceValueChanged};
    Core::TCommand<Self> beginCaptureListener{this, &Self::OnSourceBeginCapture};
    Core::TCommand<Self> endCaptureListener{this, &Self::OnSourceEndCapture};
    Core::TCommand<Self> infoListener{this, &Self::OnSourceInfoChanged};

    Core::TCommand<IProxyValueUpdate> updateCommand{this, &IProxyValueUpdate::Update};
    Core::TCommand<Self> captureCommand{this, &Self::UpdateCapture};
    Core::TCommand<Self> copyValueCommand{this, &Self::CopyValue};
    Core::TCommand<Self> copyTextCommand{this, &Self::CopyText};
    Core::TCommand<Self> copyInfoCommand{this, &Self::CopyInfo};

    // Guarded by lock.
    bool updateEnabled = true;
    // Held by Update while it notifies and by a flush while it waits for the source's thread.
    System::CCriticalSection lock;

    // Posts to the proxy invoker and withdraws what is still queued when the proxy goes. Null in
    // pull mode.
    std::unique_ptr<System::CCancellableThreadInvoker> poster;
};

extern template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<double, Objects::IConstParamInfo>, Objects::CParamInfo>;
extern template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const char*, Objects::IConstStringInfo>, Objects::CStringInfo>;
extern template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>, Objects::CCurveInfo>;
extern template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::CSurfaceInfo>;
extern template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;

} // namespace Mirren::DataModel
