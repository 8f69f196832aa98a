// The audio buses of a hosted VST3 plug-in as the framework sees them: the I/O configurations the
// plug-in accepts, found once at load by offering it speaker arrangements, each kept with the
// exact bus arrangements and activations that set the plug-in up for it again.
#pragma once

#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Steinberg::Vst
{
class IComponent;
class IAudioProcessor;
} // namespace Steinberg::Vst

namespace Mirren::Audio::VST3Host
{

// What a plug-in may claim before it is refused: audio buses in one direction, and speakers
// (channels) of one bus, which a 64-bit arrangement bounds.
inline constexpr int kMaxVST3AudioBuses = 16;
inline constexpr int kMaxVST3BusChannels = 64;

// One audio bus's set-up in a configuration.
struct SVST3BusSetup
{
    bool isActive = true;
    uint64_t arrangement = 0;
};

// One entry per audio bus of the plug-in: every input bus, then every output bus.
using CVST3BusSetups = std::vector<SVST3BusSetup>;

struct SVST3Buses
{
    int32_t audioInputs = 0;
    int32_t audioOutputs = 0;
    int32_t eventInputs = 0;
    int32_t eventOutputs = 0;
    // Configuration 0 is the plug-in's own default set-up.
    DSP::CProcessInfo processInfo;
    // setups[i] reproduces processInfo's configuration i.
    std::vector<CVST3BusSetups> setups;
    // Empty when the plug-in can be used; otherwise one line saying why not.
    std::string unusableReason;
};

// Not RT: the bus counts, the default configuration and, for every combination of 1 to 8
// channels on the first input bus, the other input buses, the first output bus and the other
// output buses, and every number of active buses, the configurations the plug-in accepts
// (setBusArrangements answering kResultOk), each listed once. The plug-in's arrangement is left
// at whatever it last accepted. A plug-in claiming more than kMaxVST3AudioBuses audio buses in a
// direction, a negative count, or a bus of more than kMaxVST3BusChannels or a negative number of
// channels is not probed: buses.unusableReason says why, and false is returned.
bool DiscoverVST3Buses(Steinberg::Vst::IComponent& component,
                       Steinberg::Vst::IAudioProcessor& processor, SVST3Buses& buses);

} // namespace Mirren::Audio::VST3Host
