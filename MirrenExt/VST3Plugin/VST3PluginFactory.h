// The VST3 module's factory: the factory information, one class, and the creation of its
// instances, as the host reads them through IPluginFactory, IPluginFactory2 and IPluginFactory3.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>

namespace MirrenExt::VST3Plugin
{

// Creates one instance of the class with one reference, or null when it cannot.
using CreateInstanceFunction = Steinberg::FUnknown* (*)(void* context);

// Reference counted; created with one reference. Every call may come from any thread; the
// records are written once before the factory is handed out and only read afterwards.
class CVST3PluginFactory final : public Steinberg::IPluginFactory3
{
public:
    explicit CVST3PluginFactory(const Steinberg::PFactoryInfo& factoryInfo);
    CVST3PluginFactory(const CVST3PluginFactory&) = delete;
    CVST3PluginFactory& operator=(const CVST3PluginFactory&) = delete;

    // The factory the module hands out, null until made and again once its last reference went
    // (a later GetPluginFactory then makes a new one).
    [[nodiscard]] static CVST3PluginFactory* GetModuleFactory() noexcept
    {
        return moduleFactory.load();
    }
    static void SetModuleFactory(CVST3PluginFactory* factory) noexcept
    {
        moduleFactory.store(factory);
    }

    // The one class; a second registration is refused.
    bool RegisterClass(const Steinberg::PClassInfo2& info, CreateInstanceFunction create,
                       void* context);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                               Steinberg::PClassInfo* info) override;
    // kNoInterface for an unknown class or an interface the instance lacks; kOutOfMemory when
    // the instance could not be made.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid,
                                                 Steinberg::FIDString iid, void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
    ~CVST3PluginFactory();

    static inline std::atomic<CVST3PluginFactory*> moduleFactory{nullptr};

    std::atomic<int32_t> refCount{1};
    Steinberg::PFactoryInfo factoryInfo;
    Steinberg::PClassInfo2 classInfo;
    CreateInstanceFunction createFunction = nullptr;
    void* createContext = nullptr;
};

} // namespace MirrenExt::VST3Plugin
