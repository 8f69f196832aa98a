// The gestures of a momentary switch: its parameter sits at position 1 while the switch is held
// (left button or a stepping key) and goes back to 0 when it is let go or the pointer leaves.
#pragma once

#include "Mirren/DataModel/GUIWidgets/KeysEnabledFlag.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::GUI
{
class ILightWidget;
}

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

class CPushableWidgetState;

// The widget's mouse and keyboard handler. Mouse handlers pass the event on first, key handlers
// after their own work. A press or key on a disabled widget begins nothing. Each hold is one
// gesture on the parameter; leaving while held ends it at 0, coming back while still held begins
// a new one at 1. Widget, binding and state are not owned and outlive the control. GUI thread
// only.
class CToggleSwitchUserControl final : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
        GUI::ILightWidget& widget, Controls::IParamControl& binding, CPushableWidgetState& state);
    CToggleSwitchUserControl(const CToggleSwitchUserControl&) = delete;
    CToggleSwitchUserControl& operator=(const CToggleSwitchUserControl&) = delete;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    // Enter, the arrows, PgUp and PgDn; otherwise the next target's answer.
    [[nodiscard]] bool WantsKey(const GUI::IKeyEvent& event) override;

    // Holds the switch (position 1) or lets it go (position 0); nothing when it already is so.
    void SetPushed(bool isPushed);

    [[nodiscard]] Core::IEnable& GetKeysEnabled() { return keysEnabled; }

private:
    void Press();
    void Let();

    CKeysEnabledFlag keysEnabled;
    GUI::ILightWidget& widget;
    bool isPressed = false;
    bool isPressedOnLeave = false;
    Controls::IParamControl& binding;
    CPushableWidgetState& state;
};

} // namespace Mirren::DataModel::GUIWidgets
