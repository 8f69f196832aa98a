// The module's internals take the process-wide module configuration.
#include "Mirren/Audio/Plugin/AudioPluginInternals.h"

#include "Mirren/Audio/Plugin/AudioPluginConfig.h"

namespace Mirren::Audio::Plugin
{

// Builds the internals on the configuration shared across the process, and saves or restores their
// state through the base class's serializer.
CAudioPluginInternals::CAudioPluginInternals(const CAudioPluginInternalsParams& params,
                                             const char* formatName)
    : CAudioPluginInternalsBase(params, GetDllAudioPluginConfig(params.packageInfo), formatName)
{
}

CAudioPluginInternals::~CAudioPluginInternals() = default;

bool CAudioPluginInternals::SaveState(Serialization::IWriteDataStream& stream)
{
    if (!GetOptions().storeStateInHost)
        return true;
    return Serialize(stream);
}

bool CAudioPluginInternals::LoadState(Serialization::IReadDataStream& stream)
{
    // Unlike SaveState this does not look at storeStateInHost: a state that the host hands over is
    // read either way.
    return DeSerialize(stream);
}

} // namespace Mirren::Audio::Plugin
