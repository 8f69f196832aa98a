// The part of groups and tables that does not depend on how children are arranged.
#include "Mirren/Layout/BaseGroupLayoutCell.h"

#include "Mirren/Layout/LayoutArithmetic.h"

#include <algorithm>

namespace Mirren::Layout
{
namespace
{

// Holds what a group of cells needs whatever its arrangement: its own size, margins and alignment,
// and the conversions between its units and those of a child. Setters store a changed value and
// call Invalidate; UpdateSize then has the derived class measure the content and takes each
// dimension from that or from the default. The derived class reads children with GetCellSize,
// resizes them with ImposeSize and places them with GetChildOrigin. contentSize links measuring to
// alignment, so it must be current before GetContentShift is used.
int32_t ShiftForAlign(int32_t freeSpace, int32_t align)
{
    if (freeSpace == 0)
        return 0;
    // Negative free space passes through: content 130 wide in a cell of 100 starts at -15 and
    // overflows equally on both sides.
    if (align == 1)
        return freeSpace / 2;
    if (align == 2)
        return freeSpace;
    return 0;
}

} // namespace

CBaseGroupLayoutCell::CBaseGroupLayoutCell(const Core::C2DSize& defaultSize, int32_t hMargin,
                                           int32_t vMargin)
    : childChangedCommand(this, &CBaseGroupLayoutCell::Invalidate),
      hMargin(hMargin),
      vMargin(vMargin),
      defaultSize(defaultSize)
{
}

void CBaseGroupLayoutCell::UpdateSize()
{
    if (!sizeDirty.IsDirty())
        return;
    // Measuring comes first because an automatic dimension is taken from contentSize; true makes
    // the children update their own sizes on the way.
    ComputeContentSize(true);
    SetSize(Core::C2DSize(autoWidth ? contentSize.width : defaultSize.width,
                          autoHeight ? contentSize.height : defaultSize.height));
    sizeDirty.ClearDirty();
}

void CBaseGroupLayoutCell::SetAutoWidth(bool isAuto)
{
    StoreAndInvalidate(autoWidth, isAuto);
}

void CBaseGroupLayoutCell::SetAutoHeight(bool isAuto)
{
    StoreAndInvalidate(autoHeight, isAuto);
}

void CBaseGroupLayoutCell::SetAutoSize(bool isAuto)
{
    // Both flags change before the single Invalidate; calling the two one-flag setters instead
    // could lay out once with half of the change.
    if (autoWidth == isAuto && autoHeight == isAuto)
        return;
    autoWidth = isAuto;
    autoHeight = isAuto;
    Invalidate();
}

void CBaseGroupLayoutCell::SetDefaultSize(const Core::C2DSize& size)
{
    StoreAndInvalidate(defaultSize, size);
}

void CBaseGroupLayoutCell::SetDefaultWidth(int32_t width)
{
    StoreAndInvalidate(defaultSize.width, width);
}

void CBaseGroupLayoutCell::SetDefaultHeight(int32_t height)
{
    StoreAndInvalidate(defaultSize.height, height);
}

void CBaseGroupLayoutCell::SetInternalAlign(Core::Align::EHAlign hAlign,
                                            Core::Align::EVAlign vAlign)
{
    if (internalHAlign == hAlign && internalVAlign == vAlign)
        return;
    internalHAlign = hAlign;
    internalVAlign = vAlign;
    Invalidate();
}

void CBaseGroupLayoutCell::SetInternalHAlign(Core::Align::EHAlign hAlign)
{
    // The cast gives both arguments one type, since T is deduced from the member and the value
    // alike.
    StoreAndInvalidate(internalHAlign, static_cast<int32_t>(hAlign));
}

Core::Align::EHAlign CBaseGroupLayoutCell::GetInternalHAlign() const
{
    return static_cast<Core::Align::EHAlign>(internalHAlign);
}

void CBaseGroupLayoutCell::SetInternalVAlign(Core::Align::EVAlign vAlign)
{
    StoreAndInvalidate(internalVAlign, static_cast<int32_t>(vAlign));
}

Core::Align::EVAlign CBaseGroupLayoutCell::GetInternalVAlign() const
{
    return static_cast<Core::Align::EVAlign>(internalVAlign);
}

void CBaseGroupLayoutCell::SetHMargin(int32_t margin)
{
    StoreAndInvalidate(hMargin, margin);
}

void CBaseGroupLayoutCell::SetVMargin(int32_t margin)
{
    StoreAndInvalidate(vMargin, margin);
}

Core::C2DSize& CBaseGroupLayoutCell::GetCellSize(Core::C2DSize& out, const CLayoutElement& element,
                                                 bool recurse)
{
    ILayoutCell& child = *element.cell;
    if (recurse)
        child.UpdateSize();
    Core::C2DSize size = child.GetSize();
    if (recurse)
    {
        // A child sized as a fraction of this cell must not make this cell grow: only its
        // minimum counts towards the content.
        const Core::C2DSize minimum = child.GetMinSize();
        // A negative fraction means that none is set; 0 is a fraction like any other.
        if (element.options.GetWidthFraction() >= 0.0f)
            size.width = std::max(minimum.width, 0);
        if (element.options.GetHeightFraction() >= 0.0f)
            size.height = std::max(minimum.height, 0);
    }
    const double scaling = child.GetScaling();
    out = Core::C2DSize(RoundLayout(size.width * scaling), RoundLayout(size.height * scaling));
    return out;
}

void CBaseGroupLayoutCell::ImposeSize(ILayoutCell& child, const Core::C2DSize& size)
{
    const double scaling = child.GetScaling();
    // Written as a negation so that NaN is caught too, along with the zero that would break the
    // division below.
    if (!(scaling > 0.0))
    {
        child.SetSize(Core::C2DSize(0, 0));
        return;
    }
    // Rounding can make the size read back differ: 101 at a scaling of 2 gives 50.5, which is
    // stored whole, so GetCellSize returns an even number.
    child.SetSize(
        Core::C2DSize(RoundLayout(size.width / scaling), RoundLayout(size.height / scaling)));
}

void CBaseGroupLayoutCell::LayOutHidden(ILayoutCell& child)
{
    child.Layout(Geometry::XYCoordinates{0.0, 0.0}, Core::C2DPoint(0, 0));
}

Geometry::XYCoordinates CBaseGroupLayoutCell::GetChildOrigin(const Core::C2DPoint& position) const
{
    const Geometry::XYCoordinates origin = GetOrigin();
    const double global = GetGlobalScaling();
    const double own = GetScaling();
    // The offset does not take this cell's own scaling, so that is divided out. With origin 100,
    // global 3, own 1.5, margin 10, position 20 and offset 4, the result is 100 + 3 * 30 + 2 * 4 =
    // 198.
    const double offsetFactor = own == 0.0 ? 1.0 : global / own;
    const Core::C2DVector offset = GetOffset();
    return {origin.x + global * (hMargin + position.x) + offsetFactor * offset.x,
            origin.y + global * (vMargin + position.y) + offsetFactor * offset.y};
}

Core::C2DSize CBaseGroupLayoutCell::GetInnerSize() const
{
    // Not clamped: a cell 10 wide with margins of 8 has an inner width of -6.
    const Core::C2DSize size = GetSize();
    return {size.width - 2 * hMargin, size.height - 2 * vMargin};
}

Core::C2DPoint CBaseGroupLayoutCell::GetContentShift() const
{
    const Core::C2DSize size = GetSize();
    return {ShiftForAlign(size.width - contentSize.width, internalHAlign),
            ShiftForAlign(size.height - contentSize.height, internalVAlign)};
}

void CBaseGroupLayoutCell::AdoptElement(CLayoutElement& element)
{
    // The child is given the address of the options inside element, which AddCell also returns, so
    // element must keep its place in memory while adopted.
    element.cell->SetParent(this, &element.options);
    Invalidate();
    element.options.GetChangedEvents().AddListener(childChangedCommand);
}

void CBaseGroupLayoutCell::ReleaseElement(CLayoutElement& element, bool destroy)
{
    element.options.GetChangedEvents().RemoveListener(childChangedCommand);
    if (element.owned == 1 && destroy)
        delete element.cell;
    // Loops over the children use cell without a null check, so a released element must leave the
    // list before the next layout.
    element.cell = nullptr;
}

} // namespace Mirren::Layout
