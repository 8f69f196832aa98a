// The gestures of a parameter button: a click steps the parameter to its next position, wrapping
// to the first or sticking at the last; the reset modifier at a press, the right button or "d"
// reset it to its default. The stepping keys press and release it like the mouse.
#pragma once

#include "Mirren/DataModel/GUIWidgets/PushableParamControl.h"

namespace Mirren::DataModel::GUIWidgets
{

// The widget's mouse and keyboard handler. Each handler does its own work, then passes the event
// on. A press, click or key on a disabled widget begins nothing. While the button is held the
// state shows pushed and the parameter is captured; leaving the widget ends that gesture without
// a step, coming back while still held begins a new one, and a release over the widget steps.
// The shared parts as CPushableParamControl says.
class CButtonUserControl final : public CPushableParamControl
{
public:
    CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
        GUI::ILightWidget& widget, Controls::IParamControl& binding, CPushableWidgetState& state);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    // Enter, the arrows, PgUp and PgDn, and the character "d"; otherwise the next target's answer.
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent& event) override;

    // Pushing begins the gesture; releasing steps first when apply is set, then ends it. Nothing
    // when the button already is as asked.
    void SetPushed(bool isPushed, bool apply);

    // True (the default): past the last position the button wraps to the first; false: it stays.
    void SetLoop(bool isLooping) { isLoop = isLooping; }
    [[nodiscard]] bool GetLoop() const { return isLoop; }
    // The modifier (GUI::ModifierKey: 0 Alt, 3 Ctrl) that turns a left press into a reset.
    void SetResetModifierKey(int key) { resetModifierKey = key; }

private:
    // To the next visible position, or to the first (loop) or last one past the end; nothing on
    // a parameter without positions.
    void Step();
    void Reset();

    bool isLoop = true;
    int resetModifierKey = 0;
};

} // namespace Mirren::DataModel::GUIWidgets
