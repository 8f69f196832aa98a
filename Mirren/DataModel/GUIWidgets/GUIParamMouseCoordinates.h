// An invisible area that publishes where the pointer is over it as the positions of an x and a y
// parameter; it takes no keys, shows no pushed state and opens no gesture.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/MouseCoordinatesMouseControl.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// The parameters may be null and bound later through the two bindings. GUI thread only.
class CGUIParamMouseCoordinates final : public GUI::CLightWidget
{
public:
    CGUIParamMouseCoordinates(Controls::Param* x, Controls::Param* y);
    ~CGUIParamMouseCoordinates() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetXBinding() { return xBinding; }
    [[nodiscard]] Controls::CParamControl& GetYBinding() { return yBinding; }

private:
    Controls::CParamControl xBinding;
    Controls::CParamControl yBinding;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CMouseCoordinatesMouseControl mouseControl;
};

} // namespace Mirren::DataModel::GUIWidgets
