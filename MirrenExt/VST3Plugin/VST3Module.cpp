// The module's entry points and the factory it hands the host.
#include "MirrenExt/VST3Plugin/VST3Module.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "MirrenExt/VST3Plugin/PluginDefinition.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "MirrenExt/VST3Plugin/VST3PluginFactory.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace MirrenExt::VST3Plugin
{
namespace
{
namespace Plugin = Mirren::Audio::Plugin;

constexpr Steinberg::int32 kUnicodeFactory = Steinberg::PFactoryInfo::kUnicode;
constexpr const char* kSDKVersion = "VST 3.7.9";

// The first GetPluginFactory calls may race; only one of them makes the factory.
std::mutex& GetFactoryLock()
{
    static std::mutex lock;
    return lock;
}

const Steinberg::PFactoryInfo& GetFactoryInfo()
{
    static const Steinberg::PFactoryInfo info(Plugin::GetPluginProductInfo().GetVendor(), "", "",
                                              kUnicodeFactory);
    return info;
}

const Steinberg::PClassInfo2& GetClassInfo()
{
    static const Steinberg::PClassInfo2 info = [] {
        const auto& product = Plugin::GetPluginProductInfo();
        uint8_t classId[16] = {};
        Plugin::GetPluginClassId(classId);
        Steinberg::TUID cid;
        std::memcpy(cid, classId, sizeof(cid));
        return Steinberg::PClassInfo2(
            cid, Steinberg::PClassInfo::kManyInstances, kVstAudioEffectClass, product.GetName(), 0,
            GetSubCategories(static_cast<unsigned>(product.GetCategory())), product.GetVendor(),
            product.GetVersion(), kSDKVersion);
    }();
    return info;
}

CVST3PluginFactory* CreateFactory()
{
    auto* factory = new CVST3PluginFactory(GetFactoryInfo());
    if (!factory->RegisterClass(GetClassInfo(), &CreatePlugInstance, nullptr))
    {
        factory->release();
        return nullptr;
    }
    return factory;
}

// Nested ModuleEntry calls, each matched by a ModuleExit.
std::atomic<int> moduleEntries{0};
} // namespace

const char* GetSubCategories(unsigned kind) noexcept
{
    switch (kind)
    {
    case 1:
        return "Instrument";
    case 2:
    case 12:
        return "Fx|Generator";
    case 3:
        return "Fx|Analyzer";
    case 4:
        return "Fx|Dynamics";
    case 5:
        return "Fx|EQ";
    case 6:
        return "Fx|Filter";
    case 7:
        return "Fx|Distortion";
    case 8:
        return "Fx|Delay";
    case 9:
        return "Fx|Reverb";
    case 10:
        return "Fx|Modulation";
    default:
        return "Fx";
    }
}

namespace
{
// A new processor with its own core, and with the product's editor object when hasEditor; null
// when it could not be made.
Steinberg::FUnknown* CreateInstance(bool hasEditor) noexcept
{
    try
    {
        Plugin::CAudioPluginInternalsParams params;
        params.productInfo = &Plugin::GetPluginProductInfo();
        params.packageInfo = &Plugin::GetPluginPackageInfo();
        params.defaultOutputRefreshRate = Plugin::GetPluginRefreshValue();
        Plugin::InitPluginOptions(params.options);
        params.core = Plugin::CreatePluginCore();
        if (params.core == nullptr)
            return nullptr;
        // From here the instance's members own the GUI, as they own the core.
        params.gui = hasEditor ? Plugin::CreatePluginGUI() : nullptr;
        auto* plug = new CVST3Plug(params);
        return static_cast<Steinberg::Vst::IComponent*>(plug);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

Steinberg::FUnknown* CreatePlugInstance(void*) noexcept
{
    return CreateInstance(true);
}

Steinberg::FUnknown* CreatePlugInstanceWithoutEditor() noexcept
{
    return CreateInstance(false);
}

} // namespace MirrenExt::VST3Plugin

using MirrenExt::VST3Plugin::CVST3PluginFactory;

extern "C" {

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    try
    {
        const std::lock_guard<std::mutex> guard(MirrenExt::VST3Plugin::GetFactoryLock());
        if (CVST3PluginFactory* factory = CVST3PluginFactory::GetModuleFactory())
        {
            factory->addRef();
            return factory;
        }
        // The new factory's one reference is the caller's.
        CVST3PluginFactory* factory = MirrenExt::VST3Plugin::CreateFactory();
        CVST3PluginFactory::SetModuleFactory(factory);
        return factory;
    }
    catch (...)
    {
        return nullptr;
    }
}

// The module handle is not needed: the module finds its own file through its address.
SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
{
    ++MirrenExt::VST3Plugin::moduleEntries;
    return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    // An exit without entry is refused rather than counted below zero.
    int entries = MirrenExt::VST3Plugin::moduleEntries.load();
    while (entries > 0)
    {
        if (MirrenExt::VST3Plugin::moduleEntries.compare_exchange_weak(entries, entries - 1))
            return true;
    }
    return false;
}

} // extern "C"
