// The knob and meter elements of a skin: film-strip knobs and their invisible twins that turn a
// parameter, and film-strip meters that show one. Each element is built, configured from its
// attributes in a fixed order, bound to the model when it is linked, and added at the current
// place of the skin.
#include "Mirren/AppEngine/ParamWidgetExposure.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUIFilmStripImages.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/SkinUIParamGestureAttributes.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamKnob.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/DataModel/2DGraphics.h"

#include <algorithm>
#include <memory>

namespace Mirren::AppEngine
{

namespace
{

namespace Pushable = DataModel::GUIWidgets::PushableWidget;

// The state pictures in their lookup order, with the suffix that names each.
struct CStatePicture
{
    // The pushable state whose picture this is, passed to the drawer's SetImage.
    int state;
    // Null for the normal picture, whose name is the bare base name; the loops test for it to
    // choose between one name part and two.
    const char* suffix;
};
constexpr CStatePicture kKnobStatePictures[] = {
    {Pushable::kNormal, nullptr},     {Pushable::kDisabled, "_disabled"},
    {Pushable::kHover, "_hover"},     {Pushable::kFocused, "_focus"},
    {Pushable::kPushed, "_pushed"},
};

} // namespace

// Fills the drawer's state pictures for the knob and button elements alike. States without a
// picture are skipped. Callers set the count and direction first and read the drawer's size
// afterwards.
void LoadFilmStripStateImages(CSkinUIElementsHandler& handler,
                              DataModel::GUIWidgets::CParamKnobGraphics& drawer,
                              const Containers::IConstNamedAttributes& attributes)
{
    for (const CStatePicture& picture : kKnobStatePictures)
    {
        // The hover picture is looked up as "image" plus "_hover". For the normal one the second
        // entry is null, and the part count of 1 keeps it out of the name.
        const char* const parts[] = {"image", picture.suffix};
        // Starts as null so that a lookup that finds nothing leaves nothing to own.
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::I2DDrawer* mouseMask = nullptr;
        handler.LoadImageAndMasks(attributes, parts, picture.suffix != nullptr ? 2 : 1, &image,
                                  &mouseMask);
        // Owned from here on, so a picture that the drawer does not take is deleted at the end of
        // the round.
        std::unique_ptr<Graphics::ISharedImageResource> ownedImage(image);
        std::unique_ptr<Graphics::I2DDrawer> ownedMask(mouseMask);
        // True from SetImage means the drawer now owns the picture, so ownership is given up here;
        // otherwise it would be deleted while the drawer still used it.
        if (ownedImage != nullptr && drawer.SetImage(picture.state, ownedImage.get()))
            (void)ownedImage.release();
    }
    // Runs once, after the last picture, so that the size accounts for every state that was
    // loaded.
    drawer.FitToImages();
}

// Gives 3 for "ctrl" and 0 for anything else. Knobs, image buttons and pads share it, so the
// attribute means the same on each.
int CSkinUIElementsHandler::ReadResetModifierKey(const CAttributes& attributes)
{
    return attributes.IsValue("reset_modifier_key", "ctrl") ? 3 : 0;
}

// Reads a length in skin units and returns it in pixels at the current scale, rounded to the
// nearest whole pixel.
int CSkinUIElementsHandler::ReadPixelLength(const CAttributes& attributes, const char* name,
                                            int defaultValue)
{
    // The default is scaled like a given value: -1 at scale 2 comes back as -2. A caller that uses
    // -1 for "not set" has to test the raw attribute first, as ApplyKnobGestureAttributes does.
    const int value = attributes.GetIntValue(name, defaultValue);
    const double limit = kMaxSkinPixelLength;
    // Limited while still a double, because converting a double that does not fit an int is
    // undefined.
    const double scaled = std::clamp(value * GetPixelScaleFactor(), -limit, limit);
    // The cast cuts toward zero, so the half is added away from zero: 5 at scale 1.5 is 7.5 and
    // gives 8, and -5 gives -8. Adding 0.5 to both would turn -7.5 into -7.
    return static_cast<int>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
}

bool CSkinUIElementsHandler::StartImageParamKnob(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    ISkinModel& model = *modelFactory.GetModel();
    auto* const knob =
        new DataModel::GUIWidgets::CGUIImageParamKnob(nullptr, model.GetTimerProvider());
    // Sets the dialog flag and title on both the mouse and the keyboard control, so either way of
    // opening it behaves the same.
    ApplyFineEditAttribute(*knob, attributes);
    AddConnectCommand("param_id", &knob->GetBinding(), attributes, nullptr);
    DataModel::GUIWidgets::CParamKnobGraphics& drawer = knob->GetDrawer();
    // Counts the pictures in the strip only; the number of positions comes from "positions_count"
    // in the parameter attributes.
    drawer.SetImagesCount(attributes.GetIntValue("images_count", 2));
    bool result = ApplyParamWidgetAttributes(knob->GetBinding(), attributes, "", 0);
    result = modelFactory.SetupEnabledState(knob->GetKeyboardControl(), attributes,
                                            "default_keys_") &&
             result;
    ApplyKnobGestureAttributes(*knob, attributes);
    drawer.SetVertical(!attributes.IsValue("image_orientation", "horizontal"));
    LoadFilmStripStateImages(*this, drawer, attributes);
    // Has to follow the loading, which fits the drawer to its pictures.
    knob->SetSize(drawer.GetSize());
    result = ExposePushedState(knob->GetPushableState(), attributes) && result;
    return AddLightWidget(knob, attributes, true, false, true, true, true) && result;
}

// Takes the same steps as the image knob, gestures included, but has no drawer to set up and is
// sized from its attributes.
bool CSkinUIElementsHandler::StartInvisibleParamKnob(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    ISkinModel& model = *modelFactory.GetModel();
    auto* const knob =
        new DataModel::GUIWidgets::CGUIInvisibleParamKnob(nullptr, model.GetTimerProvider());
    ApplyFineEditAttribute(*knob, attributes);
    AddConnectCommand("param_id", &knob->GetBinding(), attributes, nullptr);
    bool result = ApplyParamWidgetAttributes(knob->GetBinding(), attributes, "", 0);
    // Written left of && so that the default keys are set up even after a failed parameter
    // attribute.
    result = modelFactory.SetupEnabledState(knob->GetKeyboardControl(), attributes,
                                            "default_keys_") &&
             result;
    ApplyKnobGestureAttributes(*knob, attributes);
    ApplyWidgetSize(*knob, attributes);
    result = ExposePushedState(knob->GetPushableState(), attributes) && result;
    return AddLightWidget(knob, attributes, true, true, true, true, true) && result;
}

// Binds a viewer instead of a control, so there are no gesture, key or pushed-state steps.
bool CSkinUIElementsHandler::StartImageParamMeter(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const meter = new DataModel::GUIWidgets::CGUIImageParamMeter();
    AddConnectCommand("param_id", &meter->GetViewer(), attributes, nullptr);
    DataModel::GUIWidgets::CGUIImageParamMeterGraphics& drawer = meter->GetDrawer();
    drawer.SetImagesCount(attributes.GetIntValue("images_count", 2));
    drawer.SetVertical(!attributes.IsValue("image_orientation", "horizontal"));
    bool result = ApplyMeterAttributes(meter->GetViewer(), attributes);
    // A meter takes no input: only its normal and disabled pictures.
    constexpr CStatePicture kMeterPictures[] = {{Pushable::kNormal, nullptr},
                                                {Pushable::kDisabled, "_disabled"}};
    for (const CStatePicture& picture : kMeterPictures)
    {
        const char* const parts[] = {"image", picture.suffix};
        Graphics::ISharedImageResource* image = nullptr;
        // Passes null for the mouse mask, since a meter takes no pointer input.
        LoadImageAndMasks(attributes, parts, picture.suffix != nullptr ? 2 : 1, &image, nullptr);
        std::unique_ptr<Graphics::ISharedImageResource> ownedImage(image);
        // Ownership passes as in LoadFilmStripStateImages: given up only when the drawer accepts
        // the picture, deleted here otherwise.
        if (ownedImage != nullptr && drawer.SetImage(picture.state, ownedImage.get()))
            (void)ownedImage.release();
    }
    drawer.FitToImages();
    meter->SetSize(drawer.GetSize());
    // The third argument is false here, while the knobs, which take input, pass true.
    return AddLightWidget(meter, attributes, false, false, true, true, true) && result;
}

} // namespace Mirren::AppEngine
