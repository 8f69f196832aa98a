/*
 * Runs actions from an area without a picture and keeps the widget enabled as its left action is:
 * read once at construction, then again on each change until the listener is removed.
 */
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleActionButton.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* leftActionObject,
    Objects::IConstAction* rightActionObject)
    : leftAction(leftActionObject), rightAction(rightActionObject), state(*this),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          leftAction, rightAction, state)
{
    ConnectGraphics();
    SetAutoFocus(true);
    leftAction.GetEnabledChangedEvent().AddListener(enableListener);
    // Needed besides the listener, which says nothing about an action that was disabled before it
    // was added.
    SetEnabled(leftAction.IsEnabled());
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
    DisconnectGraphics();
    leftAction.GetEnabledChangedEvent().RemoveListener(enableListener);
}

void CGUIInvisibleActionButton::OnLeftActionEnabledChanged()
{
    SetEnabled(leftAction.IsEnabled());
}

} // namespace Mirren::DataModel::GUIWidgets
