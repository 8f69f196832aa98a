// What the pages of the plug-in settings dialog share: the window-coloured light-widget
// content they scroll, their labels, and the enabled state of a control as a parameter that a
// "use global" link can drive.
#pragma once

#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::Core
{
class IEnable;
}

namespace Mirren::Graphics
{
class CTextDrawer;
}

namespace Mirren::Layout
{
class ILayoutCell;
}

namespace Mirren::GUI
{
class ILightWidget;
class IWidget;
namespace LightWidgets
{
class CTextLightWidget;
}
} // namespace Mirren::GUI

namespace Mirren::Audio::Plugin
{

// The font weights of the pages' labels.
inline constexpr int kSettingsLabelNormal = 400;
inline constexpr int kSettingsLabelBold = 700;

// A new root light widget for a page's content host, painting the system window colour; the
// host owns it. GUI thread only.
[[nodiscard]] GUI::ILightWidget* CreateSettingsPaneBackground();

// The default font at weight (400 normal, 700 bold) for drawer.
void ApplySettingsFont(Graphics::CTextDrawer& drawer, int weight);

// Gives label its text in the default font at weight, in the system text colours, painting only
// the text and sized to it. GUI thread only.
void SetUpSettingsLabel(GUI::LightWidgets::CTextLightWidget& label, const char* text, int weight);

// A new label set up as above, owned by the caller.
[[nodiscard]] GUI::LightWidgets::CTextLightWidget* CreateSettingsLabel(const char* text,
                                                                       int weight);

// New layout cells, without margins, that place and size a windowed widget or a light widget;
// the widget must outlive the cell.
[[nodiscard]] Layout::ILayoutCell* MakeSettingsWidgetCell(GUI::IWidget& widget);
[[nodiscard]] Layout::ILayoutCell* MakeSettingsLightCell(GUI::ILightWidget& widget);

// A new boolean parameter (0 to 1, default 0) over object's enabled state, notified by the
// object's enabled-changed event; the caller owns it and object must outlive it.
[[nodiscard]] DataModel::IParamObject* CreateEnabledStateParam(Core::IEnable& object);

} // namespace Mirren::Audio::Plugin
