// The process-wide plug-in model factory and model file loader. Both start null (constant
// initialisation, before any registration object runs) and are read as atomics, since plug-ins
// may be made on several threads.
#include "Mirren/Audio/Plugin/AudioPluginModelFactory.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

namespace AudioPluginModelFactoryStore
{
std::atomic<AudioPluginModelFactory> registeredFactory{nullptr};
std::atomic<PluginModelFileLoader> registeredLoader{nullptr};
} // namespace AudioPluginModelFactoryStore

void SetAudioPluginModelFactory(AudioPluginModelFactory factory) noexcept
{
    AudioPluginModelFactoryStore::registeredFactory.store(factory);
}

AudioPluginModelFactory GetAudioPluginModelFactory() noexcept
{
    return AudioPluginModelFactoryStore::registeredFactory.load();
}

IAudioPluginModel* CreateAudioPluginModel(PluginModelHook hook)
{
    const AudioPluginModelFactory factory = GetAudioPluginModelFactory();
    return factory != nullptr ? factory(hook) : nullptr;
}

void SetPluginModelFileLoader(PluginModelFileLoader loader) noexcept
{
    AudioPluginModelFactoryStore::registeredLoader.store(loader);
}

PluginModelFileLoader GetPluginModelFileLoader() noexcept
{
    return AudioPluginModelFactoryStore::registeredLoader.load();
}

} // namespace Mirren::Audio::Plugin
