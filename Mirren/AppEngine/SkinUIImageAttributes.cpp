// The pictures of skin elements: an image named by a file attribute with its transparency mask
// file, the mouse mask that shapes where the widget takes the mouse, and the state pictures of
// image buttons. Not RT: skin build time only.
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/GUIWidgets/PushableImageWidgetGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/GraphicResources.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/GUI/ResourcesManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Mirren::AppEngine
{
namespace
{

// A path from the parser (new char[]), or null.
using CFoundPath = std::unique_ptr<char[]>;

// An ignored or unfound mask is held as null, while the create calls below are given a string, so
// null becomes "" here. The returned pointer lives only as long as the path object.
[[nodiscard]] const char* PathOrEmpty(const CFoundPath& path)
{
    return path != nullptr ? path.get() : "";
}

// Whether the file's extension, as written, is one that carries its own transparency.
[[nodiscard]] bool HasOwnTransparencyFormat(const char* path)
{
    // The dot is searched only after the last slash, so a dotted folder does not count:
    // "skin.png/knob" leaves "/knob", which has no dot, and the result is false.
    const char* const name = std::strrchr(path, '/');
    const char* const dot = std::strrchr(name != nullptr ? name : path, '.');
    // The comparison is case-sensitive: "logo.png" matches, but "logo.PNG" does not and so has a
    // mask file looked up for it.
    return dot != nullptr && (std::strcmp(dot, ".png") == 0 || std::strcmp(dot, ".svg") == 0);
}

} // namespace

// Finds the image and mask files from the name parts, then creates the picture and the mouse mask
// at one common scale. Either output may be null when the caller does not want it. What is stored
// in an output belongs to the caller, and a null result means nothing was loaded.
void CSkinUIElementsHandler::LoadImageAndMasks(const Containers::IConstNamedAttributes& attributes,
                                               const char* const* nameParts, int namePartCount,
                                               Graphics::ISharedImageResource** image,
                                               Graphics::I2DDrawer** mouseMask)
{
    // Outputs are cleared before the first early return, so a caller can wrap them in owning
    // pointers whatever happens.
    if (image != nullptr)
        *image = nullptr;
    if (mouseMask != nullptr)
        *mouseMask = nullptr;
    if (parser == nullptr || resources == nullptr)
        return;

    // ignore_mask_files switches off both mask lookups; the two narrower attributes switch off one
    // each.
    const bool isEveryMaskFileIgnored = attributes.IsTrue("ignore_mask_files");
    const bool isMaskIgnored = isEveryMaskFileIgnored || attributes.IsTrue("ignore_mask_file");
    const bool isMouseMaskFileIgnored =
        isEveryMaskFileIgnored || attributes.IsTrue("ignore_mouse_mask_file");

    const CFoundPath imagePath(parser->FindStateFile(attributes, nameParts, namePartCount));
    CFoundPath maskPath;
    if (!isMaskIgnored)
    {
        // An ignore_mask_file that reads as false asks for the mask even beside a .png or .svg,
        // which otherwise skips the lookup.
        const bool isMaskAsked = attributes.IsFalse("ignore_mask_file");
        const bool isMaskNeeded = imagePath != nullptr && *imagePath.get() != 0 &&
                                  !HasOwnTransparencyFormat(imagePath.get());
        if (isMaskAsked || isMaskNeeded)
        {
            static const char* const kMaskSuffix[] = {"_mask"};
            maskPath.reset(parser->FindStateFileWithSuffixes(attributes, nameParts, namePartCount,
                                                             kMaskSuffix, 1));
        }
    }

    Graphics::IGraphicResourcesManager& graphics = resources->GetGraphicResourcesManager();
    // Not a number reads as none; nothing or less is the least scaling.
    double scaling = attributes.GetDoubleValue("image_scaling", 1.0);
    // NaN is tested first because std::clamp would let it through: its comparisons with the limits
    // are both false.
    scaling = std::isnan(scaling) ? 1.0 : std::clamp(scaling, kMinImageScaling, kMaxImageScaling);
    // With a pixel scale of 2 and an image_scaling of 0.5, the files are loaded at scale 1, limits
    // permitting.
    const double scale = GetPixelScaleFactor() * scaling;
    std::unique_ptr<Graphics::ISharedImageResource> loaded;
    if (imagePath != nullptr && *imagePath.get() != 0)
        loaded.reset(
            graphics.CreateMaskedImageResource(imagePath.get(), PathOrEmpty(maskPath), scale));

    // With opaque_mouse_mask true, the output stays null. Otherwise a mask is requested even if no
    // image was loaded.
    if (mouseMask != nullptr && !attributes.IsTrue("opaque_mouse_mask"))
    {
        CFoundPath mouseMaskPath;
        if (!isMouseMaskFileIgnored)
        {
            static const char* const kMouseMaskSuffix[] = {"_mouse", "_mask"};
            mouseMaskPath.reset(parser->FindStateFileWithSuffixes(
                attributes, nameParts, namePartCount, kMouseMaskSuffix, 2));
        }
        // A mouse mask file wins. Without one, a transparent picture is loaded again from its own
        // path as an alpha bitmap, at the same scale so that both match.
        if (mouseMaskPath == nullptr && loaded != nullptr && loaded->HasTransparency())
            *mouseMask = graphics.CreateAlphaBitmapResource(imagePath.get(), scale);
        else
            *mouseMask = graphics.CreateBitmapResource(PathOrEmpty(mouseMaskPath), scale);
    }
    // When the caller wants only the mouse mask, the picture was still needed for its transparency
    // test and is deleted on return.
    if (image != nullptr)
        *image = loaded.release();
}

// Loads up to five pictures, one per state, and returns true even when none is found, so missing
// pictures do not fail the element.
bool CSkinUIElementsHandler::LoadStateImages(
    DataModel::GUIWidgets::CPushableImageWidgetGraphics& button,
    const Containers::IConstNamedAttributes& attributes)
{
    namespace State = DataModel::GUIWidgets::PushableWidget;
    struct CStatePicture
    {
        const char* suffix;
        int state;
    };
    static constexpr CStatePicture kPictures[] = {
        {nullptr, State::kNormal},   {"_disabled", State::kDisabled}, {"_hover", State::kHover},
        {"_focus", State::kFocused}, {"_pushed", State::kPushed},
    };
    for (const CStatePicture& picture : kPictures)
    {
        // The normal state uses the single part "image"; hover, for example, uses "image" and
        // "_hover". The count passed below keeps the null suffix out of the lookup.
        const char* const parts[] = {"image", picture.suffix};
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::I2DDrawer* mouseMask = nullptr;
        LoadImageAndMasks(attributes, parts, picture.suffix != nullptr ? 2 : 1, &image, &mouseMask);
        std::unique_ptr<Graphics::ISharedImageResource> ownedImage(image);
        std::unique_ptr<Graphics::I2DDrawer> ownedMask(mouseMask);
        // The button takes both objects only when SetImage returns true. Otherwise the two owning
        // pointers delete them, including a mouse mask made for a state that has no picture.
        if (ownedImage != nullptr && button.SetImage(picture.state, ownedImage.get(), mouseMask))
        {
            (void)ownedImage.release();
            (void)ownedMask.release();
        }
    }
    // Size and state are refreshed once, after the loop, when all the pictures are in place.
    button.UpdateSize();
    button.OnStateChanged();
    return true;
}

} // namespace Mirren::AppEngine
