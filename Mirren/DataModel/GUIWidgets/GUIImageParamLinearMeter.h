// A linear meter: a bar lit up to the position of a parameter it only shows, with an optional
// thumb on the boundary, in its "_disabled" images while the widget is disabled. It takes no
// input.
#pragma once

#include "Mirren/DataModel/Controls/ParamViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeterGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built unbound; a builder binds the viewer and sets up the bar, the thumb and the size on
// GetDrawer. Never a mouse target. GUI thread only.
class CGUIImageParamLinearMeter final : public GUI::CLightWidget
{
public:
    CGUIImageParamLinearMeter();
    ~CGUIImageParamLinearMeter() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }

    [[nodiscard]] Controls::CParamViewer& GetViewer() { return viewer; }
    [[nodiscard]] CGUIImageParamLinearMeterGraphics& GetDrawer() { return drawer; }

private:
    Controls::CParamViewer viewer;
    CGUIImageParamLinearMeterGraphics drawer;
};

} // namespace Mirren::DataModel::GUIWidgets
