/*
 * Builds a button that runs a left and a right action, for two kinds of drawer. The constructor
 * wires state, drawer and user control together, then keeps the widget's enabled state in step
 * with the left action through a listener, which the destructor takes off again.
 */
#include "Mirren/DataModel/GUIWidgets/GUIActionButtonBase.h"

#include <type_traits>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

template<typename Drawer>
Drawer MakeActionButtonDrawer(CPushableWidgetState& state)
{
    // The two drawer kinds take different constructor arguments, so the unused branch must be
    // discarded at compile time.
    if constexpr (std::is_same_v<Drawer, Graphics::C2DEmptyGraphics>)
        return Drawer(true, true);
    else
        return Drawer(state);
}

} // namespace

template<typename Drawer>
TGUIActionButton<Drawer>::TGUIActionButton(Objects::IConstAction* leftActionObject,
    Objects::IConstAction* rightActionObject)
    : leftAction(leftActionObject), rightAction(rightActionObject), state(*this),
      drawer(MakeActionButtonDrawer<Drawer>(state)),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          leftAction, rightAction, state)
{
    ConnectGraphics();
    SetAutoFocus(true);
    leftAction.GetEnabledChangedEvent().AddListener(enableListener);
    // The event reports later changes only, so the initial state is read once here.
    SetEnabled(leftAction.IsEnabled());
}

template<typename Drawer>
TGUIActionButton<Drawer>::~TGUIActionButton()
{
    DisconnectGraphics();
    leftAction.GetEnabledChangedEvent().RemoveListener(enableListener);
}

template<typename Drawer>
void TGUIActionButton<Drawer>::OnLeftActionEnabledChanged()
{
    SetEnabled(leftAction.IsEnabled());
}

template class TGUIActionButton<CPushableImageWidgetGraphics>;
template class TGUIActionButton<Graphics::C2DEmptyGraphics>;

} // namespace Mirren::DataModel::GUIWidgets
