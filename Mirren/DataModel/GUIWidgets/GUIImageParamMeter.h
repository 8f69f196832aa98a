// A meter drawn as a film strip: one frame per position of a parameter it only shows, and the
// disabled strip while the widget is disabled. It takes no input.
#pragma once

#include "Mirren/DataModel/Controls/ParamViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeterGraphics.h"
#include "Mirren/DataModel/GUIWidgets/InactiveWidgetState.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built unbound with two frames per strip; a builder binds the viewer and sets the images count,
// the images and the fit on GetDrawer. Never a mouse target. GUI thread only.
class CGUIImageParamMeter final : public GUI::CLightWidget
{
public:
    CGUIImageParamMeter();
    ~CGUIImageParamMeter() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }

    [[nodiscard]] Controls::CParamViewer& GetViewer() { return viewer; }
    [[nodiscard]] CInactiveWidgetState& GetInactiveState() { return state; }
    [[nodiscard]] CGUIImageParamMeterGraphics& GetDrawer() { return drawer; }

private:
    Controls::CParamViewer viewer;
    CInactiveWidgetState state;
    CGUIImageParamMeterGraphics drawer;
};

} // namespace Mirren::DataModel::GUIWidgets
