// Building the mixer: the three groups, their chains and summers, and the order in which their
// inputs and outputs are published, which hosts, presets and skins bind to by index.
#include "PluginsFilters/NetMixer.h"

#include "PluginsFilters/NetMixerBuildSupport.h"

#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/Filters/BrickwallLimiter.h"
#include "Mirren/Audio/DSP/Filters/BusSelector.h"
#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"
#include "Mirren/Audio/DSP/Filters/FaderGain.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/PeakMeter.h"
#include "Mirren/Audio/DSP/Filters/SimplePan.h"
#include "Mirren/Audio/DSP/Filters/StereoSpread.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/IO/FileRecorder.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"
#include "PluginsFilters/CorvexLatencyFilter.h"
#include "PluginsFilters/HardWiredInitConfig.h"
#include "PluginsFilters/MultiBusSummer.h"
#include "PluginsFilters/NetMixerEndpoint.h"
#include "PluginsFilters/NetMixerRetiredValues.h"
#include "PluginsFilters/PluginsChainFactory.h"
#include "PluginsFilters/StereoIOAudioInitConfig.h"

#include <memory>
#include <string>

namespace PluginsFilters
{

namespace
{

using namespace Mirren::Audio::DSP;
using namespace Mirren::Audio::DSP::Filters;
using namespace Mirren::DataModel::Objects;
using namespace NetMixerBuild;

constexpr const char* kVendor = "Halvern Audio";
constexpr const char* kProductFolder = "Halvern's Corvex";
constexpr const char* kRecordingsFolder = "Recordings";
// The sub-folder text of a take: the time stamp (19 characters) and room for a suffix.
constexpr int32_t kSubFolderCapacity = 27;
// Mapping room reserved ahead, so that building does not grow the tables again and again.
constexpr int32_t kMixerMappings = 88;
constexpr int32_t kStripMappings = 16;

} // namespace

// The steps run in a fixed order: layouts first, then the mixer's own parameters, the strip, bus
// and output groups, and the remaining entries. Entries are numbered as they are added, so moving
// a step renumbers what follows it.
CNetMixer::CNetMixer(bool masterRecording, int32_t inputChannels, int32_t channelsPerBus)
    : CFilterChain(3), retiredValues(std::make_unique<CNetMixerRetiredValues>()),
      endpoint(std::make_unique<CNetMixerEndpoint>(kChainsCount)),
      masterRecording(masterRecording)
{
    static const CFilterProductInfo info(kVendor, "Corvex", "1.2", "(c) 2026 Halvern Audio",
                                         "Network Mixer", 13, "");
    SetProductInfo(&info);
    // Comes before the groups because CreateSlotChain reads the mixer's process info, which this
    // call sets.
    BuildConfigurations(inputChannels, channelsPerBus);
    ReserveMappings(kMixerMappings);

    CBuildContext build;
    build.inputChannels = inputChannels;
    build.channelsPerBus = channelsPerBus;
    build.lockedOn.SetLockedDefault(true);
    // What a preset's load keeps (who the instance is, where it sends), an undo step keeps too:
    // a change of it is no step of its own, so no step may take it back.
    build.lockedOn.SetLockContext("Preset;Undo", false);
    build.lockedOff.SetLockedDefault(false);
    // Starts as null so that the delete[] below does nothing if the call fails without setting it.
    // On failure recordingsFolder stays empty and building goes on.
    char* documents = nullptr;
    if (Mirren::System::GetProductDocumentsFolder(kVendor, kProductFolder, &documents, true) ==
        Mirren::System::kFolderResultOk)
    {
        build.recordingsFolder = documents;
        Mirren::System::AppendPathComponent(build.recordingsFolder, kRecordingsFolder);
    }
    delete[] documents;
    utcOffsetSeconds.store(GetLocalUtcOffsetSeconds(), std::memory_order_relaxed);
    StampRecordingTime();
    slotList.reserve(kChainsCount * kSlotsPerChain + 1);

    (void)AddOwnParam(*this, MakeBoolean("Spillover", 0.0, &build.lockedOn));
    (void)AddOwnParam(*this, MakeBoolean("Multicore", 0.0, nullptr));
    // The strip group must come first: it fills build.trim from its first gain, and
    // BuildSelfChain, reached through BuildBusGroup, dereferences that description.
    BuildStripGroup(build);
    BuildBusGroup(build);
    BuildOutputGroup(build);
    BuildMixerEntries(build);
}

// Registers one layout for each pairing of an output count (master alone, or master and aux) with
// a number of used input buses. 16 input channels at 2 per bus make 8 buses and so 16 layouts,
// from 2 in and 2 out to 16 in and 4 out.
void CNetMixer::BuildConfigurations(int32_t inputChannels, int32_t channelsPerBus)
{
    CProcessInfo processInfo;
    // A zero bus width gives no input buses, and so no layouts, instead of a division by zero.
    // Channels that don't fill a whole bus are dropped: 5 channels at 2 per bus make 2 buses.
    const int32_t inputBuses = channelsPerBus > 0 ? inputChannels / channelsPerBus : 0;
    const CBusInfo outputBuses[2] = {CBusInfo("Master", 0, channelsPerBus),
                                     CBusInfo("Aux", channelsPerBus, channelsPerBus)};
    std::vector<CBusInfo> inputs;
    for (int32_t bus = 0; bus < inputBuses; ++bus)
        inputs.emplace_back(nullptr, bus * channelsPerBus, channelsPerBus);
    for (int32_t outputs = 1; outputs <= 2; ++outputs)
    {
        for (int32_t used = 1; used <= inputBuses; ++used)
        {
            (void)processInfo.AddIOConfiguration(
                CIOConfiguration(used * channelsPerBus, outputs * channelsPerBus, nullptr, nullptr,
                                 nullptr, used, outputs, inputs.data(), outputBuses));
        }
    }
    processInfo.GetInputsInfo().SetCount(inputChannels, false);
    processInfo.GetOutputsInfo().SetCount(2 * channelsPerBus, false);
    SetProcessInfo(processInfo);
}

// Ties an input of an item already added to a mixer parameter's index, with factor 1 and offset 0
// so that the value arrives unchanged. The parameter need not exist yet, so source must equal the
// index it gets once published. Neither index is checked here.
void CNetMixer::LinkByIndex(int32_t item, int32_t input, int32_t source)
{
    CFilterParamMapper& mapper = GetItem(item).paramMappers[static_cast<size_t>(input)];
    mapper.source = source;
    mapper.factor = 1.0;
    mapper.offset = 0.0;
}

void CNetMixer::AppendSlot(CHostedPluginSlot& slot)
{
    slotList.push_back(&slot);
}

// Needs the mixer's process info to be set already. The chains made here share the endpoint's one
// router.
IFilter* CNetMixer::CreateSlotChain()
{
    return CreatePluginsChain(*this, *GetProcessInfo(), &endpoint->router, kSlotsPerChain, true);
}

// Names the take by the chain's index: strips come first, then Self, the network busses, master
// and aux. Index 0 gives "IN1 " and kSelfChain + 3 gives "B3 ", both with the prefix's trailing
// space.
IFilter* CNetMixer::CreateRecorder(CBuildContext& build, int32_t chain)
{
    CFileRecorder::Config config;
    config.channelsCount = static_cast<uint32_t>(build.channelsPerBus);
    if (chain < kSelfChain)
        config.fileName = StripPrefix(chain + 1).c_str();
    else if (chain == kSelfChain)
        config.fileName = "Self";
    else if (chain < kMasterChain)
        config.fileName = BusPrefix(chain - kSelfChain).c_str();
    else
        config.fileName = chain == kMasterChain ? "Master" : "Aux";
    config.directory = build.recordingsFolder;
    config.subFolderCapacity = kSubFolderCapacity;
    auto* recorder = new CFileRecorder(config);
    recorders[static_cast<size_t>(chain)] = recorder;
    return recorder;
}

// Each strip chain sees the whole input, picks its channels and processes them; the summer then
// mixes the strips. The last-filter calls and MapParamAs act on the filter added last, so they
// must stay behind its own AddFilter or AddHardWired and ahead of the next one.
void CNetMixer::BuildStripGroup(CBuildContext& build)
{
    const int32_t n = build.channelsPerBus;
    auto group = std::make_unique<CMultiCoreFilterParallelizer>(kStripsCount + 1, nullptr);
    // 4n channels leave the group as two sets of 2n, of which a bus-group chain picks one. With 2
    // channels per bus that is 8 channels in two sets of 4.
    group->SetProcessInfo(CProcessInfo(build.inputChannels, 4 * n));
    const int32_t inputsParam =
        AddOwnParam(*group, MakeCountParam("Inputs", 1.0, kStripsCount, 1.0, "strip", "strips",
                                           &build.lockedOff));
    for (int32_t strip = 1; strip <= kStripsCount; ++strip)
    {
        const std::string prefix = StripPrefix(strip);
        auto chain = MakeChain(kStripMappings, build.inputChannels, n);
        CChannelsSelector::Create selector;
        selector.inputsCount = build.inputChannels;
        selector.outputsCount = n;
        selector.hasChannelsParam = true;
        auto* const channels = new CChannelsSelector(selector);
        AddHardWired(*chain, channels);
        (void)chain->AddLastFilterParamMapping(0, prefix.c_str(), nullptr, &build.lockedOff);
        // Named as the strip shows them: the channel its left (or only) side takes, and its right.
        const auto& selectorParams = channels->GetInputParamsInfo();
        (void)MapParamAs(*chain, 1,
                         Renamed(selectorParams.GetAt(1), prefix + "Left Input", &build.lockedOff));
        (void)MapParamAs(
            *chain, 2, Renamed(selectorParams.GetAt(2), prefix + "Right Input", &build.lockedOff));

        CGain::Create trim;
        trim.channelsCount = n;
        trim.minimumDb = -40.0;
        trim.maximumDb = 40.0;
        trim.textFormat = "%+.2f";
        auto* gain = new CGain(trim);
        AddHardWired(*chain, gain);
        // Copied once from the first strip's gain, then renamed for the later strips and for the
        // bus group, so that their trims share its range and signed text, such as "+3.50".
        if (build.trim == nullptr)
            build.trim = std::make_unique<CParamInfo>(gain->GetInputParamsInfo().GetAt(0));
        (void)MapParamAs(*chain, 0, Renamed(*build.trim, prefix + "Trim", &build.lockedOff));

        (void)chain->AddFilter(CreateSlotChain(), true);
        chain->SetLastFilterInitConfig(&CStereoIOAudioInitConfig::GetInstance());
        (void)chain->AddLastFilterMappings(prefix.c_str(), nullptr);

        // The recorder stands after the plugin slots but before pan, fader and mute, so a take
        // holds the processed sound at its unfaded level. strip - 1 turns the strip number into
        // the zero-based chain index.
        AddHardWired(*chain, CreateRecorder(build, strip - 1));
        (void)MapParamAs(*chain, 0, MakeBoolean(prefix + "Arm", 0.0, &build.lockedOff, kOffArmed));
        (void)chain->AddLastFilterStringMapping(1, nullptr);

        AddPan(*chain, prefix, &build.lockedOff);
        AddFader(*chain, n, prefix, &build.lockedOff);
        // Overwritten on each pass with the same value, as the strips are built by the same
        // sequence of calls; one index therefore serves for each strip chain.
        stripChainMuteParam = AddMute(*chain, n, prefix + "Mute", &build.lockedOff);
        (void)AddOwnParam(*chain, MakeBoolean(prefix + "Solo", 0.0, &build.lockedOff));
        (void)AddOwnParam(*chain, MakeReserved(prefix + "Reserved"));
        AddMeter(*chain, n);

        chains[static_cast<size_t>(strip - 1)] = chain.get();
        (void)group->AddFilter(chain.release(), true);
        // Strip s runs while Inputs is above s - 1. At 3, strips 1 to 3 run (3 > 2 holds for the
        // third) and strip 4 is bypassed, as 3 > 3 fails.
        group->SetLastFilterBypassParam(inputsParam, AboveThreshold(strip - 1));
        (void)group->AddLastFilterMappings(nullptr, nullptr);
    }

    CMultiBusSummer::CConfig summerConfig;
    summerConfig.channelsPerBus = n;
    summerConfig.inputsCount = kStripsCount;
    summerConfig.outputBusesCount = 2;
    summerConfig.groupsCount = 1;
    summerConfig.allRoutesOn = true;
    // Read before the summer is added, so it is the index its first parameter gets in the group.
    // It splits the mapping below: parameters under it are published, those from it on are linked.
    const int32_t firstSummerParam = group->GetInputParamsInfo().GetCount();
    (void)group->AddSummingFilter(new CMultiBusSummer(summerConfig), true);
    group->SetLastFilterInitConfig(&CHardWiredInitConfig::GetInstance());
    (void)group->AddLastFilterParamsMappings(nullptr, nullptr, nullptr);

    stripGroup = group.get();
    stripGroupItem = AddFilter(group.release(), true);
    SetLastFilterInitConfig(&CHardWiredInitConfig::GetInstance());
    for (int32_t param = 0; param < firstSummerParam; ++param)
        (void)AddLastFilterParamMapping(param, nullptr);
    // The summer follows mixer parameters that are published later: linked by index.
    for (int32_t route = 0; route < 2 * kStripsCount; ++route)
        LinkByIndex(stripGroupItem, firstSummerParam + route, kFirstStripRouteParam + route);
    // These inputs follow the routes, two of which belong to each strip. With 8 strips the routes
    // fill summer inputs 0 to 15 and these take 16 to 23.
    for (int32_t strip = 0; strip < kStripsCount; ++strip)
        LinkByIndex(stripGroupItem, firstSummerParam + 2 * kStripsCount + strip,
                    kFirstTimingParam + strip);
    (void)AddLastFilterStringsMappings(nullptr, nullptr);
    (void)AddLastFilterCustomPropertiesMappings(nullptr, nullptr);
    (void)AddLastFilterSecondOutputParamsMappings(nullptr, nullptr);
    (void)AddLastFilterOutputStringsMappings(nullptr, nullptr);
}

} // namespace PluginsFilters
