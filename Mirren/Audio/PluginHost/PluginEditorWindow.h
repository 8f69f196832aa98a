// The top-level window in which a hosted plug-in shows its own editor: the window opens the
// editor inside its native window, keeps its client area as large as the editor, gives the editor
// idle time, follows DPI changes and hands the keys typed in the editor to the skin's widget so
// that its shortcuts keep working while the editor has the focus.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"

#include <cstdint>

namespace Mirren::DataModel
{
class IConstObjectInfo;
} // namespace Mirren::DataModel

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

// GUI thread only. The native window exists from a successful attach until the next detach or
// until the user closes it; the editor is opened once per native window and closed once.
class CPluginEditorWindow : public GUI::CFrameWindow
{
public:
    // The owner (may be null, not owned) receives the keys typed in the editor.
    explicit CPluginEditorWindow(GUI::IObject* owner);
    CPluginEditorWindow(const CPluginEditorWindow&) = delete;
    CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;
    ~CPluginEditorWindow() override;

    // Detaches the current editor (closing it), then, with an editor, creates the native window
    // owned by ownerHandle and opens the editor in it. False when no native window was made (also
    // for a null editor, which is how the caller closes the editor). Only the info's name is used.
    bool AttachEditor(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* info,
                      Platform::WindowHandle ownerHandle, bool isDpiUnaware);
    // As AttachEditor with the owner's window as the native owner. An owner without a window:
    // the current editor is detached and none attached.
    void AttachEditorToOwner(Plugin::IPluginEditor* editor,
                             const DataModel::IConstObjectInfo* info, GUI::IObject* owner,
                             bool isDpiUnaware);
    // The text before the plug-in name in the title, with no separator added.
    void SetTitlePrefix(const char* prefix);
    // Sets the client size to the editor's size when they differ.
    void FitToEditor();

    [[nodiscard]] Plugin::IPluginEditor* GetEditor() const noexcept { return editor; }
    [[nodiscard]] bool IsEditorOpen() const noexcept { return isEditorOpen; }

    bool Create(Platform::WindowHandle owner) override;
    void HandleMessage(GUI::INativeEvent& event) override;
    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return windowEvents; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardTarget() override { return keyEvents; }

    // The window's options when created: closable, with a minimize box, overlapped, not
    // resizable.
    static constexpr std::uint32_t kCreateOptions = 35;

private:
    class CWindowEvents final : public GUI::CWidgetEventsTarget
    {
    public:
        CWindowEvents(CPluginEditorWindow& window, GUI::IWidgetEventsTarget& next);
        bool OnCreate(const GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const GUI::IEvent& event) override;
        void StopIdleTimer();

    private:
        void OnIdle();

        CPluginEditorWindow& window;
        Core::TCommand<CWindowEvents>* idleTimer = nullptr;
    };

    class CWindowKeyEvents final : public GUI::CKeyboardTarget
    {
    public:
        CWindowKeyEvents(GUI::IObject* owner, GUI::IKeyboardTarget& delegate);
        void OnKeyDown(const GUI::IKeyEvent& event) override;
        void OnKeyUp(const GUI::IKeyEvent& event) override;
        bool WantsKey(const GUI::IKeyEvent& event) override;

    private:
        // Without an owner to the delegate; else to the owner's window, at most two deep.
        void Forward(const GUI::IKeyEvent& event, int32_t& depth, bool isDown);

        GUI::IObject* const owner;
        int32_t keyDownDepth = 0;
        int32_t keyUpDepth = 0;
    };

    void DetachEditor();
    void OnEditorSizeChanged();
    void ApplyTitle();
    // Sets the client size to the editor's, checking first whether they differ or not.
    void SizeToEditor(bool onlyWhenDifferent);

    Plugin::IPluginEditor* editor = nullptr;
    // Whether the current editor's Open succeeded and its Close is still due.
    bool isEditorOpen = false;
    Core::TCommand<CPluginEditorWindow> sizeListener;
    CWindowEvents windowEvents;
    CWindowKeyEvents keyEvents;
    Core::CCharString titlePrefix;
    Core::CCharString pluginName;
    // Guards the size and DPI handling against the moves it causes itself.
    int32_t dpiChangeDepth = 0;
};

} // namespace Mirren::Audio::PluginHost
