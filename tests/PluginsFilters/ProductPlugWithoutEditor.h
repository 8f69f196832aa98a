// One product instance made as the module makes it, without editor, for the tests that drive the
// VST3 adapter as a host does.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "PluginsFilters/ProductPlugin.h"

namespace PluginsFilters::Testing
{

// Initialized on the calling thread, which stands for the host's main thread; the caller
// terminates and releases it. Null when the adapter refused to initialize (it is released).
inline MirrenExt::VST3Plugin::CVST3Plug* CreateProductPlugWithoutEditor()
{
    Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
    params.core = CreateCoreFilter();
    params.packageInfo = &GetProductPackageInfo();
    InitProductSettings(params.options);
    auto* plug = new MirrenExt::VST3Plugin::CVST3Plug(params);
    if (plug->initialize(nullptr) == Steinberg::kResultOk)
        return plug;
    plug->release();
    return nullptr;
}

} // namespace PluginsFilters::Testing
