// The colour dialog action: the parameters' colour in bytes, a live preview inside the user's
// gesture, and the colour put back after a cancel.
#include "Mirren/AppEngine/GUIActions/LaunchColorDialogAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Core/Color.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/Dialogs/ColorDialog.h"
#include "Mirren/GUI/Widget.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Mirren::AppEngine::GUIActions
{

namespace
{

// The parameter's value in [0, 1] as a byte, rounded; NaN reads as 0.
std::uint8_t ColorParamToByte(const DataModel::ParamObject& param)
{
    float value = static_cast<float>(param.GetValue()) * 255.0f;
    // Written as a negated comparison because NaN compares false with everything; a plain "value
    // <= 0" would let it through to the cast.
    if (!(value > 0.0f))
        return 0;
    // The cap comes before the cast, since converting a float beyond the byte's range is
    // undefined. At the top, 255 + 0.5 truncates back to 255; in the middle, 0.5 gives 127.5 and
    // then 128.
    value = std::min(value, 255.0f);
    return static_cast<std::uint8_t>(value + 0.5f);
}

// Null is skipped because Unbind clears the callback's handles, possibly while the dialog is still
// open and reporting colours.
void WriteColorByte(DataModel::ParamObject* param, std::uint8_t byte)
{
    if (param != nullptr)
        param->SetValue(static_cast<double>(static_cast<float>(byte) / 255.0f));
}

void RunEngineAction(DataModel::Objects::IConstAction* action)
{
    if (action != nullptr)
        action->Execute();
}

} // namespace

void CLaunchColorDialogAction::CColorCallback::OnColor(const Core::CColor& color)
{
    WriteColorByte(red, color.red);
    WriteColorByte(green, color.green);
    WriteColorByte(blue, color.blue);
}

CLaunchColorDialogAction::CLaunchColorDialogAction(
    const Containers::IConstNamedAttributes& attributes)
    : colorId(ModelActions::ReadAttributeText(attributes, "color_id"))
{
}

// The capture actions and the widget are optional, so their lookup does not affect the result. All
// three parameters are looked up before any is tested, so one missing parameter does not keep the
// others from being searched for.
bool CLaunchColorDialogAction::Bind(IAppModelConnect* connector)
{
    (void)FindGuiCaptureObjects(engineObjects, *connector);
    if (colorId.IsEmpty())
        return false;
    const std::string prefix(colorId.c_str());
    // With "color_id" set to "osc", the three ids are "osc.r", "osc.g" and "osc.b".
    callback.red = FindParamObject(*connector, (prefix + ".r").c_str(), GetLog(), "writable param");
    callback.green =
        FindParamObject(*connector, (prefix + ".g").c_str(), GetLog(), "writable param");
    callback.blue =
        FindParamObject(*connector, (prefix + ".b").c_str(), GetLog(), "writable param");
    return callback.red != nullptr && callback.green != nullptr && callback.blue != nullptr;
}

void CLaunchColorDialogAction::Unbind()
{
    callback.red = nullptr;
    callback.green = nullptr;
    callback.blue = nullptr;
    engineObjects = CGuiEngineObjects();
    isRunning = false;
}

// The steps nest: the engine's begin action, BeginCapture on each parameter, the dialog,
// EndCapture on each parameter, the engine's end action. The previews made in between therefore
// belong to one gesture.
void CLaunchColorDialogAction::Execute()
{
    if (isRunning || callback.red == nullptr || callback.green == nullptr ||
        callback.blue == nullptr)
        return;
    isRunning = true;
    // The handles of this run: an Unbind from inside the dialog's loop nulls the members.
    DataModel::ParamObject* const params[] = {callback.red, callback.green, callback.blue};
    // Read before the dialog runs, because the previews overwrite the parameters and a cancel
    // needs the starting colour.
    const Core::CColor initial(ColorParamToByte(*params[0]), ColorParamToByte(*params[1]),
                               ColorParamToByte(*params[2]));
    RunEngineAction(engineObjects.beginCapture);
    GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&initial);
    for (DataModel::ParamObject* param : params)
        param->BeginCapture();
    // The colour is put back while the captures are still open, so the restore falls inside the
    // same gesture as the previews.
    if (!dialog.Run(engineObjects.widget, &callback))
        callback.OnColor(initial);
    for (DataModel::ParamObject* param : params)
        param->EndCapture();
    RunEngineAction(engineObjects.endCapture);
    isRunning = false;
}

} // namespace Mirren::AppEngine::GUIActions
