// The XY curves graph's sampling of both curves into points and their drawing, its settings and
// the widget that holds the two viewers.
#include "Mirren/DataModel/GUIWidgets/XYCurvesGraph.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"

#include <cstddef>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& xViewer,
                                     Controls::ICurveViewer& yViewer)
    : xViewer(xViewer), yViewer(yViewer)
{
    xViewer.GetZoomChangedEvent().AddListener(extraPixelsCommand);
    yViewer.GetZoomChangedEvent().AddListener(extraPixelsCommand);
    GetSizeEvents().AddListener(extraPixelsCommand);
    xViewer.GetChangedEvent().AddListener(redrawOnChange);
    yViewer.GetChangedEvent().AddListener(redrawOnChange);
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
    yViewer.GetChangedEvent().RemoveListener(redrawOnChange);
    xViewer.GetChangedEvent().RemoveListener(redrawOnChange);
    GetSizeEvents().RemoveListener(extraPixelsCommand);
    yViewer.GetZoomChangedEvent().RemoveListener(extraPixelsCommand);
    xViewer.GetZoomChangedEvent().RemoveListener(extraPixelsCommand);
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface)
{
    // Also guards the division by positionsCount - 1 below.
    if (positionsCount <= 1)
        return;
    surface.SaveState();
    ApplyDrawSettings(surface);

    const Core::C2DSize size = GetSize();
    // Values 0 and 1 land on the first and last pixel: a width of 101 gives x from 0 to 100.
    const double xSpan = size.width - 1;
    const double ySpan = size.height - 1;
    // Five positions give a step of 0.25 and samples at 0, 0.25, 0.5, 0.75 and 1.
    const double step = 1.0 / (positionsCount - 1);
    // x, y of every point in turn.
    std::vector<float> points(2 * static_cast<std::size_t>(positionsCount));
    double position = 0.0;
    for (std::size_t i = 0; i < points.size(); i += 2, position += step)
    {
        points[i] = static_cast<float>(xViewer.GetCurvePosition(position, false) * xSpan);
        // Flipped because y grows downwards on the surface: with a height of 51, a value of 0.25
        // lies at 50 - 12.5 = 37.5.
        points[i + 1] =
            static_cast<float>(ySpan - yViewer.GetCurvePosition(position, false) * ySpan);
    }

    Graphics::IDrawPath& path = surface.GetPath();
    if (GetGraphStyle() == kCurve)
    {
        // Starts at the second point, as each segment runs from the previous one. Every segment is
        // a path of its own, so no line joins are drawn between them.
        for (std::size_t i = 2; i < points.size(); i += 2)
        {
            path.Clear();
            path.MoveTo(points[i - 2], points[i - 1]);
            path.LineTo(points[i], points[i + 1]);
            surface.StrokePath();
        }
    }
    else
    {
        path.Clear();
        const double side = GetLineWidth();
        // Each square is centred on its point: a side of 3 at (10, 20) starts at (8.5, 18.5). All
        // squares go into one path that is filled once.
        for (std::size_t i = 0; i < points.size(); i += 2)
            path.Rectangle(points[i] - side / 2.0, points[i + 1] - side / 2.0, side, side);
        surface.FillPath();
    }
    path.Clear();
    surface.RestoreState();
}








void CXYCurvesGraphics::SetPositionsCount(int count)
{
    if (count == positionsCount)
        return;
    // Stored without a range check; Draw is what handles counts below 2.
    positionsCount = count;
    InvalidateAll();
}

double CXYCurvesGraphics::GetXExtraPixels() const
{
    // Zoom 1 adds nothing; zoom 2.5 on a width of 200 adds 300 pixels.
    return (xViewer.GetValueAxisConfig().GetZoom() - 1.0) * GetSize().width;
}

double CXYCurvesGraphics::GetYExtraPixels() const
{
    return (yViewer.GetValueAxisConfig().GetZoom() - 1.0) * GetSize().height;
}

// The drawer keeps references to both viewers and registers listeners on them, so the viewers must
// stay declared before it: they are then built first and destroyed last.
CXYCurvesViewer::CXYCurvesViewer(Controls::ConstCurve* xCurve, Controls::ConstCurve* yCurve)
    : xViewer(xCurve), yViewer(yCurve), graphics(xViewer, yViewer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CXYCurvesViewer::~CXYCurvesViewer()
{
    // Runs in the destructor body, while the drawer member still exists.
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
