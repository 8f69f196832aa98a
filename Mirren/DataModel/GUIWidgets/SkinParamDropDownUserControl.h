// The gestures a parameter menu button adds in front of its action button: the wheel, "+", "-"
// and the arrows move the parameter by one position without opening the menu; a right click or
// "d" resets it to its default; given a largest value, they move it no higher. Every event then
// goes on to the action button's control, which opens the menu on a click or Enter.
#pragma once

#include "Mirren/DataModel/GUIWidgets/KeysEnabledFlag.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::System
{
class ITimerProvider;
}

namespace Mirren::DataModel::Controls
{
class IParamControl;
class IParamViewer;
}

namespace Mirren::DataModel::GUIWidgets
{

// A wheel gesture stays open while notches keep coming and ends on the first tick of the wheel
// timer after a whole quiet period; without a delay or a timer provider each notch is its own
// gesture. A key gesture ends at the key's release or the loss of focus; the loss of focus ends
// no other gesture (the menu, open in a gesture of its own, takes the focus). Destruction ends a
// pending wheel gesture. Binding and timer provider are not owned and outlive the control; the
// timer provider may be null. GUI thread only.
class CSkinParamDropDownUserControl final : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse,
        GUI::IKeyboardTarget* nextKeyboard, Controls::IParamControl& binding,
        System::ITimerProvider* timerProvider);
    CSkinParamDropDownUserControl(const CSkinParamDropDownUserControl&) = delete;
    CSkinParamDropDownUserControl& operator=(const CSkinParamDropDownUserControl&) = delete;
    ~CSkinParamDropDownUserControl() override;

    void OnRightClick(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    // "+", "-", "D", "d" and the arrows; otherwise the next target's answer.
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent& event) override;
    void OnKillFocus(const GUI::IEvent& event) override;

    // Begins the gesture and moves by a number of stored positions; a parameter with fewer than
    // two positions does not move.
    void MoveBy(int positions);
    // Each tick of the wheel timer.
    void OnWheelTimer();

    // Inverts the wheel direction ("reverse_mouse_wheel").
    void SetReverseMouseWheel(bool isReversed) { isWheelReversed = isReversed; }
    [[nodiscard]] bool IsMouseWheelReversed() const { return isWheelReversed; }
    [[nodiscard]] Core::IEnable& GetKeysEnabled() { return keysEnabled; }
    // The parameter whose value is the largest the wheel and the keys move to ("max_param_id");
    // a move that would go above it stops at the last position at or below it. Not owned; null
    // or unbound, nothing is held back.
    void SetLargestValue(const Controls::IParamViewer* viewer) { largest = viewer; }

    // Quiet time after the last notch before the wheel gesture ends; 0 ends each notch at once.
    int wheelEndCaptureDelayMs = 200;

private:
    [[nodiscard]] bool IsMenuKey(const GUI::IKeyEvent& event) const;
    void Reset();
    // Ends the gesture the keys began, if one is open.
    void EndKeyGesture();
    // At a notch: registers the periodic wheel timer when a delay and a provider are there and
    // none is pending, and marks the period quiet; otherwise marks it busy.
    void ScheduleWheelTimer();
    // The position a move to position ends at, in steps of step, kept at or below the largest
    // value when it would rise above it.
    [[nodiscard]] double KeepAtOrBelowLargest(double position, double step) const;

    CKeysEnabledFlag keysEnabled;
    Controls::IParamControl& binding;
    const Controls::IParamViewer* largest = nullptr;
    bool isWheelReversed = false;
    System::ITimerProvider* const timerProvider;
    Core::ICommand* pendingTimer = nullptr;
    bool isQuiet = false;
    bool isKeyGestureOpen = false;
};

} // namespace Mirren::DataModel::GUIWidgets
