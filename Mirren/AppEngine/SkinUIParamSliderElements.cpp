// The slider and linear meter elements of a skin: a bar lit up to the parameter's position with
// an optional thumb riding on it, dragged by the user (sliders) or only shown (meters), and the
// invisible slider that draws nothing.
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/SkinUIParamGestureAttributes.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamLinearSlider.h"
#include "Mirren/DataModel/GUIWidgets/SkinLinearParamSlider.h"
#include "Mirren/Graphics/ImageCatalog.h"
#include "Mirren/Graphics/SharedImageResource.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

// Turns slider and meter elements into widgets, each handler taking the same path: push the text
// state, create the widget, connect it to its parameter, apply the attributes and hand it to
// AddLightWidget. The image slider and the linear meter share ApplyLinearDrawerAttributes, which
// loads their pictures through LoadLinearPictures from a table of states and name suffixes. The
// order matters: pictures give the widget its first size, then ApplyWidgetSize applies the skin's
// own, then a slider's pixel range may be replaced. A failed step does not stop a handler; the
// results are gathered and returned at the end, so the widget is still passed on.
struct CLinearPicture
{
    // The key under which the catalog stores the picture: a widget state for sliders, plain 1 or 0
    // for meters, where 0 goes with the disabled picture.
    int state;
    // Null means the picture is looked up under its base name with nothing added.
    const char* suffix;
};
// The four pictures of a slider's part (no pushed one), in lookup order.
constexpr CLinearPicture kSliderPictures[] = {
    {GUI::IWidgetBase::kNormal, nullptr},
    {GUI::IWidgetBase::kDisabled, "_disabled"},
    {GUI::IWidgetBase::kMouseOver, "_hover"},
    {GUI::IWidgetBase::kFocused, "_focus"},
};
// A meter's two.
constexpr CLinearPicture kMeterPictures[] = {
    {1, nullptr},
    {0, "_disabled"},
};

// Fills catalog with the pictures named base, then second (may be null), then each suffix.
template<size_t Count>
void LoadLinearPictures(CSkinUIElementsHandler& handler, Graphics::CDynamicImageCatalog& catalog,
                        const Containers::IConstNamedAttributes& attributes, const char* base,
                        const char* second, const CLinearPicture (&pictures)[Count])
{
    // A picture that does not load leaves its state unset and the loop goes on. Nothing is
    // returned, so a skin may leave out any of them without failing the element.
    for (const CLinearPicture& picture : pictures)
    {
        // The second part goes before the suffix. With base "image", second "_selected" and suffix
        // "_hover", count ends at 3 with the parts in that order; a normal thumb picture has count
        // 1 and only its base.
        const char* parts[3] = {base, nullptr, nullptr};
        int count = 1;
        if (second != nullptr)
            parts[count++] = second;
        if (picture.suffix != nullptr)
            parts[count++] = picture.suffix;
        // Both start as null so that an output the loader leaves untouched reads as "no picture"
        // below.
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::I2DDrawer* mouseMask = nullptr;
        handler.LoadImageAndMasks(attributes, parts, count, &image, &mouseMask);
        // The pointers own the image and mask until the catalog accepts them. If the image is
        // missing or SetImage refuses it, both are deleted at the end of the round; on success
        // both are released together, as the catalog then has them.
        std::unique_ptr<Graphics::ISharedImageResource> ownedImage(image);
        std::unique_ptr<Graphics::I2DDrawer> ownedMask(mouseMask);
        if (ownedImage != nullptr && catalog.SetImage(picture.state, ownedImage.get(), mouseMask))
        {
            (void)ownedImage.release();
            (void)ownedMask.release();
        }
    }
}

// The bar, its selected part and the thumb; margins and centres (-1 stays -1); then the drawer
// fits its images and the widget takes the size they need.
template<typename TDrawer, size_t Count>
void ApplyLinearDrawerAttributes(CSkinUIElementsHandler& handler, TDrawer& drawer,
                                 GUI::ILightWidget& widget,
                                 const Containers::IConstNamedAttributes& attributes,
                                 const CLinearPicture (&pictures)[Count], bool hasCentres)
{
    auto& bar = drawer.GetBar();
    bar.SetMarginBefore(handler.ReadPixelLength(attributes, "margin_before", 0));
    bar.SetMarginAfter(handler.ReadPixelLength(attributes, "margin_after", 0));
    // This is an ordinary if inside a template, so the branch is compiled for the meter's drawer
    // too. That type must offer both centres even though the meter passes false.
    if (hasCentres)
    {
        // The raw value is tested before any conversion, so that the -1 mark reaches the drawer
        // unchanged and not as a converted length. A missing h_center gives -1, while h_center 40
        // goes through ReadPixelLength.
        const auto centre = [&handler, &attributes](const char* name) {
            return attributes.GetIntValue(name, -1) == -1
                       ? -1
                       : handler.ReadPixelLength(attributes, name, -1);
        };
        drawer.GetBarCentre() = Core::C2DPoint(centre("h_center"), centre("v_center"));
        drawer.GetThumbCentre() =
            Core::C2DPoint(centre("thumb_h_center"), centre("thumb_v_center"));
    }
    LoadLinearPictures(handler, bar.GetNormalImages(), attributes, "image", nullptr, pictures);
    LoadLinearPictures(handler, bar.GetSelectedImages(), attributes, "image", "_selected",
                       pictures);
    LoadLinearPictures(handler, drawer.GetThumb().GetImages(), attributes, "thumb_image", nullptr,
                       pictures);
    // The fitting works from the pictures, so it has to follow the three loads. The preferred size
    // is read last, once bar, thumb and state are up to date.
    bar.FitToImages();
    drawer.GetThumb().FitSizeToImages();
    drawer.RefreshState();
    widget.SetSize(drawer.GetPreferredSize());
}

} // namespace

// Returns true only if the keyboard setup, the parameter attributes, the pushed state and the
// adding all succeed. Each call stands to the left of "&& result", so it runs even after an
// earlier failure.
bool CSkinUIElementsHandler::StartImageParamSlider(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    ISkinModel& model = *modelFactory.GetModel();
    // Held as a raw pointer until AddLightWidget receives it in the last line. No return lies
    // between, so a new early exit would have to delete the slider.
    auto* const slider =
        new DataModel::GUIWidgets::CSkinLinearParamSlider(nullptr, model.GetTimerProvider());
    auto& mouse = slider->GetMouseControl();
    mouse.wheelEndCaptureDelayMs = attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200);
    ApplyFineEditAttribute(*slider, attributes);
    AddConnectCommand("param_id", &slider->GetBinding(), attributes, nullptr);
    // A missing count is passed on as -1, unlike pixel_range below, where -1 skips the call.
    slider->GetBinding().SetPositionsCount(attributes.GetIntValue("positions_count", -1));
    // Any value other than "horizontal" passes false. The direction is set before the drawer is
    // fitted to its pictures.
    slider->SetHorizontal(attributes.IsValue("orientation", "horizontal"));
    mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(attributes.IsValue("reverse_mouse_wheel", "true"));
    bool result = modelFactory.SetupEnabledState(slider->GetKeyboardControl(), attributes,
                                                 "default_keys_");
    result = ApplyParamWidgetAttributes(slider->GetBinding(), attributes, "", 0) && result;
    ApplyLinearDrawerAttributes(*this, slider->GetDrawer(), *slider, attributes, kSliderPictures,
                                true);
    ApplyWidgetSize(*slider, attributes);
    // After the size, which gives the bar's travel as the range.
    if (attributes.GetIntValue("pixel_range", -1) != -1)
        slider->SetPixelRange(ReadPixelLength(attributes, "pixel_range", -1));
    result = ExposePushedState(slider->GetPushableState(), attributes) && result;
    return AddLightWidget(slider, attributes, true, false, true, true, true) && result;
}

// Follows the image slider without the picture step, so no picture gives the widget a size and
// ApplyWidgetSize is the only sizing step here. It reads no positions_count either.
bool CSkinUIElementsHandler::StartInvisibleParamSlider(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    ISkinModel& model = *modelFactory.GetModel();
    auto* const slider = new DataModel::GUIWidgets::CGUIInvisibleParamLinearSlider(
        nullptr, model.GetTimerProvider());
    ApplyFineEditAttribute(*slider, attributes);
    AddConnectCommand("param_id", &slider->GetBinding(), attributes, nullptr);
    slider->SetHorizontal(attributes.IsValue("orientation", "horizontal"));
    auto& mouse = slider->GetMouseControl();
    mouse.SetResetModifierKey(ReadResetModifierKey(attributes));
    mouse.SetReverseMouseWheel(attributes.IsValue("reverse_mouse_wheel", "true"));
    mouse.wheelEndCaptureDelayMs = attributes.GetIntValue("mouse_wheel_end_capture_delay_ms", 200);
    bool result = ApplyParamWidgetAttributes(slider->GetBinding(), attributes, "", 0);
    result = modelFactory.SetupEnabledState(slider->GetKeyboardControl(), attributes,
                                            "default_keys_") &&
             result;
    ApplyWidgetSize(*slider, attributes);
    // As with the image slider, this comes after the size, and -1 keeps the range the widget
    // already has.
    if (attributes.GetIntValue("pixel_range", -1) != -1)
        slider->SetPixelRange(ReadPixelLength(attributes, "pixel_range", -1));
    result = ExposePushedState(slider->GetPushableState(), attributes) && result;
    return AddLightWidget(slider, attributes, true, true, true, true, true) && result;
}

// Connects a viewer where the sliders connect a binding, since a meter only shows its parameter.
// For the same reason there is no mouse, keyboard, fine edit or pushed state to set up, and no
// timer provider is needed.
bool CSkinUIElementsHandler::StartImageParamLinearMeter(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const meter = new DataModel::GUIWidgets::CGUIImageParamLinearMeter();
    AddConnectCommand("param_id", &meter->GetViewer(), attributes, nullptr);
    meter->GetDrawer().GetBar().SetHorizontal(attributes.IsValue("orientation", "horizontal"));
    const bool result = ApplyMeterAttributes(meter->GetViewer(), attributes);
    // The false skips the centre attributes, so h_center and the other three have no effect on a
    // meter.
    ApplyLinearDrawerAttributes(*this, meter->GetDrawer(), *meter, attributes, kMeterPictures,
                                false);
    ApplyWidgetSize(*meter, attributes);
    return AddLightWidget(meter, attributes, false, false, true, true, true) && result;
}

} // namespace Mirren::AppEngine
