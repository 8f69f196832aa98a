// The settings pages' background, labels and enabled-state parameters. Not RT: GUI thread only.
#include "Mirren/Audio/PluginGUI/SettingsPaneParts.h"

#include "Mirren/Core/Enable.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "Mirren/GUI/LightWidgets/SystemTextColors.h"
#include "Mirren/GUI/LightWidgetLayoutCell.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/FontManager.h"

#include <memory>

namespace Mirren::Audio::Plugin
{
namespace
{
// The framework's colour kind of the window background.
constexpr int kSettingsWindowColorKind = 1;
} // namespace

// Makes the root light widget over a colour drawer. The system window colour is looked up once, at
// the call, and handed to the drawer as a value.
GUI::ILightWidget* CreateSettingsPaneBackground()
{
    auto* const drawer =
        new Graphics::CColorDrawer(GUI::GetSystemColor(kSettingsWindowColorKind), true);
    return new GUI::LightWidgets::CGraphicsLightWidget(drawer, 1);
}

void ApplySettingsFont(Graphics::CTextDrawer& drawer, int weight)
{
    // The weight is set on a private clone, so the default font that other text draws with keeps
    // its own weight. The clone lives only until this function returns.
    const std::unique_ptr<Graphics::IFont> font(Graphics::GetDefaultFont().Clone());
    font->GetDescription().SetWeight(weight);
    drawer.SetFont(*font);
}

void SetUpSettingsLabel(GUI::LightWidgets::CTextLightWidget& label, const char* text, int weight)
{
    // Colours and font go into the label's drawer before the text, so the text arrives at a drawer
    // that already has its final look.
    Graphics::CTextDrawer& drawer = label.GetTextDrawer();
    GUI::LightWidgets::ApplySystemTextColors(drawer);
    ApplySettingsFont(drawer, weight);
    label.GetText().SetValue(text);
}

GUI::LightWidgets::CTextLightWidget* CreateSettingsLabel(const char* text, int weight)
{
    // The unique_ptr frees the label if setting it up throws; release() then hands it to the
    // caller, who has to delete it.
    auto label = std::make_unique<GUI::LightWidgets::CTextLightWidget>(true, true);
    SetUpSettingsLabel(*label, text, weight);
    return label.release();
}

Layout::ILayoutCell* MakeSettingsWidgetCell(GUI::IWidget& widget)
{
    return new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kHorizontal);
}

Layout::ILayoutCell* MakeSettingsLightCell(GUI::ILightWidget& widget)
{
    return new GUI::CLightWidgetLayoutCell(&widget, 0, 0, 0, Layout::kHorizontal);
}

DataModel::IParamObject* CreateEnabledStateParam(Core::IEnable& object)
{
    const DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0,
                                              0.0);
    // Reads go through IsEnabled and writes through SetEnabled, so the state stays in the object.
    // Its event is passed along so that a change made directly on the object is announced by the
    // parameter too.
    return DataModel::CreateCaptureValueWrapper<DataModel::CEnabledWrapper>(
        &object, info, &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
        &object.GetEnabledChangedEvent(), nullptr);
}

} // namespace Mirren::Audio::Plugin
