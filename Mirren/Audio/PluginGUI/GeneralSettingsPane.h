// The "General" page of the plug-in settings dialog: whether the editor follows the global skin,
// the skin file, and the output data refresh rate, each on a row shown only when the dialog's
// opener gave its value (or, for the skin file, allows choosing a skin).
#pragma once

#include "Mirren/DataModel/PluginSettingWrappers.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"
#include "Mirren/GUI/Widgets/PushButton.h"
#include "Mirren/GUI/Widgets/ScrollablePane.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"

#include <memory>
#include <vector>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::DataModel
{
namespace GUIWidgets
{
class CGUISysParamCheckBox;
class CGUISysParamTextEditBox;
} // namespace GUIWidgets
namespace Objects
{
class CMultipleCaptureParamLink;
}
} // namespace Mirren::DataModel

namespace Mirren::Audio::Plugin
{

// The page writes every edit into the values it was lent at once and reaches no setting of the
// plug-in itself; the values must outlive it. While "Use global skin" is ticked the skin file
// box and "Browse..." are disabled. The rows are built each time the page's native window is
// created (when its tab is first shown) and dropped when it is destroyed. GUI thread only.
class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
    // skinFile is the text the skin file box edits; useGlobalSkin and refreshRate may be null,
    // which leaves their rows out.
    CGeneralSettingsPane(DataModel::TICaptureValue<const char*>& skinFile,
                         DataModel::CSettingSwitchValue* useGlobalSkin,
                         DataModel::CSettingNumberValue* refreshRate);
    CGeneralSettingsPane(const CGeneralSettingsPane&) = delete;
    CGeneralSettingsPane& operator=(const CGeneralSettingsPane&) = delete;
    // Lets the content go and deletes the link before the controls it drives.
    ~CGeneralSettingsPane() override;

    // Whether the skin file row is shown (initially true); read at the next build.
    void SetSkinChoiceEnabled(bool isEnabled) { skinChoice = isEnabled; }
    [[nodiscard]] bool IsSkinChoiceEnabled() const { return skinChoice; }
    [[nodiscard]] bool HasRefreshRate() const { return refreshRateParam != nullptr; }

    // With a use-global-skin value: the widget is enabled exactly while "Use global skin" is
    // clear, from now until the page's window is destroyed. Without one it does nothing.
    void BindEnabledToUseGlobal(GUI::IObject& widget);

    [[nodiscard]] GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Builds the rows; always lets the creation go on.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    // Drops the enable bindings and the labels; the controls stay for the next build.
    void OnDestroy(const GUI::IEvent& event) override;

private:
    // Asks for a skin file, starting on the current one when it exists.
    void OnBrowse();
    void DropEnableBindings();

    Core::ICommand* browseCommand = nullptr;
    GUI::CLightWidgetAdapter content;
    GUI::Widgets::CTextEditBoxBase skinFileBox;
    GUI::LightWidgets::CTextLightWidget skinFileLabel{true, true};
    GUI::Widgets::CButton browseButton;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> useGlobalSkinBox;
    GUI::LightWidgets::CTextLightWidget useGlobalSkinLabel{true, true};
    std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> refreshRateBox;
    GUI::LightWidgets::CTextLightWidget refreshRateLabel{true, true};
    GUI::LightWidgets::CTextLightWidget unitLabel{true, true};
    std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> useGlobalLink;
    std::unique_ptr<DataModel::IParamObject> useGlobalSkinParam;
    std::unique_ptr<DataModel::IParamObject> refreshRateParam;
    std::vector<std::unique_ptr<DataModel::IParamObject>> enableBindings;
    DataModel::TICaptureValue<const char*>& skinFile;
    bool skinChoice = true;
};

} // namespace Mirren::Audio::Plugin
