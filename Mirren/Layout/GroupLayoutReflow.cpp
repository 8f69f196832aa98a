// Reflowed groups: children wrap into several rows (columns) that are the cross margin apart.
// The placement builds a temporary tree of rows of stand-ins, lets it lay itself out, and copies
// the stand-ins' sizes and positions onto the children.
#include "Mirren/Layout/GroupLayoutCell.h"

#include "Mirren/Layout/LayoutArithmetic.h"
#include "Mirren/Layout/LayoutAxis.h"

#include <algorithm>
#include <memory>

namespace Mirren::Layout
{

// Walks the displayed children twice under one wrapping rule: ComputeReflowContentSize measures
// the lines, and PlaceReflowed rebuilds them to give each child its final size and position. The
// two can break at different children when GetWrappingExtent, which bounds the first walk, differs
// from the actual size that bounds the second. That extent is the maximum, or the current size
// without one, when the main axis is automatic or fixed. Otherwise it is the default size, unless
// the parent sets a fraction, in which case the current size counts.
int32_t CGroupLayoutCell::GetWrappingExtent() const
{
    const CLayoutAxis axis{layoutType == kVertical};
    const bool isAuto = axis.isVertical ? autoHeight : autoWidth;
    const bool isFixed = axis.isVertical ? IsFixedHeight() : IsFixedWidth();
    if (isAuto || isFixed)
    {
        const int32_t maximum = axis.Main(GetMaxSize());
        return maximum >= 0 ? maximum : axis.Main(GetSize());
    }
    const ILayoutOptions* options = GetParentOptions();
    const float fraction = options == nullptr ? -1.0f
                           : axis.isVertical  ? options->GetHeightFraction()
                                              : options->GetWidthFraction();
    return fraction < 0.0f ? axis.Main(defaultSize) : axis.Main(GetSize());
}

// contentMain and contentCross cover the closed lines, lineMain and lineCross the open one. With
// 100 available, gaps of 10 and three children of 40, two children bring lineMain to 100; the
// third would reach 140 and starts a new line, so the result is 100 plus the margins.
void CGroupLayoutCell::ComputeReflowContentSize(bool recurse)
{
    const CLayoutAxis axis{layoutType == kVertical};
    const int32_t mainMargin = axis.MainMargin(hMargin, vMargin);
    const int32_t crossMargin = axis.CrossMargin(hMargin, vMargin);
    const int32_t available = GetWrappingExtent() - 2 * mainMargin;
    int32_t contentMain = 0;
    int32_t contentCross = 0;
    int32_t lineMain = 0;
    int32_t lineCross = 0;
    int32_t lineCount = 0;
    int32_t lastGap = 0;
    double carry = 0.0;
    for (CLayoutElement* element : GetVisitOrder())
    {
        if (!element->cell->IsDisplayed())
            continue;
        Core::C2DSize size;
        GetCellSize(size, *element, recurse);
        const CLayoutOptions& options = element->options;
        const int32_t positioned = axis.HasMainPosition(options)
                                       ? axis.MainPosition(options) + axis.Main(size)
                                       : axis.Main(size);
        int32_t candidate = lineMain + axis.Main(size);
        // lineCount is 0 here only for the first displayed child, where closing the empty line
        // adds nothing. A child larger than the available extent still gets a line.
        if (available < candidate || lineCount == 0)
        {
            // A closed line keeps its trailing gap in the width it reports.
            contentMain = std::max(contentMain, lineMain);
            contentCross += lineCross + (lineCount > 0 ? crossMargin : 0);
            candidate = positioned;
            lineCross = 0;
            lineCount = 0;
        }
        else if (axis.HasMainPosition(options))
        {
            // An explicit position replaces the running total: position 60 and size 20 give 80,
            // whatever came before.
            candidate = positioned;
        }
        // The remainder survives line breaks: a spacing of 2.5 yields gaps of 3, 2, 3, 2.
        lastGap = TakeCarriedShare(effectiveSpacing, carry);
        lineMain = lastGap + candidate;
        const int32_t demand = axis.HasCrossPosition(options)
                                   ? axis.CrossPosition(options) + crossMargin + axis.Cross(size)
                                   : axis.Cross(size);
        lineCross = std::max(lineCross, demand);
        ++lineCount;
    }
    // Only the last line drops its trailing gap. With no displayed child, just the margins remain.
    if (lineCount > 0)
        lineMain -= lastGap;
    contentSize = axis.MakeSize(2 * mainMargin + std::max(contentMain, lineMain),
                                2 * crossMargin + contentCross + lineCross);
}

namespace
{

// One child and the stand-in that takes its place in the temporary tree.
struct CReflowedChild
{
    CLayoutCell::CLayoutElement* element;
    const CGroupLayoutCell* standIn;
    const CGroupLayoutCell* line;
};

} // namespace

void CGroupLayoutCell::PlaceReflowed()
{
    const CLayoutAxis axis{layoutType == kVertical};
    const Core::C2DSize size = GetSize();
    // Lines are stacked across the main axis, the cross margin apart.
    CGroupLayoutCell container(size, hMargin, vMargin, axis.CrossMargin(hMargin, vMargin),
                               axis.isVertical ? kHorizontal : kVertical);
    container.SetAutoSize(false);
    container.SetSize(size);
    container.SetInternalAlign(GetInternalHAlign(), GetInternalVAlign());
    const int32_t available = axis.Main(size) - 2 * axis.MainMargin(hMargin, vMargin);

    std::vector<CReflowedChild> reflowed;
    CGroupLayoutCell* line = nullptr;
    int32_t lineMain = 0;
    double carry = 0.0;
    for (CLayoutElement* element : GetVisitOrder())
    {
        if (!element->cell->IsDisplayed())
        {
            LayOutHidden(*element->cell);
            continue;
        }
        Core::C2DSize childSize;
        GetCellSize(childSize, *element, false);
        if (line == nullptr || available < lineMain + axis.Main(childSize))
        {
            auto newLine = std::make_unique<CGroupLayoutCell>(axis.MakeSize(available, 0), 0, 0,
                                                              spacing, layoutType);
            newLine->SetSpacingFlex(spacingFlex);
            if (axis.isVertical)
                newLine->SetAutoHeight(false);
            else
                newLine->SetAutoWidth(false);
            newLine->SetInternalAlign(GetInternalHAlign(), GetInternalVAlign());
            line = newLine.get();
            container.AddCell(newLine.release(), CLayoutOptions(), 1);
            lineMain = 0;
        }
        auto standIn = std::make_unique<CGroupLayoutCell>(childSize, 0, 0, 0, layoutType);
        standIn->SetAutoSize(false);
        // The child's own options act inside the line: alignment, fractions and flex.
        line->AddCell(standIn.get(), element->options, 1);
        reflowed.push_back({element, standIn.release(), line});

        const CLayoutOptions& options = element->options;
        lineMain = axis.HasMainPosition(options) ? axis.MainPosition(options) + axis.Main(childSize)
                                                 : lineMain + axis.Main(childSize);
        lineMain += TakeCarriedShare(effectiveSpacing, carry);
    }
    container.Relayout();

    for (const CReflowedChild& child : reflowed)
    {
        ImposeSize(*child.element->cell, child.standIn->GetSize());
        Core::C2DPoint placed = child.standIn->GetPosition();
        placed += child.line->GetPosition();
        child.element->cell->Layout(GetChildOrigin(placed), placed);
    }
}

} // namespace Mirren::Layout
