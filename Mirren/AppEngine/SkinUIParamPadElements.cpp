// The pad elements of a skin that drive several parameters from one surface: the plain x/y pad
// that follows the pointer and the rectangle selector that sets positions, zooms and offsets.
// Each axis has its own control, bound when its id attribute is present and configured under its
// own prefix.
#include "Mirren/AppEngine/ParamWidgetExposure.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamJoystick.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"
#include "Mirren/DataModel/GUIWidgets/ImageJoystickGraphics.h"
#include "Mirren/DataModel/GUIWidgets/ParamScratchPad.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/DataModel/GUIWidgets/GUIXYZoomSelector.h"
#include "Mirren/DataModel/GUIWidgets/XYZoomSelectorGraphics.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

// Builds pads whose axes are separate parameter controls, each paired here with the prefix of its
// attributes. A creator first registers connect commands for the axes whose id attribute is
// present, then configures all axes, named or not, and finally sizes and adds the pad. The
// three-axis pads share both stages through two templates, whose flag decides whether the axes'
// enabled states are read. A pad with no named axis is still created; all but the zoom selector
// log a warning about it.
struct CPadAxis
{
    // Put before each attribute name of the axis: "x_" makes "x_param_id" and "x_zoom".
    const char* prefix;
    // Refers to a control inside the pad, so the list must not outlive the pad; the creators keep
    // it as a local.
    DataModel::Controls::CParamControl& control;
};

// Only the presence of the attribute counts, not its content. AddConnectCommand gets the same
// prefix and name, so the test and the binding look at one attribute.
bool IsPadAxisNamed(const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
    Core::CCharString name(prefix);
    name.Append("param_id");
    return attributes.GetValue(name.c_str()) != nullptr;
}

// The first steps of the three-axis pads: each named axis bound (on the click pad and the joystick
// with its enabled state, an unnamed one disabled), z switched off without its id, the reset key,
// the wheel and the default keys. True when some axis is named; result takes the enabled states.
template<typename TPad>
bool SetUpXYZPadAxes(CSkinUIElementsHandler& handler, TPad& pad,
                     const Containers::IConstNamedAttributes& attributes, bool isAxisStateRead,
                     bool& result)
{
    // Holds references, so the calls below act on the pad's own controls and not on copies.
    const CPadAxis axes[] = {
        {"x_", pad.GetXBinding()}, {"y_", pad.GetYBinding()}, {"z_", pad.GetZBinding()}};
    bool isConnected = false;
    for (const CPadAxis& axis : axes)
    {
        if (IsPadAxisNamed(attributes, axis.prefix))
        {
            isConnected = true;
            handler.AddConnectCommand("param_id", &axis.control, attributes, axis.prefix);
            // The scratch pad passes false, so this loop leaves its axes' enabled states as they
            // were built.
            if (isAxisStateRead)
                result = handler.GetModelFactory().SetupEnabledState(axis.control, attributes,
                                                                     axis.prefix) &&
                         result;
        }
        else if (isAxisStateRead)
        {
            // An axis with no parameter is switched off, but it is still configured later by
            // ApplyXYZPadControlAttributes.
            axis.control.SetEnabled(false);
        }
    }
    // Outside the isAxisStateRead test on purpose of the rule for z: it holds for the scratch pad
    // as well.
    if (!IsPadAxisNamed(attributes, "z_"))
        pad.SetZEnabled(false);
    // The reference matters: with plain auto the settings would go to a copy.
    auto& mouse = pad.GetMouseControl();
    mouse.SetResetModifierKey(CSkinUIElementsHandler::ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(attributes.IsValue("reverse_mouse_wheel", "true"));
    mouse.SetWheelEndCaptureDelay(attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200));
    // The old result is combined in, not overwritten, so the caller has to start it as true.
    result = handler.GetModelFactory().SetupEnabledState(pad.GetKeyboardControl(), attributes,
                                                         "default_keys_") &&
             result;
    // Says only whether some axis is named; failures travel separately through result, and the
    // caller turns a false here into a warning.
    return isConnected;
}

// Configures the three axes in turn, each under its own prefix. Each call stands left of &&, so a
// failure on x does not keep y or z from being set up.
template<typename TPad>
bool ApplyXYZPadControlAttributes(CSkinUIElementsHandler& handler, TPad& pad,
                                  const Containers::IConstNamedAttributes& attributes)
{
    bool result = handler.ApplyParamWidgetAttributes(pad.GetXBinding(), attributes, "x_", 0);
    result = handler.ApplyParamWidgetAttributes(pad.GetYBinding(), attributes, "y_", 0) && result;
    return handler.ApplyParamWidgetAttributes(pad.GetZBinding(), attributes, "z_", 0) && result;
}

} // namespace

// Only logs, and the caller goes on building the pad. The axes text goes into the brackets: for an
// element named Pad and "x or y" the message reads "Pad, not connected to any parameter (x or y)".
void CSkinUIElementsHandler::ReportPadNotConnected(const char* axes) const
{
    if (log == nullptr)
        return;
    // Takes the name of the element being parsed, so this has to be called while that element is
    // still the current one.
    Core::CCharString message(parser != nullptr ? parser->GetCurrentElementName() : nullptr);
    message.Append(", not connected to any parameter (");
    message.Append(axes);
    message.Append(")");
    log->Log(Core::kMessageTypeWarning, message.c_str(), Core::kMessageLevelEssential);
}

bool CSkinUIElementsHandler::StartXYParamPad(const CAttributes& attributes)
{
    // Saved before the pad is created, as in the other creators.
    PushTextState(attributes, false);
    auto* const pad = new DataModel::GUIWidgets::CGUIParamMouseCoordinates(nullptr, nullptr);
    // Two axes only, so this creator runs its own loops instead of the three-axis templates.
    const CPadAxis axes[] = {{"x_", pad->GetXBinding()}, {"y_", pad->GetYBinding()}};
    bool isConnected = false;
    for (const CPadAxis& axis : axes)
    {
        if (!IsPadAxisNamed(attributes, axis.prefix))
            continue;
        isConnected = true;
        AddConnectCommand("param_id", &axis.control, attributes, axis.prefix);
    }
    if (!isConnected)
        ReportPadNotConnected("x or y");
    bool result = true;
    // A second loop, so that both connect commands are registered before either control is
    // configured; it also covers an axis that was skipped above.
    for (const CPadAxis& axis : axes)
        result = ApplyParamWidgetAttributes(axis.control, attributes, axis.prefix, 0) && result;
    ApplyWidgetSize(*pad, attributes);
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

// The invisible three-axis pad: it reads each named axis's enabled state, disables the unnamed
// ones and takes its size from the attributes.
bool CSkinUIElementsHandler::StartXYZParamClickPad(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const pad = new DataModel::GUIWidgets::CGUIInvisibleParamPad(
        nullptr, nullptr, nullptr, modelFactory.GetModel()->GetTimerProvider());
    bool result = true;
    // This call also updates result, so it has to run before result is combined with the control
    // attributes below.
    if (!SetUpXYZPadAxes(*this, *pad, attributes, true, result))
        ReportPadNotConnected("x, y or z");
    result = ApplyXYZPadControlAttributes(*this, *pad, attributes) && result;
    ApplyWidgetSize(*pad, attributes);
    result = ExposePushedState(pad->GetPushableState(), attributes) && result;
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

// Sets up its axes like the click pad, then adds the thumb's pictures, margins and size.
bool CSkinUIElementsHandler::StartXYZImageParamJoystick(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const joystick = new DataModel::GUIWidgets::CGUIImageParamJoystick(
        nullptr, nullptr, nullptr, modelFactory.GetModel()->GetTimerProvider());
    bool result = true;
    if (!SetUpXYZPadAxes(*this, *joystick, attributes, true, result))
        ReportPadNotConnected("x, y or z");
    result = ApplyXYZPadControlAttributes(*this, *joystick, attributes) && result;

    namespace Pushable = DataModel::GUIWidgets::PushableWidget;
    struct CThumbPicture
    {
        int state;
        // Null for the normal thumb, which is looked up as "thumb_image" alone.
        const char* suffix;
    };
    constexpr CThumbPicture kThumbPictures[] = {
        {Pushable::kNormal, nullptr},  {Pushable::kDisabled, "_disabled"},
        {Pushable::kHover, "_hover"},  {Pushable::kFocused, "_focus"},
        {Pushable::kPushed, "_pushed"},
    };
    DataModel::GUIWidgets::CImageJoystickGraphics& drawer = joystick->GetDrawer();
    for (const CThumbPicture& picture : kThumbPictures)
    {
        const char* const parts[] = {"thumb_image", picture.suffix};
        Graphics::ISharedImageResource* image = nullptr;
        LoadImageAndMasks(attributes, parts, picture.suffix != nullptr ? 2 : 1, &image, nullptr);
        std::unique_ptr<Graphics::ISharedImageResource> ownedImage(image);
        // The drawer owns the picture only when it returns true; a refused one is deleted at the
        // end of the round.
        if (ownedImage != nullptr && drawer.SetThumbImage(picture.state, ownedImage.get()))
            (void)ownedImage.release();
    }
    // The fallback for both directions: "margin" 4 with "h_margin" 10 gives 10 horizontally and 4
    // vertically, before scaling.
    const int margin = attributes.GetIntValue("margin", 0);
    const double scale = GetPixelScaleFactor();
    // Rounds halves away from zero, so a margin of 3 at scale 1.5 is 4.5 and becomes 5.
    const auto scaled = [scale](int value) {
        const double pixels = value * scale;
        return static_cast<int>(pixels < 0.0 ? pixels - 0.5 : pixels + 0.5);
    };
    drawer.SetHorizontalMargin(scaled(attributes.GetIntValue("h_margin", margin)));
    drawer.SetVerticalMargin(scaled(attributes.GetIntValue("v_margin", margin)));
    // The thumb keeps the size the skin gives, at every scale.
    drawer.SetThumbSize(attributes.GetIntValue("thumb_width", -1),
                        attributes.GetIntValue("thumb_height", -1));
    // The pictures show only the thumb, so the pad's own size comes from the attributes and not
    // from the drawer.
    ApplyWidgetSize(*joystick, attributes);
    result = ExposePushedState(joystick->GetPushableState(), attributes) && result;
    return AddLightWidget(joystick, attributes, true, true, true, true, true) && result;
}

// Differs from the click pad in leaving the axes' enabled states unread, apart from switching off
// an unnamed z, and in exposing its pixel ranges.
bool CSkinUIElementsHandler::StartXYZParamScratchPad(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const pad = new DataModel::GUIWidgets::CParamScratchPad(
        nullptr, nullptr, nullptr, modelFactory.GetModel()->GetTimerProvider());
    bool result = true;
    if (!SetUpXYZPadAxes(*this, *pad, attributes, false, result))
        ReportPadNotConnected("x, y or z");
    result = ApplyXYZPadControlAttributes(*this, *pad, attributes) && result;
    // Needs the scale factor passed in because it is a free function and cannot ask the handler
    // for it.
    result = ExposeScratchPadPixelRanges(modelFactory, attributes, GetPixelScaleFactor(), *pad) &&
             result;
    result = ExposePushedState(pad->GetPushableState(), attributes) && result;
    ApplyWidgetSize(*pad, attributes);
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

// Six controls instead of three: a position, a zoom and an offset for each direction, all bound
// and configured by the same two loops.
bool CSkinUIElementsHandler::StartXYZoomSelectPad(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const selector = new DataModel::GUIWidgets::CGUIXYZoomSelector(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The prefixes nest by name only: the horizontal zoom is bound through "x_zoom_param_id", a
    // different attribute from the "x_zoom" setting of the x axis.
    const CPadAxis axes[] = {
        {"x_", selector->GetXBinding()},           {"y_", selector->GetYBinding()},
        {"x_zoom_", selector->GetXZoomBinding()},  {"y_zoom_", selector->GetYZoomBinding()},
        {"x_offset_", selector->GetXOffsetBinding()}, {"y_offset_", selector->GetYOffsetBinding()},
    };
    // Unnamed axes are passed over without a warning, so a skin can drive, say, only the zooms.
    for (const CPadAxis& axis : axes)
    {
        if (IsPadAxisNamed(attributes, axis.prefix))
            AddConnectCommand("param_id", &axis.control, attributes, axis.prefix);
    }
    // The frame is white when the skin gives no color.
    selector->GetDrawer().SetFrameColor(
        attributes.GetColorValue("color", Core::CColor(255, 255, 255)));
    selector->GetMouseControl().SetResetModifierKey(ReadResetModifierKey(attributes));
    bool result = true;
    // Runs for all six controls, bound or not, and keeps going after a failure so that the later
    // axes still get their settings.
    for (const CPadAxis& axis : axes)
        result = ApplyParamWidgetAttributes(axis.control, attributes, axis.prefix, 0) && result;
    ApplyWidgetSize(*selector, attributes);
    return AddLightWidget(selector, attributes, true, true, true, true, true) && result;
}

} // namespace Mirren::AppEngine
