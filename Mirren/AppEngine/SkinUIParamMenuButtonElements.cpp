// The menu button elements of a skin: a button, drawn from state pictures or invisible, that
// opens a menu of every position of its parameter (on a click, or on Enter, which the default
// keys switch); the wheel and the keys step the parameter without the menu. The item texts follow
// the element's text format, or the texts of another parameter description when the skin names
// one; with "max_param_id", the items whose value lies above that parameter's are greyed and the
// wheel and the keys move no higher.
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"

namespace Mirren::AppEngine
{

template<typename TMenuButton>
bool CSkinUIElementsHandler::ApplyParamMenuButtonAttributes(TMenuButton& button,
                                                            const CAttributes& attributes)
{
    DataModel::GUIWidgets::CDropDownListButtonAction& action = button.GetMenuAction();
    DataModel::GUIWidgets::CSkinParamDropDownUserControl& menuControl = button.GetMenuControl();
    bool result = ApplyParamWidgetAttributes(button.GetParamControl(), attributes, "", 0);
    // The default keys are the button's own (Enter opens the menu); the menu control's stepping
    // keys stay on.
    result = modelFactory.SetupEnabledState(button.GetUserControl().GetKeysEnabled(), attributes,
                                            "default_keys_") &&
             result;
    result = modelFactory.ReadDataToText(action.GetTextViewer().GetConverter(), attributes, "") &&
             result;
    menuControl.SetReverseMouseWheel(attributes.IsValue("reverse_mouse_wheel", "true"));
    menuControl.wheelEndCaptureDelayMs =
        attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200);
    AddConnectCommand("param_id", &button.GetParamControl(), attributes, nullptr);
    // The items above this parameter's value are greyed, and the wheel and the keys stop below.
    if (attributes.GetValue("max_param_id") != nullptr)
        AddConnectCommand("max_param_id", &action.GetMaxViewer(), attributes, nullptr);
    if (attributes.GetValue("display_param_info_id") != nullptr)
    {
        result = ApplyParamControlSettings(action.GetDisplayConfig(), attributes, "", 0) && result;
        BindParamInfo(&action.GetDisplayConfig(), attributes, "display_");
    }
    return result;
}

bool CSkinUIElementsHandler::StartImageParamMenuButton(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    ISkinModel& model = *modelFactory.GetModel();
    auto* const button =
        new DataModel::GUIWidgets::CGUIImageParamDropDownList(nullptr, model.GetTimerProvider());
    bool result = ApplyParamMenuButtonAttributes(*button, attributes);
    result = LoadStateImages(button->GetDrawer(), attributes) && result;
    button->GetDrawer().UpdateSize();
    button->SetSize(button->GetDrawer().GetSize());
    result = ExposePushedState(button->GetPushableState(), attributes) && result;
    return AddLightWidget(button, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamMenuButton(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    ISkinModel& model = *modelFactory.GetModel();
    auto* const button = new DataModel::GUIWidgets::CGUIInvisibleParamDropDownList(
        nullptr, model.GetTimerProvider());
    bool result = ApplyParamMenuButtonAttributes(*button, attributes);
    ApplyWidgetSize(*button, attributes);
    result = ExposePushedState(button->GetPushableState(), attributes) && result;
    return AddLightWidget(button, attributes, true, true, true, true, true) && result;
}

} // namespace Mirren::AppEngine
