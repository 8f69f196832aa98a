// A surface of the data model seen by a widget: the surface with a mapping for each of its x, y
// and z axes, and the events that tell the widget to draw again.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Connect.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/Update.h"
#include "Mirren/DataModel/Controls/FunctionViewerEvents.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"

namespace Mirren::Math
{
class IBinaryFunction;
}

namespace Mirren::DataModel::Objects
{
class IConstSurfaceInfo;
}

namespace Mirren::DataModel::Controls
{

using ConstSurface = TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;

// IConstCapture relays the surface's own gesture: its events fire when the surface's do, and
// IsCaptured asks the surface (false unbound).
class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
    [[nodiscard]] virtual const IParamViewerConfig& GetXAxisConfig() const = 0;
    [[nodiscard]] virtual IParamViewerConfig& GetXAxisConfig() = 0;
    [[nodiscard]] virtual const IParamViewerConfig& GetYAxisConfig() const = 0;
    [[nodiscard]] virtual IParamViewerConfig& GetYAxisConfig() = 0;
    [[nodiscard]] virtual const IParamViewerConfig& GetZAxisConfig() const = 0;
    [[nodiscard]] virtual IParamViewerConfig& GetZAxisConfig() = 0;
    // The z-axis position of the surface at an x and a y position; 0 unbound.
    [[nodiscard]] virtual double GetSurfacePosition(double xPosition, double yPosition,
                                                    bool isClamped) const = 0;
    // The three axes back to their natural counts: x, y, then z.
    virtual void ResetPositionsCounts() = 0;
    // Anything that changes the picture.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() = 0;
    // An axis configuration changed.
    [[nodiscard]] virtual Core::IEventProvider& GetConfigChangedEvent() = 0;
    // The zoom of an axis changed.
    [[nodiscard]] virtual Core::IEventProvider& GetZoomChangedEvent() = 0;
    // May be null.
    [[nodiscard]] virtual ConstSurface* GetSurface() const = 0;
    virtual ~ISurfaceViewer() {}
};

// The surface is not owned; it must outlive the binding or be unbound first. Unbound, the viewer
// holds no listener on any model object. GUI thread only.
class CSurfaceViewer : public virtual ISurfaceViewer,
                       public virtual Core::IUpdate,
                       public virtual Core::TIConnect<ConstSurface>,
                       public virtual Core::IDisconnect
{
public:
    // surface may be null.
    explicit CSurfaceViewer(ConstSurface* surface = nullptr);
    CSurfaceViewer(const CSurfaceViewer&) = delete;
    CSurfaceViewer& operator=(const CSurfaceViewer&) = delete;
    ~CSurfaceViewer() override;

    // Unhooks the previous surface. Null leaves the axes without description, without any
    // event; a surface gives each axis its description, each firing its configuration events.
    void Connect(ConstSurface* surface) override;
    void Disconnect() override;
    // Fires the changed event.
    void Update() override;

    [[nodiscard]] const IParamViewerConfig& GetXAxisConfig() const override { return xAxis; }
    [[nodiscard]] IParamViewerConfig& GetXAxisConfig() override { return xAxis; }
    [[nodiscard]] const IParamViewerConfig& GetYAxisConfig() const override { return yAxis; }
    [[nodiscard]] IParamViewerConfig& GetYAxisConfig() override { return yAxis; }
    [[nodiscard]] const IParamViewerConfig& GetZAxisConfig() const override { return zAxis; }
    [[nodiscard]] IParamViewerConfig& GetZAxisConfig() override { return zAxis; }
    [[nodiscard]] double GetSurfacePosition(double xPosition, double yPosition,
                                            bool isClamped) const override;
    void ResetPositionsCounts() override;
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return events.changed; }
    [[nodiscard]] Core::IEventProvider& GetConfigChangedEvent() override { return events.configChanged; }
    [[nodiscard]] Core::IEventProvider& GetZoomChangedEvent() override { return events.zoomChanged; }
    [[nodiscard]] ConstSurface* GetSurface() const override { return surface; }

    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return events.beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return events.endCapture; }
    [[nodiscard]] bool IsCaptured() const override;

private:
    ConstSurface* surface = nullptr;
    CParamViewerConfig xAxis;
    CParamViewerConfig yAxis;
    CParamViewerConfig zAxis;
    CFunctionViewerEvents events;
};

} // namespace Mirren::DataModel::Controls
