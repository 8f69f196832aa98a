// The writable timer proxy: edits made on the GUI thread go straight to the source, and the
// proxy then shows what the source kept.
#pragma once

#include "Mirren/DataModel/ConstCaptureObjectTimerProxy.h"

namespace Mirren::DataModel
{

// The timer proxy of a writable curve, surface, text or custom property. Writes and gestures
// run on the GUI thread directly on the source, which must accept them from that thread (the
// multi-threaded values do). After each write the proxy's copy is replaced by the source's
// value, so a value the source changed or refused shows as the source holds it, and
// value-changed fires once per write, changed or not.
//
// Threads, lock and ownership as for TConstCaptureObjectTimerProxy; a write and its read-back
// run inside sourceLock, when given, so that no change of another thread slips in between.
template<typename T, typename IConstInfo>
class TCaptureObjectTimerProxy
    : public TConstCaptureObjectTimerProxy<T, IConstInfo>,
      public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<T, IConstInfo>,
                                               TICaptureObject<T, IConstInfo>>
{
public:
    using WritableSource = TICaptureObject<T, IConstInfo>;

    // Neither writableSource nor timerProvider may be null; sourceLock may.
    TCaptureObjectTimerProxy(WritableSource* writableSource, System::ITimerProvider* timerProvider,
                             Core::ILock* sourceLock = nullptr);
    TCaptureObjectTimerProxy(const TCaptureObjectTimerProxy&) = delete;
    TCaptureObjectTimerProxy& operator=(const TCaptureObjectTimerProxy&) = delete;
    ~TCaptureObjectTimerProxy() override;

    void SetValue(T value) override;
    // A text the source cannot read leaves its value as it was; the copy is still refreshed and
    // value-changed still fires.
    void SetValueFromText(const char* text) override;

    // The source reports the same gesture through its own event, which the next tick then finds
    // already taken over.
    void BeginCapture() override;
    void EndCapture() override;

private:
    WritableSource* const writableSource;
};

template<typename T, typename IConstInfo>
TCaptureObjectTimerProxy<T, IConstInfo>::TCaptureObjectTimerProxy(
    WritableSource* writableSource, System::ITimerProvider* timerProvider, Core::ILock* sourceLock)
    : TConstCaptureObjectTimerProxy<T, IConstInfo>(writableSource, timerProvider, sourceLock),
      writableSource(writableSource)
{
}

template<typename T, typename IConstInfo>
TCaptureObjectTimerProxy<T, IConstInfo>::~TCaptureObjectTimerProxy() = default;

template<typename T, typename IConstInfo>
void TCaptureObjectTimerProxy<T, IConstInfo>::SetValue(T value)
{
    {
        const Detail::CCaptureLockGuard guard(this->GetSourceLock());
        writableSource->SetValue(value);
        this->TakeSourceValue();
    }
    this->NotifyValueChanged();
}

template<typename T, typename IConstInfo>
void TCaptureObjectTimerProxy<T, IConstInfo>::SetValueFromText(const char* text)
{
    {
        const Detail::CCaptureLockGuard guard(this->GetSourceLock());
        writableSource->SetValueFromText(text);
        this->TakeSourceValue();
    }
    this->NotifyValueChanged();
}

template<typename T, typename IConstInfo>
void TCaptureObjectTimerProxy<T, IConstInfo>::BeginCapture()
{
    const bool wasCapturing = this->IsCapturing();
    this->SetCapturing(true);
    writableSource->BeginCapture();
    if (!wasCapturing)
        this->NotifyBeginCapture();
}

template<typename T, typename IConstInfo>
void TCaptureObjectTimerProxy<T, IConstInfo>::EndCapture()
{
    const bool wasCapturing = this->IsCapturing();
    this->SetCapturing(false);
    writableSource->EndCapture();
    if (wasCapturing)
        this->NotifyEndCapture();
}

// The four kinds of the model are instantiated once, in CaptureObjectTimerProxy.cpp.
extern template class TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
extern template class TCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
extern template class TCaptureObjectTimerProxy<const Math::IBinaryFunction&,
                                               Objects::IConstSurfaceInfo>;
extern template class TCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                               Objects::IConstCustomPropertyInfo>;

} // namespace Mirren::DataModel
