// The MIDI controller settings of the plug-in's parameters as skin values: "midi.input<N>." and
// "midi.output<N>." followed by "channel", "cc", "min", "max" and "enabled".
#pragma once

namespace Mirren::AppEngine
{
class ISkinModel;
} // namespace Mirren::AppEngine

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::Plugin
{

class IMIDICCSetting;

// Registers the values of input (or, with isOutput, output) setting index that the skin refers
// to: the channel ("<name> Channel", 0 to 16) and the controller number ("<name> CC", 0 to 127),
// both shown without decimals; min and max ("<name> min", "<name> max") over a copy of
// controlled, the description of the parameter, whose name is <name>; and the MIDI switch
// ("<name> Enabled", "Off;On"). Each is a wrapper that tells the setting's changed event, held by
// the model, and registered as a refresh-timer proxy over it on the model's timer provider, so a
// change of the setting made on any thread reaches the skin on the proxy's timer. setting must
// outlive the model's values. True when every registration succeeded. GUI thread only.
bool ExposeMIDICCSetting(AppEngine::ISkinModel& model, bool isOutput, int index,
                         IMIDICCSetting& setting,
                         const DataModel::Objects::IConstParamInfo& controlled);

} // namespace Mirren::Audio::Plugin
