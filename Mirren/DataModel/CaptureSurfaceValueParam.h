// A read-only parameter whose value is a surface evaluated at two other parameters: a point of a
// two-dimensional response picked by two knobs, for example.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::Math
{
class IBinaryFunction;
}

namespace Mirren::DataModel::Objects
{

class IConstSurfaceInfo;

// The value is the connected surface's function at (x input's value, y input's value), computed on
// every GetValue, or the description's default while any of the three sources is missing. The
// description copies the surface's z axis (range, default, unit, type, text conversion) whenever a
// surface is connected or its description changes; before any surface it is a real parameter from
// 0 to 0 at 0.
//
// Every change of a source notifies the value-changed event (connecting and releasing do not).
// The gestures of the three sources merge into one: begin at the first source's begin, end at the
// last source's end. A source released during its gesture leaves its part of the gesture open
// until that source kind is captured and released again. The same parameter may serve as both
// inputs.
//
// The sources are borrowed: each must outlive the object or be released first (the setters with
// null, or Disconnect). Single-thread object: the sources notify on the object's thread.
class CCaptureSurfaceValueParam : public virtual TIConstCaptureObject<double, IConstParamInfo>,
                                  public virtual Core::IDisconnect
{
public:
    using Surface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
    using Input = TIConstCaptureObject<double, IConstParamInfo>;

    // Connects surface, then x, then y; any may be null.
    CCaptureSurfaceValueParam(Surface* surface, Input* x, Input* y);
    CCaptureSurfaceValueParam(const CCaptureSurfaceValueParam&) = delete;
    CCaptureSurfaceValueParam& operator=(const CCaptureSurfaceValueParam&) = delete;
    // Releases the three sources.
    ~CCaptureSurfaceValueParam() override;

    // Release the current source of that kind and connect the new one (null: none).
    void SetSurface(Surface* newSurface);
    void SetXInput(Input* newX);
    void SetYInput(Input* newY);
    // Releases the surface, then the x input, then the y input.
    void Disconnect() override;

    [[nodiscard]] const IConstParamInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstParamInfo& GetConstInfo() const override { return info; }
    [[nodiscard]] double GetValue() const override;
    // The value through the description's converter, followed by the unit when there is one.
    [[nodiscard]] const char* GetValueAsText() const override;
    // True from the first source's begin of capture to the last source's end.
    [[nodiscard]] bool IsCaptured() const override
    {
        return isXCaptured || isYCaptured || isSurfaceCaptured;
    }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }

private:
    void OnSourceChanged();
    void OnSurfaceInfoChanged();
    void OnXBeginCapture();
    void OnXEndCapture();
    void OnYBeginCapture();
    void OnYEndCapture();
    void OnSurfaceBeginCapture();
    void OnSurfaceEndCapture();
    void BeginSourceCapture(bool& isSourceCaptured);
    void EndSourceCapture(bool& isSourceCaptured);

    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Surface* surface = nullptr;
    Input* x = nullptr;
    Input* y = nullptr;
    CParamInfo info;
    bool isXCaptured = false;
    bool isYCaptured = false;
    bool isSurfaceCaptured = false;
    // One listener per source, so that one parameter may be both inputs and each connection is
    // released on its own.
    Core::TCommand<CCaptureSurfaceValueParam> surfaceValueListener;
    Core::TCommand<CCaptureSurfaceValueParam> xValueListener;
    Core::TCommand<CCaptureSurfaceValueParam> yValueListener;
    Core::TCommand<CCaptureSurfaceValueParam> surfaceInfoListener;
    Core::TCommand<CCaptureSurfaceValueParam> xBeginListener;
    Core::TCommand<CCaptureSurfaceValueParam> xEndListener;
    Core::TCommand<CCaptureSurfaceValueParam> yBeginListener;
    Core::TCommand<CCaptureSurfaceValueParam> yEndListener;
    Core::TCommand<CCaptureSurfaceValueParam> surfaceBeginListener;
    Core::TCommand<CCaptureSurfaceValueParam> surfaceEndListener;
};

} // namespace Mirren::DataModel::Objects
