// The product's own plug-in factory: the creation steps every built-in plug-in shares, around a
// core filter of the product, under the format name of a plug-in built into its own module.
#pragma once

#include "Mirren/Audio/Plugin/SharedAudioPluginFactoryBase.h"

namespace Mirren::Audio::Plugin
{

// The format name of the product's plug-in made by the runtime object factory.
inline constexpr const char* kSelfBuiltinFormatName = "SelfBuiltin";

template<typename Core, typename Config>
class SelfSharedAudioPluginFactory;

// Core is built with its default constructor, one per plug-in.
template<typename Core>
class SelfSharedAudioPluginFactory<Core, void> : public CSharedAudioPluginFactoryBase
{
public:
    SelfSharedAudioPluginFactory(const char* classId, const IPackageInfo& packageInfo)
        : CSharedAudioPluginFactoryBase(classId, packageInfo, 0, kSelfBuiltinFormatName)
    {
    }

protected:
    [[nodiscard]] DSP::IFilter* CreateCore() const override { return new Core(); }
};

} // namespace Mirren::Audio::Plugin
