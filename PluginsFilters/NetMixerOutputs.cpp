// Building the mixer's outputs: the master and aux chains with their limiters, and the
// mixer-level entries (macro controls, maps, routes, master clock, timing, latency read-outs,
// the busses' receive read-outs).
#include "PluginsFilters/NetMixer.h"

#include "Mirren/Audio/DSP/Filters/BrickwallLimiter.h"
#include "Mirren/Audio/DSP/Filters/BusSelector.h"
#include "Mirren/Audio/DSP/Filters/StereoSpread.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "PluginsFilters/HardWiredInitConfig.h"
#include "PluginsFilters/MultiBusSummer.h"
#include "PluginsFilters/NetMixerBuildSupport.h"
#include "PluginsFilters/NetMixerEndpoint.h"
#include "PluginsFilters/StereoIOAudioInitConfig.h"

#include <cstdio>
#include <string>

namespace PluginsFilters
{

namespace
{

using namespace Mirren::Audio::DSP;
using namespace Mirren::Audio::DSP::Filters;
using namespace Mirren::DataModel::Objects;
using namespace NetMixerBuild;

// Given to MakeChain for both the master and the aux chain, so a change here affects both.
constexpr int32_t kOutputMappings = 10;
// The output group's parameters 0 to 7 are mapped as soon as the group is added, those from 8 on
// in BuildMixerEntries. Both loops use this one bound, so no parameter is mapped twice or left
// out.
constexpr int32_t kMasterParams = 8;
// One text for each whole value from -2 to 6: None is -2, Local is -1, Bus 1 is 0 and Bus 7 is 6.
constexpr const char* kMasterClockTexts = "None;Local;Bus 1;Bus 2;Bus 3;Bus 4;Bus 5;Bus 6;Bus 7";
// Texts for the values 0 to 3, in this order; the send and receive states of a bus share them.
constexpr const char* kRouteStateTexts = "Off;Trying;Connected;Fault";
constexpr const char* kOffRecording = "Off;Recording";

// The output chains receive two busses side by side, and the selector narrows them to one. Its
// parameter 0 is set to bus here and not mapped: 0 for the master chain, 1 for the aux chain.
void AddOutputSelector(CAggregateFilter& chain, int32_t channelsPerBus, double bus)
{
    CBusSelector::Create selector;
    selector.busesCount = 2;
    selector.busWidth = channelsPerBus;
    AddHardWired(chain, new CBusSelector(selector));
    (void)chain.SetLastFilterParamValue(0, bus);
}

// The calls on the last filter act on whatever was added most recently, so nothing may be added
// between the limiter and its mappings.
void AddLimiter(CAggregateFilter& chain, int32_t channels, const char* switchName,
                const IMetadata* lockedOn)
{
    CBrickwallLimiter::Create limiter;
    limiter.channelsCount = channels;
    limiter.secondOutputGroup = true;
    AddHardWired(chain, new CBrickwallLimiter(limiter));
    (void)chain.AddLastFilterSecondOutputParamsMappings(nullptr, nullptr);
    (void)chain.AddLastFilterBypassParam(switchName, true, lockedOn);
}

// control counts from 1 and is padded to two digits, so 3 gives "Macro 03". The value is a
// percentage from 0 to 100, starting at 0, which ApplyMacroEntry scales to the range of a mapped
// entry.
CParamInfo MakeMacroControl(int32_t control)
{
    // A two-digit control needs 9 characters with the terminator; snprintf would cut a longer name
    // to fit.
    char name[16];
    std::snprintf(name, sizeof(name), "Macro %02d", static_cast<int>(control));
    CMTSharedMetadata metadata;
    const CStringInfo displayName("Display Name", nullptr, name);
    (void)metadata.AddString("display_name", &displayName);
    const CParamInfo isMacro(kParamTypeBoolean, 0.0, 1.0, 1.0, "is_macro");
    (void)metadata.AddParam("is_macro", &isMacro);
    return MakeFormattedParam(name, kParamTypeReal, 0.0, 100.0, 0.0, "%.1f", "%", &metadata);
}

} // namespace

// Builds the master chain, the null slot entry and the aux chain in this order, because BranchOf
// expects the endpoint's entry right behind the slots of the group's first branch. The summer then
// joins both chains, and the finished group goes into the mixer. BuildMixerEntries relies on the
// group, its item number and the property count stored here.
void CNetMixer::BuildOutputGroup(CBuildContext& build)
{
    const int32_t n = build.channelsPerBus;
    // The group carries both busses at its input and both output pairs at its output: with 2
    // channels per bus, 4 in and 4 out.
    auto group = std::make_unique<CMultiCoreFilterParallelizer>(3, nullptr);
    group->SetProcessInfo(CProcessInfo(2 * n, 2 * n));

    auto master = MakeChain(kOutputMappings, 2 * n, n);
    AddOutputSelector(*master, n, 0.0);
    (void)master->AddFilter(CreateSlotChain(), true);
    master->SetLastFilterInitConfig(&CStereoIOAudioInitConfig::GetInstance());
    (void)master->AddLastFilterMappings("Master ", nullptr);
    AddHardWired(*master, new CStereoSpread());
    (void)master->AddLastFilterParamsMappings("Master ", nullptr, nullptr);
    AddFader(*master, n, "Master ", &build.lockedOff);
    (void)AddMute(*master, n, "Master Mute", nullptr);
    AddLimiter(*master, n, "Master Limiter", &build.lockedOn);
    // This recorder is optional and has no switch, since its parameter 0 is fixed at 1. The aux
    // recorder is always built and exposes the same parameter as "Aux Arm".
    if (masterRecording)
    {
        // The master records exactly while the host records.
        AddHardWired(*master, CreateRecorder(build, kMasterChain));
        (void)master->SetLastFilterParamValue(0, 1.0);
        (void)master->AddLastFilterOutputStringMapping(0, nullptr);
    }
    // Added last, so that the meter sits behind the fader, the mute and the limiter.
    AddMeter(*master, n);
    // A borrowed pointer, taken before release() hands the chain to the group; afterwards the
    // unique_ptr is empty.
    chains[kMasterChain] = master.get();
    (void)group->AddFilter(master.release(), true);
    (void)group->AddLastFilterMappings(nullptr, nullptr);
    // Counted while the master is the group's only chain. Properties below this number are the
    // master's; those the aux chain adds later start at it, which lets BuildMixerEntries map them
    // separately.
    build.outputGroupMasterProperties = group->GetInputCustomPropertiesInfo().GetCount();
    const int32_t auxParam =
        AddOwnParam(*group, MakeEnumParam("Aux Output", kParamTypeInteger, 0.0, 1.0, 0.0,
                                          "Aux Disabled;Aux Enabled", &build.lockedOff));
    // The MIDI endpoint's entry: routes name the mixer itself there.
    slotList.push_back(nullptr);

    auto aux = MakeChain(kOutputMappings, 2 * n, n);
    AddOutputSelector(*aux, n, 1.0);
    (void)aux->AddFilter(CreateSlotChain(), true);
    aux->SetLastFilterInitConfig(&CStereoIOAudioInitConfig::GetInstance());
    (void)aux->AddLastFilterMappings("Aux ", nullptr);
    AddHardWired(*aux, new CStereoSpread());
    (void)aux->AddLastFilterParamsMappings("Aux ", nullptr, &build.lockedOff);
    AddFader(*aux, n, "Aux ", &build.lockedOff);
    (void)AddMute(*aux, n, "Aux Mute", nullptr);
    AddLimiter(*aux, n, "Aux Limiter", &build.lockedOn);
    AddHardWired(*aux, CreateRecorder(build, kAuxChain));
    (void)MapParamAs(*aux, 0, MakeBoolean("Aux Arm", 0.0, &build.lockedOff, kOffArmed));
    (void)aux->AddLastFilterOutputStringMapping(0, nullptr);
    AddMeter(*aux, n);
    chains[kAuxChain] = aux.get();
    (void)group->AddFilter(aux.release(), true);
    // Links the aux chain to the "Aux Output" switch; the threshold 0 separates Aux Disabled (0)
    // from Aux Enabled (1). It must come before the summer is added, which would then be the last
    // filter.
    group->SetLastFilterBypassParam(auxParam, AboveThreshold(0));
    (void)group->AddLastFilterMappings(nullptr, nullptr);

    // Two inputs and two output busses make four routes, the number of parameters set below.
    CMultiBusSummer::CConfig summerConfig;
    summerConfig.channelsPerBus = n;
    summerConfig.inputsCount = 2;
    summerConfig.outputBusesCount = 2;
    (void)group->AddSummingFilter(new CMultiBusSummer(summerConfig), true);
    group->SetLastFilterInitConfig(&CHardWiredInitConfig::GetInstance());
    // Master to the first output pair, aux to the second, whatever the bus routes say.
    const double kRoutes[] = {1.0, 0.0, 0.0, 1.0};
    // Routes 0 and 3 are the straight ones and get 1; routes 1 and 2 would cross master and aux
    // and get 0.
    for (int32_t route = 0; route < 4; ++route)
        (void)group->SetLastFilterParamValue(route, kRoutes[route]);

    // Both are kept for BuildMixerEntries: the borrowed pointer to count the group's entries, the
    // item number to map them when the group is no longer addressed as the last filter.
    outputGroup = group.get();
    outputGroupItem = AddFilter(group.release(), true);
    SetLastFilterInitConfig(&CHardWiredInitConfig::GetInstance());
    // Mapped now, ahead of the macro controls, while the remaining group parameters follow after
    // them.
    for (int32_t param = 0; param < kMasterParams; ++param)
        (void)AddLastFilterParamMapping(param, nullptr);
    for (int32_t property = 0; property < build.outputGroupMasterProperties; ++property)
        (void)AddLastFilterCustomPropertyMapping(property, nullptr);
    (void)AddLastFilterSecondOutputParamsMappings(nullptr, nullptr);
    (void)AddLastFilterOutputStringsMappings(nullptr, nullptr);
}

// Needs the output group and the bus group to be in place, as it maps entries of both. Entries are
// appended in the order of the calls, so moving or inserting one shifts the index of those behind
// it.
void CNetMixer::BuildMixerEntries(CBuildContext& build)
{
    // "Macro 01" belongs to row 0 of the parameter map: ApplyMacros finds the control of a row at
    // kFirstControlParam + row.
    for (int32_t control = 1; control <= kMacroControlsCount; ++control)
        (void)AddOwnParam(*this, MakeMacroControl(control));

    const CCustomPropertyInfo paramsMapInfo("Params Map");
    (void)AddCustomProperty(&paramsMapInfo);
    CCustomPropertyInfo midiMapInfo("MIDI Map");
    // One default route for each slot-list entry, the endpoint's null entry included. The list
    // must therefore be complete, with the aux slots appended, before this runs.
    Mirren::Audio::MIDI::CMIDIRoutingTable routes;
    for (int32_t slot = 0; slot < static_cast<int32_t>(slotList.size()); ++slot)
        (void)routes.AddDefaultRoute(slot);
    midiMapInfo.SetDefault(routes);
    (void)AddCustomProperty(&midiMapInfo);
    CMTSharedMetadata selfMetadata;
    selfMetadata.SetSelfPlugin();
    selfMetadata.SetLockedDefault(true);
    const CCustomPropertyInfo selfInfo("Self", nullptr, &selfMetadata);
    (void)AddCustomProperty(&selfInfo);

    // Continues where BuildOutputGroup stopped, at parameter 8.
    const int32_t groupParams = outputGroup->GetInputParamsInfo().GetCount();
    for (int32_t param = kMasterParams; param < groupParams; ++param)
        (void)AddFilterParamMapping(outputGroupItem, param, nullptr);
    const int32_t groupProperties = outputGroup->GetInputCustomPropertiesInfo().GetCount();
    for (int32_t property = build.outputGroupMasterProperties; property < groupProperties;
         ++property)
        (void)AddFilterCustomPropertyMapping(outputGroupItem, property, nullptr);

    for (int32_t strip = 1; strip <= kStripsCount; ++strip)
    {
        const std::string name = "IN" + std::to_string(strip);
        (void)AddOwnParam(*this, MakeBoolean(name + "->Me", 1.0, &build.lockedOff));
        (void)AddOwnParam(*this, MakeBoolean(name + "->Others", 1.0, &build.lockedOff));
    }
    // Runs one past the network busses, so there is one more pair of switches here than there are
    // bus latency read-outs. By default a branch feeds the master and not the aux.
    for (int32_t branch = 1; branch <= kNetworkBussesCount + 1; ++branch)
    {
        const std::string name = "B" + std::to_string(branch);
        (void)AddOwnParam(*this, MakeBoolean(name + "->Master", 1.0, &build.lockedOff));
        (void)AddOwnParam(*this, MakeBoolean(name + "->Aux", 0.0, &build.lockedOff));
    }
    (void)AddOwnParam(*this, MakeEnumParam("Master Clock", kParamTypeInteger, -2.0, 6.0, -2.0,
                                           kMasterClockTexts, &build.lockedOff));
    (void)AddFilterParamMapping(busGroupItem, build.busLatencyCompParam, nullptr);
    for (int32_t strip = 1; strip <= kStripsCount; ++strip)
        (void)AddOwnParam(*this, MakeBoolean("IN" + std::to_string(strip) + " Timing", 0.0,
                                             &build.lockedOff, "Live;Synced"));
    for (int32_t bus = 1; bus <= kNetworkBussesCount; ++bus)
    {
        const CParamInfo latency =
            MakeFormattedParam("B" + std::to_string(bus) + " Latency", kParamTypeReal, 0.0, 1000.0,
                               0.0, "%.1f", "ms", &build.lockedOff);
        const int32_t output = AddOutputParam(&latency);
        // A negative index means not yet set, so only the first bus stores its index; the others
        // are added directly after it.
        if (firstLatencyOutput < 0)
            firstLatencyOutput = output;
    }
    // For the skins only, so that the host's list stays as it is; last in the second group, so
    // that every index before them stays where skins bind.
    for (const int32_t readout : build.busReadouts)
        (void)AddFilterOutputParamAsSecondMapping(busGroupItem, readout, nullptr);
    for (int32_t bus = 1; bus <= kNetworkBussesCount; ++bus)
    {
        // The states alternate by bus: B1 send, B1 receive, B2 send and so on. B3 receive is thus
        // 2 * 2 + 1 = 5 entries after the first.
        for (const char* side : {" Send State", " Receive State"})
        {
            const CParamInfo state =
                MakeEnumParam("B" + std::to_string(bus) + side, kParamTypeInteger, 0.0, 3.0, 0.0,
                              kRouteStateTexts, nullptr);
            const int32_t output = AddSecondOutputParam(&state);
            if (firstRouteStateOutput < 0)
                firstRouteStateOutput = output;
        }
    }
    for (int32_t bus = 1; bus <= kNetworkBussesCount; ++bus)
    {
        const CParamInfo latency =
            MakeFormattedParam("B" + std::to_string(bus) + " Send Latency", kParamTypeReal, 0.0,
                               1000.0, 0.0, "%.1f", "ms", nullptr);
        const int32_t output = AddSecondOutputParam(&latency);
        if (firstSendLatencyOutput < 0)
            firstSendLatencyOutput = output;
    }
    // Chain numbers run through the strips, the self chain, the network busses, the master and the
    // aux. Chain 0 is IN1 and kSelfChain + 1 is B1. The master gets its entry even when it has no
    // recorder, which keeps the entries in step with the chain numbers.
    for (int32_t chain = 0; chain < kChainsCount; ++chain)
    {
        std::string owner;
        if (chain < kSelfChain)
            owner = "IN" + std::to_string(chain + 1);
        else if (chain == kSelfChain)
            owner = "Self";
        else if (chain < kMasterChain)
            owner = "B" + std::to_string(chain - kSelfChain);
        else
            owner = chain == kMasterChain ? "Master" : "Aux";
        const CParamInfo recording = MakeBoolean(owner + " Recording", 0.0, nullptr, kOffRecording);
        const int32_t output = AddSecondOutputParam(&recording);
        if (firstRecordingOutput < 0)
            firstRecordingOutput = output;
    }
}

} // namespace PluginsFilters
