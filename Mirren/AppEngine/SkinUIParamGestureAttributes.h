// The gesture attributes that knobs and sliders share: the pixel range, the reset modifier key,
// the wheel and the fine-edit dialog. Defined here, apart from the creators, because the knob and
// the slider elements both instantiate them.
#pragma once

#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"

namespace Mirren::AppEngine
{

template<typename TKnob>
void CSkinUIElementsHandler::ApplyKnobGestureAttributes(TKnob& knob, const CAttributes& attributes)
{
    const int pixelRange = attributes.GetIntValue("pixel_range", -1);
    if (pixelRange != -1)
        knob.SetPixelRange(ReadPixelLength(attributes, "pixel_range", -1));
    auto& mouse = knob.GetMouseControl();
    mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(attributes.IsValue("reverse_mouse_wheel", "true"));
    mouse.wheelEndCaptureDelayMs = attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200);
    knob.SetHorizontal(attributes.IsValue("orientation", "horizontal"));
}

template<typename TKnob>
void CSkinUIElementsHandler::ApplyFineEditAttribute(TKnob& knob, const CAttributes& attributes)
{
    const bool isEnabled = !attributes.IsFalse("fine_edit_dialog_enabled");
    knob.GetMouseControl().isFineEditEnabled = isEnabled;
    knob.GetKeyboardControl().isFineEditEnabled = isEnabled;
    // The box's title as the skin names the control; the parameter's name without one.
    const char* const title = attributes.GetValue("fine_edit_title");
    knob.GetMouseControl().fineEditTitle = title != nullptr ? title : "";
    knob.GetKeyboardControl().fineEditTitle = title != nullptr ? title : "";
}

} // namespace Mirren::AppEngine
