// What the controls of the parameter buttons that are pushed by a hold (the stepping button, the
// momentary switch) share: the widget, binding and state they act on, the keys' enabled flag and
// a double click taken as a second click.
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

// Widget, binding and state are not owned and outlive the control. GUI thread only.
class CPushableParamControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CPushableParamControl(const CPushableParamControl&) = delete;
    CPushableParamControl& operator=(const CPushableParamControl&) = delete;

    // A press and a release, as the derived control takes them, then the next target's answer:
    // the second click of a double click acts like the first.
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override
    {
        OnLeftButtonDown(event);
        OnLeftButtonUp(event);
        CMouseTarget::OnLeftDoubleClick(event);
    }

    [[nodiscard]] Core::IEnable& GetKeysEnabled() { return keysEnabled; }

protected:
    CPushableParamControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
        GUI::ILightWidget& widget, Controls::IParamControl& binding, CPushableWidgetState& state)
        : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), widget(widget),
          binding(binding), state(state)
    {
    }
    ~CPushableParamControl() override = default;

    CKeysEnabledFlag keysEnabled;
    GUI::ILightWidget& widget;
    // Set when the pointer left while the button was held with the mouse captured: coming back
    // before the release takes the hold up again.
    bool isPressedOnLeave = false;
    Controls::IParamControl& binding;
    CPushableWidgetState& state;
};

} // namespace Mirren::DataModel::GUIWidgets
