// The parts of the stored form and behaviour that the VST2 and VST3 plug-in references share:
// the name to show, the scaling flag, and the state, name and flag that end a stored record.
#pragma once

#include "Mirren/Core/CharString.h"

#include <memory>

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
class ISerialize;
class IDeSerialize;
} // namespace Mirren::Serialization

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
}

namespace Mirren::Audio::PluginHost
{

// The running plug-in's name, else recordedName, else the module's file name without extension.
void GetHostedPluginName(const std::shared_ptr<Plugin::IAudioPlugin>& plugin,
                         const Core::CCharString& recordedName, const Core::CCharString& path,
                         Core::CCharString& name);

// Reads "autoScaleEditor" into isAutoScaled (false when missing from a full stream) and skips
// "type"; true when the flag changed.
[[nodiscard]] bool ReadHostedPluginScaling(Serialization::IReadDataStream& stream,
                                           bool& isAutoScaled);

// Writes "savedState", the state under stateKey (the running plug-in's, else the saved one's,
// when either exists), "pluginName" and "autoScaleEditor". True when every write succeeded.
[[nodiscard]] bool WriteHostedPluginState(Serialization::IWriteDataStream& stream,
                                          const Serialization::ISerialize* state,
                                          const char* stateKey, const char* name,
                                          bool isAutoScaled);

// Reads "savedState" and, when it says so, the state under stateKey (else under "plugin") into
// target (null: nothing to read into), then "pluginName" into name (emptied when missing from a
// full stream). isResult is cleared when "savedState" is missing and ANDed with the outcome of
// the fallback read.
void ReadHostedPluginState(Serialization::IReadDataStream& stream,
                           Serialization::IDeSerialize* target, const char* stateKey,
                           Core::CCharString& name, bool& isResult);

} // namespace Mirren::Audio::PluginHost
