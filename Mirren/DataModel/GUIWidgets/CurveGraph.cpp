// The curve graph's drawing by sampling the viewer along the input axis, its hit test and the
// widget that holds viewer and drawer.
#include "Mirren/DataModel/GUIWidgets/CurveGraph.h"

#include "Mirren/DataModel/GUIWidgets/PixelRounding.h"
#include "Mirren/Graphics/DrawGeometry.h"
#include "Mirren/Graphics/DrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

// Infinite and NaN positions go off the drawn area: 2 above it, -1 below.
double MoveOffAreaWhenNotFinite(double position)
{
    // Every comparison with NaN is false, so NaN ends at -1 together with negative infinity.
    if (std::isfinite(position))
        return position;
    return position >= 0.0 ? 2.0 : -1.0;
}

} // namespace

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& viewer) : viewer(viewer)
{
    viewer.GetZoomChangedEvent().AddListener(extraPixelsCommand);
    GetSizeEvents().AddListener(extraPixelsCommand);
    viewer.GetChangedEvent().AddListener(redrawOnChange);
}

CCurveGraphics::~CCurveGraphics()
{
    // The viewer outlives this drawer, so a listener left behind would be called on a destroyed
    // object.
    viewer.GetChangedEvent().RemoveListener(redrawOnChange);
    GetSizeEvents().RemoveListener(extraPixelsCommand);
    viewer.GetZoomChangedEvent().RemoveListener(extraPixelsCommand);
}

double CCurveGraphics::GetCurvePosition(double inputPosition) const
{
    return MoveOffAreaWhenNotFinite(viewer.GetCurvePosition(inputPosition, false));
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    const int width = size.width;
    const int height = size.height;
    if (width < 1 || height < 1)
        return;
    const int style = GetGraphStyle();
    const bool isVertical = viewer.IsVertical();
    const int inputLength = isVertical ? height : width;
    const int valueLength = isVertical ? width : height;

    // Distance between samples in pixels: a rate of 0.5 gives 2. A rate of 0 gives step 0, which
    // the check further down rejects.
    double step = sampleRate != 0.0f ? static_cast<double>(1.0f / sampleRate) : 0.0;
    double widthStep = step;
    double heightStep = step;
    int count = static_cast<int>(viewer.GetInputAxisConfig().GetVisiblePositionsCount());
    if (count == -1)
    {
        // A count of -1 marks a continuous axis, sampled by rate: 100 pixels at 0.5 give 50
        // samples.
        count = static_cast<int>(static_cast<float>(inputLength) * sampleRate + 0.5f);
    }
    else if (count > 1)
    {
        // Discrete positions are spread so that the first and last fall on the outer pixels: 5
        // positions over a width of 101 are 25 pixels apart.
        widthStep = static_cast<double>(width - 1) / (count - 1);
        heightStep = static_cast<double>(height - 1) / (count - 1);
        step = isVertical ? heightStep : widthStep;
    }
    if (!(widthStep > 0.0) || !(heightStep > 0.0) || count <= 1)
        return;
    if (style != kLine && style != kBarGraph && style != kFilled)
        return;

    surface.SaveState();
    ApplyDrawSettings(surface);
    // From here on x runs along the input axis and y along the values, whatever the orientation.
    // Horizontal graphs put the origin at the bottom left with values growing upwards; vertical
    // ones run the input downwards with values growing to the right. The half-pixel shift puts
    // whole coordinates on pixel centres.
    Graphics::IDrawTransform& transform = surface.GetTransform();
    if (isVertical)
        transform.Rotate(90.0);
    else
        transform.Translate(0.0, height);
    transform.Scale(1.0, -1.0);
    transform.Translate(0.5, 0.5);

    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    const double clipStart = clip.origin.x;
    // One extra step past the clip lets the last segment run through the clip edge instead of
    // ending short of it.
    double clipEnd = clipStart + clip.size.x + step;
    if (style == kBarGraph)
        clipEnd = std::min(clipEnd, static_cast<double>(inputLength));
    const double lastInput = inputLength - 1;
    const double valueSpan = valueLength - 1;
    // Bars and filled areas grow from the value axis's default position, not necessarily from the
    // bottom.
    const double origin =
        MoveOffAreaWhenNotFinite(viewer.GetValueAxisConfig().GetDefaultPosition(false)) *
        valueSpan;

    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    bool hasDrawn = false;
    bool isStoppedByClip = false;
    double lastX = 0.0;
    double x = 0.0;
    for (int i = 0; i < count; ++i, x += step)
    {
        // Skipped samples still advance x, so the remaining ones keep their places whatever part
        // is being repainted.
        if (x < clipStart - step)
            continue;
        if (x >= clipEnd)
        {
            isStoppedByClip = true;
            break;
        }
        const double y = GetCurvePosition(x / lastInput) * valueSpan;
        if (style == kBarGraph)
        {
            if (y != origin)
            {
                path.Clear();
                path.MoveTo(x, origin);
                path.LineTo(x, y);
                surface.StrokePath();
            }
        }
        else if (!hasDrawn)
        {
            if (style == kFilled)
            {
                // Starting on the origin line gives the filled area its straight leading edge.
                path.MoveTo(x, origin);
                path.LineTo(x, y);
            }
            else
            {
                path.MoveTo(x, y);
            }
        }
        else
        {
            path.LineTo(x, y);
        }
        hasDrawn = true;
        lastX = x;
    }
    if (style == kLine || style == kFilled)
    {
        // Sampling may end short of the axis: 100 pixels at step 2 end at x = 98, while the last
        // input is 99. The end point is then added, unless the clip ended the loop and the rest is
        // out of view.
        if (hasDrawn && lastX < lastInput && !isStoppedByClip)
        {
            path.LineTo(lastInput, GetCurvePosition(1.0) * valueSpan);
            lastX = lastInput;
        }
        if (style == kLine)
        {
            surface.StrokePath();
        }
        else
        {
            // Drops from the last point to the origin line, so closing the path runs back along
            // that line.
            path.LineTo(lastX, origin);
            path.Close();
            surface.FillPath();
        }
    }
    path.Clear();
    surface.RestoreState();
}

bool CCurveGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize size = GetSize();
    const bool isLine = GetGraphStyle() == kLine;
    const double origin = viewer.GetValueAxisConfig().GetDefaultPosition(false);
    if (viewer.IsVertical())
    {
        // Input runs down the rows, values grow to the right.
        const double span = size.width - 1;
        // Matches the turned drawing: with a width of 101 and a curve position of 0.25 the curve
        // is at column 25, and a line graph is hit from column 23 to 26.
        const int curveColumn =
            RoundToPixel(span * GetCurvePosition(static_cast<double>(point.y) / (size.height - 1)));
        if (isLine)
            return curveColumn - 2 <= point.x && point.x < curveColumn + 2;
        const int originColumn = RoundToPixel(span * origin);
        return point.x > originColumn ? point.x <= curveColumn : point.x >= curveColumn;
    }
    const double span = size.height - 1;
    // Rows count downwards while values grow upwards, hence the 1.0 minus: a height of 101 and a
    // position of 0.25 give row 75.
    const int curveRow = RoundToPixel(
        span * (1.0 - GetCurvePosition(static_cast<double>(point.x) / (size.width - 1))));
    if (isLine)
        return curveRow - 2 <= point.y && point.y < curveRow + 2;
    const int originRow = RoundToPixel(span * (1.0 - origin));
    // The side of the origin the point lies on decides which way the curve must reach. With the
    // origin at row 50 and the curve at row 30, row 40 is hit and row 60 is not.
    return point.y < originRow ? point.y >= curveRow : point.y <= curveRow;
}

void CCurveGraphics::SetSampleRate(float rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    InvalidateAll();
}

double CCurveGraphics::GetXExtraPixels() const
{
    // A zoom of 2 on a width of 300 adds 300 pixels; a zoom of 1 adds none.
    return (viewer.GetInputAxisConfig().GetZoom() - 1.0) * GetSize().width;
}

double CCurveGraphics::GetYExtraPixels() const
{
    return (viewer.GetValueAxisConfig().GetZoom() - 1.0) * GetSize().height;
}

// The viewer is declared before the drawer, so it exists when the drawer adds its listeners and is
// still there when the drawer removes them.
CGUICurveViewer::CGUICurveViewer() : graphics(viewer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveViewer::~CGUICurveViewer()
{
    // Runs while the drawer member still exists, since members are destroyed after this body.
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
