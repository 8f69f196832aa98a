// A parameter button without a picture: an area of a skin whose clicks step its parameter through
// its natural positions.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ButtonUserControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Its whole area takes the gestures; its size is the layout's. GUI thread only.
class CGUIInvisibleParamButton final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIInvisibleParamButton(Controls::Param* param);
    ~CGUIInvisibleParamButton() override;

    // True (the default): past the last position the button wraps to the first.
    void SetLoop(bool isLooping) { userControl.SetLoop(isLooping); }
    [[nodiscard]] bool GetLoop() const { return userControl.GetLoop(); }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CButtonUserControl& GetUserControl() { return userControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CButtonUserControl userControl;
};

} // namespace Mirren::DataModel::GUIWidgets
