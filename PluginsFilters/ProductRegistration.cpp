// The load-time registration of the product and of the built-in effects package it carries.
#include "PluginsFilters/ProductRegistration.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "PluginsFilters/NetMixerPlugin.h"
#include "PluginsFilters/ProductCustomWidgets.h"
#include "PluginsFilters/ProductPlugin.h"
#include "PluginsFilters/SelfSharedAudioPluginFactory.h"

#include <memory>

namespace PluginsFilters
{
namespace
{
using CProductFactory =
    Mirren::Audio::Plugin::SelfSharedAudioPluginFactory<CNetMixerPlugin, void>;

// The exit step of a registration that succeeded: built after the registry it removes the
// factory from, so it is destroyed, and runs, before that registry goes at unload.
class CProductExitStep
{
public:
    CProductExitStep() = default;
    CProductExitStep(const CProductExitStep&) = delete;
    CProductExitStep& operator=(const CProductExitStep&) = delete;
    ~CProductExitStep() { Mirren::Runtime::UnregisterPluginFactory(kProductClassId, true); }
};
} // namespace

bool RegisterSelfBuiltinFactory()
{
    auto factory =
        std::make_unique<CProductFactory>(kProductClassId, GetProductPackageInfo());
    InitProductSettings(factory->GetSettings());
    // Its editors, like the VST3 road's, let skins show a slot's plug-in in place.
    factory->SetEditorFactory(&CreateEditorGUI);
    if (!Mirren::Runtime::RegisterObjectFactory(
            kProductClassId, Mirren::Runtime::kAudioPluginFactoryInterfaceId, factory.get()))
        return false;
    // The registry borrows the factory; the exit step deletes it.
    static_cast<void>(factory.release());
    static const CProductExitStep exitStep;
    return true;
}

} // namespace PluginsFilters

namespace Mirren::Runtime
{

bool RegisterProductFactory()
{
    static const bool packageResult =
        RegisterBuiltInPackage(PluginsFilters::kProductName, PluginsFilters::kBuiltInChannelLimit);
    static const bool isProductRegistered = PluginsFilters::RegisterSelfBuiltinFactory();
    static_cast<void>(isProductRegistered);
    return packageResult;
}

// The one load-time initialiser of the product.
const bool pluginStaticTypesRegistered = RegisterProductFactory();

} // namespace Mirren::Runtime
