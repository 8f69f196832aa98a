// The small frame window in which the user edits one model string in a system edit box: the
// whole time its window is open is one gesture on the string; Enter, or the focus leaving the box
// or the window, closes it.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/GUIWidgets/GUISysStringEditBox.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/NativeWidgetEventsHandler.h"
#include "Mirren/GUI/WidgetEventsTarget.h"

namespace Mirren::DataModel::GUIWidgets
{

// The opener creates the window (owned by its top-level window), places it and shows it, and
// deletes the dialog; deleting it while its window is open ends the gesture first. The string is
// not owned and must outlive the dialog. GUI thread only.
class CGUISysStringFineEditDialog final : public GUI::CFrameWindow,
                                          public virtual GUI::IWidgetEventsTarget
{
public:
    // string may be null: the box then edits nothing.
    explicit CGUISysStringFineEditDialog(Controls::String* string);
    CGUISysStringFineEditDialog(const CGUISysStringFineEditDialog&) = delete;
    CGUISysStringFineEditDialog& operator=(const CGUISysStringFineEditDialog&) = delete;
    ~CGUISysStringFineEditDialog() override;

    // The box's width (logical pixels), its height kept.
    void SetWidth(int width);
    [[nodiscard]] CGUISysStringEditBox& GetEditBox() { return editBox; }

    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Begins the gesture, titles the window with the string's name and builds the box in the
    // window's content, focused, its text selected. False without a content widget.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Ends the gesture.
    void OnDestroy(const GUI::IEvent& event) override;
    void OnSize(const GUI::ISizeEvent& event) override { windowEvents.OnSize(event); }
    void OnMove(const GUI::IPositionEvent& event) override { windowEvents.OnMove(event); }
    void OnEnable(const GUI::IEnableEvent& event) override { windowEvents.OnEnable(event); }
    void OnEvent(const GUI::IEvent& event) override { windowEvents.OnEvent(event); }
    void OnOwnerChange(const GUI::IEvent& event) override { windowEvents.OnOwnerChange(event); }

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

    CGUISysStringEditBox editBox;
    Core::TCommand<CGUISysStringFineEditDialog> focusLeaveCommand{this,
        &CGUISysStringFineEditDialog::CloseWhenFocusLeaves};
    Core::TCommand<CGUISysStringFineEditDialog> closeCommand{this,
        &CGUISysStringFineEditDialog::CloseNow};
    Core::TCommand<CGUISysStringFineEditDialog> boxFocusCommand{this,
        &CGUISysStringFineEditDialog::CloseWhenBoxLosesFocus};
    Core::TCommand<CGUISysStringFineEditDialog> shownCommand{this,
        &CGUISysStringFineEditDialog::FocusEditBoxWhenShown};
    Controls::String* string;
    GUI::CNativeWidgetEventsHandler windowEvents{*this};
    bool isGestureOpen = false;
};

} // namespace Mirren::DataModel::GUIWidgets
