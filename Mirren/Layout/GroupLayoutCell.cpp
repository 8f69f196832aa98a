// The group cell's child list, content measurement, relative sizes, flex and placement of rows,
// columns and stacks. Reflowed rows are in GroupLayoutReflow.cpp.
#include "Mirren/Layout/GroupLayoutCell.h"

#include "Mirren/Layout/LayoutArithmetic.h"
#include "Mirren/Layout/LayoutAxis.h"

#include <algorithm>

namespace Mirren::Layout
{

// Arranges children in a row, a column or a stack, in two passes. Measuring runs from the children
// upwards: the inherited UpdateSize calls ComputeContentSize(true), which updates each displayed
// child and sums or maximises the sizes. Layout then runs downwards: it applies fractions of the
// inner box, shares the remaining space by flex and gives each child its origin. The passes share
// contentSize and effectiveSpacing, so sizes must be up to date before Layout, and whatever
// resizes children there measures again without recursion. Changes to the list or to a setting end
// in Invalidate.
CGroupLayoutCell::CGroupLayoutCell(int32_t defaultWidth, int32_t defaultHeight, int32_t hMargin,
                                   int32_t vMargin, int32_t spacing, ELayoutType layoutType)
    : CGroupLayoutCell(Core::C2DSize(defaultWidth, defaultHeight), hMargin, vMargin, spacing,
                       layoutType)
{
}

// insertPosition is taken from children, so children must be declared, and thereby constructed,
// before it. effectiveSpacing starts as the plain spacing and may later become fractional.
CGroupLayoutCell::CGroupLayoutCell(const Core::C2DSize& defaultSize, int32_t hMargin,
                                   int32_t vMargin, int32_t spacing, ELayoutType layoutType)
    : CBaseGroupLayoutCell(defaultSize, hMargin, vMargin),
      insertPosition(children.end()),
      spacing(spacing),
      effectiveSpacing(spacing),
      layoutType(layoutType)
{
}

CGroupLayoutCell::~CGroupLayoutCell()
{
    // Cells the group does not own are only unsubscribed from and stay alive; unlike Clear, this
    // does not empty them.
    for (CLayoutElement& element : children)
        ReleaseElement(element, true);
}

ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options,
                                          int32_t owned)
{
    if (cell == nullptr)
        return nullptr;
    // The insert position keeps pointing behind the new element, so consecutive calls keep
    // their order.
    CLayoutElement& element = *children.emplace(insertPosition, cell, options, owned);
    AdoptElement(element);
    // Points into the list element, so it dangles once RemoveCell or Clear drops the child.
    return &element.options;
}

void CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
    // Reset before anything is erased: the insert position may refer to the very element that
    // goes, and would then be invalid.
    insertPosition = children.end();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [cell](const CLayoutElement& e) { return e.cell == cell; });
    if (found == children.end())
        return;
    // The element is released while it still exists, since its options hold the subscription, and
    // it leaves the list before Invalidate, because a layout would use its null cell.
    ReleaseElement(*found, destroy);
    children.erase(found);
    Invalidate();
}

void CGroupLayoutCell::SetCurrentCell(ILayoutCell* cell)
{
    // Also covers null when the insert position is already at the front.
    if (cell == GetCurrentCell())
        return;
    if (cell == nullptr)
    {
        insertPosition = children.begin();
        return;
    }
    const auto found = std::find_if(children.begin(), children.end(),
                                    [cell](const CLayoutElement& e) { return e.cell == cell; });
    // With children A, B, C and A as current cell, the position is B; adding X gives A, X, B, C,
    // and X is then the current cell.
    insertPosition = found == children.end() ? children.end() : std::next(found);
}

ILayoutCell* CGroupLayoutCell::GetCurrentCell() const
{
    if (insertPosition == children.begin())
        return nullptr;
    // The insert position refers to the child after the current one, so at the end of the list
    // this is the last child.
    return std::prev(Elements::const_iterator(insertPosition))->cell;
}

void CGroupLayoutCell::Clear()
{
    // The list is emptied first: a child that shrinks as it is emptied lays this group out again,
    // which must not reach the children already released.
    Elements cleared;
    cleared.swap(children);
    // After the swap the old position would still refer to the list being cleared.
    insertPosition = children.end();
    for (CLayoutElement& element : cleared)
    {
        // A subtree the group does not own is still emptied.
        element.cell->Clear();
        ReleaseElement(element, true);
    }
    Invalidate();
}

void CGroupLayoutCell::UpdateVisibility()
{
    for (CLayoutElement& element : children)
        element.cell->UpdateVisibility();
}

void CGroupLayoutCell::SetAutoLayout(bool enable, bool update)
{
    // The children are told not to update, so that the one call below decides whether a layout
    // follows.
    for (CLayoutElement& element : children)
        element.cell->SetAutoLayout(enable, false);
    CLayoutCell::SetAutoLayout(enable, update);
}

bool CGroupLayoutCell::EnableNotifications(bool isOn)
{
    // The children's results are dropped: the caller learns the state of this cell alone, and a
    // later call with true switches on every child whatever its state was.
    for (CLayoutElement& element : children)
        element.cell->EnableNotifications(isOn);
    return CLayoutCell::EnableNotifications(isOn);
}

void CGroupLayoutCell::SetLayoutType(ELayoutType type)
{
    StoreAndInvalidate(layoutType, type);
}

void CGroupLayoutCell::SetSpacing(int32_t newSpacing)
{
    // The gap in use, effectiveSpacing, follows only when the content is next measured with
    // recursion.
    StoreAndInvalidate(spacing, newSpacing);
}

void CGroupLayoutCell::SetSpacingFlex(double flex)
{
    // This is the weight of all gaps together, not of each: beside one child of flex 1, a value of
    // 1 takes half of the free space and divides it among the gaps.
    StoreAndInvalidate(spacingFlex, flex);
}

void CGroupLayoutCell::SetReflow(bool isOn)
{
    StoreAndInvalidate(reflow, isOn);
}

void CGroupLayoutCell::SetReverse(bool isOn)
{
    StoreAndInvalidate(reverse, isOn);
}

std::vector<CLayoutCell::CLayoutElement*> CGroupLayoutCell::GetVisitOrder()
{
    // Measuring and placing both walk this order, so fractional gaps round at the same places in
    // both. The pointers hold only while the list is unchanged.
    std::vector<CLayoutElement*> order;
    order.reserve(children.size());
    for (CLayoutElement& element : children)
        order.push_back(&element);
    if (reverse)
        std::reverse(order.begin(), order.end());
    return order;
}

void CGroupLayoutCell::ComputeContentSize(bool recurse)
{
    // A fresh measurement drops the gap stretched by an earlier layout. Without recursion it must
    // survive, because ApplyLineFlex sets it and then measures again.
    if (recurse)
        effectiveSpacing = spacing;
    if (layoutType == kStack)
        ComputeStackContentSize(recurse);
    else if (reflow)
        ComputeReflowContentSize(recurse);
    else
        ComputeLineContentSize(recurse);
}

void CGroupLayoutCell::ComputeLineContentSize(bool recurse)
{
    const CLayoutAxis axis{layoutType == kVertical};
    const int32_t mainMargin = axis.MainMargin(hMargin, vMargin);
    const int32_t crossMargin = axis.CrossMargin(hMargin, vMargin);
    // With a margin of 5, a gap of 10 and children of 30 and 20, main ends as 5 + 30 + 10 + 20 + 5
    // = 70. With no displayed child it is the two margins, while cross stays 0.
    int32_t main = mainMargin;
    int32_t cross = 0;
    double carry = 0.0;
    int32_t lastGap = 0;
    bool isAnyDisplayed = false;
    for (CLayoutElement* element : GetVisitOrder())
    {
        if (!element->cell->IsDisplayed())
            continue;
        Core::C2DSize size;
        GetCellSize(size, *element, recurse);
        const CLayoutOptions& options = element->options;
        // A fixed position counts from the cell's outer edge, margin included, and replaces the
        // sum so far: a child of 20 at 100 ends at 120 whatever came before.
        main = axis.HasMainPosition(options) ? axis.MainPosition(options) + axis.Main(size)
                                             : main + axis.Main(size);
        // The gap may be fractional; carry hands what rounding leaves over to the next gap.
        lastGap = TakeCarriedShare(effectiveSpacing, carry);
        main += lastGap;
        const int32_t demand = axis.HasCrossPosition(options)
                                   ? axis.CrossPosition(options) + crossMargin + axis.Cross(size)
                                   : axis.Cross(size) + 2 * crossMargin;
        cross = std::max(cross, demand);
        isAnyDisplayed = true;
    }
    // A gap was added behind every displayed child, so the one after the last is taken off again.
    if (isAnyDisplayed)
        main -= lastGap;
    main += mainMargin;
    contentSize = axis.MakeSize(main, cross);
}

void CGroupLayoutCell::ComputeStackContentSize(bool recurse)
{
    Core::C2DSize content(0, 0);
    for (CLayoutElement* element : GetVisitOrder())
    {
        if (!element->cell->IsDisplayed())
            continue;
        Core::C2DSize size;
        GetCellSize(size, *element, recurse);
        const CLayoutOptions& options = element->options;
        // A fixed x already includes the near margin, so only the far one is added: with a margin
        // of 5, a child of 40 needs 50, or 65 when fixed at 20.
        const int32_t width = options.HasX() ? hMargin + options.GetX() + size.width
                                             : size.width + 2 * hMargin;
        const int32_t height = options.HasY() ? vMargin + options.GetY() + size.height
                                              : size.height + 2 * vMargin;
        content.width = std::max(content.width, width);
        content.height = std::max(content.height, height);
    }
    contentSize = content;
}

void CGroupLayoutCell::Layout(const Geometry::XYCoordinates& origin,
                              const Core::C2DPoint& position)
{
    // The group's own stored origin and position keep their old values while it is hidden.
    if (!IsDisplayedInTree())
    {
        // Widget cells below hide their widgets when laid out at the null origin.
        for (CLayoutElement& element : children)
            LayOutHidden(*element.cell);
        return;
    }
    // Must precede the placing, since GetChildOrigin starts from this cell's origin.
    StoreOrigin(origin);
    SetPosition(position, true);

    // Listeners hear of each changed size and position once, after the whole layout.
    std::vector<bool> wereNotificationsOn;
    wereNotificationsOn.reserve(children.size());
    // A nested group finds its children already silenced by this call and leaves them so; the
    // outermost layout switches them on again.
    for (CLayoutElement& element : children)
        wereNotificationsOn.push_back(element.cell->EnableNotifications(false));

    // Fractions come before flex, because flex shares out only what the resized children leave
    // free. A zero sum skips flex and with it a division by zero.
    const double flexSum = ApplyRelativeSizes();
    if (flexSum != 0.0 && !reflow)
    {
        if (layoutType == kStack)
            ApplyStackFlex(flexSum);
        else
            ApplyLineFlex(flexSum);
    }
    if (layoutType == kStack)
        PlaceStack();
    else if (reflow)
        PlaceReflowed();
    else
        PlaceLine();

    // The saved states are matched by position in children, so the list must not change during the
    // layout.
    auto wasOn = wereNotificationsOn.begin();
    for (CLayoutElement& element : children)
    {
        if (*wasOn++)
            element.cell->EnableNotifications(true);
    }
}

double CGroupLayoutCell::ApplyRelativeSizes()
{
    const Core::C2DSize inner = GetInnerSize();
    double flexSum = spacingFlex;
    bool isContentOutOfDate = false;
    for (CLayoutElement* element : GetVisitOrder())
    {
        const bool isDisplayed = element->cell->IsDisplayed();
        const CLayoutOptions& options = element->options;
        if (isDisplayed)
        {
            const double flex = options.GetFlex();
            // In a row or column the children divide one free space, so weights add up; in a stack
            // each child has the whole box to itself, so the largest weight is the measure.
            flexSum = layoutType == kStack ? std::max(flexSum, flex) : flexSum + flex;
        }
        Core::C2DSize old;
        GetCellSize(old, *element, false);
        Core::C2DSize relative = old;
        const double widthFraction = options.GetWidthFraction();
        const double heightFraction = options.GetHeightFraction();
        if (widthFraction >= 0.0)
            relative.width = TruncateLayout(inner.width * widthFraction);
        if (heightFraction >= 0.0)
            relative.height = TruncateLayout(inner.height * heightFraction);
        if (relative != old)
        {
            // Hidden children are resized too, but their change does not alter the content.
            ImposeSize(*element->cell, relative);
            isContentOutOfDate = isContentOutOfDate || isDisplayed;
        }
        // A fraction along the main axis makes the measured content stale even when the size
        // stayed: measuring counted only the child's minimum.
        if ((widthFraction >= 0.0 && layoutType != kVertical) ||
            (heightFraction >= 0.0 && layoutType != kHorizontal))
            isContentOutOfDate = true;
    }
    // Without recursion the children count with the sizes just imposed; with it, fractional ones
    // would fall back to their minimum.
    if (isContentOutOfDate)
        ComputeContentSize(false);
    return flexSum;
}

void CGroupLayoutCell::ApplyLineFlex(double flexSum)
{
    const CLayoutAxis axis{layoutType == kVertical};
    // Negative when the content is too large; flexible children then shrink by their weights. A
    // free space of 100 with flex 1 and 3 gives 25 and 75, and -40 gives -10 and -30.
    const int32_t freeSpace = axis.Main(GetSize()) - axis.Main(contentSize);
    if (freeSpace == 0)
        return;
    const double unit = freeSpace / flexSum;
    double carry = 0.0;
    int32_t displayedCount = 0;
    bool isAnyResized = false;
    for (CLayoutElement* element : GetVisitOrder())
    {
        if (!element->cell->IsDisplayed())
            continue;
        // Counted before the flex test, because gaps lie between all displayed children, flexible
        // or not.
        ++displayedCount;
        const double flex = element->options.GetFlex();
        if (flex == 0.0)
            continue;
        // Carrying the remainder keeps the total exact: 100 shared by three equal weights is 33.33
        // each, and plain rounding would hand out only 99.
        const int32_t rounded = TakeCarriedShare(unit * flex, carry);
        Core::C2DSize current;
        GetCellSize(current, *element, false);
        Core::C2DSize flexed = current;
        axis.Main(flexed) += rounded;
        if (flexed != current)
        {
            // A child's limits may refuse part of its share; that part is not offered to the
            // others.
            ImposeSize(*element->cell, flexed);
            isAnyResized = true;
        }
    }
    // Fewer than two displayed children have no gap to stretch, and one child would make the
    // divisor zero.
    if (displayedCount - 1 > 0 && spacingFlex != 0.0)
    {
        // With spacing 10, a unit of 25, spacingFlex 2 and three children, each gap becomes 10 +
        // 50 / 2 = 35. The remainder left by the children goes in as well.
        effectiveSpacing = spacing + (spacingFlex * unit + carry) / (displayedCount - 1);
        ComputeContentSize(false);
    }
    else if (isAnyResized)
    {
        ComputeContentSize(false);
    }
}

void CGroupLayoutCell::ApplyStackFlex(double flexSum)
{
    const Core::C2DSize inner = GetInnerSize();
    bool isAnyResized = false;
    for (CLayoutElement* element : GetVisitOrder())
    {
        const double flex = element->options.GetFlex();
        if (!element->cell->IsDisplayed() || flex == 0.0)
            continue;
        Core::C2DSize current;
        GetCellSize(current, *element, false);
        // Each dimension moves towards the inner box by flex / flexSum: a child 100 wide in a box
        // of 200 with flex 1 of 2 becomes 150, and with the full 2 it fills the box. An oversized
        // child shrinks likewise.
        const Core::C2DSize flexed(
            current.width + RoundLayout((inner.width - current.width) * flex / flexSum),
            current.height + RoundLayout((inner.height - current.height) * flex / flexSum));
        if (flexed != current)
        {
            ImposeSize(*element->cell, flexed);
            isAnyResized = true;
        }
    }
    if (isAnyResized)
        ComputeContentSize(false);
}

void CGroupLayoutCell::PlaceLine()
{
    const CLayoutAxis axis{layoutType == kVertical};
    const int32_t mainMargin = axis.MainMargin(hMargin, vMargin);
    const int32_t crossMargin = axis.CrossMargin(hMargin, vMargin);
    const Core::C2DSize size = GetSize();
    // Positions here are inside the margins, which GetChildOrigin adds. The shift relies on
    // contentSize having been measured again after flex.
    int32_t main = axis.Main(GetContentShift());
    double carry = 0.0;
    for (CLayoutElement* element : GetVisitOrder())
    {
        ILayoutCell& child = *element->cell;
        if (!child.IsDisplayed())
        {
            // A hidden child is still laid out, so that widgets below it hide, but it takes
            // neither space nor a gap.
            LayOutHidden(child);
            continue;
        }
        Core::C2DSize childSize;
        GetCellSize(childSize, *element, false);
        const CLayoutOptions& options = element->options;
        // A fixed position ignores the alignment of the content block; the margin is subtracted
        // because GetChildOrigin adds it back.
        const int32_t placedMain =
            axis.HasMainPosition(options) ? axis.MainPosition(options) - mainMargin : main;
        const int32_t placedCross =
            axis.HasCrossPosition(options)
                ? axis.CrossPosition(options) - crossMargin
                : AlignInCell(axis.CrossAlign(options), axis.Cross(size), axis.Cross(childSize),
                              crossMargin);
        const Core::C2DPoint placed = axis.MakePoint(placedMain, placedCross);
        child.Layout(GetChildOrigin(placed), placed);
        // The next child follows this one even when this one is fixed: at 100 with a margin of 5,
        // a size of 20 and a gap of 10, the next starts at 95 + 20 + 10 = 125.
        main = TakeCarriedShare(effectiveSpacing, carry) + axis.Main(childSize) + placedMain;
    }
}

void CGroupLayoutCell::PlaceStack()
{
    const Core::C2DSize size = GetSize();
    for (CLayoutElement* element : GetVisitOrder())
    {
        ILayoutCell& child = *element->cell;
        if (!child.IsDisplayed())
        {
            LayOutHidden(child);
            continue;
        }
        Core::C2DSize childSize;
        GetCellSize(childSize, *element, false);
        const CLayoutOptions& options = element->options;
        // Each child is aligned in the cell by its own options, so the group's internal alignment
        // plays no part in a stack.
        const Core::C2DPoint placed(
            options.HasX() ? options.GetX() - hMargin
                           : AlignInCell(options.GetHAlign(), size.width, childSize.width, hMargin),
            options.HasY()
                ? options.GetY() - vMargin
                : AlignInCell(options.GetVAlign(), size.height, childSize.height, vMargin));
        child.Layout(GetChildOrigin(placed), placed);
    }
}

} // namespace Mirren::Layout
