// The product mixer at run time: active strips and busses, solo, send and receive enables,
// latency compensation flags, synced inputs, the aux branch, the recording time stamp and a
// bus's gateway redirection as its read-out shows it.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/IO/TCPIO/AudioServerInterface.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/Audio/IO/TCPIO/UPnPDiscovery.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "NetMixerTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace PluginsFilters
{
namespace
{

using CFilterParamMapper = Mirren::Audio::DSP::CAggregateFilter::CFilterParamMapper;
using Mirren::Audio::DSP::Filters::CNetworkServerFilter;
using Mirren::Testing::CEffectTestDriver;
using Testing::kSilentDb;
using Testing::MeterPeakDb;

constexpr int kNetMixerControlBlock = 128;
// Offsets inside a bus's rows.
constexpr int kBusRcvPortOffset = 6;
constexpr int kBusUPnPRedirectOffset = 10;
// "uPnP Status" values.
constexpr double kUPnPDisabled = 0.0;
constexpr double kUPnPError = 3.0;

int StripParam(int strip, int offset)
{
    return CNetMixer::kFirstStripParam + CNetMixer::kStripParamsCount * strip + offset;
}

int BusParam(int bus, int offset)
{
    return CNetMixer::kFirstBusParam + CNetMixer::kBusParamsCount * bus + offset;
}

// "follows" for a sub-filter input fed from its exposed parameter, else the forced value.
std::string Mapping(const Mirren::Audio::DSP::CAggregateFilter& group, int branch, int input)
{
    const CFilterParamMapper* mapper = group.GetFilterParamMapper(branch, input);
    if (mapper == nullptr)
        return "none";
    if (mapper->factor == 1.0 && mapper->offset == 0.0)
        return "follows";
    return "forced " + std::to_string(static_cast<int>(mapper->offset));
}

class NetMixerControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.Initialize(4, 4, kNetMixerControlBlock);
        driver.SetInputSignal([](int channel, int sample)
                              { return channel < 2 ? 0.5f * std::sin(0.05f * sample) : 0.0f; });
    }

    void Run(const std::map<int, double>& params, int blocks = 3)
    {
        for (const auto& [index, value] : params)
            driver.SetParam(index, value);
        for (int block = 0; block < blocks; ++block)
            driver.Process(kNetMixerControlBlock);
    }

    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver{mixer};
};

TEST_F(NetMixerControlTest, SoloMutesTheOtherActiveStripsAndInactiveStripsStayIdle)
{
    // Strip 1's own mute switch is off and strip 3's on: solo decides for both.
    Run({{CNetMixer::kInputsParam, 3.0},
         {StripParam(1, CNetMixer::kStripSoloOffset), 1.0},
         {StripParam(2, 11), 1.0}});
    EXPECT_EQ(mixer.GetStripGroup()->GetActiveBranchCount(), 3);
    const struct
    {
        int strip;
        bool sounds;
    } kCases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {7, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.strip);
        if (c.sounds)
            EXPECT_GT(MeterPeakDb(mixer, c.strip), -7.0);
        else
            EXPECT_EQ(MeterPeakDb(mixer, c.strip), kSilentDb);
    }
    // Without solo every active strip follows its own switch again.
    Run({{StripParam(1, CNetMixer::kStripSoloOffset), 0.0}});
    for (int strip = 0; strip < 3; ++strip)
        EXPECT_EQ(Mapping(*mixer.GetStripGroup(), strip, mixer.GetStripMuteParam()), "follows");
}

TEST_F(NetMixerControlTest, BusSoloMutesSelfAndTheOtherActiveBusses)
{
    // Three active busses; bus 5 is inactive, and its solo counts for nothing.
    const struct
    {
        const char* name;
        bool selfSolo;
        int soloBus;
        const char* self;
        const char* busses[3];
    } kCases[] = {
        {"no solo", false, -1, "follows", {"follows", "follows", "follows"}},
        {"Self", true, -1, "follows", {"forced 1", "forced 1", "forced 1"}},
        {"bus 2", false, 1, "forced 1", {"forced 1", "follows", "forced 1"}},
        {"Self and bus 3", true, 2, "follows", {"forced 1", "forced 1", "follows"}},
        {"inactive bus 5", false, 4, "follows", {"follows", "follows", "follows"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::map<int, double> params{{CNetMixer::kBussesParam, 4.0},
                                     {CNetMixer::kSelfSoloParam, c.selfSolo ? 1.0 : 0.0}};
        for (int bus = 0; bus < CNetMixer::kNetworkBussesCount; ++bus)
            params[BusParam(bus, CNetMixer::kBusSoloOffset)] = bus == c.soloBus ? 1.0 : 0.0;
        Run(params, 1);
        const auto& group = *mixer.GetBusGroup();
        EXPECT_EQ(Mapping(group, 0, mixer.GetSelfMuteParam()), c.self);
        for (int bus = 0; bus < 3; ++bus)
            EXPECT_EQ(Mapping(group, bus + 1, mixer.GetBusMuteParam()), c.busses[bus]) << bus;
        // What the strips send to Self reaches the master only while Self is not muted by a
        // solo (the busses receive nothing), once the mute's fade of a few blocks is over.
        Run({}, 12);
        float peak = 0.0f;
        for (int sample = 0; sample < kNetMixerControlBlock; ++sample)
            peak = std::max(peak, std::fabs(driver.Output(0, sample)));
        if (std::string(c.self) == "follows")
            EXPECT_GT(peak, 0.1f);
        else
            EXPECT_EQ(peak, 0.0f);
    }
}

TEST_F(NetMixerControlTest, FewerBussesForceSendAndReceiveOffWithoutTouchingTheirValues)
{
    const auto& group = *mixer.GetBusGroup();
    Run({{CNetMixer::kBussesParam, 4.0}}, 1);
    EXPECT_EQ(mixer.GetActiveBussesCount(), 3);
    for (int bus = 1; bus <= 3; ++bus)
    {
        EXPECT_EQ(Mapping(group, bus, mixer.GetBusSendParam()), "follows") << bus;
        EXPECT_EQ(Mapping(group, bus, mixer.GetBusReceiveParam()), "follows") << bus;
    }

    Run({{CNetMixer::kBussesParam, 2.0}}, 1);
    EXPECT_EQ(mixer.GetBusGroup()->GetActiveBranchCount(), 2);
    const struct
    {
        int bus;
        const char* expected;
    } kCases[] = {{1, "follows"}, {2, "forced 0"}, {3, "forced 0"}, {7, "forced 0"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bus);
        EXPECT_EQ(Mapping(group, c.bus, mixer.GetBusSendParam()), c.expected);
        EXPECT_EQ(Mapping(group, c.bus, mixer.GetBusReceiveParam()), c.expected);
    }
    // A switch turned on meanwhile keeps the user's value and stays forced off.
    Run({{BusParam(1, CNetMixer::kBusSendOffset), 1.0}}, 1);
    EXPECT_EQ(driver.GetVariations().GetCurrent().GetParamsValues().GetAt(
                  BusParam(1, CNetMixer::kBusSendOffset)),
              1.0);
    EXPECT_EQ(Mapping(group, 2, mixer.GetBusSendParam()), "forced 0");
    // (Back off before raising the count: this test opens no connection.)
    Run({{BusParam(1, CNetMixer::kBusSendOffset), 0.0}, {CNetMixer::kBussesParam, 4.0}}, 1);
    for (int bus = 2; bus <= 3; ++bus)
    {
        EXPECT_EQ(Mapping(group, bus, mixer.GetBusSendParam()), "follows") << bus;
        EXPECT_EQ(Mapping(group, bus, mixer.GetBusReceiveParam()), "follows") << bus;
    }
}

TEST_F(NetMixerControlTest, LatencyCompensationFlagsFollowTheClockModeAndSyncedInputs)
{
    const auto& group = *mixer.GetBusGroup();
    const struct
    {
        bool compensation;
        bool syncedInput;
        int clock;
        int flags;
        const char* send;
        const char* receive;
    } kCases[] = {
        {false, false, 1, 3, "forced 0", "forced 0"}, // off: nothing compensates
        {false, false, 3, 0, "forced 0", "forced 0"},
        {true, false, 0, 2, "forced 0", "forced 1"}, // Off
        {true, false, 1, 3, "forced 1", "forced 1"}, // Unaltered
        {true, false, 2, 2, "forced 0", "forced 1"}, // Ahead
        {true, false, 3, 0, "forced 0", "forced 0"}, // Roundtrip
        {true, true, 1, 2, "forced 0", "forced 1"},  // a synced input: no send compensation
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.compensation) + " " + std::to_string(c.syncedInput) + " " +
                     std::to_string(c.clock));
        Run({{CNetMixer::kBussesParam, 3.0},
             {CNetMixer::kLatencyCompParam, c.compensation ? 1.0 : 0.0},
             {CNetMixer::kFirstTimingParam, c.syncedInput ? 1.0 : 0.0},
             {BusParam(0, CNetMixer::kBusSendClockOffset), c.clock},
             {BusParam(1, CNetMixer::kBusSendClockOffset), c.clock}},
            1);
        for (int bus = 0; bus < 2; ++bus)
        {
            EXPECT_EQ(mixer.GetBusFlags(bus), c.flags);
            EXPECT_EQ(Mapping(group, bus + 1, mixer.GetBusSendLatencyParam()), c.send);
            EXPECT_EQ(Mapping(group, bus + 1, mixer.GetBusReceiveLatencyParam()), c.receive);
        }
    }
}

TEST_F(NetMixerControlTest, ASyncedInputRoutedToTheOthersMarksEverySender)
{
    const struct
    {
        double timing;
        double toOthers;
        bool synced;
    } kCases[] = {{1.0, 1.0, true}, {1.0, 0.0, false}, {0.0, 1.0, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.timing) + " " + std::to_string(c.toOthers));
        Run({{CNetMixer::kFirstTimingParam, c.timing},
             {CNetMixer::kFirstStripRouteParam + 1, c.toOthers}},
            1);
        EXPECT_EQ(mixer.IsSyncedToOthers(), c.synced);
    }
}

TEST_F(NetMixerControlTest, EveryActiveSenderFollowsTheSyncedInputsAtTheNextBlock)
{
    // The second case moves only the routing to the others: the senders' flag must still
    // follow, though no latency moved.
    const struct
    {
        double timing;
        double toOthers;
        bool synced;
    } kCases[] = {{1.0, 1.0, true}, {1.0, 0.0, false}, {1.0, 1.0, true}, {0.0, 1.0, false}};
    Run({{CNetMixer::kBussesParam, 3.0}}, 1);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.timing) + " " + std::to_string(c.toOthers));
        Run({{CNetMixer::kFirstTimingParam, c.timing},
             {CNetMixer::kFirstStripRouteParam + 1, c.toOthers}},
            1);
        for (int bus = 0; bus < 2; ++bus)
            EXPECT_EQ(mixer.GetSendFilter(bus)->IsSynced(), c.synced) << "bus " << bus;
    }
}

TEST_F(NetMixerControlTest, TheAuxSwitchSetsTheOutputBranches)
{
    Run({{CNetMixer::kAuxParam, 1.0}}, 1);
    EXPECT_EQ(mixer.GetOutputGroup()->GetActiveBranchCount(), 2);
    Run({{CNetMixer::kAuxParam, 0.0}}, 1);
    EXPECT_EQ(mixer.GetOutputGroup()->GetActiveBranchCount(), 1);
}

// Bus 1's read-out shows its receive filter's latency in milliseconds, at most a second, while a
// sender is heard; once the sender went it reads 0 and NET LATENCY a dash, although the server
// keeps what the sender last measured. A bus made inactive keeps what it showed last.
TEST(NetMixerLatencyReadoutTest, ABusShowsItsReceiveLatencyInMilliseconds)
{
    Testing::CFakeBusOneBench bench;
    ASSERT_TRUE(bench.WaitForServer());
    bench.Server().buffer.SetConnected(true);
    const auto readout = [&]
    {
        bench.mixer.UpdateOutputObjects();
        bench.mixer.DispatchOutputUpdate();
        return bench.mixer.GetOutputParamsValues().GetAt(0);
    };
    const struct
    {
        double latencySamples;
        double milliseconds;
    } kCases[] = {{0.0, 0.0}, {2400.0, 50.0}, {12.0, 0.25}, {48000.0, 1000.0}, {96000.0, 1000.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.latencySamples);
        // Before the stream plays, what the buffer reports is the resampler's delay alone.
        bench.Server().buffer.SetResamplerDelay(c.latencySamples);
        bench.driver.Process(Testing::CFakeBusOneBench::kBlock);
        ASSERT_EQ(bench.mixer.GetReceiveFilter(0)->GetServerLatency().GetLatency(),
                  c.latencySamples);
        EXPECT_DOUBLE_EQ(readout(), c.milliseconds);
    }

    bench.Server().networkDelayMs.store(5.0);
    bench.driver.Process(Testing::CFakeBusOneBench::kBlock);
    EXPECT_EQ(Testing::BusReadout(bench.mixer, 1, Testing::kNetworkLatencyReadout), 5.0);
    bench.Server().buffer.SetConnected(false);
    bench.driver.Process(Testing::CFakeBusOneBench::kBlock);
    EXPECT_EQ(readout(), 0.0);
    EXPECT_EQ(Testing::BusReadout(bench.mixer, 1, Testing::kNetworkLatencyReadout), -1.0);

    bench.Server().networkDelayMs.store(-1.0);
    bench.Server().buffer.SetConnected(true);
    bench.Server().buffer.SetResamplerDelay(2400.0);
    bench.driver.Process(Testing::CFakeBusOneBench::kBlock);
    ASSERT_DOUBLE_EQ(readout(), 50.0);
    bench.driver.SetParam(CNetMixer::kBussesParam, 1.0);
    for (int block = 0; block < 4; ++block)
        bench.driver.Process(Testing::CFakeBusOneBench::kBlock);
    EXPECT_DOUBLE_EQ(readout(), 50.0);
}

// Gateway searches that find none, without anything leaving the machine.
class CNoGatewayDiscovery final : public Mirren::Audio::IO::TCPIO::IUPnPDiscovery
{
public:
    UPNPDev* Discover() override { return nullptr; }
};

// A bus redirecting its port shows the attempt in "uPnP Status": with no gateway to answer, it
// ends at "Error". The bus's server listens on loopback only, not on every interface as the
// network scope would.
TEST(NetMixerUPnPTest, ABusRedirectingItsPortShowsTheAttemptInItsReadout)
{
    Testing::CTemporaryDocuments documents;
    CNoGatewayDiscovery discovery;
    CNetMixerPlugin mixer;
    CNetworkServerFilter& receiver = *mixer.GetReceiveFilter(0);
    receiver.SetUPnPDiscovery(&discovery);
    receiver.SetServerFactory(
        [](int scope, const std::string&, int port, double rate)
        { return CNetworkServerFilter::CreateServer(scope, "127.0.0.1", port, rate); });
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kNetMixerControlBlock);
    driver.Process(kNetMixerControlBlock);
    EXPECT_EQ(Testing::BusReadout(mixer, 1, Testing::kUPnPStatusReadout), kUPnPDisabled);

    // The bus's scope is "Network" by default.
    driver.SetParam(BusParam(0, kBusRcvPortOffset), Mirren::Audio::IO::TCPIO::Testing::FreePort());
    driver.SetParam(BusParam(0, CNetMixer::kBusReceiveOffset), 1.0);
    driver.SetParam(BusParam(0, kBusUPnPRedirectOffset), 1.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    double status = kUPnPDisabled;
    while (std::chrono::steady_clock::now() < deadline)
    {
        driver.Process(kNetMixerControlBlock);
        status = Testing::BusReadout(mixer, 1, Testing::kUPnPStatusReadout);
        if (status == kUPnPError)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(status, kUPnPError);
    // Another bus keeps its own status.
    EXPECT_EQ(Testing::BusReadout(mixer, 2, Testing::kUPnPStatusReadout), kUPnPDisabled);
}

} // namespace
} // namespace PluginsFilters
