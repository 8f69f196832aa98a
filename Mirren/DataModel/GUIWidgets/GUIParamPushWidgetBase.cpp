/*
 * Holds the bodies of the push widget template and builds them for four pairs of drawer and user
 * control. The constructor passes one binding and one state to the drawer and the user control, so
 * input and picture work on the same objects.
 */
#include "Mirren/DataModel/GUIWidgets/GUIParamPushWidgetBase.h"

#include <type_traits>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

// The drawers take different constructor arguments, so the type picks the call at compile time.
// Each branch returns a fresh object, which is built directly in the member.
template<typename Drawer>
Drawer MakeParamPushWidgetDrawer(Controls::CParamControl& binding, CPushableWidgetState& state)
{
    if constexpr (std::is_same_v<Drawer, Graphics::C2DEmptyGraphics>)
        return Drawer(true, true);
    else if constexpr (std::is_same_v<Drawer, CParamKnobGraphics>)
        return Drawer(binding, state);
    else
        return Drawer(state);
}

} // namespace

template<typename Drawer, typename UserControl>
TGUIParamPushWidget<Drawer, UserControl>::TGUIParamPushWidget(Controls::Param* param)
    : binding(param), state(*this), drawer(MakeParamPushWidgetDrawer<Drawer>(binding, state)),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          binding, state)
{
    SetAutoFocus(true);
    // A switch has two positions: let go and held.
    if constexpr (std::is_same_v<UserControl, CToggleSwitchUserControl>)
        binding.SetPositionsCount(2);
    ConnectGraphics();
    if constexpr (std::is_same_v<Drawer, CParamKnobGraphics>)
        drawer.SetImagesCount(2);
}

template<typename Drawer, typename UserControl>
TGUIParamPushWidget<Drawer, UserControl>::~TGUIParamPushWidget()
{
    DisconnectGraphics();
}

// The header declares these same four pairs extern. A new pair needs a line in both places, or its
// constructor and destructor will not link.
template class TGUIParamPushWidget<CParamKnobGraphics, CButtonUserControl>;
template class TGUIParamPushWidget<Graphics::C2DEmptyGraphics, CButtonUserControl>;
template class TGUIParamPushWidget<CPushableImageWidgetGraphics, CToggleSwitchUserControl>;
template class TGUIParamPushWidget<Graphics::C2DEmptyGraphics, CToggleSwitchUserControl>;

} // namespace Mirren::DataModel::GUIWidgets
