/*
 * Creates the product's skin editor and registers its custom element before the caller receives
 * it.
 */
#include "PluginsFilters/ProductCustomWidgets.h"

#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"
#include "Mirren/Audio/PluginGUI/CustomPluginGUI.h"
#include "Mirren/Audio/PluginHost/PluginEditorWidget.h"

namespace PluginsFilters
{

void RegisterProductCustomWidgets(Mirren::Audio::Plugin::ICustomPluginGUI& gui)
{
    // Built on the first call and shared by all editors after that, since each registration passes
    // only its address.
    static Mirren::Audio::PluginHost::CPluginEditorWidgetFactory editorWidgetFactory;
    gui.RegisterCustomWidgetFactory(Mirren::Audio::PluginHost::kPluginEditorWidgetElement,
                                    &editorWidgetFactory, false);
}

Mirren::Audio::Plugin::IPluginGUI* CreateEditorGUI()
{
    Mirren::Audio::Plugin::ICustomPluginGUI* const gui =
        Mirren::Audio::Plugin::CreateAudioPluginSkinGUI();
    // Without a skin editor there is nothing to register on, and the null goes back to the caller.
    if (gui != nullptr)
        RegisterProductCustomWidgets(*gui);
    return gui;
}

} // namespace PluginsFilters
