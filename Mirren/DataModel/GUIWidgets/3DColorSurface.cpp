// The 3D colour surface: one column of samples is kept while the next is sampled, and each pair
// of columns becomes a strip of quads.
#include "Mirren/DataModel/GUIWidgets/3DColorSurface.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

constexpr int kContinuousSampleCount = 128;

// Samples along an axis and the distance between them.
void SurfaceAxisSampling(const Controls::IParamViewerConfig& axis, int& count, double& step)
{
    // A count of -1 selects the continuous sampling: 128 samples, 1 / 127 apart.
    count = axis.GetEffectivePositionsCount() != -1 ? axis.GetEffectivePositionsCount()
                                                    : kContinuousSampleCount;
    step = count > 1 ? 1.0 / (count - 1) : 0.0;
    const double visible = axis.GetVisiblePositionsCount();
    // A visible count above 1 replaces the step but not the number of samples. With 11 positions
    // and 21 visible the step is 0.05, so the samples span 10 * 0.05 = 0.5.
    if (visible > 1)
        step = 1.0 / (visible - 1);
}

} // namespace

C3DColorSurface::C3DColorSurface(Controls::ConstSurface* surface) : surfaceViewer(surface)
{
    // HeightColor reads only these HSV copies, so they have to follow every change of the two
    // colours.
    lowHsv = ColorToHSV(lowColor);
    highHsv = ColorToHSV(highColor);
    surfaceViewer.GetChangedEvent().AddListener(GetNotifyChangedCommand());
}

C3DColorSurface::~C3DColorSurface()
{
    // The destructor body runs before the viewer member is destroyed, so its event can still be
    // reached here.
    surfaceViewer.GetChangedEvent().RemoveListener(GetNotifyChangedCommand());
}

void C3DColorSurface::SetLowColor(const Core::CColor& color)
{
    // An equal colour returns early and causes no change notification.
    if (color == lowColor)
        return;
    lowColor = color;
    lowHsv = ColorToHSV(color);
    NotifyChanged();
}

void C3DColorSurface::SetHighColor(const Core::CColor& color)
{
    if (color == highColor)
        return;
    highColor = color;
    highHsv = ColorToHSV(color);
    NotifyChanged();
}

void C3DColorSurface::SetDrawStyle(int style)
{
    if (style == drawStyle)
        return;
    drawStyle = style;
    NotifyChanged();
}

// Blends in HSV, not RGB, with hue counted in sextants and moving in a straight line from low to
// high. At full saturation and value, hues 0 and 4 at height 0.5 give hue 2, fraction 0 and so
// pure green.
C3DColorSurface::CUnitColor C3DColorSurface::HeightColor(double height) const
{
    // Only the colour is clamped: a vertex outside 0 to 1 keeps its height and takes an end
    // colour.
    const double t = std::clamp(height, 0.0, 1.0);
    const double hue = lowHsv.hue + (highHsv.hue - lowHsv.hue) * t;
    const double saturation = lowHsv.saturation + (highHsv.saturation - lowHsv.saturation) * t;
    const double value = (lowHsv.value + (highHsv.value - lowHsv.value) * t) / 255.0;
    // The sextant rule, in unit range and without truncation.
    const int sextant = std::clamp(static_cast<int>(std::floor(hue)), 0, 5);
    // At hue 6 the clamp leaves sextant 5 with fraction 1, so q equals p and the result is the
    // same red as at hue 0.
    const double fraction = hue - sextant;
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * fraction);
    const double r = value * (1 - saturation * (1 - fraction));
    switch (sextant)
    {
    case 0: return {value, r, p};
    case 1: return {q, value, p};
    case 2: return {p, value, r};
    case 3: return {p, q, value};
    case 4: return {r, p, value};
    default: return {value, p, q};
    }
}

void C3DColorSurface::EmitVertex(double x, double y, double height, const CUnitColor& color) const
{
    // OpenGL attaches the current colour to a vertex when the vertex is issued, so the colour goes
    // first.
    glColor4d(color.red, color.green, color.blue, GetOpacity());
    glVertex3d(x, y, height);
}

void C3DColorSurface::DrawContent()
{
    const Controls::IParamViewerConfig& xAxis = surfaceViewer.GetXAxisConfig();
    const Controls::IParamViewerConfig& yAxis = surfaceViewer.GetYAxisConfig();
    int columns = 0, rows = 0;
    double dx = 0, dy = 0;
    SurfaceAxisSampling(xAxis, columns, dx);
    SurfaceAxisSampling(yAxis, rows, dy);
    // A quad needs two samples on both axes. Returning here also comes before the polygon mode is
    // changed, so nothing has to be restored.
    if (columns < 2 || rows < 2)
        return;
    glPolygonMode(GL_FRONT_AND_BACK,
        drawStyle == kPoints ? GL_POINT : (drawStyle == kWireframe ? GL_LINE : GL_FILL));
    glBegin(GL_QUADS);
    double x = xAxis.GetStartPosition(false);
    const double y0 = yAxis.GetStartPosition(false);
    columnHeights.resize(static_cast<std::size_t>(rows));
    columnColors.resize(static_cast<std::size_t>(rows));
    double y = y0;
    for (int i = 0; i < rows; ++i, y += dy)
    {
        // Fills the buffers with the first column, which the first strip uses as its left edge.
        columnHeights[i] = surfaceViewer.GetSurfacePosition(x, y, false);
        columnColors[i] = HeightColor(columnHeights[i]);
    }
    // Each pass samples only the column at x1 and takes the one at x from the buffers. A 3 by 3
    // grid needs 9 samples for its 4 quads instead of 16.
    for (int column = 0; column < columns - 1; ++column)
    {
        const double x1 = x + dx;
        y = y0;
        double h = surfaceViewer.GetSurfacePosition(x1, y, false);
        CUnitColor hColor = HeightColor(h);
        for (int k = 0; k < rows - 1; ++k)
        {
            // The four corners go round the quad's edge; another order would make its sides cross.
            EmitVertex(x, y, columnHeights[k], columnColors[k]);
            EmitVertex(x1, y, h, hColor);
            y += dy;
            const double next = surfaceViewer.GetSurfacePosition(x1, y, false);
            const CUnitColor nextColor = HeightColor(next);
            EmitVertex(x1, y, next, nextColor);
            // Entry k + 1 still belongs to column x here, while entry k is no longer needed once
            // this vertex is out.
            EmitVertex(x, y, columnHeights[k + 1], columnColors[k + 1]);
            // The buffer takes column x1 as it goes.
            columnHeights[k] = h;
            columnColors[k] = hColor;
            h = next;
            hColor = nextColor;
        }
        // The inner loop stores rows 0 to rows - 2; the last sample is still in h and must be
        // stored for the next strip.
        columnHeights[rows - 1] = h;
        columnColors[rows - 1] = hColor;
        x = x1;
    }
    glEnd();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

} // namespace Mirren::DataModel::GUIWidgets
