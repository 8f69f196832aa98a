// The base layout cell: limits and fixed sizes, display and scaling, batched changes, suspended
// notifications, and the climb of Invalidate to the cell that must lay out.
#include "Mirren/Layout/LayoutCell.h"

#include "Mirren/Layout/BaseGroupLayoutCell.h"

#include <algorithm>

namespace Mirren::Layout
{
namespace
{

// Keeps a cell's size within its limits and carries each change to whichever cell must lay out.
// Changes leave dirty marks; with autoLayout on they are acted on at once, by the parent if it is
// affected, otherwise by the cell itself at its stored origin and position. With autoLayout off
// the marks wait for ApplyPendingChange. When clamping, a negative limit means no limit, and the
// minimum is applied last and wins: 50 with maximum 30 and minimum 40 gives 40.
int32_t ClampLayoutExtent(int32_t value, int32_t minimum, int32_t maximum)
{
    if (maximum >= 0)
        value = std::min(value, maximum);
    if (minimum >= 0)
        value = std::max(value, minimum);
    return value;
}

} // namespace

Core::C2DSize CLayoutCell::Clamp(const Core::C2DSize& requested) const
{
    return {ClampLayoutExtent(requested.width, minSize.width, maxSize.width),
            ClampLayoutExtent(requested.height, minSize.height, maxSize.height)};
}

// A fixed dimension ignores the request and keeps its current value, though it is still clamped.
// No layout starts here, which lets Invalidate call this midway through its own work.
void CLayoutCell::SetSize(const Core::C2DSize& newSize)
{
    const Core::C2DSize requested(fixedWidth ? size.width : newSize.width,
                                  fixedHeight ? size.height : newSize.height);
    const Core::C2DSize clamped = Clamp(requested);
    if (clamped == size)
        return;
    size = clamped;
    sizeDirty.SetDirty();
    sizeEvents.Notify();
}

void CLayoutCell::Relayout()
{
    PlaceAt(origin);
}

void CLayoutCell::PlaceAt(const Geometry::XYCoordinates& newOrigin)
{
    UpdateSize();
    Layout(newOrigin, Core::C2DPoint(0, 0));
}

ILayoutCell* CLayoutCell::GetParent() const
{
    return parent;
}

void CLayoutCell::SetParent(IGroupLayoutCell* newParent, ILayoutOptions* options)
{
    parent = newParent;
    parentOptions = options;
}

void CLayoutCell::Detach()
{
    if (parent == nullptr)
        return;
    parentOptions = nullptr;
    // The parent link must last until this call is made; passing false keeps the cell itself from
    // being destroyed.
    parent->RemoveCell(this, false);
    parent = nullptr;
}

void CLayoutCell::SetDisplayed(bool isDisplayed)
{
    if (displayed == isDisplayed)
        return;
    displayed = isDisplayed;
    // Showing or hiding may leave the size as it was, so this flag is what makes Invalidate climb
    // to the parent.
    displayChanged = true;
    Invalidate();
}

bool CLayoutCell::IsDisplayedInTree() const
{
    return displayed && (parent == nullptr || parent->IsDisplayedInTree());
}

void CLayoutCell::SetScaling(double newScaling)
{
    if (scaling == newScaling)
        return;
    scaling = newScaling;
    scalingChanged = true;
    Invalidate();
}

double CLayoutCell::GetGlobalScaling() const
{
    return parent == nullptr ? scaling : scaling * parent->GetGlobalScaling();
}

void CLayoutCell::SetAutoLayout(bool enable, bool update)
{
    autoLayout = enable;
    if (enable && update)
        ApplyPendingChange();
}

void CLayoutCell::ApplyPendingChange()
{
    // Size goes first because Invalidate also leads to a layout, which covers a pending offset; an
    // offset alone needs no new size.
    if (sizeDirty.IsDirty())
        Invalidate();
    else if (positionDirty.IsDirty())
        OnOffsetChanged();
}

void CLayoutCell::Invalidate()
{
    // Marked before the autoLayout test, so that a suspended change is still found by
    // ApplyPendingChange.
    sizeDirty.SetDirty();
    if (!autoLayout)
        return;
    // The size may change and be put back below; listeners are told only of the net difference,
    // once notifications return.
    const bool wereNotificationsOn = EnableNotifications(false);
    const Core::C2DSize oldSize = size;
    UpdateSize();

    // A dimension that the parent derives from a fraction stays as the parent set it; a flexible
    // cell is left to its parent altogether.
    if (parentOptions != nullptr && parentOptions->GetFlex() == 0.0f)
    {
        const bool hasWidthFraction = parentOptions->GetWidthFraction() >= 0.0f;
        const bool hasHeightFraction = parentOptions->GetHeightFraction() >= 0.0f;
        // If the parent set a width of 200 by fraction and UpdateSize arrives at 120, the width
        // goes back to 200.
        Core::C2DSize kept = size;
        if (hasWidthFraction)
            kept.width = oldSize.width;
        if (hasHeightFraction)
            kept.height = oldSize.height;
        SetSize(kept);
        if (hasWidthFraction && hasHeightFraction)
            scalingChanged = false;
    }

    // sizeChanged covers a fixed size set while layout was suspended: size already holds the new
    // value, so comparing it with oldSize would miss it. A hidden cell's new size or scaling does
    // not concern the parent, but a change of display does.
    const bool parentMustLayOut =
        sizeChanged || (displayed && (size != oldSize || scalingChanged)) || displayChanged;
    if (parent != nullptr && parentMustLayOut)
        parent->Invalidate();
    else
        Layout(origin, position);

    displayChanged = false;
    scalingChanged = false;
    sizeChanged = false;
    if (wereNotificationsOn)
        EnableNotifications(true);
}

// Switching off takes a snapshot and switching on compares with it, so a size going 100, 120, 100
// raises nothing. Repeating the current state returns early, which keeps a nested switch-off from
// overwriting the snapshot.
bool CLayoutCell::EnableNotifications(bool isOn)
{
    const bool previous = notificationsOn;
    if (isOn == previous)
        return previous;
    notificationsOn = isOn;
    sizeEvents.SetEnabled(isOn);
    positionEvents.SetEnabled(isOn);
    if (!isOn)
    {
        savedPosition = position;
        savedSize = size;
        return previous;
    }
    if (size != savedSize)
        sizeEvents.Notify();
    if (position != savedPosition)
        positionEvents.Notify();
    return previous;
}

void CLayoutCell::BeginLayoutChange()
{
    ++changeDepth;
    if (changeDepth != 1)
        return;
    // Only the outermost begin saves the flag; a nested one would save the false set here.
    savedAutoLayout = autoLayout;
    autoLayout = false;
}

void CLayoutCell::EndLayoutChange()
{
    // An end without its begin (skins reach this through an action) must not take the count
    // below zero, or the next begin would no longer suspend the layout.
    if (changeDepth == 0)
        return;
    --changeDepth;
    // With two nested begins, only the second end applies the changes. If autoLayout was off
    // beforehand, they stay pending.
    if (changeDepth != 0 || !savedAutoLayout)
        return;
    autoLayout = true;
    ApplyPendingChange();
}

void CLayoutCell::SetFixedSize(const Core::C2DSize& newSize)
{
    fixedWidth = true;
    fixedHeight = true;
    if (newSize == size)
        return;
    const Core::C2DSize clamped = Clamp(newSize);
    if (clamped == size)
        return;
    // Assigned directly because SetSize would now refuse to alter the fixed dimensions.
    size = clamped;
    OnSizeChanged();
}

void CLayoutCell::SetFixedHeight(const Core::C2DSize& newSize)
{
    fixedHeight = true;
    SetFixedExtent(&Core::C2DSize::height, newSize);
}

void CLayoutCell::SetFixedWidth(const Core::C2DSize& newSize)
{
    fixedWidth = true;
    SetFixedExtent(&Core::C2DSize::width, newSize);
}

void CLayoutCell::SetFixedExtent(int32_t Core::C2DSize::*extent, const Core::C2DSize& newSize)
{
    if (newSize.*extent == size.*extent)
        return;
    const int32_t value = ClampLayoutExtent(newSize.*extent, minSize.*extent, maxSize.*extent);
    if (value == size.*extent)
        return;
    size.*extent = value;
    OnSizeChanged();
}

void CLayoutCell::SetMaxSize(const Core::C2DSize& newMaxSize)
{
    if (maxSize == newMaxSize)
        return;
    maxSize = newMaxSize;
    Invalidate();
}

void CLayoutCell::SetMinSize(const Core::C2DSize& newMinSize)
{
    if (minSize == newMinSize)
        return;
    minSize = newMinSize;
    Invalidate();
}

void CLayoutCell::SetOffset(const Core::C2DVector& newOffset)
{
    if (offset == newOffset)
        return;
    offset = newOffset;
    OnOffsetChanged();
}

void CLayoutCell::OnSizeChanged()
{
    sizeDirty.SetDirty();
    // Stays set while layout is suspended, for the later Invalidate to see.
    sizeChanged = true;
    sizeEvents.Notify();
    if (!autoLayout)
        return;
    sizeChanged = false;
    if (parent != nullptr)
    {
        parent->Invalidate();
        return;
    }
    UpdateSize();
    Layout(origin, position);
}

void CLayoutCell::OnOffsetChanged()
{
    positionDirty.SetDirty();
    if (autoLayout)
        Layout(origin, position);
}

void CLayoutCell::SetPosition(const Core::C2DPoint& newPosition, bool clearPositionDirty)
{
    // Cleared before the comparison, so the mark goes even when the position is unchanged.
    if (clearPositionDirty)
        positionDirty.ClearDirty();
    if (newPosition == position)
        return;
    position = newPosition;
    positionEvents.Notify();
}

} // namespace Mirren::Layout
