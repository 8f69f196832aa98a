/*
 * Shows the editor of the plug-in held by a property inside a skin widget's window, or a generic
 * skin editor in its stead. Bind looks up the property, the host widget and the show and zoom
 * parameters and listens to them. Plug-in, show and host window changes run Update, which opens,
 * hides or closes the editor, and then UpdateSize, which reports the size to the layout and moves
 * the place window. The shared plug-in reference is held until its editor has been closed. Unbind
 * takes back what Bind registered and also runs from the destructor.
 */
#include "Mirren/Audio/PluginHost/PluginEditorWidget.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginGUI/PluginSkinChoice.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditor.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "Mirren/System/TimerProvider.h"

#include <cmath>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kEditorWidgetTypeWord = "object";
constexpr const char* kHostWidgetId = "mirrenUI.current_widget";
constexpr const char* kZoomParamId = "gui.zoom";
constexpr int kEditorIdlePeriodMs = 50;

Core::CCharString ReadEditorWidgetText(const Containers::IConstNamedAttributes& attributes,
                                       const char* name)
{
    const char* const value = attributes.GetValue(name);
    return Core::CCharString(value != nullptr ? value : "");
}

bool ReadEditorWidgetFlag(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    // Only a value equal to "true" sets the flag; a null value or another text, such as "1",
    // leaves it off.
    const char* const value = attributes.GetValue(name);
    return value != nullptr && Core::StringEquals(value, "true");
}

} // namespace

// The listeners are tied to their methods here but hear nothing until Bind registers them.
// hostChanged shares OnShowChanged, so a new host window leads to the same decision as a change of
// the show parameter.
CPluginEditorWidget::CPluginEditorWidget(const Containers::IConstNamedAttributes& attributes)
    : pluginPropertyId(ReadEditorWidgetText(attributes, "plugin_property_id")),
      showParamId(ReadEditorWidgetText(attributes, "show_plugin_param_id")),
      genericEditorSkinPath(ReadEditorWidgetText(attributes, "generic_editor_skin_path")),
      useGenericEditor(ReadEditorWidgetFlag(attributes, "use_generic_editor")),
      keepOpen(ReadEditorWidgetFlag(attributes, "keep_open")),
      pluginChanged(this, &CPluginEditorWidget::OnPluginChanged),
      showChanged(this, &CPluginEditorWidget::OnShowChanged),
      zoomChanged(this, &CPluginEditorWidget::OnZoomChanged),
      idle(this, &CPluginEditorWidget::OnIdle),
      hostChanged(this, &CPluginEditorWidget::OnShowChanged),
      hostClosing(this, &CPluginEditorWidget::OnHostWindowClosing),
      sizeChanged(this, &CPluginEditorWidget::UpdateSize),
      placeChanged(this, &CPluginEditorWidget::PlaceEditor)
{
}

CPluginEditorWidget::~CPluginEditorWidget()
{
    // The listeners and the idle command are members, so they must be unregistered before they are
    // destroyed.
    Unbind();
}

// Bind uses the log only to look up the plug-in property, so it has to be set before Bind. Unbind
// clears it, so a later Bind needs it set again.
Core::IMessageLog* CPluginEditorWidget::SwapStoredPointer(Core::IMessageLog* newLog)
{
    Core::IMessageLog* const previous = log;
    log = newLog;
    return previous;
}

// Only the plug-in property decides the result; the other objects are optional. A false result
// with a connector still leaves listeners and the timer registered, which Unbind removes.
bool CPluginEditorWidget::Bind(AppEngine::IAppGuiConnect* connector)
{
    if (connector == nullptr)
        return false;
    pluginProperty = AppEngine::FindConnectedObject<ConstProperty>(
        *connector, pluginPropertyId.c_str(), log, kEditorWidgetTypeWord);
    if (pluginProperty != nullptr)
        pluginProperty->GetValueChangedEvent().AddListener(
            pluginChanged);

    hostWidget = static_cast<GUI::IWidget*>(AppEngine::FindConnectedInterface(
        *connector, kHostWidgetId, Runtime::kWidgetInterfaceId, nullptr, kEditorWidgetTypeWord));
    if (hostWidget != nullptr)
    {
        hostWidget->GetCreateEvents().AddListener(hostChanged);
        hostWidget->GetOwnerChangeEvents().AddListener(hostChanged);
        hostWidget->GetDestroyEvents().AddListener(hostClosing);
    }

    if (!showParamId.IsEmpty())
        showParam = AppEngine::FindConnectedObject<ConstParam>(
            *connector, showParamId.c_str(), nullptr, kEditorWidgetTypeWord);
    zoomParam = AppEngine::FindConnectedObject<ConstParam>(*connector, kZoomParamId, nullptr,
                                                                 kEditorWidgetTypeWord);
    if (showParam != nullptr)
        showParam->GetValueChangedEvent().AddListener(showChanged);
    if (zoomParam != nullptr)
        zoomParam->GetValueChangedEvent().AddListener(zoomChanged);

    notifier = connector->GetNotifier();
    placeEvents = notifier != nullptr ? notifier->GetPlaceEvents() : nullptr;
    if (placeEvents != nullptr)
        placeEvents->AddListener(placeChanged);
    timerProvider = connector->GetTimerProvider();
    // A provider that refused the timer is forgotten, so Unbind does not remove a timer that was
    // never added.
    if (timerProvider != nullptr && !timerProvider->AddTimer(kEditorIdlePeriodMs, &idle))
        timerProvider = nullptr;

    // The event reports later changes only, so the value the property has now is read once here.
    OnPluginChanged();
    return pluginProperty != nullptr;
}

void CPluginEditorWidget::Unbind()
{
    if (timerProvider != nullptr)
        timerProvider->RemoveTimer(&idle, false);
    if (hostWidget != nullptr)
    {
        hostWidget->GetCreateEvents().RemoveListener(hostChanged);
        hostWidget->GetOwnerChangeEvents().RemoveListener(hostChanged);
        hostWidget->GetDestroyEvents().RemoveListener(hostClosing);
    }
    if (pluginProperty != nullptr)
        pluginProperty->GetValueChangedEvent().RemoveListener(
            pluginChanged);
    if (showParam != nullptr)
        showParam->GetValueChangedEvent().RemoveListener(showChanged);
    if (zoomParam != nullptr)
        zoomParam->GetValueChangedEvent().RemoveListener(zoomChanged);
    if (placeEvents != nullptr)
        placeEvents->RemoveListener(placeChanged);
    // With the listeners and the timer gone, nothing that happens while the editor closes can lead
    // back to Update and open it again.
    CloseEditor();
    placeEvents = nullptr;
    notifier = nullptr;
    log = nullptr;
    timerProvider = nullptr;
    hostWidget = nullptr;
    pluginProperty = nullptr;
    showParam = nullptr;
    zoomParam = nullptr;
}

// The plug-in's own editor is taken when it exists and the generic one is not demanded. Without a
// skin path it is taken in any case, so the result may be null: a plug-in with no editor and no
// path set shows nothing.
Plugin::IPluginEditor* CPluginEditorWidget::GetEditor()
{
    if (plugin == nullptr)
        return nullptr;
    Plugin::IPluginEditor* const own = plugin->GetEditor();
    if ((own != nullptr && !useGenericEditor) || genericEditorSkinPath.IsEmpty())
        return own;
    // Built with no plug-in and a scale of 1 the first time a generic editor is needed.
    if (genericEditor == nullptr)
        genericEditor = std::make_unique<Plugin::CPluginSkinEditor>(nullptr, 1.0);
    // Repeated on every call, the idle tick included, because CloseEditor detaches the plug-in
    // while the generic editor object is kept for reuse.
    genericEditor->SetPlugin(plugin.get());
    return &genericEditor->GetEditor();
}

bool CPluginEditorWidget::IsShowAllowed() const
{
    // Without a show parameter the editor is always allowed. A value of exactly 0.5 still hides
    // it.
    return showParam == nullptr || showParam->GetValue() > 0.5;
}

void CPluginEditorWidget::OnPluginChanged()
{
    std::shared_ptr<Plugin::IAudioPlugin> next;
    if (pluginProperty != nullptr)
    {
        if (const auto* const value = static_cast<const CAudioPluginPropertyValue*>(
                pluginProperty->GetValue().GetInterface(CAudioPluginPropertyValue::kClassId)))
            next = value->GetPluginReference();
    }
    // The same plug-in set again keeps its editor open. Two null references do not return here, so
    // the size is still brought up to date.
    if (next != nullptr && next == plugin)
        return;
    CloseEditor();
    plugin = std::move(next);
    Update();
    UpdateSize();
}

void CPluginEditorWidget::OnShowChanged()
{
    Update();
    UpdateSize();
}

void CPluginEditorWidget::Update()
{
    // OpenEditor uses hostWidget unchecked and relies on this test. When the window does not exist
    // yet, the host's create event comes back here through OnShowChanged.
    if (hostWidget == nullptr || hostWidget->GetNativeHandle() == Platform::kNoWindow)
        return;
    Plugin::IPluginEditor* const editor = GetEditor();
    if (editor == nullptr)
        return;
    if (!IsShowAllowed())
    {
        // Kept open, the editor is hidden with its window.
        if (!keepOpen)
            CloseOpenEditor();
        else if (openEditor != nullptr)
            place.Hide();
        return;
    }
    // The parameter is in percent, so 150 gives a scale of 1.5. It is set before opening, so that
    // the place window is made from a size read after scaling.
    if (zoomParam != nullptr)
        static_cast<void>(editor->SetScale(zoomParam->GetValue() * 0.01));
    OpenEditor(*editor);
}

void CPluginEditorWidget::OpenEditor(Plugin::IPluginEditor& editor)
{
    // Hosted editors may not survive a second opening: an open editor stays as it is (shown
    // again when it was hidden).
    const Platform::WindowHandle host = hostWidget->GetNativeHandle();
    if (openEditor == &editor)
    {
        static_cast<void>(place.Show(host, GetEditorArea(editor)));
        return;
    }
    CloseOpenEditor();
    // The path is handed over once, not at each opening, so opening the generic editor again does
    // not overwrite a skin chosen in it since.
    if (genericEditor != nullptr && &editor == &genericEditor->GetEditor() &&
        appliedGenericSkinPath != genericEditorSkinPath)
    {
        // Only chosen here: the editor loads it as it opens. Loaded now, with no window to build
        // the skin in, it would fail and ask the user for another skin file.
        appliedGenericSkinPath = genericEditorSkinPath;
        Plugin::CPluginSkinChoice& choice = genericEditor->GetSkinChoice();
        choice.SetSkinFilePath(genericEditorSkinPath.c_str());
        choice.SetUsingDefaultSkin(false);
    }
    // Made at the element's place before the editor opens in it; its size follows the editor's.
    const Platform::WindowHandle inside = place.Show(host, GetEditorArea(editor));
    // If the place window could not be made, the editor opens directly in the host window, and
    // PlaceEditor then has no window to move.
    static_cast<void>(editor.Open(inside != Platform::kNoWindow ? inside : host));
    openEditor = &editor;
    // Size changes during Open are not heard; the callers of Update make up for that by calling
    // UpdateSize afterwards.
    editor.GetSizeEvents().AddListener(sizeChanged);
}

void CPluginEditorWidget::CloseOpenEditor()
{
    if (openEditor == nullptr)
        return;
    Plugin::IPluginEditor* const editor = openEditor;
    // Cleared before Close, so that an event raised meanwhile finds no open editor and a nested
    // call returns at once. The place window goes last, because the editor's window stands inside
    // it.
    openEditor = nullptr;
    editor->GetSizeEvents().RemoveListener(sizeChanged);
    editor->Close();
    place.Destroy();
}

// The element's place is in unscaled units and the editor's size already in pixels, so only the
// place is multiplied. At (10.4, 20) with a scale of 1.5, a 300 x 200 editor gets (16, 30, 316,
// 230).
Platform::CRect CPluginEditorWidget::GetEditorArea(Plugin::IPluginEditor& editor) const
{
    const double scale = GUI::GetScaleFactor(
        hostWidget != nullptr ? hostWidget->GetNativeHandle() : Platform::kNoWindow);
    const Core::C2DPoint at = notifier != nullptr ? notifier->GetPlaceInWindow() : Core::C2DPoint();
    const int left = static_cast<int>(std::lround(at.x * scale));
    const int top = static_cast<int>(std::lround(at.y * scale));
    const Core::C2DSize size = editor.GetSize();
    return {left, top, left + size.width, top + size.height};
}

void CPluginEditorWidget::PlaceEditor()
{
    // A hidden editor is not moved; the next place.Show brings it to the area that holds then.
    if (openEditor != nullptr && IsShowAllowed())
        place.Place(GetEditorArea(*openEditor));
}

void CPluginEditorWidget::CloseEditor()
{
    // The order matters: the editor closes while its plug-in is still referenced, then the generic
    // editor lets go of the plug-in, and only then is the reference dropped.
    CloseOpenEditor();
    if (genericEditor != nullptr)
        genericEditor->SetPlugin(nullptr);
    plugin.reset();
}

// Turns the editor's pixels into layout units: 300 pixels at a scale of 1.5 give a width of 200.
// With the editor not allowed or missing, the size is 0 x 0 and the element takes no room.
void CPluginEditorWidget::UpdateSize()
{
    const double previousWidth = width;
    const double previousHeight = height;
    width = 0.0;
    height = 0.0;
    if (IsShowAllowed())
    {
        if (Plugin::IPluginEditor* const editor = GetEditor())
        {
            const Core::C2DSize size = editor->GetSize();
            const double scale = GUI::GetScaleFactor(
                hostWidget != nullptr ? hostWidget->GetNativeHandle() : Platform::kNoWindow);
            width = size.width / scale;
            height = size.height / scale;
        }
    }
    // The layout is asked only when the size differs. The place event that may follow runs
    // PlaceEditor, which never asks for a layout, so the two do not call each other in a loop.
    if (notifier != nullptr && (width != previousWidth || height != previousHeight))
        notifier->UpdatePreferredSize();
    // The layout may have moved the element, and the editor's size changed.
    PlaceEditor();
}

void CPluginEditorWidget::OnZoomChanged()
{
    if (zoomParam == nullptr)
        return;
    // This reaches a closed editor as well. The layout and the place window follow only when an
    // open editor raises its size event.
    if (Plugin::IPluginEditor* const editor = GetEditor())
        static_cast<void>(editor->SetScale(zoomParam->GetValue() * 0.01));
}

void CPluginEditorWidget::OnIdle()
{
    // Not tied to openEditor: a closed or hidden editor gets its idle call too, as long as there
    // is a plug-in.
    if (Plugin::IPluginEditor* const editor = GetEditor())
        editor->Idle();
}

void CPluginEditorWidget::OnHostWindowClosing()
{
    // The plug-in reference stays, so the editor can open again when the host gets a new window.
    CloseOpenEditor();
}

AppEngine::ICustomWidget*
CPluginEditorWidgetFactory::CreateWidget(const Containers::IConstNamedAttributes& attributes)
{
    // The factory keeps no pointer to the widget, which shows nothing until Bind connects it.
    return new CPluginEditorWidget(attributes);
}

} // namespace Mirren::Audio::PluginHost
