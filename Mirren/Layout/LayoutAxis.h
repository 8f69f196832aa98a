// Rows and columns are the same arrangement along different axes: a row's main axis is the
// width, a column's the height. The group passes read and build sizes, points and options
// through this view so that one piece of code serves both.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/Layout/LayoutOptions.h"

#include <cstdint>

namespace Mirren::Layout
{

struct CLayoutAxis
{
    bool isVertical;

    [[nodiscard]] int32_t Main(const Core::C2DSize& size) const
    {
        return isVertical ? size.height : size.width;
    }
    [[nodiscard]] int32_t Cross(const Core::C2DSize& size) const
    {
        return isVertical ? size.width : size.height;
    }
    [[nodiscard]] int32_t& Main(Core::C2DSize& size) const
    {
        return isVertical ? size.height : size.width;
    }
    [[nodiscard]] int32_t Main(const Core::C2DPoint& point) const
    {
        return isVertical ? point.y : point.x;
    }
    [[nodiscard]] Core::C2DSize MakeSize(int32_t main, int32_t cross) const
    {
        return isVertical ? Core::C2DSize(cross, main) : Core::C2DSize(main, cross);
    }
    [[nodiscard]] Core::C2DPoint MakePoint(int32_t main, int32_t cross) const
    {
        return isVertical ? Core::C2DPoint(cross, main) : Core::C2DPoint(main, cross);
    }
    // Of a pair of margins (horizontal, vertical): the one at the ends of the main axis.
    [[nodiscard]] int32_t MainMargin(int32_t hMargin, int32_t vMargin) const
    {
        return isVertical ? vMargin : hMargin;
    }
    [[nodiscard]] int32_t CrossMargin(int32_t hMargin, int32_t vMargin) const
    {
        return isVertical ? hMargin : vMargin;
    }
    [[nodiscard]] bool HasMainPosition(const CLayoutOptions& options) const
    {
        return isVertical ? options.HasY() : options.HasX();
    }
    [[nodiscard]] int32_t MainPosition(const CLayoutOptions& options) const
    {
        return isVertical ? options.GetY() : options.GetX();
    }
    [[nodiscard]] bool HasCrossPosition(const CLayoutOptions& options) const
    {
        return isVertical ? options.HasX() : options.HasY();
    }
    [[nodiscard]] int32_t CrossPosition(const CLayoutOptions& options) const
    {
        return isVertical ? options.GetX() : options.GetY();
    }
    // The child's own alignment across the line.
    [[nodiscard]] int32_t CrossAlign(const CLayoutOptions& options) const
    {
        return isVertical ? static_cast<int32_t>(options.GetHAlign())
                          : static_cast<int32_t>(options.GetVAlign());
    }
};

// Where a child of extent childExtent starts, measured inside the margins, when aligned in a
// cell of extent cellExtent: 0 at the inner edge, 1 centred in the whole cell, 2 at the far edge.
[[nodiscard]] inline int32_t AlignInCell(int32_t align, int32_t cellExtent, int32_t childExtent,
                                         int32_t margin)
{
    if (align == 1)
        return (cellExtent - childExtent) / 2 - margin;
    if (align == 2)
        return cellExtent - childExtent - 2 * margin;
    return 0;
}

} // namespace Mirren::Layout
