// A momentary switch without a picture: an area of a skin that holds its parameter at its end
// while pressed and at its start otherwise.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/ToggleSwitchUserControl.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Two positions on the binding; its whole area takes the gestures, its size is the layout's. GUI
// thread only.
class CGUIInvisibleParamToggleSwitch final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIInvisibleParamToggleSwitch(Controls::Param* param);
    ~CGUIInvisibleParamToggleSwitch() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CToggleSwitchUserControl& GetUserControl() { return userControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CToggleSwitchUserControl userControl;
};

} // namespace Mirren::DataModel::GUIWidgets
