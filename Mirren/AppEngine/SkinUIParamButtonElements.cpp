// The button and toggle switch elements of a skin: multi-position buttons that step a parameter
// on each press (looping past the last position unless told not to), and momentary switches that
// hold it at its end while pressed; each has an invisible twin that draws nothing.
#include "Mirren/AppEngine/ParamWidgetExposure.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/SkinUIFilmStripImages.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamToggleSwitch.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamToggleSwitch.h"

namespace Mirren::AppEngine
{

// Builds four kinds of pressable widget, each in one pass: save the text state, create the widget,
// configure its parameter control, size it, expose its values and hand it to AddLightWidget. A
// failed step never stops the pass; its false is carried in result to the caller. Image variants
// take their size from the loaded pictures, invisible ones from ApplyWidgetSize. The buttons draw
// from a film strip and also have a loop flag, while the image toggle draws from separate state
// pictures.
bool CSkinUIElementsHandler::StartImageParamButton(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const button = new DataModel::GUIWidgets::CGUIImageParamButton(nullptr);
    AddConnectCommand("param_id", &button->GetBinding(), attributes, nullptr);
    DataModel::GUIWidgets::CParamKnobGraphics& drawer = button->GetDrawer();
    // The count and the direction are set before the pictures load, because the loader ends with
    // FitToImages and the size is read right after it.
    drawer.SetImagesCount(attributes.GetIntValue("images_count", 2));
    drawer.SetVertical(!attributes.IsValue("image_orientation", "horizontal"));
    // The loop flag now; its value with the other values below.
    button->SetLoop(!attributes.IsFalse("loop"));
    button->SetResetModifierKey(ReadResetModifierKey(attributes));
    // The empty prefix reads plain names such as "zoom". The 0 sets no minimum, so without
    // "positions_count" the control keeps the number of positions it already has.
    bool result = ApplyParamWidgetAttributes(button->GetBinding(), attributes, "", 0);
    // The call stands left of && so that the key state is set even when result is already false;
    // swapped, an earlier failure would skip it.
    result = modelFactory.SetupEnabledState(button->GetUserControl().GetKeysEnabled(), attributes,
                                            "default_keys_") &&
             result;
    LoadFilmStripStateImages(*this, drawer, attributes);
    button->SetSize(drawer.GetSize());
    const char* const id = attributes.GetValue("id");
    // The null test has to come first, since the second test reads the first character. An empty
    // id counts as none, and neither the pushed state nor the loop flag is exposed.
    if (id != nullptr && *id != 0)
    {
        result = ExposePushedState(button->GetPushableState(), attributes) && result;
        result = ExposeParamButtonLoop(modelFactory, attributes, *button) && result;
    }
    // Nothing returns between the new above and this call; an early return would lose the raw
    // pointer.
    return AddLightWidget(button, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamButton(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const button = new DataModel::GUIWidgets::CGUIInvisibleParamButton(nullptr);
    AddConnectCommand("param_id", &button->GetBinding(), attributes, nullptr);
    button->SetLoop(!attributes.IsFalse("loop"));
    bool result = ApplyParamWidgetAttributes(button->GetBinding(), attributes, "", 0);
    result = modelFactory.SetupEnabledState(button->GetUserControl().GetKeysEnabled(), attributes,
                                            "default_keys_") &&
             result;
    // With no pictures to measure, the size has to come from the element's attributes.
    ApplyWidgetSize(*button, attributes);
    const char* const id = attributes.GetValue("id");
    if (id != nullptr && *id != 0)
    {
        result = ExposePushedState(button->GetPushableState(), attributes) && result;
        result = ExposeParamButtonLoop(modelFactory, attributes, *button) && result;
    }
    return AddLightWidget(button, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartImageParamToggleSwitch(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const toggle = new DataModel::GUIWidgets::CGUIImageParamToggleSwitch(nullptr);
    bool result = ApplyParamWidgetAttributes(toggle->GetBinding(), attributes, "", 0);
    result = modelFactory.SetupEnabledState(toggle->GetUserControl().GetKeysEnabled(), attributes,
                                            "default_keys_") &&
             result;
    AddConnectCommand("param_id", &toggle->GetBinding(), attributes, nullptr);
    result = LoadStateImages(toggle->GetDrawer(), attributes) && result;
    // The drawer works out its size only after its pictures are loaded, and the widget copies it
    // next. Sized earlier, the widget would miss what the pictures changed.
    toggle->GetDrawer().UpdateSize();
    toggle->SetSize(toggle->GetDrawer().GetSize());
    // Called without the id test that the buttons make around it.
    result = ExposePushedState(toggle->GetPushableState(), attributes) && result;
    return AddLightWidget(toggle, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamToggleSwitch(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const toggle = new DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch(nullptr);
    bool result = ApplyParamWidgetAttributes(toggle->GetBinding(), attributes, "", 0);
    result = modelFactory.SetupEnabledState(toggle->GetUserControl().GetKeysEnabled(), attributes,
                                            "default_keys_") &&
             result;
    AddConnectCommand("param_id", &toggle->GetBinding(), attributes, nullptr);
    ApplyWidgetSize(*toggle, attributes);
    result = ExposePushedState(toggle->GetPushableState(), attributes) && result;
    // The fourth argument is true for the invisible elements and false for their image twins; the
    // other flags are the same.
    return AddLightWidget(toggle, attributes, true, true, true, true, true) && result;
}

} // namespace Mirren::AppEngine
