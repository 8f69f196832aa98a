// The action buttons and native controls of a skin: picture and invisible buttons that run model
// actions, the native push button that runs one (and may be its window's default button), and the
// native check box and drop-down list bound to a parameter.
#include "Mirren/AppEngine/FontExposure.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUISysActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/GUI/DefaultButtonManager.h"
#include "Mirren/GUI/Window.h"

namespace Mirren::AppEngine
{

namespace
{

// Either attribute counts, because BindingAttributeName later picks "action" over "action_id" when
// both are there. Only presence is tested, not whether the text names a real action.
bool HasActionButtonAction(const Containers::IConstNamedAttributes& attributes)
{
    return attributes.GetValue("action") != nullptr || attributes.GetValue("action_id") != nullptr;
}

// The steps of the picture and invisible buttons that come before their pictures or size: the
// action bindings, each only when the skin names one.
template<typename TButton>
void BindActionButtonActions(CSkinUIElementsHandler& handler, TButton& button,
                             const Containers::IConstNamedAttributes& attributes)
{
    // With neither attribute present nothing is queued, so a button without an action does not
    // fail the link. The base name is "action_id" even when the skin wrote "action"; the queueing
    // step swaps the name itself.
    if (HasActionButtonAction(attributes))
        handler.AddConnectCommand("action_id", &button.GetLeftActionControl(), attributes,
                                  nullptr);
    // There is no short form here: only the exact base name "action_id" is swapped for "action",
    // so a "right_click_action" attribute is not looked at.
    if (attributes.GetValue("right_click_action_id") != nullptr)
        handler.AddConnectCommand("right_click_action_id", &button.GetRightActionControl(),
                                  attributes, nullptr);
}

} // namespace

bool CSkinUIElementsHandler::StartImageActionButton(const CAttributes& attributes)
{
    // Comes before everything else because it sets the element's scaling and the parser's pixel
    // scale variable, and pushes the font and text colour that the element and its children
    // inherit.
    PushTextState(attributes, false);
    auto* const button = new DataModel::GUIWidgets::CGUIImageActionButton(nullptr, nullptr);
    BindActionButtonActions(*this, *button, attributes);
    // A failed step is only remembered in result. The button is still built and added, so the
    // levels pushed for its children stay in step with the document.
    bool result = LoadStateImages(button->GetDrawer(), attributes);
    // The order matters: the drawer can measure itself only after its pictures are loaded, and the
    // button takes over that size before AddLightWidget makes its layout cell.
    button->GetDrawer().UpdateSize();
    button->SetSize(button->GetDrawer().GetSize());
    // The call stands to the left of &&, so it runs even when an earlier step has failed. The
    // steps below keep the same order for the same reason.
    result = ExposePushedState(button->GetPushableState(), attributes) && result;
    button->GetUserControl().SetExecuteOnMouseDown(attributes.IsTrue("execute_on_mouse_down"));
    result = modelFactory.SetupEnabledState(button->GetUserControl().GetKeysEnabled(), attributes,
                                            "default_keys_") &&
             result;
    // Under a light parent the button becomes its child. With no such parent, with light widgets
    // turned off, or with "system_widget" set, AddLightWidget wraps it in a window of its own
    // instead. The last flag hands ownership to the skin.
    result = AddLightWidget(button, attributes, true, false, true, true, true) && result;
    DataModel::Controls::CActionControl& action = button->GetLeftActionControl();
    // The action binding has only been queued so far, so this takes the state of a control that
    // the link step has not yet connected.
    button->SetEnabled(action.IsEnabled());
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(&action);
    return result;
}

// Follows the same steps as StartImageActionButton, but has no pictures to measure: the size comes
// from the attributes through ApplyWidgetSize, and the cell is made with automatic sizing on.
bool CSkinUIElementsHandler::StartInvisibleActionButton(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const button = new DataModel::GUIWidgets::CGUIInvisibleActionButton(nullptr, nullptr);
    BindActionButtonActions(*this, *button, attributes);
    ApplyWidgetSize(*button, attributes);
    bool result = ExposePushedState(button->GetPushableState(), attributes);
    button->GetUserControl().SetExecuteOnMouseDown(attributes.IsTrue("execute_on_mouse_down"));
    result = modelFactory.SetupEnabledState(button->GetUserControl().GetKeysEnabled(), attributes,
                                            "default_keys_") &&
             result;
    result = AddLightWidget(button, attributes, true, true, true, true, true) && result;
    DataModel::Controls::CActionControl& action = button->GetLeftActionControl();
    button->SetEnabled(action.IsEnabled());
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(&action);
    return result;
}

bool CSkinUIElementsHandler::StartSystemActionButton(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const button = new DataModel::GUIWidgets::CGUISysActionButton(nullptr);
    // Queued even without an action, so that a button that runs nothing fails the link.
    AddConnectCommand("action_id", &button->GetActionControl(), attributes, nullptr);
    // The window is the one of the current level, and can be null when the element is built
    // outside any window; then there is no manager to register with.
    GUI::IWindow* const window = GetCurrentLevel().window;
    GUI::CDefaultButtonManager* const manager =
        window != nullptr ? &window->GetDefaultButtonManager() : nullptr;
    if (manager != nullptr)
        manager->RegisterButton(button);
    // The manager is told which button is the default only after the button is registered with it.
    // Without a window, the button carries the default mark on its own.
    if (attributes.IsTrue("default_button"))
    {
        if (manager != nullptr)
            manager->SetDefaultButton(button);
        else
            button->SetDefault(true);
    }
    // Uses the font that PushTextState pushed above, with the element's own font attributes
    // already applied to it.
    button->SetFont(&GetCurrentFont());
    bool result = ApplyWidgetAttributes(*button, attributes, true);
    ApplyNativeControlSize(*button, attributes);
    // As a queued widget, a button that is not yet created becomes the skin's and is put on the
    // list of widgets to open.
    result = AddWidget(button, attributes, false, true, true, true, true) && result;
    DataModel::Controls::CActionControl& action = button->GetActionControl();
    button->SetEnabled(action.IsEnabled());
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(&action);
    return ExposeFont(modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes,
                      *button) &&
           result;
}

// Binds the box to "param_id" without checking that the attribute is there: an absent one queues
// the empty id. The failures of the attribute steps are gathered in result and do not stop the box
// from being added.
bool CSkinUIElementsHandler::StartSystemParamCheckBox(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const box = new DataModel::GUIWidgets::CGUISysParamCheckBox(nullptr);
    AddConnectCommand("param_id", &box->GetParamControl(), attributes, nullptr);
    bool result = ApplyParamWidgetAttributes(box->GetParamControl(), attributes, "", 0);
    box->SetPushLike(attributes.IsTrue("button_style"));
    result = ApplyWidgetAttributes(*box, attributes, true) && result;
    ApplyNativeControlSize(*box, attributes);
    return AddWidget(box, attributes, false, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartSystemParamDropDownList(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const list = new DataModel::GUIWidgets::CGUISysParamDropDownList(nullptr, true);
    // The same "param_id" is bound twice: the control gets the parameter in its writable form, and
    // the text viewer gets the read-only form that it turns into text for the entries.
    AddConnectCommand("param_id", &list->GetParamControl(), attributes, nullptr);
    AddConnectCommand("param_id", &list->GetTextViewer(), attributes, nullptr);
    bool result = ApplyParamWidgetAttributes(list->GetParamControl(), attributes, "", 0);
    // Sets up the viewer's converter from the unprefixed attributes of the element, so the value
    // texts follow the same element that names the parameter.
    result = modelFactory.ReadDataToText(list->GetTextViewer().GetConverter(), attributes, "") &&
             result;
    list->SetFont(&GetCurrentFont());
    result = ApplyWidgetAttributes(*list, attributes, true) && result;
    ApplyNativeControlSize(*list, attributes);
    result = AddWidget(list, attributes, false, true, true, true, true) && result;
    return ExposeFont(modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes,
                      *list) &&
           result;
}

} // namespace Mirren::AppEngine
