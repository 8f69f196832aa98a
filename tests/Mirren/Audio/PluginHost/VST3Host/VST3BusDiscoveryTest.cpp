// Finding a hosted VST3 plug-in's I/O configurations, over a plug-in double whose buses follow
// the arrangements it accepts and which counts the arrangements offered to it.
#include "Mirren/Audio/PluginHost/VST3Host/VST3BusDiscovery.h"

#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::kResultOk;
using Steinberg::kResultFalse;
using Steinberg::Vst::BusDirection;
using Steinberg::Vst::BusInfo;
using Steinberg::Vst::SpeakerArrangement;

// An arrangement is a bit mask with one bit per speaker, so the number of set bits is the number
// of channels. Here a single bit is set, which makes one channel; kStereo sets two bits, which
// makes two.
constexpr SpeakerArrangement kMono = 0x80000;
constexpr SpeakerArrangement kStereo = 0x3;

// One bus as the double currently holds it. The arrangement changes with each accepted offer,
// while the name and the default-active flag stay as the test gave them.
struct SBus
{
    std::string name;
    SpeakerArrangement arrangement;
    bool isDefaultActive;
};

// Whether the plug-in takes these arrangements (inputs, outputs).
using CAcceptance = std::function<bool(const std::vector<SpeakerArrangement>&,
                                       const std::vector<SpeakerArrangement>&)>;

// The component and the audio processor of one plug-in. A bus reports the channels of its
// current arrangement; an accepted offer becomes the current arrangements.
class CBusesDouble final : public Steinberg::Vst::IComponent, public Steinberg::Vst::IAudioProcessor
{
public:
    // Inside the parentheses each name means the parameter, outside it the member, so the
    // arguments are moved into the fields of the same name.
    CBusesDouble(std::vector<SBus> inputs, std::vector<SBus> outputs, CAcceptance accepts)
        : inputs(std::move(inputs)), outputs(std::move(outputs)), accepts(std::move(accepts))
    {
    }

    // Counts each call of setBusArrangements, refused ones too, so a test can check how much
    // probing took place.
    int offers = 0;
    // What getBusCount answers for audio inputs, and what every bus claims, instead of the
    // real counts, when set.
    std::optional<int32> claimedInputs;
    std::optional<int32> claimedChannels;
    // Makes getBusInfo fail for every bus, while getBusCount still counts the buses and
    // getBusArrangement still answers for them.
    bool isInfoRefused = false;

    // No other interface can be reached from here, which is why the tests pass the same object
    // twice, once as the component and once as the processor.
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // References are not counted: the tests keep the double on the stack, and release must never
    // delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API initialize(Steinberg::FUnknown*) override { return kResultOk; }
    tresult PLUGIN_API terminate() override { return kResultOk; }
    tresult PLUGIN_API getControllerClassId(Steinberg::TUID) override { return kResultFalse; }
    tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode) override { return kResultOk; }
    int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, BusDirection direction) override
    {
        // Any media type other than audio has one bus in each direction. This is where the single
        // event input expected by the first test comes from.
        if (type != Steinberg::Vst::kAudio)
            return 1;
        // Tests whether a claim is set, not its value, so a claim of -2 is passed on unchanged.
        // The claim leaves the real list alone: getBusInfo still refuses an index beyond the buses
        // that exist.
        if (direction == Steinberg::Vst::kInput && claimedInputs)
            return *claimedInputs;
        return static_cast<int32>(Side(direction).size());
    }
    tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType, BusDirection direction, int32 index,
                                  BusInfo& info) override
    {
        const std::vector<SBus>& side = Side(direction);
        // The range check comes before any indexing below, and a refused call leaves info
        // untouched.
        if (index < 0 || index >= static_cast<int32>(side.size()) || isInfoRefused)
            return kResultFalse;
        info = BusInfo{};
        info.mediaType = Steinberg::Vst::kAudio;
        info.direction = direction;
        // Without a claim the count follows the current arrangement: 0x3F has six bits set and
        // gives 6 channels, kStereo gives 2. After an accepted offer the same bus therefore
        // reports a different width.
        info.channelCount = claimedChannels
                                ? *claimedChannels
                                : std::popcount(side[static_cast<size_t>(index)].arrangement);
        // Copies the name character by character without a terminator; the zeroed info above
        // supplies it. Names given to the double must be plain ASCII and shorter than the fixed
        // name array of BusInfo.
        for (size_t unit = 0; unit < side[static_cast<size_t>(index)].name.size(); ++unit)
            info.name[unit] = static_cast<char16_t>(side[static_cast<size_t>(index)].name[unit]);
        info.flags = side[static_cast<size_t>(index)].isDefaultActive ? BusInfo::kDefaultActive : 0;
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&,
                                      Steinberg::Vst::RoutingInfo&) override
    {
        return kResultFalse;
    }
    // Succeeds without recording anything, so activating a bus changes neither its reported flags
    // nor its arrangement.
    tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType, BusDirection, int32,
                                   Steinberg::TBool) override
    {
        return kResultOk;
    }
    tresult PLUGIN_API setActive(Steinberg::TBool) override { return kResultOk; }
    tresult PLUGIN_API setState(Steinberg::IBStream*) override { return kResultOk; }
    tresult PLUGIN_API getState(Steinberg::IBStream*) override { return kResultOk; }

    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* ins, int32 insCount,
                                          SpeakerArrangement* outs, int32 outsCount) override
    {
        // Counted before the decision, so that refused offers are included.
        ++offers;
        std::vector<SpeakerArrangement> offeredIns(ins, ins + insCount);
        std::vector<SpeakerArrangement> offeredOuts(outs, outs + outsCount);
        // The decision covers both sides at once and comes before any change: a refused offer
        // leaves every bus with the arrangement it had.
        if (!accepts(offeredIns, offeredOuts))
            return kResultFalse;
        // The loops run over the double's own buses, not over the offered counts, so an accepted
        // offer must hold at least one arrangement for each existing bus on both sides.
        for (size_t index = 0; index < inputs.size(); ++index)
            inputs[index].arrangement = offeredIns[index];
        for (size_t index = 0; index < outputs.size(); ++index)
            outputs[index].arrangement = offeredOuts[index];
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection direction, int32 index,
                                         SpeakerArrangement& arrangement) override
    {
        const std::vector<SBus>& side = Side(direction);
        if (index < 0 || index >= static_cast<int32>(side.size()))
            return kResultFalse;
        arrangement = side[static_cast<size_t>(index)].arrangement;
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32) override { return kResultOk; }
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup&) override
    {
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(Steinberg::TBool) override { return kResultOk; }
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData&) override { return kResultOk; }
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return 0; }

private:
    // Returns the live list rather than a copy, so callers see the arrangements of the latest
    // accepted offer. Every direction other than input means the outputs.
    std::vector<SBus>& Side(BusDirection direction)
    {
        return direction == Steinberg::Vst::kInput ? inputs : outputs;
    }

    std::vector<SBus> inputs;
    std::vector<SBus> outputs;
    CAcceptance accepts;
};

// Every offered bus that is in use has this arrangement.
CAcceptance AcceptsOnly(SpeakerArrangement arrangement)
{
    return [arrangement](const std::vector<SpeakerArrangement>& ins,
                         const std::vector<SpeakerArrangement>& outs) {
        for (const auto* side : {&ins, &outs})
        {
            for (SpeakerArrangement offered : *side)
            {
                // An arrangement of 0 stands for a bus that is not in use and passes. With kStereo
                // wanted, the inputs {0x3, 0} pass, whereas {0x3, 0x80000} are refused because of
                // the mono bus.
                if (offered != 0 && offered != arrangement)
                    return false;
            }
        }
        return true;
    };
}

// A configuration's buses as "name:first:channels" per side.
std::string Buses(const DSP::CBusInfos& buses)
{
    std::string text;
    for (int index = 0; index < buses.GetCount(); ++index)
    {
        const DSP::IBusInfo& bus = buses.GetAt(index);
        // The separator goes before every bus but the first, so two stereo buses in a row read
        // "Main:0:2 Side:2:2" and a side without buses gives an empty text.
        text += (index > 0 ? " " : "") + std::string(bus.GetName()) + ":" +
                std::to_string(bus.GetFirstChannel()) + ":" +
                std::to_string(bus.GetChannelsCount());
    }
    return text;
}

TEST(VST3BusDiscoveryTest, StereoOnlyEffectHasOneConfigurationFromSixtyFourOffers)
{
    CBusesDouble plugin({{"In", kStereo, true}}, {{"Out", kStereo, true}}, AcceptsOnly(kStereo));
    SVST3Buses buses;
    ASSERT_TRUE(DiscoverVST3Buses(plugin, plugin, buses));
    // Two buses with eight arrangements tried on each make 8 * 8 = 64 offers. All are made even
    // though only stereo is accepted.
    EXPECT_EQ(plugin.offers, 64);
    EXPECT_EQ(buses.audioInputs, 1);
    EXPECT_EQ(buses.audioOutputs, 1);
    EXPECT_EQ(buses.eventInputs, 1);
    const DSP::CIOConfigurations& configurations = buses.processInfo.GetIOConfigurations();
    // An assertion that ends the test, because the lines below read configuration 0.
    ASSERT_EQ(configurations.GetCount(), 1);
    EXPECT_EQ(Buses(configurations.GetAt(0).GetInputBusesInfo()), "In:0:2");
    EXPECT_EQ(Buses(configurations.GetAt(0).GetOutputBusesInfo()), "Out:0:2");
    EXPECT_EQ(configurations.GetAt(0).GetInputsInfo().GetCount(), 2);
    EXPECT_EQ(buses.processInfo.GetDefaultIOConfigurationIndex(), 0);
    ASSERT_EQ(buses.setups.size(), 1u);
    // A set-up lists the inputs first and then the outputs, so here entry 0 is "In" and entry 1 is
    // "Out".
    ASSERT_EQ(buses.setups[0].size(), 2u);
    EXPECT_TRUE(buses.setups[0][0].isActive);
    EXPECT_EQ(buses.setups[0][1].arrangement, kStereo);
}

TEST(VST3BusDiscoveryTest, EachAcceptedLayoutKeepsTheSetUpThatReproducesIt)
{
    // Any layout, as long as input and output match.
    CBusesDouble plugin({{"In", kStereo, true}}, {{"Out", kStereo, true}},
                        [](const auto& ins, const auto& outs) { return ins[0] == outs[0]; });
    SVST3Buses buses;
    ASSERT_TRUE(DiscoverVST3Buses(plugin, plugin, buses));
    const DSP::CIOConfigurations& configurations = buses.processInfo.GetIOConfigurations();
    // The default stereo one, then mono and 3 to 8 channels: stereo is found again and dropped.
    ASSERT_EQ(configurations.GetCount(), 8);
    ASSERT_EQ(buses.setups.size(), 8u);
    // Configuration 0 is the default stereo one, so the first layout added by probing is mono at
    // index 1 and the eight-channel one comes last at index 7. Each index picks the matching entry
    // in setups.
    EXPECT_EQ(Buses(configurations.GetAt(1).GetInputBusesInfo()), "In:0:1");
    EXPECT_EQ(buses.setups[1][0].arrangement, kMono);
    EXPECT_EQ(buses.setups[1][1].arrangement, kMono);
    EXPECT_EQ(Buses(configurations.GetAt(7).GetOutputBusesInfo()), "Out:0:8");
    // 0xFF has eight bits set, which agrees with the eight channels of the output bus above.
    EXPECT_EQ(buses.setups[7][1].arrangement, 0xFFu);
    // The main configuration is as wide as the widest one.
    EXPECT_EQ(buses.processInfo.GetOutputsInfo().GetCount(), 8);
}

TEST(VST3BusDiscoveryTest, SideChainThatIsNotDefaultActiveAppearsOnlyWhenProbed)
{
    CBusesDouble plugin({{"Main", kStereo, true}, {"Side", kStereo, false}},
                        {{"Out", kStereo, true}}, AcceptsOnly(kStereo));
    SVST3Buses buses;
    ASSERT_TRUE(DiscoverVST3Buses(plugin, plugin, buses));
    // Three buses with eight arrangements each give 512 combinations, and the one bus that is not
    // active by default doubles that to 1024.
    EXPECT_EQ(plugin.offers, 8 * 8 * 8 * 2);
    const DSP::CIOConfigurations& configurations = buses.processInfo.GetIOConfigurations();
    ASSERT_EQ(configurations.GetCount(), 2);
    EXPECT_EQ(Buses(configurations.GetAt(0).GetInputBusesInfo()), "Main:0:2");
    // The inactive side chain is missing from the described input buses but keeps its place in the
    // set-up, so set-up positions follow the plug-in's own bus order.
    EXPECT_FALSE(buses.setups[0][1].isActive);
    // "Main" takes channels 0 and 1, so "Side" starts at channel 2, and the two together make the
    // four inputs checked below.
    EXPECT_EQ(Buses(configurations.GetAt(1).GetInputBusesInfo()), "Main:0:2 Side:2:2");
    EXPECT_TRUE(buses.setups[1][0].isActive);
    EXPECT_TRUE(buses.setups[1][1].isActive);
    EXPECT_EQ(buses.setups[1][1].arrangement, kStereo);
    EXPECT_EQ(configurations.GetAt(1).GetInputsInfo().GetCount(), 4);
}

TEST(VST3BusDiscoveryTest, InstrumentWithoutInputsHasNoInputBusAnywhere)
{
    CBusesDouble plugin({}, {{"Main", kStereo, true}, {"Aux", kStereo, false}},
                        [](const auto&, const auto&) { return true; });
    SVST3Buses buses;
    ASSERT_TRUE(DiscoverVST3Buses(plugin, plugin, buses));
    // Without inputs only the two outputs multiply: 8 * 8, doubled for "Aux", which is not active
    // by default, makes 128.
    EXPECT_EQ(plugin.offers, 8 * 8 * 2);
    const DSP::CIOConfigurations& configurations = buses.processInfo.GetIOConfigurations();
    // More than one configuration is required so that the loop also covers layouts found by
    // probing, not just the default one.
    ASSERT_GT(configurations.GetCount(), 1);
    for (int index = 0; index < configurations.GetCount(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(configurations.GetAt(index).GetInputBusesInfo().GetCount(), 0);
        EXPECT_EQ(configurations.GetAt(index).GetInputsInfo().GetCount(), 0);
        // Only the two outputs have entries, so in this plug-in entry 0 belongs to "Main".
        EXPECT_EQ(buses.setups[static_cast<size_t>(index)].size(), 2u);
    }
}

TEST(VST3BusDiscoveryTest, PluginRefusingEveryArrangementKeepsItsDefault)
{
    CBusesDouble plugin({{"In", 0x3F, true}}, {{"Out", 0x3F, true}},
                        [](const auto&, const auto&) { return false; });
    SVST3Buses buses;
    ASSERT_TRUE(DiscoverVST3Buses(plugin, plugin, buses));
    // The default configuration comes from the arrangements the plug-in already has, so it
    // survives although every offer is refused. Its six channels are the six set bits of 0x3F.
    ASSERT_EQ(buses.processInfo.GetIOConfigurations().GetCount(), 1);
    EXPECT_EQ(Buses(buses.processInfo.GetIOConfigurations().GetAt(0).GetOutputBusesInfo()),
              "Out:0:6");
    EXPECT_EQ(buses.setups[0][0].arrangement, 0x3Fu);
}

TEST(VST3BusDiscoveryTest, BusesWithoutInformationAreInactiveAndUndescribed)
{
    CBusesDouble plugin({{"In", kStereo, true}}, {{"Out", kStereo, true}},
                        [](const auto&, const auto&) { return false; });
    plugin.isInfoRefused = true;
    SVST3Buses buses;
    ASSERT_TRUE(DiscoverVST3Buses(plugin, plugin, buses));
    ASSERT_EQ(buses.processInfo.GetIOConfigurations().GetCount(), 1);
    EXPECT_EQ(buses.processInfo.GetIOConfigurations().GetAt(0).GetInputBusesInfo().GetCount(), 0);
    // Both buses were still counted, so each has a set-up entry, marked inactive although the
    // double holds them as default active.
    EXPECT_FALSE(buses.setups[0][0].isActive);
    EXPECT_FALSE(buses.setups[0][1].isActive);
}

TEST(VST3BusDiscoveryTest, ImplausibleClaimsMakeThePluginUnusable)
{
    // An empty optional leaves the real answer in place. Only inputs have a count that can be
    // claimed, so the case of too many outputs really builds 17 buses.
    const struct
    {
        const char* name;
        std::vector<SBus> outputs;
        std::optional<int32> claimedInputs;
        std::optional<int32> claimedChannels;
    } kCases[] = {
        {"17 input buses", {{"Out", kStereo, true}}, 17, {}},
        {"negative bus count", {{"Out", kStereo, true}}, -2, {}},
        {"17 output buses", std::vector<SBus>(17, SBus{"Out", kStereo, true}), {}, {}},
        {"a bus of 65 channels", {{"Out", kStereo, true}}, {}, 65},
        {"a bus of negative channels", {{"Out", kStereo, true}}, {}, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CBusesDouble plugin({}, c.outputs, [](const auto&, const auto&) { return true; });
        plugin.claimedInputs = c.claimedInputs;
        plugin.claimedChannels = c.claimedChannels;
        SVST3Buses buses;
        EXPECT_FALSE(DiscoverVST3Buses(plugin, plugin, buses));
        EXPECT_FALSE(buses.unusableReason.empty());
        // The reason must fit on a single line.
        EXPECT_EQ(buses.unusableReason.find('\n'), std::string::npos);
        // The claims are rejected before the first offer, so the plug-in is never asked to change
        // its arrangements, and no configuration is left behind, not even a default one.
        EXPECT_EQ(plugin.offers, 0);
        EXPECT_EQ(buses.processInfo.GetIOConfigurations().GetCount(), 0);
    }
}

} // namespace
} // namespace Mirren::Audio::VST3Host
