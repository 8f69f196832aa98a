// The layout cell of a light widget: the layout always places the widget, sizes it and decides
// its visibility; a widget resized from outside changes the cell, and is given the cell's size
// back when the layout keeps it.
#pragma once

#include "Mirren/GUI/BaseWidgetLayoutCell.h"

namespace Mirren::GUI
{

class ILightWidget;

// The light widget is not owned (see the base); its size is that of its graphics. GUI thread
// only.
class CLightWidgetLayoutCell : public CBaseWidgetLayoutCell
{
public:
    // widget must not be null; a widget without graphics counts as empty.
    CLightWidgetLayoutCell(ILightWidget* widget, int32_t hMargin, int32_t vMargin,
                           int32_t spacing, Layout::ELayoutType layoutType);

protected:
    [[nodiscard]] Core::C2DSize GetWidgetSize() const override;
    void OnDefaultSizeFollowed() override;

private:
    ILightWidget& widget;
};

} // namespace Mirren::GUI
