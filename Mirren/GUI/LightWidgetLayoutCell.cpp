// The light widget's cell: the graphics' size it follows, and the widget resized back to the
// cell.
#include "Mirren/GUI/LightWidgetLayoutCell.h"

#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::GUI
{
namespace LightWidgetLayoutCellDetail
{

Core::C2DSize GetGraphicsSize(const ILightWidget& widget)
{
    const Graphics::I2DGraphics* graphics = widget.GetGraphics();
    return graphics != nullptr ? graphics->GetSize() : Core::C2DSize();
}

} // namespace LightWidgetLayoutCellDetail

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int32_t hMargin,
                                               int32_t vMargin, int32_t spacing,
                                               Layout::ELayoutType layoutType)
    : CBaseWidgetLayoutCell(*widget, LightWidgetLayoutCellDetail::GetGraphicsSize(*widget),
                            hMargin, vMargin, spacing, layoutType),
      widget(*widget)
{
}

Core::C2DSize CLightWidgetLayoutCell::GetWidgetSize() const
{
    return LightWidgetLayoutCellDetail::GetGraphicsSize(widget);
}

void CLightWidgetLayoutCell::OnDefaultSizeFollowed()
{
    // The layout may have kept the cell's size (an explicit default, a limit): the widget takes
    // it back.
    const Core::C2DSize scaled = GetScaledSize();
    if (scaled != GetWidgetSize())
        ResizeWidget(scaled);
}

} // namespace Mirren::GUI
