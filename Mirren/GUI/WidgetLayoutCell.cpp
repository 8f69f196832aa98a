// The windowed widget's cell: the size it follows and the frame allowance.
#include "Mirren/GUI/WidgetLayoutCell.h"

#include "Mirren/GUI/Widget.h"
#include "Mirren/Layout/LayoutArithmetic.h"

namespace Mirren::GUI
{

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int32_t hMargin, int32_t vMargin,
                                     int32_t spacing, Layout::ELayoutType layoutType)
    : CBaseWidgetLayoutCell(*widget, widget->GetSize(), hMargin, vMargin, spacing, layoutType),
      widget(*widget)
{
}

Core::C2DSize CWidgetLayoutCell::GetWidgetSize() const
{
    return widget.GetSize();
}

void CWidgetLayoutCell::UpdateSize()
{
    // The allowance goes on a freshly computed size only: added again to a size that already
    // holds it, it would grow the cell at every call.
    const bool isRecomputed = sizeDirty.IsDirty();
    CBaseWidgetLayoutCell::UpdateSize();
    if (isRecomputed)
        AddFrameAllowance();
}

void CWidgetLayoutCell::AddFrameAllowance()
{
    const Core::C2DSize outer = widget.GetSize();
    const Core::C2DRectangle client = widget.GetClientArea();
    const Core::C2DSize frame(outer.width - client.width, outer.height - client.height);
    const double global = GetGlobalScaling();
    const Core::C2DSize size = GetSize();
    const Core::C2DSize scaled(Layout::RoundLayout(size.width * global),
                               Layout::RoundLayout(size.height * global));
    const Core::C2DSize wanted(scaled.width + (autoWidth ? frame.width : 0),
                               scaled.height + (autoHeight ? frame.height : 0));
    if (wanted == scaled)
        return;
    SetSize(Unscale(wanted));
    sizeDirty.ClearDirty();
}

} // namespace Mirren::GUI
