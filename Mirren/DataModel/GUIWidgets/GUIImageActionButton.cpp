/*
 * Ties a button's enabled state to its left action: the constructor reads it once, then a listener
 * repeats the read on each change until the destructor removes it. The right action has no say in
 * it.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageActionButton.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction* leftActionObject,
    Objects::IConstAction* rightActionObject)
    : leftAction(leftActionObject), rightAction(rightActionObject), state(*this), drawer(state),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          leftAction, rightAction, state)
{
    ConnectGraphics();
    SetAutoFocus(true);
    leftAction.GetEnabledChangedEvent().AddListener(enableListener);
    // The listener runs only on a change, so an action that is already disabled must be read here.
    SetEnabled(leftAction.IsEnabled());
}

CGUIImageActionButton::~CGUIImageActionButton()
{
    DisconnectGraphics();
    leftAction.GetEnabledChangedEvent().RemoveListener(enableListener);
}

void CGUIImageActionButton::OnLeftActionEnabledChanged()
{
    SetEnabled(leftAction.IsEnabled());
}

} // namespace Mirren::DataModel::GUIWidgets
