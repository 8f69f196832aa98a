// The surface colour map's sample grid, computed through the viewer's axes and stretched over
// the drawer, its settings and extra pixels, and the widget holding the viewer.
#include "Mirren/DataModel/GUIWidgets/SurfaceColorMap.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/DrawTypes.h"
#include "Mirren/Graphics/SurfaceHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Mirren::DataModel::GUIWidgets
{

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer)
    : viewer(viewer)
{
    // The extra pixels are computed from size and zoom, so either event runs the same command.
    GetSizeEvents().AddListener(extraPixelsCommand);
    viewer.GetZoomChangedEvent().AddListener(extraPixelsCommand);
    viewer.GetChangedEvent().AddListener(redrawCommand);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
    viewer.GetChangedEvent().RemoveListener(redrawCommand);
    viewer.GetZoomChangedEvent().RemoveListener(extraPixelsCommand);
    GetSizeEvents().RemoveListener(extraPixelsCommand);
}

// Only stored here; FillSamples puts it into the alpha of each sample at the next drawing.
bool CGUISurfaceColorMapDrawer::SetOpacity(double alpha)
{
    opacity = alpha;
    return true;
}

void CGUISurfaceColorMapDrawer::SetVertical(int vertical)
{
    if (vertical == isVertical)
        return;
    isVertical = vertical;
    InvalidateAll();
}

// How much wider the zoomed map is than the drawer: a zoom of 1 gives 0, and a zoom of 2.5 at a
// width of 200 gives 300.
double CGUISurfaceColorMapDrawer::GetXExtraPixels() const
{
    return (viewer.GetXAxisConfig().GetZoom() - 1.0) * GetSize().width;
}

double CGUISurfaceColorMapDrawer::GetYExtraPixels() const
{
    return (viewer.GetYAxisConfig().GetZoom() - 1.0) * GetSize().height;
}

// Computes a coarse grid of colours and stretches it over the drawer, so the cost depends on the
// number of samples and not on the pixels.
void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    auto columns = static_cast<int>(static_cast<float>(size.width) * GetSampleRate());
    auto rows = static_cast<int>(static_cast<float>(size.height) * GetSampleRate());
    // An axis that reports -1 has no count of its own and keeps the number taken from the size;
    // otherwise there is one sample per visible position, rounded to a whole number.
    const double xCount = viewer.GetXAxisConfig().GetVisiblePositionsCount();
    if (xCount != -1.0)
        columns = static_cast<int>(xCount + 0.5);
    const double yCount = viewer.GetYAxisConfig().GetVisiblePositionsCount();
    if (yCount != -1.0)
        rows = static_cast<int>(yCount + 0.5);
    // When vertical, the x axis runs along the rows, so the counts change places just as
    // FillSamples swaps the coordinates.
    if (isVertical != 0)
        std::swap(columns, rows);
    // A grid of one column or row has no step between its ends: nothing is computed, so nothing
    // is shown rather than what an earlier drawing left in the bitmap.
    if (columns < 2 || rows < 2)
        return;
    // The bitmap is resized only when it is too small in either direction, so it may be larger
    // than the grid; just its top left part of columns by rows is filled and painted.
    const Core::C2DSize needed{std::max(columns, size.width), std::max(rows, size.height)};
    const Core::C2DSize current = samples.GetSize();
    if (current.width < needed.width || current.height < needed.height)
        samples.Resize(needed);
    FillSamples(columns, rows);
    surface.SaveState();
    surface.GetSettings().SetAntialias(Graphics::kAntialiasFast);
    Graphics::PaintScaledBitmap(surface, samples, {0, 0, columns, rows},
                                {0, 0, size.width, size.height}, Graphics::kFilterBilinear, 1.0,
                                false);
    surface.RestoreState();
}

// Expects at least 2 columns and 2 rows, which Draw ensures, since both steps divide by the count
// less one. Five columns are sampled at 0, 0.25, 0.5, 0.75 and 1, so both ends of the axis are
// included.
void CGUISurfaceColorMapDrawer::FillSamples(int columns, int rows)
{
    auto* const pixels = static_cast<std::uint32_t*>(samples.GetBits());
    if (pixels == nullptr)
        return;
    // Rows are as far apart as the bitmap is wide, which can be more than the number of columns in
    // use.
    const int rowWords = samples.GetSize().width;
    const std::uint32_t alpha = OpacityToAlpha(opacity);
    const double xStep = 1.0 / (columns - 1);
    const double yStep = 1.0 / (rows - 1);
    double x = 0.0;
    for (int column = 0; column < columns; ++column)
    {
        double y = 0.0;
        // Runs from the bottom row upwards, so y = 0 lies at the lower edge.
        for (int row = rows - 1; row >= 0; --row)
        {
            const double z = isVertical != 0 ? viewer.GetSurfacePosition(y, x, true)
                                             : viewer.GetSurfacePosition(x, y, true);
            const Core::CColor color = GetColorAt(z);
            pixels[row * rowWords + column] = ToSampleWord(alpha, color);
            y += yStep;
        }
        x += xStep;
    }
}

// The drawer adds its listeners to the viewer while it is constructed, so the viewer has to be the
// earlier member.
CGUISurfaceColorMap::CGUISurfaceColorMap() : drawer(viewer)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUISurfaceColorMap::~CGUISurfaceColorMap()
{
    // Done in the destructor's body, while the drawer still exists.
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
