// The writable thread proxy of a model value: writes and gestures carried out on the source's
// thread. Each of the model's five kinds of value is compiled here once, rather than in every
// file that uses its proxy.
#include "Mirren/DataModel/CaptureObjectMTProxy.h"

namespace Mirren::DataModel
{

// Hands each write and gesture to the source as a call object on the caller's stack, run through
// RunOnSourceThread. SetValue has two orders, chosen by kind: values compared by content go to the
// source first and are read back into the mirror, while curves and surfaces go into the mirror
// first and the source receives the mirror's copy. Both gesture methods share PassGesture. Events
// fired here come after the source call has returned, on the thread that called the proxy.
// writableSource is the base's source again, kept under its writable type.
template<typename W, typename R, typename CInfo>
TCaptureObjectMTProxy<W, R, CInfo>::TCaptureObjectMTProxy(W* source,
                                                          System::IThreadInvoker* proxyInvoker,
                                                          System::IThreadInvoker* sourceInvoker)
    : Base(source, proxyInvoker, sourceInvoker), writableSource(source)
{
}

template<typename W, typename R, typename CInfo>
TCaptureObjectMTProxy<W, R, CInfo>::~TCaptureObjectMTProxy() = default;

template<typename W, typename R, typename CInfo>
void TCaptureObjectMTProxy<W, R, CInfo>::SetValue(Value value)
{
    // Comes before the mirror is used, since the comparisons below decide from its content whether
    // to notify.
    this->FlushValue();
    typename Base::Mirror& mirror = this->GetValueMirror();
    bool isChanged = false;
    if constexpr (Kind::kIsComparedByValue)
    {
        // The source decides what it stores; the mirror then takes that.
        Detail::TInvokedCall write([&] {
            {
                // The inner braces end the write scope before the source is read back, so it
                // covers the source's SetValue alone.
                const typename Base::CWriteScope scope(*this);
                writableSource->SetValue(mirror.IsEqual(value) ? mirror.GetValue() : value);
            }
            // With a range of 0 to 1 and 0.5 in the mirror, writing 2.0 makes the source store
            // 1.0; the mirror takes 1.0 and a change is reported. With 1.0 already in the mirror,
            // the same write reports nothing.
            const Value stored = this->GetSource().GetValue();
            isChanged = !mirror.IsEqual(stored);
            if (isChanged)
                mirror.SetValue(stored);
        });
        static_cast<void>(this->RunOnSourceThread(write));
    }
    else
    {
        // Identity decides here: writing back the very object the mirror holds skips the copy,
        // which would otherwise replace the object that value refers to.
        isChanged = !mirror.IsEqual(value);
        if (isChanged)
            mirror.SetValue(value);
        Detail::TInvokedCall write([&] {
            const typename Base::CWriteScope scope(*this);
            writableSource->SetValue(mirror.GetValue());
        });
        static_cast<void>(this->RunOnSourceThread(write));
    }
    if (isChanged)
        this->NotifyValueChanged();
}

template<typename W, typename R, typename CInfo>
void TCaptureObjectMTProxy<W, R, CInfo>::SetValueFromText(const char* text)
{
    this->GetTextMirror() = text;
    Detail::TInvokedCall write([&] {
        // Set on the source's thread ahead of the write, so the mark already stands while the
        // source takes the text.
        this->MarkTextPending();
        writableSource->SetValueFromText(text);
    });
    static_cast<void>(this->RunOnSourceThread(write));
}

template<typename W, typename R, typename CInfo>
void TCaptureObjectMTProxy<W, R, CInfo>::BeginCapture()
{
    PassGesture(true, &Core::ICapture::BeginCapture);
}

template<typename W, typename R, typename CInfo>
void TCaptureObjectMTProxy<W, R, CInfo>::EndCapture()
{
    PassGesture(false, &Core::ICapture::EndCapture);
}

// A repeated BeginCapture finds the state already true: the source still receives it, but no event
// fires here. The command is a local object too, so it relies on the same wait as the writes.
template<typename W, typename R, typename CInfo>
void TCaptureObjectMTProxy<W, R, CInfo>::PassGesture(bool isCapturing,
                                                     void (Core::ICapture::*gesture)())
{
    Core::TCommand<Core::ICapture> command(writableSource, gesture);
    // Set first, so that the source's own notice of the gesture finds nothing to report.
    const bool wasCapturing = this->ExchangeCapturing(isCapturing);
    static_cast<void>(this->RunOnSourceThread(command));
    if (wasCapturing != isCapturing)
        this->NotifyCaptureChanged(isCapturing);
}

// These definitions match the extern template declarations in the header. A new kind needs both,
// or its users fail to link.
template class TCaptureObjectMTProxy<TICaptureObject<double, Objects::IConstParamInfo>,
                                     TIConstCaptureObject<double, Objects::IConstParamInfo>,
                                     Objects::CParamInfo>;
template class TCaptureObjectMTProxy<TICaptureObject<const char*, Objects::IConstStringInfo>,
                                     TIConstCaptureObject<const char*, Objects::IConstStringInfo>,
                                     Objects::CStringInfo>;
template class TCaptureObjectMTProxy<
    TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
    TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>, Objects::CCurveInfo>;
template class TCaptureObjectMTProxy<
    TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::CSurfaceInfo>;
template class TCaptureObjectMTProxy<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;

} // namespace Mirren::DataModel
