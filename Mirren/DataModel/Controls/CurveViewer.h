// A curve of the data model seen by a widget: the curve with a mapping for its input axis and one
// for its value axis, and the events that tell the widget to draw again.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Connect.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/Update.h"
#include "Mirren/DataModel/Controls/FunctionViewerEvents.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"

namespace Mirren::DataModel::Objects
{
class IConstCurveInfo;
}

namespace Mirren::DataModel::Controls
{

using ConstCurve = TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;

// IConstCapture relays the curve's own gesture: its events fire when the curve's do, and
// IsCaptured asks the curve (false unbound).
class ICurveViewer : public virtual Core::IConstCapture
{
public:
    // Swaps the axes on screen: the input axis runs vertically. Fires configuration-changed, then
    // changed, on a change.
    virtual void SetVertical(bool isVertical) = 0;
    [[nodiscard]] virtual bool IsVertical() const = 0;
    [[nodiscard]] virtual const IParamViewerConfig& GetInputAxisConfig() const = 0;
    [[nodiscard]] virtual IParamViewerConfig& GetInputAxisConfig() = 0;
    [[nodiscard]] virtual const IParamViewerConfig& GetValueAxisConfig() const = 0;
    [[nodiscard]] virtual IParamViewerConfig& GetValueAxisConfig() = 0;
    // May be null.
    [[nodiscard]] virtual ConstCurve* GetCurve() const = 0;
    // The value-axis position of the curve at an input-axis position; unbound, the value axis'
    // default position, clamped.
    [[nodiscard]] virtual double GetCurvePosition(double inputPosition, bool isClamped) const = 0;
    // Both axes back to their natural counts, the input axis first.
    virtual void ResetPositionsCounts() = 0;
    // Anything that changes the picture.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() = 0;
    // An axis configuration or the orientation changed.
    [[nodiscard]] virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
    // The zoom of either axis changed.
    [[nodiscard]] virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
    virtual ~ICurveViewer() {}
};

// The curve is not owned; it must outlive the binding or be unbound first. Unbound, the viewer
// holds no listener on any model object. GUI thread only.
class CCurveViewer : public virtual ICurveViewer,
                     public virtual Core::IUpdate,
                     public virtual Core::TIConnect<ConstCurve>,
                     public virtual Core::IDisconnect
{
public:
    // curve may be null.
    explicit CCurveViewer(ConstCurve* curve = nullptr);
    CCurveViewer(const CCurveViewer&) = delete;
    CCurveViewer& operator=(const CCurveViewer&) = delete;
    ~CCurveViewer() override;

    // Unhooks the previous curve. Null leaves both axes without description, without any event;
    // a curve gives each axis its description (each fires its configuration events), then the
    // changed event fires.
    void Connect(ConstCurve* curve) override;
    void Disconnect() override;
    // Fires the changed event.
    void Update() override;

    void SetVertical(bool vertical) override;
    [[nodiscard]] bool IsVertical() const override { return isVertical; }
    [[nodiscard]] const IParamViewerConfig& GetInputAxisConfig() const override
    {
        return inputAxis;
    }
    [[nodiscard]] IParamViewerConfig& GetInputAxisConfig() override { return inputAxis; }
    [[nodiscard]] const IParamViewerConfig& GetValueAxisConfig() const override
    {
        return valueAxis;
    }
    [[nodiscard]] IParamViewerConfig& GetValueAxisConfig() override { return valueAxis; }
    [[nodiscard]] ConstCurve* GetCurve() const override { return curve; }
    [[nodiscard]] double GetCurvePosition(double inputPosition, bool isClamped) const override;
    void ResetPositionsCounts() override;
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return events.changed; }
    [[nodiscard]] Core::IEventProvider& GetConfigChangedEvent() override { return events.configChanged; }
    [[nodiscard]] Core::IEventProvider& GetZoomChangedEvent() override { return events.zoomChanged; }

    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return events.beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return events.endCapture; }
    [[nodiscard]] bool IsCaptured() const override;

private:
    ConstCurve* curve = nullptr;
    CParamViewerConfig inputAxis;
    CParamViewerConfig valueAxis;
    CFunctionViewerEvents events;
    bool isVertical = false;
};

} // namespace Mirren::DataModel::Controls
