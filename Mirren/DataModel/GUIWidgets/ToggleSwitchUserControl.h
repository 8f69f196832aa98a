// The gestures of a momentary switch: its parameter sits at position 1 while the switch is held
// (left button or a stepping key) and goes back to 0 when it is let go or the pointer leaves.
#pragma once

#include "Mirren/DataModel/GUIWidgets/PushableParamControl.h"

namespace Mirren::DataModel::GUIWidgets
{

// The widget's mouse and keyboard handler. Mouse handlers pass the event on first, key handlers
// after their own work. A press or key on a disabled widget begins nothing. Each hold is one
// gesture on the parameter; leaving while held ends it at 0, coming back while still held begins
// a new one at 1. The shared parts as CPushableParamControl says.
class CToggleSwitchUserControl final : public CPushableParamControl
{
public:
    CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
        GUI::ILightWidget& widget, Controls::IParamControl& binding, CPushableWidgetState& state);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    // Enter, the arrows, PgUp and PgDn; otherwise the next target's answer.
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent& event) override;

    // Holds the switch (position 1) or lets it go (position 0); nothing when it already is so.
    void SetPushed(bool isPushed);

private:
    void Press();
    void Let();

    bool isPressed = false;
};

} // namespace Mirren::DataModel::GUIWidgets
