// What the fine-edit dialogs share: a small frame window holding one system edit box, which the
// box fills; Enter, or the focus leaving the box or the window, closes it, and so does Escape,
// after the box took back the edit. The editor whose widget opened one closes it with its window.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/NativeWidgetEventsHandler.h"
#include "Mirren/GUI/WidgetEventsTarget.h"
#include "Platform/Types.h"

namespace Mirren::GUI::Widgets
{
class CTextEditBoxBase;
}

namespace Mirren::DataModel::GUIWidgets
{

// The dialog that derives holds the box and its own gesture: its OnCreate ends with OpenEditBox
// and its OnDestroy with CloseEditBox, and its destructor calls DestroyWhileWhole first. The
// opener creates the window (owned by its top-level window), places it, shows it and deletes the
// dialog. GUI thread only.
class CSysFineEditDialogBase : public GUI::CFrameWindow, public virtual GUI::IWidgetEventsTarget
{
public:
    CSysFineEditDialogBase(const CSysFineEditDialogBase&) = delete;
    CSysFineEditDialogBase& operator=(const CSysFineEditDialogBase&) = delete;

    // The box's width (logical pixels), its height kept.
    void SetWidth(int width);
    // The window of the widget that opens the dialog (its editor's window).
    void SetAnchorWindow(Platform::WindowHandle window) { anchorWindow = window; }
    // Destroys the windows of the open dialogs whose anchor is window or a window inside it: the
    // boxes an editor opened go away with the editor's window. GUI thread only.
    static void CloseDialogsAnchoredIn(Platform::WindowHandle window);

    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    void OnSize(const GUI::ISizeEvent& event) override { windowEvents.OnSize(event); }
    void OnMove(const GUI::IPositionEvent& event) override { windowEvents.OnMove(event); }
    void OnEnable(const GUI::IEnableEvent& event) override { windowEvents.OnEnable(event); }
    void OnEvent(const GUI::IEvent& event) override { windowEvents.OnEvent(event); }
    void OnOwnerChange(const GUI::IEvent& event) override { windowEvents.OnOwnerChange(event); }

protected:
    // The box is a member of the derived dialog: it is only used once the window is created.
    explicit CSysFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& box);
    ~CSysFineEditDialogBase() override;

    // Marks the window, runs the base creation handler, titles the window, builds the box in the
    // window's content, focused, its text selected, and watches the focus and Enter. False,
    // with no box, without a content widget.
    bool OpenEditBox(const GUI::IWindowCreateEvent& event, const char* title);
    // Stops watching and runs the base destruction handler.
    void CloseEditBox(const GUI::IEvent& event);
    // Destroys an open window while the derived dialog can still end its gesture.
    void DestroyWhileWhole();

private:
    void CloseNow();
    // The box's focus changed: closes unless the box has just gained it (a window created
    // hidden focuses its box when shown).
    void CloseWhenBoxLosesFocus();
    // Closes after the current message once the focus left both the window and its box.
    void CloseWhenFocusLeaves();
    void RemoveCloseListeners();
    // A window created hidden cannot give the focus to its box: the box takes it once the
    // window has been shown.
    void FocusEditBoxWhenShown();
    // Runs after the window system has shown the window.
    void FocusEditBoxNow();
    // The window's client area takes the box's size.
    void FitToEditBox();

    GUI::Widgets::CTextEditBoxBase& box;
    Core::TCommand<CSysFineEditDialogBase> focusLeaveCommand{this,
        &CSysFineEditDialogBase::CloseWhenFocusLeaves};
    Core::TCommand<CSysFineEditDialogBase> closeCommand{this, &CSysFineEditDialogBase::CloseNow};
    Core::TCommand<CSysFineEditDialogBase> boxFocusCommand{this,
        &CSysFineEditDialogBase::CloseWhenBoxLosesFocus};
    Core::TCommand<CSysFineEditDialogBase> shownCommand{this,
        &CSysFineEditDialogBase::FocusEditBoxWhenShown};
    GUI::CNativeWidgetEventsHandler windowEvents{*this};
    Platform::WindowHandle anchorWindow{};
};

} // namespace Mirren::DataModel::GUIWidgets
