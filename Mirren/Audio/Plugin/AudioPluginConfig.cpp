// The module's own configuration: one per process, made by the first instance.
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"

#include "Mirren/Audio/Plugin/AudioPluginDllFilePaths.h"

namespace Mirren::Audio::Plugin
{

IAudioPluginStaticSettings& GetDllAudioPluginConfig(const IPackageInfo* packageInfo)
{
    static TAudioPluginConfig<CAudioPluginDllFilePaths> config(packageInfo);
    return config;
}

} // namespace Mirren::Audio::Plugin
