// Placing, sizing and showing a widget from its cell, and following the widget's own size.
#include "Mirren/GUI/BaseWidgetLayoutCell.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/Layout/LayoutArithmetic.h"

#include <algorithm>

namespace Mirren::GUI
{

CBaseWidgetLayoutCell::CBaseWidgetLayoutCell(IObject& widget, const Core::C2DSize& widgetSize,
                                             int32_t hMargin, int32_t vMargin, int32_t spacing,
                                             Layout::ELayoutType layoutType)
    : CGroupLayoutCell(widgetSize, hMargin, vMargin, spacing, layoutType),
      widget(widget),
      widgetVisible(widget.IsVisible())
{
    autoWidth = false;
    autoHeight = false;
}

CBaseWidgetLayoutCell::~CBaseWidgetLayoutCell()
{
    if (sizeListener != nullptr)
        widget.GetSizeEvents().RemoveListener(*sizeListener);
}

void CBaseWidgetLayoutCell::SetWidgetVisible(bool isVisible)
{
    widgetVisible = isVisible;
    if (ShowsWidget())
        widget.SetVisible(isVisible && IsDisplayedInTree());
}

// The flags go first: the layout that the change starts must not take the default back from the
// widget's size.
void CBaseWidgetLayoutCell::SetDefaultSize(const Core::C2DSize& size)
{
    defaultWidthSet = true;
    defaultHeightSet = true;
    CGroupLayoutCell::SetDefaultSize(size);
}

void CBaseWidgetLayoutCell::SetDefaultWidth(int32_t width)
{
    defaultWidthSet = true;
    CGroupLayoutCell::SetDefaultWidth(width);
}

void CBaseWidgetLayoutCell::SetDefaultHeight(int32_t height)
{
    defaultHeightSet = true;
    CGroupLayoutCell::SetDefaultHeight(height);
}

void CBaseWidgetLayoutCell::UpdateSize()
{
    if (!defaultWidthSet || !defaultHeightSet)
        defaultSize = GetFollowedSize(true);
    CGroupLayoutCell::UpdateSize();
}

void CBaseWidgetLayoutCell::UpdateVisibility()
{
    if (ShowsWidget())
        widget.SetVisible(IsDisplayedInTree() && widgetVisible);
    CGroupLayoutCell::UpdateVisibility();
}

void CBaseWidgetLayoutCell::Layout(const Geometry::XYCoordinates& origin,
                                   const Core::C2DPoint& position)
{
    const bool isShown = IsDisplayedInTree();
    if (ShowsWidget())
        widget.SetVisible(isShown && widgetVisible);
    if (!isShown)
    {
        // The group lays every child out hidden.
        CGroupLayoutCell::Layout(origin, position);
        return;
    }
    SetPosition(position, true);

    // The offset is in the parent's units: it scales with the parent's global scaling.
    const double global = GetGlobalScaling();
    const double own = GetScaling();
    const double offsetFactor = own == 0.0 ? 1.0 : global / own;
    const Core::C2DVector offset = GetOffset();
    if (PlacesWidget())
    {
        widget.SetPosition(Core::C2DPoint(Layout::RoundLayout(origin.x + offset.x * offsetFactor),
                                          Layout::RoundLayout(origin.y + offset.y * offsetFactor)));
    }
    ResizeWidget(GetScaledSize());

    // The group adds the offset back: the children start at the widget's own top-left corner.
    CGroupLayoutCell::Layout(
        Geometry::XYCoordinates{-offset.x * offsetFactor, -offset.y * offsetFactor},
        GetPosition());
    StoreOrigin(origin);
}

void CBaseWidgetLayoutCell::SetAutoLayout(bool enable, bool update)
{
    if (enable && sizeListener == nullptr)
    {
        sizeListener = std::make_unique<Core::TCommand<CBaseWidgetLayoutCell>>(
            this, &CBaseWidgetLayoutCell::OnWidgetSizeChanged);
        widget.GetSizeEvents().AddListener(*sizeListener);
    }
    else if (!enable && sizeListener != nullptr)
    {
        widget.GetSizeEvents().RemoveListener(*sizeListener);
        sizeListener.reset();
    }
    CGroupLayoutCell::SetAutoLayout(enable, update);
}

void CBaseWidgetLayoutCell::ResizeWidget(const Core::C2DSize& scaledSize)
{
    // Restored rather than cleared: the resize may lay the tree out and come back here.
    const bool wasResizing = resizingWidget;
    resizingWidget = true;
    widget.SetSize(scaledSize);
    resizingWidget = wasResizing;
}

Core::C2DSize CBaseWidgetLayoutCell::GetScaledSize() const
{
    const double global = GetGlobalScaling();
    const Core::C2DSize size = GetSize();
    return {Layout::RoundLayout(std::max(size.width, 0) * global),
            Layout::RoundLayout(std::max(size.height, 0) * global)};
}

Core::C2DSize CBaseWidgetLayoutCell::Unscale(const Core::C2DSize& scaledSize) const
{
    const double global = GetGlobalScaling();
    if (!(global > 0.0))
        return {0, 0};
    return {Layout::RoundLayout(scaledSize.width / global),
            Layout::RoundLayout(scaledSize.height / global)};
}

Core::C2DSize CBaseWidgetLayoutCell::GetFollowedSize(bool keepExplicit) const
{
    Core::C2DSize followed = Unscale(GetWidgetSize());
    if (keepExplicit && defaultWidthSet)
        followed.width = defaultSize.width;
    if (keepExplicit && defaultHeightSet)
        followed.height = defaultSize.height;
    return followed;
}

void CBaseWidgetLayoutCell::OnWidgetSizeChanged()
{
    if (resizable)
    {
        if (resizingWidget)
            return;
        // The limits apply and the tree is laid out again; a widget dragged beyond them is put
        // back within them.
        SetFixedSize(GetFollowedSize(false));
        const Core::C2DSize scaled = GetScaledSize();
        if (scaled != GetWidgetSize())
            ResizeWidget(scaled);
        return;
    }
    if (defaultWidthSet && defaultHeightSet)
        return;
    const Core::C2DSize followed = GetFollowedSize(true);
    if (resizingWidget)
    {
        defaultSize = followed;
        return;
    }
    // The group's setter: following the widget does not make the default explicit.
    CGroupLayoutCell::SetDefaultSize(followed);
    const Layout::ILayoutOptions* options = GetParentOptions();
    const bool isFlexible = options != nullptr && options->GetFlex() != 0.0f;
    if (!isFlexible && sizeDirty.IsDirty())
        UpdateSize();
    OnDefaultSizeFollowed();
}

} // namespace Mirren::GUI
