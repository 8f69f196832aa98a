// The attributes every widget of a skin understands (cursor, visibility, focus, mouse
// sensitivity, enabled state, opacity, buffering, offscreen mode, redraw priority, blend mode),
// its drag and drop attributes and the values it shows the skin, in the order the builder applies
// them; the cursor and blend mode readers; the GUI actions every skin offers.
// Skin build time, GUI thread.
#include "Mirren/AppEngine/ModelDragDropCaptures.h"
#include "Mirren/AppEngine/RecursiveWidgetGraphics.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIBuilderHooks.h"
#include "Mirren/AppEngine/SkinUIConstruction.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/WidgetExposure.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/ResourcesManager.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/Widget.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;

// CreateCursor searches for this text anywhere in the resolved path, not just at its start, so
// "skins/system::hand" still yields the name "hand".
constexpr const char* kSystemCursorPrefix = "system::";

// The names after "system::", by system cursor id.
constexpr std::array<std::string_view, GUI::kSystemCursorCount> kSkinSystemCursorNames = {
    "normal", "hand",         "cross",         "wait", "up",      "size",  "size_h",
    "size_v", "size_up_left", "size_up_right", "no",   "working", "Ibeam", "open_hand",
};

// The blend mode names by compositing operator; 13 has none.
constexpr std::array<const char*, 29> kSkinBlendModeNames = {
    "clear",    "src",        "src_over",    "src_in",     "src_out",    "src_atop",
    "dst",      "dst_over",   "dst_in",      "dst_out",    "dst_atop",   "xor",
    "plus",     nullptr,      "multiply",    "screen",     "overlay",    "darken",
    "lighten",  "color_dodge", "color_burn", "hard_light", "soft_light", "difference",
    "exclusion", "hue",       "saturation",  "color",      "value",
};
// Index of "src_over" in the table above; the two must stay in step, since this is the answer for
// a missing or unknown name.
constexpr int kSourceOverBlendMode = 2;

// Offscreen modes of a windowed widget.
constexpr int kNoOffscreen = 0;
constexpr int kCardOffscreen = 1;
// Used when "offscreen_type" is missing or is neither "card" nor "none".
constexpr int kDefaultOffscreen = 2;

// The skin's "high" refresh priority.
constexpr int32_t kHighRefreshPriority = 2;

// A missing attribute (null) and an empty one count the same here.
[[nodiscard]] bool IsNonEmpty(const char* text)
{
    return text != nullptr && *text != 0;
}

// "present and not true": "false", "0", or any other word but "true" and "1".
[[nodiscard]] bool IsPresentAndNotTrue(const IConstNamedAttributes& attributes, const char* name)
{
    return attributes.GetValue(name) != nullptr && !attributes.IsTrue(name);
}

void LogCursorWarning(Core::IMessageLog* log, const std::string& text)
{
    if (log != nullptr)
        log->Log(Core::kMessageTypeWarning, text.c_str(), 0);
}

} // namespace

// The position in the name table is the operator returned, so entries must not be reordered or
// closed up: "multiply" gives 14 only because the empty slot 13 stays. The match is exact and case
// sensitive. A null or unknown name gives source-over, with nothing logged.
int CSkinUIElementsHandler::GetBlendMode(const char* text)
{
    if (text == nullptr)
        return kSourceOverBlendMode;
    for (std::size_t index = 0; index < kSkinBlendModeNames.size(); ++index)
    {
        const char* const name = kSkinBlendModeNames[index];
        // The null test keeps strcmp away from the slot that has no name.
        if (name != nullptr && std::strcmp(name, text) == 0)
            return static_cast<int>(index);
    }
    return kSourceOverBlendMode;
}

// The caller owns the cursor returned. Null tells it to leave the widget's cursor alone; an absent
// attribute gives null silently, while a cursor that fails to load or an unknown system name also
// logs a warning.
GUI::ICursor* CSkinUIElementsHandler::CreateCursor(const IConstNamedAttributes& attributes)
{
    if (!IsNonEmpty(attributes.GetValue("cursor")))
        return nullptr;
    // The buffer is released with delete[], so both branches must hand over an array the caller
    // owns. Without a parser the attribute text itself is taken as the path.
    const std::unique_ptr<char[]> path(
        parser != nullptr ? parser->GetStateFilePath(attributes, "cursor", nullptr, nullptr)
                          : Core::CCharString(attributes.GetValue("cursor")).Duplicate());
    if (path == nullptr)
        return nullptr;
    // This view, and the name cut from it below, point into the path buffer; the messages
    // therefore build strings of their own.
    const std::string_view text(path.get());
    const std::size_t systemAt = text.find(kSystemCursorPrefix);
    if (systemAt == std::string_view::npos)
    {
        // Without a resources manager the cursor is null too, and takes the same warning route as
        // a file that does not load.
        GUI::ICursor* const cursor =
            resources != nullptr ? resources->GetCursor(path.get()) : nullptr;
        if (cursor == nullptr)
            LogCursorWarning(log, "'" + std::string(text) +
                                      "': could not load cursor. Using default cursor instead.");
        return cursor;
    }
    // For "system::hand" the prefix is found at 0 and is 8 characters long, so the name is "hand",
    // which matches index 1 and creates system cursor 1.
    const std::string_view name = text.substr(systemAt + std::strlen(kSystemCursorPrefix));
    for (std::size_t index = 0; index < kSkinSystemCursorNames.size(); ++index)
    {
        // The whole rest of the text must match, case included: "Ibeam" is found, "ibeam" ends in
        // the warning below.
        if (kSkinSystemCursorNames[index] == name)
            return GUI::CreateSystemCursor(static_cast<int>(index));
    }
    LogCursorWarning(log, "'" + std::string(name) +
                              "': unknown system cursor. Using default cursor instead.");
    return nullptr;
}

// Handles what is special to light widgets, then leaves the rest to ApplyObjectAttributes, whose
// result is the one returned. The widget's own graphics serve as the drag image, so no wrapper is
// needed as for a windowed widget.
bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(GUI::ILightWidget& widget,
                                                        const IConstNamedAttributes& attributes,
                                                        bool isInteractive)
{
    // When present, "buffered" decides alone: with buffered="false" and anti_flicker="true" the
    // widget is not switched to buffered.
    const bool isBuffered = attributes.GetValue("buffered") != nullptr
                                ? attributes.IsTrue("buffered")
                                : attributes.IsTrue("anti_flicker");
    if (isBuffered)
        widget.SetBuffered(true);
    // An unknown name still sets a mode, source-over; only a missing attribute leaves the widget's
    // mode as it was.
    if (const char* const blendMode = attributes.GetValue("blend_mode"))
        widget.SetBlendMode(GetBlendMode(blendMode));
    return ApplyObjectAttributes(widget, attributes, isInteractive, widget.GetGraphics());
}

bool CSkinUIElementsHandler::ApplyWidgetAttributes(GUI::IWidget& widget,
                                                   const IConstNamedAttributes& attributes,
                                                   bool isInteractive)
{
    int offscreen = kDefaultOffscreen;
    if (attributes.IsValue("offscreen_type", "card"))
        offscreen = kCardOffscreen;
    else if (attributes.IsValue("offscreen_type", "none"))
        offscreen = kNoOffscreen;
    widget.SetBufferingMode(offscreen);
    // These two tests must follow the call above, because either one overrides "offscreen_type":
    // "card" with anti_flicker="0" ends with no offscreen. A true value changes nothing, and a
    // missing one leaves the chosen mode in place.
    if (IsPresentAndNotTrue(attributes, "anti_flicker"))
        widget.SetBufferingMode(kNoOffscreen);
    if (IsPresentAndNotTrue(attributes, "buffered"))
        widget.SetBufferingMode(kNoOffscreen);

    // The widget's own attribute wins over the skin's priority. Any value but "high" turns
    // synchronous update off, even in a skin whose refresh priority is 2 or more.
    if (attributes.GetValue("redraw_priority") != nullptr)
        widget.SetSynchronousUpdate(attributes.IsValue("redraw_priority", "high"));
    else if (skinUI != nullptr && skinUI->GetRefreshPriority() >= kHighRefreshPriority)
        widget.SetSynchronousUpdate(true);

    Graphics::I2DGraphics* dragImage = nullptr;
    if (attributes.GetValue("drag_source_ids") != nullptr)
    {
        // The graphics object is handed to the model through the adapter; nothing here deletes it,
        // and dragImage merely borrows it.
        auto* const image = new CRecursiveWidgetGraphics(widget);
        (void)AdoptWithAdapter(*modelFactory.GetModel(), image);
        dragImage = image;
    }
    return ApplyObjectAttributes(widget, attributes, isInteractive, dragImage);
}

// Shared last step of both widget kinds. A failure in the drag, drop or exposure step makes the
// result false but does not stop the steps after it; the result of SetupEnabledState is not
// counted. The drag image may be null and matters only to a drag source.
bool CSkinUIElementsHandler::ApplyObjectAttributes(GUI::IWidgetBase& widget,
                                                   const IConstNamedAttributes& attributes,
                                                   bool isInteractive,
                                                   Graphics::I2DGraphics* dragImage)
{
    // The cursor is destroyed when this if statement ends, so SetCursor must not rely on the bare
    // pointer afterwards.
    if (const std::unique_ptr<GUI::ICursor> cursor(CreateCursor(attributes)); cursor != nullptr)
        widget.SetCursor(cursor.get());
    widget.SetVisible(!attributes.IsFalse("visible"));
    // Unlike visibility, the focus settings are touched only when their attribute is present, so
    // the widget's own defaults survive.
    if (attributes.GetValue("auto_focus") != nullptr)
        widget.SetAutoFocus(!attributes.IsFalse("auto_focus"));
    if (attributes.GetValue("accept_focus") != nullptr)
        widget.SetAcceptFocus(!attributes.IsFalse("accept_focus"));
    // A drag starts with the mouse, so a widget that names drag sources is sensitive by default
    // even if it is not interactive. An explicit false still turns it off; other widgets need an
    // explicit true.
    const bool isSensitiveByDefault =
        isInteractive || attributes.GetValue("drag_source_ids") != nullptr;
    widget.SetMouseSensitive(isSensitiveByDefault ? !attributes.IsFalse("mouse_sensitive")
                                                  : attributes.IsTrue("mouse_sensitive"));
    (void)modelFactory.SetupEnabledState(widget, attributes, nullptr);
    if (double opacity = 1.0; ReadOpacityText(attributes.GetValue("opacity"), opacity))
        widget.SetOpacity(static_cast<float>(opacity));

    bool isOk = true;
    GUI::CDragDropSourceBase* dragSource = nullptr;
    GUI::CDragDropTargetBase* dropTarget = nullptr;
    // The helper stands left of && so that it runs whatever isOk holds; the same goes for the
    // calls below.
    if (IsNonEmpty(attributes.GetValue("drag_source_ids")))
        isOk = ApplyDragSourceAttributes(widget, attributes, dragImage, dragSource) && isOk;
    // Presence is enough here: an empty list still creates a drop target, while an empty
    // "drag_source_ids" creates no source.
    if (attributes.GetValue("drop_target_ids") != nullptr)
        isOk = ApplyDropTargetAttributes(widget, attributes, dropTarget) && isOk;
    // Comes last because it passes on the source and target filled in above; each stays null when
    // its attribute asked for none.
    return ExposeCommonWidgetValues(modelFactory, widget, attributes, GetPixelScaleFactor(),
                                    dragSource, dropTarget) &&
           isOk;
}

// Creates the capture, then queues a command that carries the ids to connect to it. The capture
// comes back through source for the exposure step, and the return value reports the adoption
// alone.
bool CSkinUIElementsHandler::ApplyDragSourceAttributes(GUI::IWidgetBase& widget,
                                                       const IConstNamedAttributes& attributes,
                                                       Graphics::I2DGraphics* dragImage,
                                                       GUI::CDragDropSourceBase*& source)
{
    auto* const capture = new CModelDragSourceCapture();
    const bool isOwned = AdoptWithAdapter(*modelFactory.GetModel(), capture);
    capture->SetAllowedOperations(ReadDragOperations(attributes.GetValue("drag_operations")));
    capture->SetDragImage(dragImage);
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(capture);
    // The command is given the capture, this handler and the widget by reference, so all three
    // must live for as long as it uses them.
    auto* const link = new CDragSourcesConnect(*capture, *this, widget);
    link->context = attributes.GetValue("drag_context");
    link->applicativeTypes = attributes.GetValue("drag_applicative_types");
    // Resetting on move is the default; only an explicit false turns it off.
    link->isResetOnMove = !attributes.IsFalse("reset_drag_source_on_move");
    link->sourceIds = attributes.GetValue("drag_source_ids");
    // Queued once all its fields are set; the factory takes the raw pointer and nothing here
    // deletes it.
    modelFactory.AddLinkCommand(link);
    source = capture;
    return isOwned;
}

// Follows the same path as the drag source, without operations or an image, but with the
// attributes for dropped files. Missing attributes are passed to the command as null.
bool CSkinUIElementsHandler::ApplyDropTargetAttributes(GUI::IWidgetBase& widget,
                                                       const IConstNamedAttributes& attributes,
                                                       GUI::CDragDropTargetBase*& target)
{
    auto* const capture = new CModelDropTargetCapture();
    const bool isOwned = AdoptWithAdapter(*modelFactory.GetModel(), capture);
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(capture);
    auto* const link = new CDropTargetsConnect(*capture, *this, widget);
    link->context = attributes.GetValue("drop_context");
    link->applicativeTypes = attributes.GetValue("drop_applicative_types");
    link->targetIds = attributes.GetValue("drop_target_ids");
    link->fileTypes = attributes.GetValue("drop_file_types");
    link->filePathStringIds = attributes.GetValue("dropped_file_path_string_ids");
    link->fileNameStringIds = attributes.GetValue("dropped_file_name_string_ids");
    link->rootPaths = attributes.GetValue("dropped_file_root_paths");
    modelFactory.AddLinkCommand(link);
    target = capture;
    return isOwned;
}

void CSkinUIElementsHandler::RegisterGUIActionFactories()
{
    // With no builder services available, no actions are registered and nothing is reported.
    if (ISkinUIBuilderServices* const services = GetSkinUIBuilderServices())
        services->RegisterGUIActions(modelFactory);
}

} // namespace Mirren::AppEngine
