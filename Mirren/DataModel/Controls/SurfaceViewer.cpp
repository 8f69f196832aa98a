// The surface binding: listeners on the surface while one is bound, the axes' descriptions taken
// from the surface's, and the surface evaluated between axis positions.
#include "Mirren/DataModel/Controls/SurfaceViewer.h"

#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"

namespace Mirren::DataModel::Controls
{

CSurfaceViewer::CSurfaceViewer(ConstSurface* surface) : events(*this)
{
    // The axes are registered before the surface is bound, so the configuration events that
    // binding fires already have their listeners in place.
    for (CParamViewerConfig* axis : {&xAxis, &yAxis, &zAxis})
        events.AddAxis(*axis);
    Connect(surface);
}

CSurfaceViewer::~CSurfaceViewer()
{
    // The surface is not owned and may live on, so its listeners must go while events still
    // exists; events is declared last and therefore destroyed before the axes.
    Connect(nullptr);
    for (CParamViewerConfig* axis : {&xAxis, &yAxis, &zAxis})
        events.RemoveAxis(*axis);
}

void CSurfaceViewer::Connect(ConstSurface* newSurface)
{
    if (surface != nullptr)
        events.Unhook(*surface, *surface);
    // Stored before the axes are set up, so a listener that their events reach already gets the
    // new surface from GetSurface.
    surface = newSurface;
    if (surface == nullptr)
    {
        // The axes point into the old surface's description, which may be gone once it is unbound.
        xAxis.Disconnect();
        yAxis.Disconnect();
        zAxis.Disconnect();
        return;
    }
    events.Hook(*surface, *surface);
    const Objects::IConstSurfaceInfo& info = surface->GetInfo();
    xAxis.SetParamInfo(&info.GetXInfo());
    yAxis.SetParamInfo(&info.GetYInfo());
    zAxis.SetParamInfo(&info.GetZInfo());
}

void CSurfaceViewer::Disconnect()
{
    Connect(nullptr);
}

void CSurfaceViewer::Update()
{
    events.changed.Notify();
}

double CSurfaceViewer::GetSurfacePosition(double xPosition, double yPosition,
                                          bool isClamped) const
{
    if (surface == nullptr)
        return 0.0;
    // isClamped limits only the resulting z position; x and y are converted as given.
    const double x = xAxis.PositionToValue(xPosition);
    const double y = yAxis.PositionToValue(yPosition);
    return zAxis.ValueToPosition(surface->GetValue().Evaluate(x, y), isClamped);
}

void CSurfaceViewer::ResetPositionsCounts()
{
    xAxis.ResetPositionsCount();
    yAxis.ResetPositionsCount();
    zAxis.ResetPositionsCount();
}

bool CSurfaceViewer::IsCaptured() const
{
    return surface != nullptr && surface->IsCaptured();
}

} // namespace Mirren::DataModel::Controls
