// A read-only parameter whose value is a curve evaluated at another parameter: the level of a
// response curve at the position of a knob, for example.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{

class IConstCurveInfo;

// The value is the connected curve's function at the connected input's value, computed on every
// GetValue, or the description's default while either source is missing. The description copies
// the curve's value axis (range, default, unit, type, text conversion) whenever a curve is
// connected or its description changes; before any curve it is a real parameter from 0 to 0 at 0.
//
// Every change of either source notifies the value-changed event (connecting and releasing do
// not). The gestures of both sources merge into one: begin at the first source's begin, end at the
// last source's end. A source released during its gesture leaves its part of the gesture open
// until that source kind is captured and released again.
//
// The sources are borrowed: each must outlive the object or be released first (SetCurve, SetInput
// with null, or Disconnect). Single-thread object: the sources notify on the object's thread.
class CCaptureCurveValueParam : public virtual TIConstCaptureObject<double, IConstParamInfo>,
                                public virtual Core::IDisconnect
{
public:
    using Curve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
    using Input = TIConstCaptureObject<double, IConstParamInfo>;

    // Connects curve, then input; either may be null.
    CCaptureCurveValueParam(Curve* curve, Input* input);
    CCaptureCurveValueParam(const CCaptureCurveValueParam&) = delete;
    CCaptureCurveValueParam& operator=(const CCaptureCurveValueParam&) = delete;
    // Releases both sources.
    ~CCaptureCurveValueParam() override;

    // Releases the current curve and connects newCurve (null: none).
    void SetCurve(Curve* newCurve);
    // Releases the current input and connects newInput (null: none).
    void SetInput(Input* newInput);
    // Releases the curve, then the input.
    void Disconnect() override;

    [[nodiscard]] const IConstParamInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstParamInfo& GetConstInfo() const override { return info; }
    [[nodiscard]] double GetValue() const override;
    // The value through the description's converter, followed by the unit when there is one.
    [[nodiscard]] const char* GetValueAsText() const override;
    // True from the first source's begin of capture to the last source's end.
    [[nodiscard]] bool IsCaptured() const override { return isInputCaptured || isCurveCaptured; }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }

private:
    void OnSourceChanged();
    void OnCurveInfoChanged();
    void OnInputBeginCapture();
    void OnInputEndCapture();
    void OnCurveBeginCapture();
    void OnCurveEndCapture();
    void BeginSourceCapture(bool& isSourceCaptured);
    void EndSourceCapture(bool& isSourceCaptured);

    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Curve* curve = nullptr;
    Input* input = nullptr;
    CParamInfo info;
    bool isInputCaptured = false;
    bool isCurveCaptured = false;
    Core::TCommand<CCaptureCurveValueParam> curveValueListener;
    Core::TCommand<CCaptureCurveValueParam> inputValueListener;
    Core::TCommand<CCaptureCurveValueParam> curveInfoListener;
    Core::TCommand<CCaptureCurveValueParam> inputBeginListener;
    Core::TCommand<CCaptureCurveValueParam> inputEndListener;
    Core::TCommand<CCaptureCurveValueParam> curveBeginListener;
    Core::TCommand<CCaptureCurveValueParam> curveEndListener;
};

} // namespace Mirren::DataModel::Objects
