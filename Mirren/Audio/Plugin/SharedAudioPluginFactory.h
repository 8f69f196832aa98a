// The factory of one built-in plug-in: which effect it builds and the argument its constructor
// takes, over the creation steps every such factory shares.
#pragma once

#include "Mirren/Audio/Plugin/SharedAudioPluginFactoryBase.h"

namespace Mirren::Audio::Plugin
{

// Config is the type of the effect's creation argument, held by value: void for none, int for
// a channel limit, or one of the effect's creation records.
template<typename Effect, typename Config>
class SharedAudioPluginFactory : public CSharedAudioPluginFactoryBase
{
public:
    SharedAudioPluginFactory(const char* classId, const IPackageInfo& packageInfo,
                             const Config& creationArgument, int32_t configFlags)
        : CSharedAudioPluginFactoryBase(classId, packageInfo, configFlags, kBuiltinFormatName),
          config(creationArgument)
    {
    }

    [[nodiscard]] const Config& GetCreationArgument() const noexcept { return config; }

protected:
    [[nodiscard]] DSP::IFilter* CreateCore() const override { return new Effect(config); }

private:
    const Config config;
};

template<typename Effect>
class SharedAudioPluginFactory<Effect, void> : public CSharedAudioPluginFactoryBase
{
public:
    SharedAudioPluginFactory(const char* classId, const IPackageInfo& packageInfo,
                             int32_t configFlags)
        : CSharedAudioPluginFactoryBase(classId, packageInfo, configFlags, kBuiltinFormatName)
    {
    }

protected:
    [[nodiscard]] DSP::IFilter* CreateCore() const override { return new Effect(); }
};

} // namespace Mirren::Audio::Plugin
