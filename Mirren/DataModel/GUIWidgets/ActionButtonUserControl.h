// The gestures of an action button: a click runs the left action, a right click the right one,
// at the release over the widget or, with the execute-on-press flag, at the press; Enter acts as
// a left click that runs wherever the pointer is.
#pragma once

#include "Mirren/DataModel/GUIWidgets/KeysEnabledFlag.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::GUI
{
class IWidgetBase;
}

namespace Mirren::DataModel::Controls
{
class CActionControl;
}

namespace Mirren::DataModel::GUIWidgets
{

class CPushableWidgetState;

// The widget's mouse and keyboard handler. Each handler does its own work, then passes the event
// on. A press, click or key on a disabled widget begins nothing. While a button is held the state
// shows pushed and both action controls are captured (left, then right); leaving the widget ends
// that without running anything, coming back while still held begins it again. A control
// without an action runs nothing. Widget, action controls and state are not owned and outlive
// the control. GUI thread only.
class CActionButtonUserControl final : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    static constexpr int kLeftButton = 0;
    static constexpr int kRightButton = 1;

    CActionButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
        GUI::IWidgetBase& widget, Controls::CActionControl& leftAction,
        Controls::CActionControl& rightAction, CPushableWidgetState& state);
    CActionButtonUserControl(const CActionButtonUserControl&) = delete;
    CActionButtonUserControl& operator=(const CActionButtonUserControl&) = delete;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    // Enter; otherwise the next target's answer.
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent& event) override;

    // Pushing begins both captures (and runs the button's action when execute and the
    // execute-on-press flag are set); releasing runs it when execute is set and the flag is not,
    // then ends both. Nothing for a button above kRightButton or when already as asked.
    void SetPushed(bool isPushed, bool execute, int button);

    // Run at the press instead of at the release ("execute_on_mouse_down").
    void SetExecuteOnMouseDown(bool isOnPress) { isExecuteOnPress = isOnPress; }
    [[nodiscard]] Core::IEnable& GetKeysEnabled() { return keysEnabled; }

private:
    void Press(int button);
    // Ends the gesture of a held button; runs its action when run is set.
    void Let(int button, bool run);
    void Execute(int button);
    void BeginBoth();
    void EndBoth();

    CKeysEnabledFlag keysEnabled;
    GUI::IWidgetBase& widget;
    bool isPressedOnLeave = false;
    bool isExecuteOnPress = false;
    Controls::CActionControl& leftAction;
    Controls::CActionControl& rightAction;
    CPushableWidgetState& state;
};

} // namespace Mirren::DataModel::GUIWidgets
