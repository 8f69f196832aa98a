// A slot's editor window as the skin drives it: opened and closed through the show-editor
// parameter and the slot's menu, placed from the stored position, kept on top or brought to the
// front, and the user's closing and moving mirrored back into the skin's parameters.
#pragma once

#include "Mirren/Audio/PluginHost/EditorWindowPlacement.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

#include <functional>
#include <memory>

namespace Mirren::Core
{
class ILock;
} // namespace Mirren::Core

namespace Mirren::DataModel
{
class IConstObjectInfo;
template<typename T, typename Info>
class TIConstCaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
} // namespace Mirren::DataModel::Objects

namespace Mirren::GUI
{
class IObject;
} // namespace Mirren::GUI

namespace Mirren::Audio::Plugin
{
class IPluginEditor;
} // namespace Mirren::Audio::Plugin

namespace Mirren::Audio::PluginHost
{

class CPluginEditorWindow;

// GUI thread only. The owner fills the public fields from what it bound and from the loaded
// plug-in; null pointers stand for unbound ids or no plug-in.
class CSlotEditorWindowControl
{
public:
    CSlotEditorWindowControl();
    CSlotEditorWindowControl(const CSlotEditorWindowControl&) = delete;
    CSlotEditorWindowControl& operator=(const CSlotEditorWindowControl&) = delete;
    ~CSlotEditorWindowControl();

    // The show-editor parameter's value when bound, else whether the window is visible.
    [[nodiscard]] bool IsEditorShown() const;
    // Opens (with a widget) or closes the editor, writing the outcome into the show-editor
    // parameter when asked.
    void ShowEditor(bool show, bool writeParameter);
    void ToggleEditor() { ShowEditor(!IsEditorShown(), true); }
    // Opens the editor when it is hidden, then centres it and puts it in front.
    void CenterEditor();
    // Creates the window at the first call, attaches the editor, places and shows the window.
    void OpenEditorWindow();
    // The stored position or the centre; nothing without a window or while not alive.
    void PlaceEditorWindow();
    // Destroys the native window (closing the editor); the window object stays for reuse.
    void CloseEditorWindow();
    // Deletes the window (the slot lost its plug-in, or the skin unbinds).
    void ReleaseWindow();
    // The show-editor parameter's change reaction.
    void OnShowEditorChanged();
    // The widget's state changed: a shown editor whose window is hidden opens; a visible window
    // is owned by the widget's native window again, raised, placed and shown while alive.
    void OnWidgetStateChanged();
    // The widget's native window was created: a shown editor opens again.
    void OnWidgetCreated();
    // The widget's native window is about to be destroyed: the editor's native window goes first.
    void OnWidgetDestroying();

    [[nodiscard]] CPluginEditorWindow* GetWindow() const noexcept { return window.get(); }

    // The loaded plug-in's editor to show (null for none: nothing is shown), its description,
    // and whether it is to be opened DPI-unaware; pluginLoaded tells whether a plug-in is loaded.
    bool pluginLoaded = false;
    Plugin::IPluginEditor* editor = nullptr;
    // When set, asked for the editor at each opening instead of reading editor (so that an
    // editor the owner builds is built only when the window opens).
    std::function<Plugin::IPluginEditor*()> editorSource;
    const DataModel::IConstObjectInfo* pluginInfo = nullptr;
    bool isDpiUnaware = false;
    // The skin's objects.
    GUI::IObject* widget = nullptr;
    HostedParameter* showEditor = nullptr;
    const DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>* alwaysOnTop =
        nullptr;
    const DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>* alive =
        nullptr;
    DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>* customName = nullptr;
    Core::CCharString displayPrefix;
    Core::ILock* guiLock = nullptr;
    CEditorWindowPlacement placement;

private:
    [[nodiscard]] bool IsAlive() const;
    void RaiseWindow();
    void SetShowEditor(double value);
    void OnWindowClosed();
    void OnWindowMoved();

    std::unique_ptr<CPluginEditorWindow> window;
    bool listenToShowEditor = true;
    Core::TCommand<CSlotEditorWindowControl> closedListener;
    Core::TCommand<CSlotEditorWindowControl> movedListener;
};

} // namespace Mirren::Audio::PluginHost
