/*
 * Turns mouse and Enter events into one press-and-release gesture that runs an action. The pushed
 * flag in the shared widget state marks a gesture in progress: Press starts one only when it is
 * clear, and Let ends one only when it is set. That keeps the begin and end calls on the two
 * action controls paired. SetPushed drives the same steps from code and also restores the pushed
 * look when the pointer returns.
 */
#include "Mirren/DataModel/GUIWidgets/ActionButtonUserControl.h"

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/GUIWidgets/ButtonGestureSupport.h"
#include "Mirren/GUI/WidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget* nextMouse,
    GUI::IKeyboardTarget* nextKeyboard, GUI::IWidgetBase& widget,
    Controls::CActionControl& leftAction, Controls::CActionControl& rightAction,
    CPushableWidgetState& state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), widget(widget),
      leftAction(leftAction), rightAction(rightAction), state(state)
{
}

void CActionButtonUserControl::Execute(int button)
{
    // The action is looked up at the moment it runs, not when the press began.
    Objects::IConstAction* const action =
        (button == kLeftButton ? leftAction : rightAction).GetAction();
    if (action != nullptr)
        action->Execute();
}

void CActionButtonUserControl::BeginBoth()
{
    leftAction.BeginCapture();
    rightAction.BeginCapture();
}

void CActionButtonUserControl::EndBoth()
{
    leftAction.EndCapture();
    rightAction.EndCapture();
}

void CActionButtonUserControl::Press(int button)
{
    if (state.IsPushed() || !widget.IsEnabled())
        return;
    // Capture begins before the action, so one that runs on press already runs inside it.
    BeginBoth();
    SetPushedFlag(state, true);
    if (isExecuteOnPress)
        Execute(button);
}

void CActionButtonUserControl::Let(int button, bool run)
{
    // A release with no gesture in progress, such as one after the pointer has left, ends here
    // without running anything.
    if (!state.IsPushed())
        return;
    // Runs before the captures end. The flag test keeps an action that ran at the press from
    // running again.
    if (run && !isExecuteOnPress)
        Execute(button);
    SetPushedFlag(state, false);
    EndBoth();
}

void CActionButtonUserControl::SetPushed(bool isPushed, bool execute, int button)
{
    // Returning when the state already matches prevents a second begin or end of the captures.
    if (button < kLeftButton || button > kRightButton || isPushed == state.IsPushed())
        return;
    if (isPushed)
    {
        BeginBoth();
        SetPushedFlag(state, true);
        if (execute && isExecuteOnPress)
            Execute(button);
        return;
    }
    Let(button, execute);
}

void CActionButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    Press(kLeftButton);
    CMouseTarget::OnLeftButtonDown(event);
}

void CActionButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    Let(kLeftButton, widget.IsMouseOver());
    // Cleared even if the gesture had already ended, so that a later enter does not show the
    // button pushed.
    isPressedOnLeave = false;
    CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    // Replays a whole click, so a double click can run the action too. A further release finds
    // nothing pushed and runs nothing.
    OnLeftButtonDown(event);
    OnLeftButtonUp(event);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CActionButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    Press(kRightButton);
    CMouseTarget::OnRightButtonDown(event);
}

void CActionButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    Let(kRightButton, widget.IsMouseOver());
    isPressedOnLeave = false;
    CMouseTarget::OnRightButtonUp(event);
}

void CActionButtonUserControl::OnRightDoubleClick(const GUI::IMouseEvent& event)
{
    OnRightButtonDown(event);
    OnRightButtonUp(event);
    CMouseTarget::OnRightDoubleClick(event);
}

void CActionButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    // Held again on the way back: shown pushed, nothing run.
    SetPushed(isPressedOnLeave, false, kLeftButton);
    CMouseTarget::OnMouseEnter(event);
}

void CActionButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    // Must be read before Let, which clears the pushed flag.
    isPressedOnLeave = state.IsPushed() && widget.IsMouseCaptured();
    Let(kLeftButton, false);
    CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    // Repeated key-downs while Enter is held find the state pushed, so Press ignores them.
    if (keysEnabled.IsEnabled() && event.GetKey() == GUI::Keys::kReturn)
        Press(kLeftButton);
    CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    // No pointer test for keys: the release runs the action wherever the pointer is.
    if (keysEnabled.IsEnabled() && event.GetKey() == GUI::Keys::kReturn)
        Let(kLeftButton, true);
    CKeyboardTarget::OnKeyUp(event);
}

bool CActionButtonUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    // The same test as in the key handlers, so Enter is claimed exactly when they would act on it.
    if (keysEnabled.IsEnabled() && event.GetKey() == GUI::Keys::kReturn)
        return true;
    return CKeyboardTarget::WantsKey(event);
}

} // namespace Mirren::DataModel::GUIWidgets
