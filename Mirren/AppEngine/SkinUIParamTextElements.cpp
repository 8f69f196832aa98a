// The parameter text elements of a skin: a parameter's value shown as text, the same text that
// the knob gestures change, a native edit box that types a value in, and a tooltip that shows the
// value. The format of each text comes from the element's text-format attributes.
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIParamGestureAttributes.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Color.h"
#include "Mirren/DataModel/Controls/ParamTextControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextWidget.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/TextControlGraphics.h"
#include "Mirren/GUI/Widgets/Tooltip.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

// Builds the widgets and the tooltip that present a parameter as text. Each handler connects
// param_id to a viewer or control and has ReadDataToText set up the converter of that same object,
// so the text follows the element's own format. The two drawn texts also go through
// ApplyTextDrawerAttributes and ApplyTextWidgetSize, whose two flags are then needed by
// AddLightWidget. The edit box leaves its remaining setup to ApplyTextEditBoxAttributes, and the
// tooltip creates no widget at all. Results are combined only after the steps have run, so one
// failure does not skip the others.
Core::CColor ParamTextColorFromRGB(uint32_t rgb)
{
    // Red sits in the low byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33. Bits above the
    // 24th are dropped.
    return Core::CColor(uint8_t(rgb & 0xff), uint8_t((rgb >> 8) & 0xff),
                        uint8_t((rgb >> 16) & 0xff));
}

} // namespace

// Keeps each result in its own variable and joins them in the return, so the widget is still added
// when the drawer attributes or the format fail.
bool CSkinUIElementsHandler::StartParamText(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const text = new DataModel::GUIWidgets::CGUIParamTextWidget(nullptr, false);
    AddConnectCommand("param_id", &text->GetViewer(), attributes, nullptr);
    const bool isDrawerApplied = ApplyTextDrawerAttributes(text->GetTextDrawer(), attributes);
    const bool isFormatRead =
        modelFactory.ReadDataToText(text->GetViewer().GetConverter(), attributes, "");
    // ApplyTextWidgetSize reports through these which sides the skin fixed, and AddLightWidget
    // takes them in place of the constant true that the sliders pass. The sizing must therefore
    // come first.
    bool isWidthGiven = false;
    bool isHeightGiven = false;
    ApplyTextWidgetSize(text->GetTextDrawer(), attributes, isWidthGiven, isHeightGiven);
    const bool isAdded =
        AddLightWidget(text, attributes, false, false, isWidthGiven, isHeightGiven, true);
    return isDrawerApplied && isFormatRead && isAdded;
}

// Joins the gesture setup of the sliders with the text setup of StartParamText in one widget.
bool CSkinUIElementsHandler::StartParamTextControl(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    ISkinModel& model = *modelFactory.GetModel();
    auto* const text = new DataModel::GUIWidgets::CGUIParamTextControl(
        nullptr, model.GetTimerProvider(), true, false);
    ApplyFineEditAttribute(*text, attributes);
    // The same param_id is connected twice because the widget has two ends: the binding that
    // gestures change and the viewer that produces the text. With only one connected, either the
    // dragging or the display would lack its parameter.
    AddConnectCommand("param_id", &text->GetBinding(), attributes, nullptr);
    AddConnectCommand("param_id", &text->GetTextViewer(), attributes, nullptr);
    DataModel::GUIWidgets::CTextControlGraphics& drawer = text->GetDrawer();
    bool result = ApplyTextDrawerAttributes(drawer.GetTextDrawer(), attributes);
    result = modelFactory.ReadDataToText(text->GetTextViewer().GetConverter(), attributes, "") &&
             result;

    auto& mouse = text->GetMouseControl();
    mouse.isFineEditOnClick = attributes.IsTrue("fine_edit_on_click");
    mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(attributes.IsValue("reverse_mouse_wheel", "true"));
    mouse.wheelEndCaptureDelayMs = attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200);

    // Each state colour defaults to the one before it in the chain normal, hover, focus, pushed;
    // disabled defaults to the normal colour.
    namespace Pushable = DataModel::GUIWidgets::PushableWidget;
    // Read after PushTextState has handled this element's attributes. If the skin gives only
    // text_color_hover, then hover, focus and pushed all take it, while normal and disabled keep
    // the current text colour.
    const Core::CColor normal = ParamTextColorFromRGB(GetCurrentTextColor());
    const Core::CColor disabled = attributes.GetColorValue("text_color_disabled", normal);
    const Core::CColor hover = attributes.GetColorValue("text_color_hover", normal);
    const Core::CColor focus = attributes.GetColorValue("text_color_focus", hover);
    const Core::CColor pushed = attributes.GetColorValue("text_color_pushed", focus);
    drawer.SetStateTextColor(Pushable::kNormal, normal);
    drawer.SetStateTextColor(Pushable::kDisabled, disabled);
    drawer.SetStateTextColor(Pushable::kHover, hover);
    drawer.SetStateTextColor(Pushable::kFocused, focus);
    drawer.SetStateTextColor(Pushable::kPushed, pushed);

    if (attributes.GetIntValue("pixel_range", -1) != -1)
        text->SetPixelRange(ReadPixelLength(attributes, "pixel_range", -1));
    text->SetHorizontal(attributes.IsValue("orientation", "horizontal"));
    result = ApplyParamWidgetAttributes(text->GetBinding(), attributes, "", 0) && result;

    bool isWidthGiven = false;
    bool isHeightGiven = false;
    ApplyTextWidgetSize(drawer.GetTextDrawer(), attributes, isWidthGiven, isHeightGiven);
    return AddLightWidget(text, attributes, true, false, isWidthGiven, isHeightGiven, true) &&
           result;
}

// The control inside the box is what gets connected and formatted; the box itself only takes the
// edit box attributes. There is no AddLightWidget call here, unlike in the two handlers above.
bool CSkinUIElementsHandler::StartParamTextEditBox(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const box = new DataModel::GUIWidgets::CGUISysParamTextEditBox(nullptr);
    DataModel::Controls::CParamTextControl& control = box->GetParamControl();
    AddConnectCommand("param_id", &control, attributes, nullptr);
    const bool isFormatRead = modelFactory.ReadDataToText(control.GetConverter(), attributes, "");
    const bool isAdded = ApplyTextEditBoxAttributes(*box, attributes);
    // Without a skin UI this step is skipped, which does not count as a failure.
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(&control);
    return isFormatRead && isAdded;
}

bool CSkinUIElementsHandler::StartParamTooltip(const CAttributes& attributes)
{
    // Owned here until release() hands it to AttachTooltipText. The connection and the format are
    // set before that, while the handler still owns the viewer.
    auto viewer = std::make_unique<DataModel::Controls::CParamTextViewer>();
    AddConnectCommand("param_id", viewer.get(), attributes, nullptr);
    const bool result = modelFactory.ReadDataToText(viewer->GetConverter(), attributes, "");
    // Attached even when the format could not be read; the failure shows only in the returned
    // result.
    AttachTooltipText(viewer.release(), attributes);
    return result;
}

} // namespace Mirren::AppEngine
