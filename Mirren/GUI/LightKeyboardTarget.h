// The keyboard input of a light widget: fires the widget's input and key events and keeps its
// state around the widget's keyboard handler chain.
#pragma once

#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::GUI
{

// A member of its widget; GUI thread only. The host routes keys here only while the widget has
// the focus.
class CLightWidget::CLightKeyboardTarget final : public IKeyboardTarget
{
public:
    explicit CLightKeyboardTarget(CLightWidget& widget) : widget(widget) {}

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    // The handler's answer; a key it does not take is still wanted when a key listener of the
    // widget accepts it.
    bool WantsKey(const IKeyEvent& event) override;
    void OnSetFocus(const IEvent& event) override;
    void OnKillFocus(const IEvent& event) override;

private:
    void OnFocusChanged(const IEvent& event, bool isGained);

    CLightWidget& widget;
};

} // namespace Mirren::GUI
