// The plain content elements of a skin: a text (literal or a model string), an image shown as
// is, tiled or stretched, and a font file that the skin brings for its own texts.
#include "Mirren/AppEngine/PrivateFontFiles.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureText.h"
#include "Mirren/DataModel/Controls/StringControl.h"
#include "Mirren/DataModel/Controls/StringViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIStringEditableViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIStringViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUISysStringEditBox.h"
#include "Mirren/Graphics/ImageGraphics.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgets/BitmapLightWidget.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Widgets/Tooltip.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

// Where the font steps report when the builder has no log.
class CFontSilentLog final : public Core::IMessageLog
{
public:
    void Log(int32_t, const char*, uint32_t) override {}
};

} // namespace

// Builds one of two widgets, a literal text or a viewer of a model string, and then treats both
// alike through their text drawer.
bool CSkinUIElementsHandler::StartText(const CAttributes& attributes)
{
    // Comes first because the drawer takes its font and colour from the current text state, which
    // has to include this element's own attributes.
    PushTextState(attributes, false);
    GUI::ILightWidget* widget = nullptr;
    Graphics::CTextDrawer* drawer = nullptr;
    const char* const stringId = attributes.GetValue("string_id");
    // An empty string_id counts as absent here and falls back to "value". StartTooltip differs:
    // there the mere presence of the attribute selects the model string.
    if (stringId == nullptr || stringId[0] == '\0')
    {
        auto* const text = new GUI::LightWidgets::CTextLightWidget(true, false);
        const char* const value = attributes.GetValue("value");
        text->GetText().SetValue(value != nullptr ? value : "");
        widget = text;
        drawer = &text->GetTextDrawer();
    }
    else
    {
        auto* const text = new DataModel::GUIWidgets::CGUIStringViewer(nullptr, true, false);
        // Queues the binding to the model string; the viewer has no string of its own until the
        // model is linked.
        AddConnectCommand("string_id", &text->GetViewer(), attributes, nullptr);
        widget = text;
        drawer = &text->GetTextDrawer();
    }
    // Must come before the sizing, which measures with the font and format set here. The result is
    // kept aside so that a failure still lets the widget be added.
    const bool isDrawerApplied = ApplyTextDrawerAttributes(*drawer, attributes);
    bool isWidthGiven = false;
    bool isHeightGiven = false;
    ApplyTextWidgetSize(*drawer, attributes, isWidthGiven, isHeightGiven);
    const bool isAdded =
        AddLightWidget(widget, attributes, false, false, isWidthGiven, isHeightGiven, true);
    return isDrawerApplied && isAdded;
}

bool CSkinUIElementsHandler::StartTextField(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const text = new DataModel::GUIWidgets::CGUIStringEditableViewer(nullptr, true, false);
    DataModel::Controls::CStringControl& control = text->GetStringControl();
    // Queued even without the attribute: an editable text bound to nothing fails the link.
    AddConnectCommand("string_id", &control, attributes, nullptr);
    const bool isDrawerApplied = ApplyTextDrawerAttributes(text->GetTextDrawer(), attributes);
    bool isWidthGiven = false;
    bool isHeightGiven = false;
    ApplyTextWidgetSize(text->GetTextDrawer(), attributes, isWidthGiven, isHeightGiven);
    const bool isAdded =
        AddLightWidget(text, attributes, true, false, isWidthGiven, isHeightGiven, true);
    // The control is registered as a capture source with the skin UI, if there is one. It is part
    // of the widget, so the pointer is good only as long as the widget exists.
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(&control);
    return isDrawerApplied && isAdded;
}

bool CSkinUIElementsHandler::StartTextEditBox(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const box = new DataModel::GUIWidgets::CGUISysStringEditBox(nullptr);
    DataModel::Controls::CStringControl& control = box->GetStringControl();
    AddConnectCommand("string_id", &control, attributes, nullptr);
    // Font, size and placement are left to this call, so none of the drawer steps of the other
    // text elements appear here.
    const bool isAdded = ApplyTextEditBoxAttributes(*box, attributes);
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(&control);
    return isAdded;
}

// Returns true in every case: a string_id that cannot be bound comes to light at the link, not
// here.
bool CSkinUIElementsHandler::StartTooltip(const CAttributes& attributes)
{
    std::unique_ptr<GUI::Widgets::CTooltipBase::TextValue> text;
    if (attributes.GetValue("string_id") != nullptr)
    {
        auto viewer = std::make_unique<DataModel::Controls::CStringViewer>();
        AddConnectCommand("string_id", viewer.get(), attributes, nullptr);
        text = std::move(viewer);
    }
    else
    {
        text = std::make_unique<DataModel::CCaptureText>(attributes.GetValue("text"));
    }

    // Ownership of the text passes on here. The queued connect command keeps a plain pointer to
    // the viewer, so the viewer must still exist when the command runs.
    AttachTooltipText(text.release(), attributes);
    return true;
}

// Takes ownership of the text and either adds it as a further area to the tooltip already current
// at this level or creates a new tooltip for it.
void CSkinUIElementsHandler::AttachTooltipText(Core::TIConstValue<const char*>* text,
                                               const CAttributes& attributes)
{
    const CSkinWidgetLevel& level = GetCurrentLevel();
    // The element the tip is nested in: a windowless widget, else a windowed one.
    GUI::IWidgetBase* const container =
        level.lightParent != nullptr ? static_cast<GUI::IWidgetBase*>(level.lightParent)
                                     : static_cast<GUI::IWidgetBase*>(level.widget);
    // A tip that joins an existing tooltip takes on its look: its own tip_style, font and
    // max_width are not read. shared="false" forces a tooltip of its own.
    if (level.tooltip != nullptr && container != nullptr && !attributes.IsFalse("shared"))
    {
        // The tooltip owns the text from now on.
        (void)level.tooltip->AddArea(container, text, true);
        return;
    }

    const int style = attributes.IsValue("tip_style", "balloon") ? 1 : 0;
    auto* const tooltip = new GUI::Widgets::CTooltipBase(text, style, true);
    if (skinUI != nullptr)
        skinUI->AddOwnedSystemObject(tooltip);
    // The skin's own tip, on its light root: the root's empty places leave the pointer to the
    // widget beneath, which shows the tip there.
    if (container != nullptr && container == lightRoot && lightRootBeneath != nullptr)
        (void)tooltip->AddArea(lightRootBeneath, nullptr, false);
    ApplyTooltipAttributes(*tooltip, attributes);
    // Queued after the attributes are applied, so the tooltip opens with its final font and width.
    // It then becomes the level's current one, even with shared="false", and later tips there may
    // join it.
    QueueOpenWidget(tooltip);
    (void)widgetLevels.SetCurrentTooltip(tooltip);
}

bool CSkinUIElementsHandler::StartImage(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const bitmap = new GUI::LightWidgets::CBitmapLightWidget();
    Graphics::CImageGraphics& drawer = bitmap->GetImageDrawer();
    static const char* const kImageName[] = {"image"};
    Graphics::ISharedImageResource* image = nullptr;
    Graphics::I2DDrawer* mouseMask = nullptr;
    LoadImageAndMasks(attributes, kImageName, 1, &image, &mouseMask);
    std::unique_ptr<Graphics::ISharedImageResource> ownedImage(image);
    std::unique_ptr<Graphics::I2DDrawer> ownedMask(mouseMask);
    // The picture and its mouse mask change hands together: both are released once the drawer
    // accepts them, and both are freed here if it does not.
    if (ownedImage != nullptr && drawer.SetImage(ownedImage.get(), ownedMask.get()))
    {
        (void)ownedImage.release();
        (void)ownedMask.release();
    }

    // Remembered because AddLightWidget needs it too. "stretch" is tested afterwards and overrides
    // the drawing mode, but not this flag.
    const bool isRepeated = attributes.IsTrue("repeat");
    if (isRepeated)
        drawer.SetMode(Graphics::CImageGraphics::kTile);
    if (attributes.IsTrue("stretch"))
        drawer.SetMode(Graphics::CImageGraphics::kStretch);
    // The picture's own size is set first so that ApplyWidgetSize has something to keep for a
    // missing dimension. A 64 by 32 picture with width="100" at scale 1.5 becomes 150 by 32.
    drawer.FitSizeToImage();
    bitmap->SetSize(drawer.GetSize());
    ApplyWidgetSize(*bitmap, attributes);
    return AddLightWidget(bitmap, attributes, false, isRepeated, true, true, true);
}

bool CSkinUIElementsHandler::StartLoadFont(const CAttributes& attributes)
{
    // The path is resolved against the skin's folder before it reaches the font steps.
    Containers::CNamedAttributes resolved;
    // Without a parser or a resolved path, "file" stays absent from the new set, and the font step
    // is called all the same.
    if (parser != nullptr)
    {
        const std::unique_ptr<char[]> path(
            parser->GetStateFilePath(attributes, "file", nullptr, nullptr));
        if (path != nullptr)
            resolved.SetValue("file", path.get());
    }
    if (const char* const ignoreMissing = attributes.GetValue("ignore_missing");
        ignoreMissing != nullptr)
        resolved.SetValue("ignore_missing", ignoreMissing);

    // Declared outside the call because the font step takes a log by reference and the builder's
    // own may be null.
    CFontSilentLog silentLog;
    LoadedFontFiles loaded;
    const bool isLoaded =
        LoadSkinFontFile(resolved, log != nullptr ? *log : silentLog, loaded);
    // The skin takes each file away again when it is unloaded.
    for (const Core::CCharString& path : loaded)
    {
        // Every file listed in loaded is handled, whatever isLoaded says. Without a skin UI nobody
        // would remove the font later, so it is taken away again at once.
        if (skinUI != nullptr)
            skinUI->AddFontFile(path.c_str());
        else
            (void)RemovePrivateFontFile(path.c_str());
    }
    return isLoaded;
}

} // namespace Mirren::AppEngine
