// Building the mixer's bus group: the Self strip and the seven network busses, each pairing a
// send filter with a receive filter, summed into the master and aux pairs.
#include "PluginsFilters/NetMixer.h"

#include "Mirren/Audio/DSP/Filters/BusSelector.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/DataModel/StringInfo.h"
#include "PluginsFilters/CorvexLatencyFilter.h"
#include "PluginsFilters/HardWiredInitConfig.h"
#include "PluginsFilters/MultiBusSummer.h"
#include "PluginsFilters/NetMixerBuildSupport.h"
#include "PluginsFilters/StereoIOAudioInitConfig.h"

#include <algorithm>
#include <vector>

namespace PluginsFilters
{

namespace
{

using namespace Mirren::Audio::DSP;
using namespace Mirren::Audio::DSP::Filters;
using namespace Mirren::DataModel::Objects;
using namespace NetMixerBuild;

constexpr int32_t kSelfMappings = 11;
constexpr int32_t kBusMappings = 32;
constexpr int32_t kBusGroupMappings = 3;
constexpr const char* kUPnPDescription = "VX Corvex";
// The two pairs of pairs the strip summer makes: "Me" (the Self strip) and "Others" (peers).
constexpr double kMePairs = 0.0;
// A double, because it is set as a parameter value of the selector.
constexpr double kOthersPairs = 1.0;

// Send filter inputs.
constexpr int32_t kSendSwitch = 0;
constexpr int32_t kSendScope = 1;
constexpr int32_t kSendPort = 2;
constexpr int32_t kSendPacket = 3;
constexpr int32_t kSendAudio = 4;
constexpr int32_t kSendMIDI = 5;
constexpr int32_t kSendCompression = 6;
constexpr int32_t kSendClock = 7;
constexpr int32_t kSendLatencyComp = 8;
// Receive filter inputs.
constexpr int32_t kReceiveSwitch = 0;
// These follow the receive filter's own order. From 3 to 7 the numbers stand for other inputs than
// in the send filter, so the two sets must not be mixed.
constexpr int32_t kReceiveScope = 1;
constexpr int32_t kReceivePort = 2;
constexpr int32_t kReceiveBuffer = 3;
constexpr int32_t kReceiveResampling = 4;
constexpr int32_t kReceiveDriftComp = 5;
constexpr int32_t kReceiveDropoutsReset = 6;
constexpr int32_t kReceiveUPnP = 7;
constexpr int32_t kReceiveLatencyComp = 8;

// The bus selector in front of a bus-group chain: the pair of pairs it takes.
void AddPairSelector(CAggregateFilter& chain, int32_t channelsPerBus, double pairs)
{
    // With 2 channels per bus the 8 incoming channels form two sets of 4: pairs 0 takes channels 0
    // to 3 and 1 takes 4 to 7. The choice is set as a fixed value and not published as a parameter
    // of the chain.
    CBusSelector::Create selector;
    selector.busesCount = 2;
    selector.busWidth = 2 * channelsPerBus;
    AddHardWired(chain, new CBusSelector(selector));
    (void)chain.SetLastFilterParamValue(0, pairs);
}

} // namespace

// Adds its chain to busGroup, which must be set already, as must build.trim. Unlike a network bus,
// this branch gets no bypass parameter, so the Busses count doesn't switch it off.
void CNetMixer::BuildSelfChain(CBuildContext& build)
{
    const int32_t n = build.channelsPerBus;
    auto chain = MakeChain(kSelfMappings, 4 * n, n);
    AddPairSelector(*chain, n, kMePairs);
    selfLatencyFilter = new CCorvexLatencyFilter(2, 2);
    AddHardWired(*chain, selfLatencyFilter);
    // No text format is set, because the description published is the renamed build.trim. The
    // range repeats that of the strips' trim and must go on matching it, since that description
    // stands in for this gain's own.
    CGain::Create trim;
    trim.channelsCount = n;
    trim.minimumDb = -40.0;
    trim.maximumDb = 40.0;
    AddHardWired(*chain, new CGain(trim));
    (void)MapParamAs(*chain, 0, Renamed(*build.trim, "Self Trim", &build.lockedOff));
    // Here and on the network busses the recorder stands ahead of the plugin slots, so a take
    // holds the sound before the plugins; on the strips it stands behind them.
    AddHardWired(*chain, CreateRecorder(build, kSelfChain));
    (void)MapParamAs(*chain, 0, MakeBoolean("Self Arm", 0.0, &build.lockedOff, kOffArmed));
    (void)chain->AddLastFilterStringMapping(1, nullptr);
    (void)chain->AddFilter(CreateSlotChain(), true);
    chain->SetLastFilterInitConfig(&CStereoIOAudioInitConfig::GetInstance());
    (void)chain->AddLastFilterMappings("Self ", nullptr);
    AddPan(*chain, "Self ", &build.lockedOff);
    AddFader(*chain, n, "Self ", &build.lockedOff);
    selfChainMuteParam = AddMute(*chain, n, "Self Mute", &build.lockedOff);
    (void)AddOwnParam(*chain, MakeBoolean("Self Solo", 0.0, &build.lockedOff));
    (void)AddOwnParam(*chain, MakeReserved("Self Reserved"));
    AddMeter(*chain, n);
    chains[kSelfChain] = chain.get();
    (void)busGroup->AddFilter(chain.release(), true);
    (void)busGroup->AddLastFilterMappings(nullptr, nullptr);
}

// The send filter comes first, the receive filter behind it, and trim, recorder, slots, pan,
// fader, mute and meter work on what the receive filter puts out. The order of the mapping calls
// sets the order of the chain's parameters.
void CNetMixer::BuildBusChain(CBuildContext& build, int32_t bus)
{
    const int32_t n = build.channelsPerBus;
    const std::string prefix = BusPrefix(bus);
    const size_t index = static_cast<size_t>(bus - 1);
    auto chain = MakeChain(kBusMappings, 4 * n, n);
    const CStringInfo nickname("Nickname", nullptr, kDefaultNickname);
    // The chain's own string feeds both network filters. The group later ties it to its single
    // nickname, so the busses share one name.
    const int32_t nicknameString = chain->AddString(&nickname);
    // One parameter drives the scope input of both filters, so a bus's two directions can't differ
    // in scope.
    const int32_t scope =
        AddOwnParam(*chain, MakeEnumParam(prefix + "Scope", kParamTypeInteger, 1.0, 2.0, 2.0,
                                          "Local Machine;Network", &build.lockedOff));
    AddPairSelector(*chain, n, kOthersPairs);
    busLatencyFilters[index] = new CCorvexLatencyFilter(2, 2);
    AddHardWired(*chain, busLatencyFilters[index]);

    auto* sender = new CNetworkClientFilter(n);
    sendFilters[index] = sender;
    sender->SetLatencyWatch(&networkLatencyMoves);
    // Kept because the clock input is mapped after the receiver has been added, when the
    // last-filter calls no longer reach the sender.
    const int32_t senderItem = chain->AddFilter(sender, true);
    (void)chain->SetLastFilterParamMapping(kSendScope, scope, 1.0, 0.0);
    // The bus chains are built by identical steps, so the indices kept in the busChain members
    // hold for each bus, whichever pass wrote them last.
    busChainSendParam =
        MapParamAs(*chain, kSendSwitch, MakeBoolean(prefix + "Send", 0.0, &build.lockedOff));
    (void)MapParamAs(*chain, kSendPort, MakePort(prefix + "Send Port", bus, &build.lockedOff));
    for (const int32_t input : {kSendPacket, kSendCompression})
        (void)chain->AddLastFilterParamMapping(input, prefix.c_str(), nullptr, &build.lockedOff);
    (void)chain->SetLastFilterParamValue(kSendAudio, 1.0);
    (void)chain->SetLastFilterParamValue(kSendMIDI, 0.0);
    busChainSendLatencyParam = chain->AddLastFilterParamMapping(kSendLatencyComp, prefix.c_str(),
                                                                nullptr, &build.lockedOff);
    (void)chain->AddLastFilterOutputStringsMappings(nullptr, nullptr);
    (void)chain->SetLastFilterStringMapping(0, nicknameString);
    // Where the bus sends belongs to the instance, not to a preset: a preset's load keeps it.
    const CStringInfo hostname("Hostname", nullptr, "", &build.lockedOn);
    (void)chain->AddLastFilterStringMapping(1, &hostname);

    auto* receiver = new CNetworkServerFilter(n, kUPnPDescription);
    receiveFilters[index] = receiver;
    receiver->SetLatencyWatch(&networkLatencyMoves);
    // The sender is given the address of the receiver's latency, so the receiver has to exist by
    // now and must last as long as the sender uses it; the two share one chain.
    sender->SetPairedReceiver(&receiver->GetServerLatency());
    (void)chain->AddFilter(receiver, true);
    (void)chain->SetLastFilterParamMapping(kReceiveScope, scope, 1.0, 0.0);
    busChainReceiveParam =
        MapParamAs(*chain, kReceiveSwitch, MakeBoolean(prefix + "Receive", 0.0, &build.lockedOff));
    (void)MapParamAs(*chain, kReceivePort, MakePort(prefix + "Rcv Port", bus, &build.lockedOff));
    (void)chain->AddLastFilterParamMapping(kReceiveBuffer, prefix.c_str(), nullptr,
                                           &build.lockedOff);
    // Remembered so that the group can tie it to its single Resampling parameter instead of
    // publishing one per bus.
    const int32_t resampling = chain->AddLastFilterParamMapping(kReceiveResampling, prefix.c_str(),
                                                                nullptr, &build.lockedOff);
    CParamInfo driftComp =
        Renamed(receiver->GetInputParamsInfo().GetAt(kReceiveDriftComp),
                prefix + receiver->GetInputParamsInfo().GetAt(kReceiveDriftComp).GetName(),
                &build.lockedOff);
    // Changes the copy alone: the published default becomes 1 while the filter's own description
    // stays as it was.
    driftComp.SetDefault(1.0);
    (void)MapParamAs(*chain, kReceiveDriftComp, driftComp);
    (void)chain->AddLastFilterParamMapping(kReceiveDropoutsReset, prefix.c_str(), nullptr,
                                           &build.lockedOff);
    (void)MapParamAs(*chain, kReceiveUPnP,
                     Renamed(receiver->GetInputParamsInfo().GetAt(kReceiveUPnP),
                             prefix + "UPnP Redirect", &build.lockedOff));
    busChainReceiveLatencyParam =
        chain->AddLastFilterParamMapping(kReceiveLatencyComp, prefix.c_str(), nullptr, nullptr);
    (void)chain->AddLastFilterOutputStringsMappings(prefix.c_str(), nullptr);
    (void)chain->SetLastFilterStringMapping(0, nicknameString);
    (void)chain->AddLastFilterSecondOutputParamsMappings(prefix.c_str(), nullptr);
    const int32_t firstReadout = chain->GetOutputParamsInfo().GetCount();
    (void)chain->AddLastFilterOutputParamsMappings(prefix.c_str(), nullptr);
    // The two counts enclose this filter's read-outs: with 4 outputs before and 9 after, they are
    // 4 to 8, the end being excluded.
    const int32_t endReadout = chain->GetOutputParamsInfo().GetCount();

    (void)chain->AddFilterParamMapping(senderItem, kSendClock, prefix.c_str(), nullptr,
                                       &build.lockedOff);

    CGain::Create trim;
    trim.channelsCount = n;
    trim.minimumDb = -40.0;
    trim.maximumDb = 40.0;
    AddHardWired(*chain, new CGain(trim));
    (void)MapParamAs(*chain, 0, Renamed(*build.trim, prefix + "Trim", &build.lockedOff));
    AddHardWired(*chain, CreateRecorder(build, kSelfChain + bus));
    (void)MapParamAs(*chain, 0, MakeBoolean(prefix + "Arm", 0.0, &build.lockedOff, kOffArmed));
    (void)chain->AddLastFilterStringMapping(1, nullptr);
    (void)chain->AddFilter(CreateSlotChain(), true);
    chain->SetLastFilterInitConfig(&CStereoIOAudioInitConfig::GetInstance());
    (void)chain->AddLastFilterMappings(prefix.c_str(), nullptr);
    AddPan(*chain, prefix, &build.lockedOff);
    AddFader(*chain, n, prefix, &build.lockedOff);
    busChainMuteParam = AddMute(*chain, n, prefix + "Mute", &build.lockedOff);
    (void)AddOwnParam(*chain, MakeBoolean(prefix + "Solo", 0.0, &build.lockedOff));
    (void)AddOwnParam(*chain, MakeReserved(prefix + "Reserved1"));
    AddMeter(*chain, n);

    chains[static_cast<size_t>(kSelfChain + bus)] = chain.get();
    // Both counts are read while chain still holds the object; after release() the pointer is
    // null.
    const int32_t paramsCount = chain->GetInputParamsInfo().GetCount();
    const int32_t stringsCount = chain->GetInputStringsInfo().GetCount();
    (void)busGroup->AddFilter(chain.release(), true);
    // Busses counts Self as the first, hence bus and not bus - 1 as the threshold. At the default
    // 2, bus 1 runs (2 > 1) and bus 2 is bypassed (2 > 2 fails).
    busGroup->SetLastFilterBypassParam(build.bussesParam, AboveThreshold(bus));
    // Resampling gets no entry of its own, so behind it the group's indices fall one further back
    // against the chain's. That is why published, not param, is recorded for the hidden latency
    // entries.
    for (int32_t param = 0; param < paramsCount; ++param)
    {
        if (param == resampling)
            (void)busGroup->SetLastFilterParamMapping(param, build.resamplingParam, 1.0, 0.0);
        else
        {
            const int32_t published = busGroup->AddLastFilterParamMapping(param, nullptr);
            if (param == busChainSendLatencyParam || param == busChainReceiveLatencyParam)
                build.hiddenBusGroupParams.push_back(published);
        }
    }
    for (int32_t text = 0; text < stringsCount; ++text)
    {
        if (text == nicknameString)
            (void)busGroup->SetLastFilterStringMapping(text, build.nicknameString);
        else
            (void)busGroup->AddLastFilterStringMapping(text, nullptr);
    }
    (void)busGroup->AddLastFilterCustomPropertiesMappings(nullptr, nullptr);
    (void)busGroup->AddLastFilterSecondOutputParamsMappings(nullptr, nullptr);
    (void)busGroup->AddLastFilterOutputStringsMappings(nullptr, nullptr);
    for (int32_t readout = firstReadout; readout < endReadout; ++readout)
        build.busReadouts.push_back(busGroup->AddLastFilterOutputParamMapping(readout, nullptr));
}

// The sequence is bound by use: busGroup is set before the Self chain is built, and resampling,
// Busses and nickname exist before the network busses, which link to their indices.
void CNetMixer::BuildBusGroup(CBuildContext& build)
{
    const int32_t n = build.channelsPerBus;
    // One item for each network bus, one for Self and one for the summer.
    auto group = std::make_unique<CMultiCoreFilterParallelizer>(kNetworkBussesCount + 2, nullptr);
    group->ReserveMappings(kBusGroupMappings);
    group->SetProcessInfo(CProcessInfo(4 * n, 2 * n));
    busGroup = group.get();
    BuildSelfChain(build);
    build.resamplingParam =
        AddOwnParam(*group, MakeEnumParam("Resampling", kParamTypeInteger, 0.0, 2.0, 0.0,
                                          "Fast;Medium;Best", nullptr));
    // The lowest count, 1, leaves Self alone; the highest adds the whole set of network busses.
    build.bussesParam = AddOwnParam(*group, MakeCountParam("Busses", 1.0, kNetworkBussesCount + 1,
                                                           2.0, "bus", "busses", &build.lockedOff));
    // Who the instance is: a preset's load keeps it, as it keeps each bus's host name.
    const CStringInfo nickname("Nickname", nullptr, kDefaultNickname, &build.lockedOn);
    build.nicknameString = group->AddString(&nickname);
    for (int32_t bus = 1; bus <= kNetworkBussesCount; ++bus)
        BuildBusChain(build, bus);
    build.busLatencyCompParam =
        AddOwnParam(*group, MakeBoolean("Latency Comp", 0.0, &build.lockedOff));
    // Joins the two latency entries of each bus, so with seven busses the list holds 15 indices
    // that the mixer leaves out.
    build.hiddenBusGroupParams.push_back(build.busLatencyCompParam);

    CMultiBusSummer::CConfig summerConfig;
    summerConfig.channelsPerBus = n;
    // Inputs follow the order in which the branches were added: Self is input 0 and bus 1 is input
    // 1.
    summerConfig.inputsCount = kNetworkBussesCount + 1;
    summerConfig.outputBusesCount = 2;
    // Without groups there are just the routes to link, two per input; the strip summer, with one
    // group, has a further input per strip.
    summerConfig.groupsCount = 0;
    summerConfig.allRoutesOn = true;
    const int32_t firstSummerParam = group->GetInputParamsInfo().GetCount();
    (void)group->AddSummingFilter(new CMultiBusSummer(summerConfig), true);
    group->SetLastFilterInitConfig(&CHardWiredInitConfig::GetInstance());
    (void)group->AddLastFilterParamsMappings(nullptr, nullptr, nullptr);

    busGroupItem = AddFilter(group.release(), true);
    SetLastFilterInitConfig(&CHardWiredInitConfig::GetInstance());
    for (int32_t param = 0; param < firstSummerParam; ++param)
    {
        // Hidden entries take no mixer index, so those after them move up; a change to the hidden
        // list renumbers the mixer's later parameters.
        if (std::find(build.hiddenBusGroupParams.begin(), build.hiddenBusGroupParams.end(),
                      param) == build.hiddenBusGroupParams.end())
            (void)AddLastFilterParamMapping(param, nullptr);
    }
    // The summer follows mixer parameters that are published later: linked by index.
    for (int32_t route = 0; route < 2 * (kNetworkBussesCount + 1); ++route)
        LinkByIndex(busGroupItem, firstSummerParam + route, kFirstBusRouteParam + route);
    (void)AddLastFilterStringsMappings(nullptr, nullptr);
    (void)AddLastFilterCustomPropertiesMappings(nullptr, nullptr);
    (void)AddLastFilterSecondOutputParamsMappings(nullptr, nullptr);
    (void)AddLastFilterOutputStringsMappings(nullptr, nullptr);
}

} // namespace PluginsFilters
