// A writable model value seen from a thread other than its own: the read-only proxy and the
// writes and gestures, which it carries out on the source's thread while the writer waits.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureObjectProxy.h"
#include "Mirren/DataModel/ConstCaptureObjectMTProxy.h"

#include <utility>

namespace Mirren::DataModel
{

namespace Detail
{

// A call made on another thread through an invoker: runs the callable it was built with. Lives on
// the caller's stack and is handed over without ownership.
template<typename F>
class TInvokedCall : public virtual Core::ICommand
{
public:
    explicit TInvokedCall(F call) : call(std::move(call)) {}
    void Execute() override { call(); }

private:
    F call;
};

} // namespace Detail

// W is the writable model value interface TICaptureObject<T, IConstInfo> over R.
//
// A write waits until the source has taken it and fires the proxy's value-changed event at once
// when the value the proxy reports changed; the source's own notice of the same change also
// fires value-changed once more, at the next Update. Parameters, strings and custom properties
// then report what the source holds, which may differ from what was written (a parameter limits
// it to its range). A text write fires nothing by itself: the source's notice brings the change.
// A gesture fires begin- or end-capture at once when the proxy's state changes, and is passed on
// to the source in every case.
template<typename W, typename R, typename CInfo>
class TCaptureObjectMTProxy : public virtual TICaptureObjectProxy<R, W>,
                              public TConstCaptureObjectMTProxy<R, CInfo>
{
    using Base = TConstCaptureObjectMTProxy<R, CInfo>;
    using Kind = TCaptureObjectProxyKind<R>;

public:
    using Value = typename Base::Value;

    TCaptureObjectMTProxy(W* source, System::IThreadInvoker* proxyInvoker,
                          System::IThreadInvoker* sourceInvoker)
        : Base(source, proxyInvoker, sourceInvoker), writableSource(source)
    {
    }

    TCaptureObjectMTProxy(const TCaptureObjectMTProxy&) = delete;
    TCaptureObjectMTProxy& operator=(const TCaptureObjectMTProxy&) = delete;

    // A value equal to the mirror's (a NaN for a parameter, the very curve the proxy handed out)
    // writes the mirror's value to the source and fires nothing here.
    void SetValue(Value value) override
    {
        this->FlushValue();
        typename Base::Mirror& mirror = this->GetValueMirror();
        bool isChanged = false;
        if constexpr (Kind::kIsComparedByValue)
        {
            // The source decides what it stores; the mirror then takes that.
            Detail::TInvokedCall write([&] {
                {
                    const typename Base::CWriteScope scope(*this);
                    writableSource->SetValue(mirror.IsEqual(value) ? mirror.GetValue() : value);
                }
                const Value stored = this->GetSource().GetValue();
                isChanged = !mirror.IsEqual(stored);
                if (isChanged)
                    mirror.SetValue(stored);
            });
            static_cast<void>(this->RunOnSourceThread(write));
        }
        else
        {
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

    // The source reads the text; a text it cannot read changes nothing. The text is fetched
    // again on the next GetValueAsText.
    void SetValueFromText(const char* text) override
    {
        this->GetTextMirror() = text;
        Detail::TInvokedCall write([&] {
            this->MarkTextPending();
            writableSource->SetValueFromText(text);
        });
        static_cast<void>(this->RunOnSourceThread(write));
    }

    void BeginCapture() override { PassGesture(true, &Core::ICapture::BeginCapture); }
    void EndCapture() override { PassGesture(false, &Core::ICapture::EndCapture); }

    ~TCaptureObjectMTProxy() override = default;

private:
    void PassGesture(bool isCapturing, void (Core::ICapture::*gesture)())
    {
        Core::TCommand<Core::ICapture> command(writableSource, gesture);
        // Set first, so that the source's own notice of the gesture finds nothing to report.
        const bool wasCapturing = this->ExchangeCapturing(isCapturing);
        static_cast<void>(this->RunOnSourceThread(command));
        if (wasCapturing != isCapturing)
            this->NotifyCaptureChanged(isCapturing);
    }

    W* const writableSource;
};

} // namespace Mirren::DataModel
