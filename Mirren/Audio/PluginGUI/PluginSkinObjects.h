// The plug-in's run-time state as named objects of a skin model: the audio engine settings, the
// engine and transport controls, the CPU load, the plug-in's values and its MIDI controller
// settings, each built only when the skin refers to its id.
#pragma once

namespace Mirren::AppEngine
{
class ISkinModel;
class ISkinModelExposure;
} // namespace Mirren::AppEngine

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::Audio::Plugin
{

class IPluginGUIConnections;

// Builds into model, on the model's thread, the objects whose source connections gives and whose
// id filter exposes (a null filter exposes every id): "dsp.sample_rate", "dsp.max_block_size",
// "dsp.audio_io_configuration", the four connected-channel and bus counts, "dsp.latency",
// "dsp.state", "dsp.running" with the four synchronisation switches, the "dsp.transport." values
// and the two loads. Each is a timer proxy on the model's timer provider over a value wrapper
// (the model owns both), except "dsp.state": the custom property that the processing state
// makes, which the model owns. The values the audio thread publishes and the transport position and loads have no
// change event: their proxies re-read them on every tick. The other proxies do so only when
// pollAlways is set. commandA and commandB (may be null; borrowed, they must outlive the model)
// listen to the I/O configuration's changes, commandB only while that description is no trigger.
//
// Then the plug-in's parameters: "dsp.input%d" (writable), "dsp.output%d" and
// "dsp.private_output%d" (read-only), each a timer proxy over the plug-in's own parameter that
// re-reads it on every tick only with pollAlways, and each with a pause switch "<id>.paused"
// (true while the proxy does not refresh) built when the filter exposes it too. An input whose
// "persistent" metadata is missing or above 0 tells commandA and, unless it is a trigger,
// commandB; the stored metadata values of every built input tell both in any case.
//
// Then, when the plug-in has a MIDI controller: the metadata of the controller's description (when
// there is one) under "dsp.controller"; "midi.last_message", entered whatever the filter says,
// which answers Core::IRefreshTime for the timer proxy of the last received control change (kept
// by the model); "midi.last_message.channel" (1..16) and ".cc" (0..127) over that proxy; and five
// writable objects per controller setting:
// "midi.input%d.channel" (0..16), ".cc" (0..127, default 65), ".min" and ".max" (described as the
// input parameter of the same index) and ".enabled" ("Off;On"), named after that parameter; then
// the same "midi.output%d." objects after the output parameters. They listen to the setting's
// changed event and tell commandA, commandB and midiInputCommand (midiOutputCommand for the
// outputs).
//
// Between the parameters and the MIDI part come the plug-in's curves, strings, surfaces and custom
// properties: "dsp.input_curve%d", "dsp.output_curve%d", "dsp.input_string%d",
// "dsp.output_string%d", "dsp.input_surface%d", "dsp.output_surface%d", "dsp.input_property%d"
// and "dsp.output_property%d", in that order, each a timer proxy (writable for the inputs) over a
// view of the plug-in's shared value, with its pause switch "<id>.paused". Inputs tell the
// commands and have their metadata followed as the input parameters do. An input property whose
// "read_only" metadata is above 0 is entered read-only under its id and writable under
// "<id>.rw"; the commands and the pause switch follow the writable one.
//
// With keptCommand (may be null; borrowed like the others), a change of a persistent input
// parameter or value made while a preset's load would leave it as it is (locked against presets,
// or kept out of them) tells keptCommand instead of commandA and commandB: it changes no preset.
void CreatePluginSkinObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                             const AppEngine::ISkinModelExposure* filter, Core::ICommand* commandA,
                             Core::ICommand* commandB, Core::ICommand* midiInputCommand,
                             Core::ICommand* midiOutputCommand, bool pollAlways,
                             Core::ICommand* keptCommand = nullptr);

} // namespace Mirren::Audio::Plugin
