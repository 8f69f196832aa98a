// The plug-in internals of the plug-in module itself: the configuration is the module's own,
// shared by all its instances in the process.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
    // The first instance in the process builds the module's configuration from its record's
    // package info; later ones share it. formatName: "VST3", "SelfBuiltin".
    CAudioPluginInternals(const CAudioPluginInternalsParams& params, const char* formatName);
    ~CAudioPluginInternals() override;

    // The host's state: nothing written (and success) when the options keep the state out of
    // the host, else the state writer's result.
    [[nodiscard]] bool SaveState(Serialization::IWriteDataStream& stream);
    // The state reader; true.
    bool LoadState(Serialization::IReadDataStream& stream);
};

} // namespace Mirren::Audio::Plugin
