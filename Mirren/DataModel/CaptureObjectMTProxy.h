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
//
// The members are defined in CaptureObjectMTProxy.cpp, which compiles the proxy of each of the
// model's five kinds once.
template<typename W, typename R, typename CInfo>
class TCaptureObjectMTProxy : public virtual TICaptureObjectProxy<R, W>,
                              public TConstCaptureObjectMTProxy<R, CInfo>
{
    using Base = TConstCaptureObjectMTProxy<R, CInfo>;
    using Kind = TCaptureObjectProxyKind<R>;

public:
    using Value = typename Base::Value;

    TCaptureObjectMTProxy(W* source, System::IThreadInvoker* proxyInvoker,
                          System::IThreadInvoker* sourceInvoker);

    TCaptureObjectMTProxy(const TCaptureObjectMTProxy&) = delete;
    TCaptureObjectMTProxy& operator=(const TCaptureObjectMTProxy&) = delete;

    // A value equal to the mirror's (a NaN for a parameter, the very curve the proxy handed out)
    // writes the mirror's value to the source and fires nothing here.
    void SetValue(Value value) override;

    // The source reads the text; a text it cannot read changes nothing. The text is fetched
    // again on the next GetValueAsText.
    void SetValueFromText(const char* text) override;

    void BeginCapture() override;
    void EndCapture() override;

    ~TCaptureObjectMTProxy() override;

private:
    void PassGesture(bool isCapturing, void (Core::ICapture::*gesture)());

    W* const writableSource;
};

extern template class TCaptureObjectMTProxy<TICaptureObject<double, Objects::IConstParamInfo>,
                                            TIConstCaptureObject<double, Objects::IConstParamInfo>,
                                            Objects::CParamInfo>;
extern template class TCaptureObjectMTProxy<
    TICaptureObject<const char*, Objects::IConstStringInfo>,
    TIConstCaptureObject<const char*, Objects::IConstStringInfo>, Objects::CStringInfo>;
extern template class TCaptureObjectMTProxy<
    TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
    TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>, Objects::CCurveInfo>;
extern template class TCaptureObjectMTProxy<
    TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::CSurfaceInfo>;
extern template class TCaptureObjectMTProxy<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;

} // namespace Mirren::DataModel
