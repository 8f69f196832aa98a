// The keyboard input of a light widget around its handler chain.
#include "Mirren/GUI/LightKeyboardTarget.h"

#include "Mirren/GUI/Events.h"

namespace Mirren::GUI
{

// Wraps the widget's keyboard handler chain with the widget's own events. Keys and hot keys go to
// the handler first, then to the input listeners, and keys last to the manager for presses or
// releases. Focus changes share one path that also refreshes the widget's state.
void CLightWidget::CLightKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    widget.GetKeyboardHandler().OnKeyDown(event);
    widget.inputEvent.Notify(event);
    widget.keyDownEvents.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    widget.GetKeyboardHandler().OnKeyUp(event);
    widget.inputEvent.Notify(event);
    widget.keyUpEvents.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    widget.GetKeyboardHandler().OnHotKey(event);
    widget.inputEvent.Notify(event);
}

bool CLightWidget::CLightKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    // Accept only asks the key filters and notifies no key listener; it is skipped once an earlier
    // operand has said yes.
    const bool isWanted = widget.GetKeyboardHandler().WantsKey(event) ||
                          widget.keyDownEvents.Accept(event) || widget.keyUpEvents.Accept(event);
    // Input listeners hear of the key even when nobody wants it.
    widget.inputEvent.Notify(event);
    return isWanted;
}

void CLightWidget::CLightKeyboardTarget::OnFocusChanged(const IEvent& event, bool isGained)
{
    // Comes first so that the handler and the listeners run after the state update.
    widget.UpdateState();
    if (isGained)
        widget.GetKeyboardHandler().OnSetFocus(event);
    else
        widget.GetKeyboardHandler().OnKillFocus(event);
    widget.inputEvent.Notify(event);
    widget.focusChangedEvent.Notify();
}

void CLightWidget::CLightKeyboardTarget::OnSetFocus(const IEvent& event)
{
    OnFocusChanged(event, true);
}

void CLightWidget::CLightKeyboardTarget::OnKillFocus(const IEvent& event)
{
    OnFocusChanged(event, false);
}

} // namespace Mirren::GUI
