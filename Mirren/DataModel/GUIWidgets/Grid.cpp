// The grid's lines, walked from each axis' origin outwards in position steps, its settings and
// the widget that holds the two configurations.
#include "Mirren/DataModel/GUIWidgets/Grid.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/GUIWidgets/PixelRounding.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SourceColor.h"
#include "Mirren/Graphics/SurfaceHelpers.h"

#include <algorithm>
#include <cmath>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

// Where subdivision line index (1 .. count) sits from its main line, in pixels.
int GetSubdivOffset(int index, int count, double step, double span)
{
    // With step 0.25, span 100 and 4 subdivisions the offsets are 5, 10, 15 and 20 pixels.
    // Dividing by count + 1 keeps the last one short of the neighbouring main line.
    return RoundToPixel(index * step / (count + 1) * span);
}

} // namespace

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& xConfig,
                             Controls::IParamViewerConfig& yConfig)
    : xConfig(xConfig), yConfig(yConfig)
{
    // A configuration change redraws the grid, while a zoom or size change tells the listeners
    // that the extra pixels may differ.
    xConfig.GetConfigChangedEvent().AddListener(redrawOnChange);
    yConfig.GetConfigChangedEvent().AddListener(redrawOnChange);
    GetSizeEvents().AddListener(extraPixelsCommand);
    xConfig.GetZoomChangedEvent().AddListener(extraPixelsCommand);
    yConfig.GetZoomChangedEvent().AddListener(extraPixelsCommand);
}

CGridGraphics::~CGridGraphics()
{
    // The configurations are only referenced here, so the commands must leave their events before
    // this object goes.
    yConfig.GetZoomChangedEvent().RemoveListener(extraPixelsCommand);
    xConfig.GetZoomChangedEvent().RemoveListener(extraPixelsCommand);
    GetSizeEvents().RemoveListener(extraPixelsCommand);
    yConfig.GetConfigChangedEvent().RemoveListener(redrawOnChange);
    xConfig.GetConfigChangedEvent().RemoveListener(redrawOnChange);
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    if (size.width < 1 || size.height < 1)
        return;
    // The lines change the surface's colour and width; the saved state keeps that from later
    // drawing.
    surface.SaveState();
    surface.GetSettings().SetLineWidth(1.0);

    double xCount = xConfig.GetVisiblePositionsCount();
    // A count of -1 is replaced by the width in pixels, which makes a step one pixel: width 101
    // gives a step of 1/100.
    if (xCount == -1.0)
        xCount = size.width;
    const double xOrigin = xConfig.GetDefaultPosition(false);
    // An origin that is not a number has no column; its axis draws nothing.
    const bool isXDrawn = isShowingXLines && std::isfinite(xOrigin);
    // The step is 1 / (count - 1), so a count of 1 or less has no lines to walk.
    if (isXDrawn && xCount > 1.0)
        DrawVerticalLines(surface, xCount, xOrigin);

    double yCount = yConfig.GetVisiblePositionsCount();
    if (yCount == -1.0)
        yCount = size.height;
    const double yOrigin = yConfig.GetDefaultPosition(false);
    if (isShowingYLines && std::isfinite(yOrigin) && yCount > 1.0)
        DrawHorizontalLines(surface, yCount, yOrigin);

    // Drawn after both sets of lines, so the origin column lies over the rows that cross it. It
    // needs no step, so an axis with a single position still shows it.
    if (isXDrawn && xCount > 0.0)
        DrawColumn(surface, originStyle, RoundToPixel(xOrigin * (size.width - 1)));
    surface.RestoreState();
}

// Walks from the origin to the right edge, then to the left. With count 5, width 101 and origin
// 0.5 the step is 0.25: columns 75 and 100, then 25 and 0. The origin's own column is left to
// Draw.
void CGridGraphics::DrawVerticalLines(Graphics::IDrawSurface& surface, double count, double origin)
{
    const int width = GetSize().width;
    const double span = width - 1;
    const double step = 1.0 / (count - 1.0);
    const int subdivCount = std::max(xSubdivCount, 0);

    double position = origin + step;
    int column = RoundToPixel(position * span);
    while (column < width)
    {
        // Each main line brings the subdivisions of the gap between it and the previous line, so
        // they are measured back towards the origin.
        for (int i = 1; i <= subdivCount; ++i)
            DrawColumn(surface, subdivStyle, column - GetSubdivOffset(i, subdivCount, step, span));
        DrawColumn(surface, mainStyle, column);
        position += step;
        // Rounded afresh from the position each time, so pixel rounding does not add up from line
        // to line.
        column = RoundToPixel(position * span);
    }
    // The loop stopped at the first main line past the right edge, but part of the gap before it
    // may still be visible. With origin 0.1, count 5, width 101 and 4 subdivisions that line is at
    // 110: 105 is skipped, while 100, 95 and 90 are drawn.
    for (int i = 1; i <= subdivCount; ++i)
    {
        const int subdivColumn = column - GetSubdivOffset(i, subdivCount, step, span);
        if (subdivColumn < width)
            DrawColumn(surface, subdivStyle, subdivColumn);
    }

    // The same walk to the left. The origin now lies to the right of each line, so the subdivision
    // offsets are added.
    position = origin - step;
    column = RoundToPixel(position * span);
    while (column >= 0)
    {
        for (int i = 1; i <= subdivCount; ++i)
            DrawColumn(surface, subdivStyle, column + GetSubdivOffset(i, subdivCount, step, span));
        DrawColumn(surface, mainStyle, column);
        position -= step;
        column = RoundToPixel(position * span);
    }
    // The gap that the left edge cuts: for a main line at -15 with offsets 5, 10, 15 and 20, only
    // columns 0 and 5 are drawn.
    for (int i = 1; i <= subdivCount; ++i)
    {
        const int subdivColumn = column + GetSubdivOffset(i, subdivCount, step, span);
        if (subdivColumn >= 0)
            DrawColumn(surface, subdivStyle, subdivColumn);
    }
}

void CGridGraphics::DrawHorizontalLines(Graphics::IDrawSurface& surface, double count,
                                        double origin)
{
    const int height = GetSize().height;
    const double span = height - 1;
    const double step = 1.0 / (count - 1.0);
    const int subdivCount = std::max(ySubdivCount, 0);
    // Turns positions upside down, as row 0 is the top: at height 101, position 0 is row 100 and
    // position 0.25 is row 75.
    const auto rowOf = [height, span](double position)
    { return (height - 1) - RoundToPixel(position * span); };

    // The origin row comes first, so the other rows, and the columns' origin line drawn later by
    // Draw, go over it where they meet.
    DrawRow(surface, originStyle, rowOf(origin));

    double position = origin + step;
    int row = rowOf(position);
    // Upwards the rows shrink, so the subdivisions towards the origin lie at larger row numbers.
    while (row >= 0)
    {
        for (int i = 1; i <= subdivCount; ++i)
            DrawRow(surface, subdivStyle, row + GetSubdivOffset(i, subdivCount, step, span));
        DrawRow(surface, mainStyle, row);
        position += step;
        row = rowOf(position);
    }
    // The last main row is above the top edge; only the subdivisions of its gap that reach row 0
    // or below it on the surface are drawn.
    for (int i = 1; i <= subdivCount; ++i)
    {
        const int subdivRow = row + GetSubdivOffset(i, subdivCount, step, span);
        if (subdivRow >= 0)
            DrawRow(surface, subdivStyle, subdivRow);
    }

    // Downwards from the origin the signs turn round, and the walk ends at the first row past the
    // bottom.
    position = origin - step;
    row = rowOf(position);
    while (row < height)
    {
        for (int i = 1; i <= subdivCount; ++i)
            DrawRow(surface, subdivStyle, row - GetSubdivOffset(i, subdivCount, step, span));
        DrawRow(surface, mainStyle, row);
        position -= step;
        row = rowOf(position);
    }
    // The gap cut by the bottom edge gets its visible subdivisions as well.
    for (int i = 1; i <= subdivCount; ++i)
    {
        const int subdivRow = row - GetSubdivOffset(i, subdivCount, step, span);
        if (subdivRow < height)
            DrawRow(surface, subdivStyle, subdivRow);
    }
}

void CGridGraphics::DrawColumn(Graphics::IDrawSurface& surface, const CLineStyle& style,
                               int column)
{
    // Colour and width are set for every line, because main, subdivision and origin styles
    // alternate on the same surface.
    Graphics::SetSourceColor(surface, style.color, opacity);
    surface.GetSettings().SetLineWidth(style.width);
    Graphics::StrokePixelLine(surface, {column, 0}, {column, GetSize().height});
}

void CGridGraphics::DrawRow(Graphics::IDrawSurface& surface, const CLineStyle& style, int row)
{
    Graphics::SetSourceColor(surface, style.color, opacity);
    surface.GetSettings().SetLineWidth(style.width);
    Graphics::StrokePixelLine(surface, {0, row}, {GetSize().width, row});
}

bool CGridGraphics::SetOpacity(double alpha)
{
    // Taken up by the next Draw; no redraw is asked here.
    opacity = alpha;
    return true;
}

void CGridGraphics::SetShowXLines(bool isShown)
{
    if (isShown == isShowingXLines)
        return;
    // Hides the origin column along with the vertical lines, as Draw tests this flag for both.
    isShowingXLines = isShown;
    InvalidateAll();
}

void CGridGraphics::SetShowYLines(bool isShown)
{
    if (isShown == isShowingYLines)
        return;
    // The origin row goes with the horizontal lines, since DrawHorizontalLines draws it.
    isShowingYLines = isShown;
    InvalidateAll();
}

// The setters for the main, origin and subdivision colours share this. The style is one of the
// grid's own members, changed in place, and an equal RGB asks for no redraw.
void CGridGraphics::SetStyleColor(CLineStyle& style, const Core::CColor& newColor)
{
    if (Graphics::HasSameRGB(newColor, style.color))
        return;
    style.color = newColor;
    InvalidateAll();
}

void CGridGraphics::SetStylePen(CLineStyle& style, int penStyle)
{
    if (penStyle == style.penStyle)
        return;
    style.penStyle = penStyle;
    InvalidateAll();
}

void CGridGraphics::SetStyleWidth(CLineStyle& style, double width)
{
    if (width == style.width)
        return;
    style.width = width;
    InvalidateAll();
}

void CGridGraphics::SetColor(const Core::CColor& newColor)
{
    SetStyleColor(mainStyle, newColor);
}

void CGridGraphics::SetOriginColor(const Core::CColor& newColor)
{
    SetStyleColor(originStyle, newColor);
}

void CGridGraphics::SetSubdivColor(const Core::CColor& newColor)
{
    SetStyleColor(subdivStyle, newColor);
}

void CGridGraphics::SetPenStyle(int style)
{
    SetStylePen(mainStyle, style);
}

void CGridGraphics::SetOriginPenStyle(int style)
{
    SetStylePen(originStyle, style);
}

void CGridGraphics::SetSubdivPenStyle(int style)
{
    SetStylePen(subdivStyle, style);
}

void CGridGraphics::SetLineWidth(double width)
{
    SetStyleWidth(mainStyle, width);
}

void CGridGraphics::SetOriginLineWidth(double width)
{
    SetStyleWidth(originStyle, width);
}

void CGridGraphics::SetSubdivLineWidth(double width)
{
    SetStyleWidth(subdivStyle, width);
}

void CGridGraphics::SetXSubdivCount(int count)
{
    if (count == xSubdivCount)
        return;
    // Stored as given; a negative count draws no subdivisions, as the drawing raises it to 0.
    xSubdivCount = count;
    InvalidateAll();
}

void CGridGraphics::SetYSubdivCount(int count)
{
    if (count == ySubdivCount)
        return;
    ySubdivCount = count;
    InvalidateAll();
}

double CGridGraphics::GetXExtraPixels() const
{
    // The pixels that the zoomed axis has beyond the visible ones: zoom 2.5 on a width of 200
    // gives 300, zoom 1 gives 0.
    return (xConfig.GetZoom() - 1.0) * GetSize().width;
}

double CGridGraphics::GetYExtraPixels() const
{
    return (yConfig.GetZoom() - 1.0) * GetSize().height;
}

// The graphics adds listeners to both configurations when it is made and removes them when it is
// destroyed, so the configurations must be declared before it.
CGUIGrid::CGUIGrid(const Objects::IConstParamInfo* xInfo, const Objects::IConstParamInfo* yInfo)
    : xConfig(xInfo), yConfig(yInfo), graphics(xConfig, yConfig)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIGrid::~CGUIGrid()
{
    // Disconnects while the graphics member still exists.
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
