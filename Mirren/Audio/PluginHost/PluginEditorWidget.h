// The editor of the plug-in in a slot, shown inside the skin at the place of a skin element: a
// custom widget that follows the slot's plug-in, opens the editor in a child of the skin
// widget's native window that stands at the element's place (and moves with it when the layout
// or the zoom moves the element), shows or hides it with a parameter, scales it with the skin's
// zoom and reports its size so that the layout makes room for it. A plug-in without an editor of its own
// (or any plug-in, on request) gets a generic editor built from a skin file.
#pragma once

#include "Mirren/AppEngine/CustomWidget.h"
#include "Mirren/Audio/PluginHost/PluginEditorPlace.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

#include <memory>

namespace Mirren::Audio::Plugin
{
class CPluginSkinEditor;
class IAudioPlugin;
class IPluginEditor;
} // namespace Mirren::Audio::Plugin

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TIConstCaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstCustomPropertyInfo;
class IConstParamInfo;
class IDynamicPropertyValue;
} // namespace Mirren::DataModel::Objects

namespace Mirren::System
{
class ITimerProvider;
} // namespace Mirren::System

namespace Mirren::Audio::PluginHost
{

// GUI thread only: binding, unbinding, the listeners and the idle timer. The plug-in is shared
// with the slot while its editor is shown.
class CPluginEditorWidget final : public AppEngine::ICustomWidget,
                                  public AppEngine::ICustomNative2DRenderer
{
public:
    // "plugin_property_id", "show_plugin_param_id", "keep_open", "generic_editor_skin_path",
    // "use_generic_editor"; the two flags are true only for the exact text "true".
    explicit CPluginEditorWidget(const Containers::IConstNamedAttributes& attributes);
    CPluginEditorWidget(const CPluginEditorWidget&) = delete;
    CPluginEditorWidget& operator=(const CPluginEditorWidget&) = delete;
    ~CPluginEditorWidget() override;

    // ICustomWidget
    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* log) override;
    // True when the slot property was found; a missing host widget, show or zoom parameter is
    // silent.
    bool Bind(AppEngine::IAppGuiConnect* connector) override;
    void Unbind() override;
    [[nodiscard]] Graphics::IConst2DSize* GetPreferredSize() override { return nullptr; }
    [[nodiscard]] AppEngine::ICustomNative2DRenderer* GetNativeRenderer() override { return this; }

    // ICustomNative2DRenderer: the editor's size in logical pixels; the editor draws itself in
    // its own native window, and every point of the area belongs to it.
    [[nodiscard]] int GetWidth() override { return static_cast<int>(width); }
    [[nodiscard]] int GetHeight() override { return static_cast<int>(height); }
    void SetWidth(int newWidth) override { width = newWidth; }
    void SetHeight(int newHeight) override { height = newHeight; }
    void Draw(Platform::DcHandle, double, double) override {}
    [[nodiscard]] bool IsTranslucent() override { return false; }
    [[nodiscard]] bool HitTest(int, int) override { return true; }

    // The editor shown for the slot's plug-in now: its own, the generic one, or null.
    [[nodiscard]] Plugin::IPluginEditor* GetEditor();
    [[nodiscard]] bool IsKeepOpen() const noexcept { return keepOpen; }
    [[nodiscard]] bool IsUsingGenericEditor() const noexcept { return useGenericEditor; }
    // The generic editor, made the first time a plug-in needs it (null before); it lives as long
    // as the widget.
    [[nodiscard]] Plugin::CPluginSkinEditor* GetGenericEditor() noexcept
    {
        return genericEditor.get();
    }
    // The window the open editor stands in; none while no editor is open.
    [[nodiscard]] Platform::WindowHandle GetEditorPlace() const noexcept
    {
        return place.GetWindow();
    }

private:
    using ConstParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
    using ConstProperty =
        DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                        DataModel::Objects::IConstCustomPropertyInfo>;

    [[nodiscard]] bool IsShowAllowed() const;
    void OnPluginChanged();
    void OnShowChanged();
    void OnZoomChanged();
    void OnIdle();
    void OnHostWindowClosing();
    void Update();
    void UpdateSize();
    void OpenEditor(Plugin::IPluginEditor& editor);
    // Where the editor stands in the host widget's native window: the element's place, the
    // editor's size (native pixels).
    [[nodiscard]] Platform::CRect GetEditorArea(Plugin::IPluginEditor& editor) const;
    // Moves the open editor's window to the element's place and size.
    void PlaceEditor();
    // Closes the open editor (when one is open) and stops following its size.
    void CloseOpenEditor();
    // CloseOpenEditor, then lets go of the plug-in.
    void CloseEditor();

    Core::CCharString pluginPropertyId;
    Core::CCharString showParamId;
    Core::CCharString genericEditorSkinPath;
    bool useGenericEditor = false;
    bool keepOpen = false;

    Core::TCommand<CPluginEditorWidget> pluginChanged;
    Core::TCommand<CPluginEditorWidget> showChanged;
    Core::TCommand<CPluginEditorWidget> zoomChanged;
    Core::TCommand<CPluginEditorWidget> idle;
    Core::TCommand<CPluginEditorWidget> hostChanged;
    Core::TCommand<CPluginEditorWidget> hostClosing;
    Core::TCommand<CPluginEditorWidget> sizeChanged;
    Core::TCommand<CPluginEditorWidget> placeChanged;

    System::ITimerProvider* timerProvider = nullptr;
    Core::IMessageLog* log = nullptr;
    AppEngine::IAppGuiNotifier* notifier = nullptr;
    // The notifier's event of the element's moves; null when it tells none.
    Core::IEventProvider* placeEvents = nullptr;
    double width = 0.0;
    double height = 0.0;
    ConstProperty* pluginProperty = nullptr;
    ConstParam* showParam = nullptr;
    ConstParam* zoomParam = nullptr;
    GUI::IWidget* hostWidget = nullptr;
    std::shared_ptr<Plugin::IAudioPlugin> plugin;
    // The editor opened and not closed since, null while none is open; its size is followed
    // while it is open.
    Plugin::IPluginEditor* openEditor = nullptr;
    // The window the open editor stands in, at the element's place.
    CPluginEditorPlace place;
    // The skin path the generic editor has loaded ("" before its first opening).
    Core::CCharString appliedGenericSkinPath;
    std::unique_ptr<Plugin::CPluginSkinEditor> genericEditor;
};

// Creates the editor widgets of "PLUGIN_EDITOR_WIDGET" elements. Lives as long as the process.
class CPluginEditorWidgetFactory final : public AppEngine::ICustomWidgetFactory
{
public:
    [[nodiscard]] AppEngine::ICustomWidget*
    CreateWidget(const Containers::IConstNamedAttributes& attributes) override;
};

// The skin element name under which the product registers the factory.
inline constexpr const char* kPluginEditorWidgetElement = "PLUGIN_EDITOR_WIDGET";

} // namespace Mirren::Audio::PluginHost
