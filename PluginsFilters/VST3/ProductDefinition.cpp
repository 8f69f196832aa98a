// What the VST3 adapter asks of the product when the host creates a processor: compiled into the
// product's bundle only, so that the framework's test module can define the same hooks.
#include "MirrenExt/VST3Plugin/PluginDefinition.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/PluginGUI/CustomPluginGUI.h"
#include "MirrenExt/VST3Plugin/DataFolderSkinGUI.h"
#include "PluginsFilters/ProductCustomWidgets.h"
#include "PluginsFilters/ProductMenuColors.h"
#include "PluginsFilters/ProductPlugin.h"

#include <cstring>

namespace Mirren::Audio::Plugin
{

void GetPluginClassId(uint8_t classId[16])
{
    std::memcpy(classId, PluginsFilters::kProcessorClassId,
                sizeof(PluginsFilters::kProcessorClassId));
}

const DSP::CFilterProductInfo& GetPluginProductInfo()
{
    return PluginsFilters::GetProductInfo();
}

const CPackageInfo& GetPluginPackageInfo()
{
    return PluginsFilters::GetProductPackageInfo();
}

DSP::IFilter* CreatePluginCore()
{
    return PluginsFilters::CreateCoreFilter();
}

double GetPluginRefreshValue()
{
    return PluginsFilters::kOutputRefreshRate;
}

void InitPluginOptions(CAudioPluginOptions& options)
{
    PluginsFilters::InitProductSettings(options);
}

// The skin editor when the module's data folder holds the default skin; its skins may
// show the editor of a slot's plug-in in place ("PLUGIN_EDITOR_WIDGET"), and its menus are
// drawn in its colours.
IPluginGUI* CreatePluginGUI()
{
    PluginsFilters::ApplyProductMenuColors();
    IPluginGUI* const gui =
        MirrenExt::VST3Plugin::CreateDataFolderSkinGUI(PluginsFilters::GetProductPackageInfo());
    if (auto* const customGUI = dynamic_cast<ICustomPluginGUI*>(gui))
        PluginsFilters::RegisterProductCustomWidgets(*customGUI);
    return gui;
}

} // namespace Mirren::Audio::Plugin
