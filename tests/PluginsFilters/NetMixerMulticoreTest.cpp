// The product mixer on several cores: which groups may run their branches at once, given the
// MIDI routes between slots, and that doing so changes no sample and no MIDI event or its order.
#include "PluginsFilters/NetMixerPlugin.h"

#include "MIDITestPlugin.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/MIDI/MIDIRouter.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Core/RefCountItem.h"
#include "NetMixerTestSupport.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/RealTimeWatchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CMultiCoreFilterParallelizer;
using Mirren::Audio::MIDI::MIDIConnection;
using Mirren::Audio::MIDI::CMIDIRoutingTable;
using Mirren::Audio::MIDI::kMIDIRouteBus;
using Mirren::Audio::MIDI::kMIDIRouteSlot;
using Mirren::Testing::CEffectTestDriver;
using Testing::CMIDITestPluginValue;
using Testing::TSharedValue;
using IValue = Mirren::DataModel::Objects::IDynamicPropertyValue;

constexpr int kNetMixerMulticoreBlock = 128;
// Long enough that the groups really hand their branches to the pool.
constexpr int kParallelBlock = std::max<int>(
    kNetMixerMulticoreBlock, CMultiCoreFilterParallelizer::kDefaultMinParallelBlockSamples);
constexpr int kMIDIMapProperty = 69;

// A routing table as the mixer receives it: shared, the test keeping one reference.
struct CSharedRoutes
{
    explicit CSharedRoutes(const std::vector<MIDIConnection>& routes)
    {
        auto* table = new CMIDIRoutingTable();
        for (const MIDIConnection& route : routes)
            (void)table->AddRoute(route);
        Mirren::Core::OwnedPtr<const IValue> owned(table);
        item = Mirren::Core::RefCountItemPtr<const IValue&>::Adopt(
            Mirren::Core::MTRefCountItem<const IValue&>::Create(std::move(owned)));
    }
    Mirren::Core::RefCountItemPtr<const IValue&> item;
};

MIDIConnection PortToSlot(int port, int slot)
{
    return {kMIDIRouteBus, port, kMIDIRouteSlot, slot, 0};
}

MIDIConnection SlotToPort(int slot, int port)
{
    return {kMIDIRouteSlot, slot, kMIDIRouteBus, port, 0};
}

void NetMixerMulticoreSetProperty(CEffectTestDriver& driver, int index,
                                  Mirren::Audio::DSP::SharedCustomProperty* value)
{
    auto& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(index, value);
    next.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties).GetAt(index).SetDirty();
}

void SetRoutes(CEffectTestDriver& driver, CSharedRoutes& routes)
{
    NetMixerMulticoreSetProperty(driver, kMIDIMapProperty, routes.item.GetItem());
}

// The first count branches of the group whose slots start at firstSlot (strips 0, busses 32)
// write and read port 5: they depend on one another.
std::vector<MIDIConnection> BranchesShare(int firstSlot, int count)
{
    std::vector<MIDIConnection> routes;
    for (int branch = 0; branch < count; ++branch)
    {
        routes.push_back(SlotToPort(firstSlot + 4 * branch, 5));
        routes.push_back(PortToSlot(5, firstSlot + 4 * branch + 1));
    }
    return routes;
}

constexpr int kStripSlots = 0;
constexpr int kBusSlots = 32;

TEST(NetMixerMulticoreTest, GroupsRunInParallelUnlessTheirBranchesShareMIDI)
{
    const struct
    {
        const char* name;
        bool multicore;
        std::vector<MIDIConnection> routes;
        bool strips;
        bool busses;
        bool outputs;
    } kCases[] = {
        {"no routes", true, {}, true, true, true},
        {"switched off", false, {}, false, false, false},
        {"two strips share port 3", true, {SlotToPort(0, 3), PortToSlot(3, 4)}, true, true, true},
        {"port 0 is shared freely", true, {SlotToPort(0, 0), PortToSlot(0, 4)}, true, true, true},
        {"all strips share port 5", true, BranchesShare(kStripSlots, 8), false, true, true},
        {"seven strips share port 5", true, BranchesShare(kStripSlots, 7), false, true, true},
        {"six strips share port 5", true, BranchesShare(kStripSlots, 6), true, true, true},
        {"Self and six busses share", true, BranchesShare(kBusSlots, 7), true, false, true},
        {"Self and five busses share", true, BranchesShare(kBusSlots, 6), true, true, true},
        {"Self feeds bus 1", true, {SlotToPort(32, 7), PortToSlot(7, 36)}, true, true, true},
        {"master feeds aux", true, {SlotToPort(64, 2), PortToSlot(2, 69)}, true, true, false},
        {"the endpoint entry is no branch",
         true,
         {SlotToPort(64, 2), PortToSlot(2, 68)},
         true,
         true,
         true},
        {"ports beyond 17 are ignored",
         true,
         {SlotToPort(64, 18), PortToSlot(18, 69)},
         true,
         true,
         true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Testing::CTemporaryDocuments documents;
        CNetMixerPlugin mixer;
        CEffectTestDriver driver(mixer);
        driver.Initialize(4, 4, kNetMixerMulticoreBlock);
        CSharedRoutes routes(c.routes);
        SetRoutes(driver, routes);
        driver.SetParam(CNetMixer::kMulticoreParam, c.multicore ? 1.0 : 0.0);
        driver.Process(kNetMixerMulticoreBlock);
        EXPECT_EQ(mixer.GetStripGroup()->IsMultiCoreEnabled(), c.strips);
        EXPECT_EQ(mixer.GetBusGroup()->IsMultiCoreEnabled(), c.busses);
        EXPECT_EQ(mixer.GetOutputGroup()->IsMultiCoreEnabled(), c.outputs);
    }
}

// Every strip and bus at work (the network switched off), each strip panned and gained its
// own way, the aux on.
void SetBusyMixer(CEffectTestDriver& driver, bool multicore)
{
    driver.SetParam(CNetMixer::kMulticoreParam, multicore ? 1.0 : 0.0);
    driver.SetParam(CNetMixer::kInputsParam, 8.0);
    driver.SetParam(CNetMixer::kBussesParam, 8.0);
    driver.SetParam(CNetMixer::kAuxParam, 1.0);
    for (int strip = 0; strip < 8; ++strip)
    {
        const int base = CNetMixer::kFirstStripParam + CNetMixer::kStripParamsCount * strip;
        driver.SetParam(base + 1, strip % 4);
        driver.SetParam(base + 9, -80.0 + 20.0 * strip);
        driver.SetParam(base + 10, 0.3 + 0.1 * strip);
        driver.SetParam(CNetMixer::kFirstTimingParam + strip, strip % 2);
    }
    for (int branch = 0; branch < 8; ++branch)
        driver.SetParam(CNetMixer::kFirstBusRouteParam + 2 * branch + 1, branch % 2);
}

// Two busy mixers fed the same signal, one sequential, one on several cores.
struct CMixerPair
{
    explicit CMixerPair(const std::function<float(int channel, int sample)>& signal)
    {
        for (auto* driver : {&first, &second})
        {
            driver->Initialize(4, 4, kParallelBlock);
            driver->SetInputSignal(signal);
        }
        SetBusyMixer(first, false);
        SetBusyMixer(second, true);
    }

    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin sequential;
    CNetMixerPlugin parallel;
    CEffectTestDriver first{sequential};
    CEffectTestDriver second{parallel};
};

TEST(NetMixerMulticoreTest, SeveralCoresGiveTheSequentialOutputBitForBit)
{
    CMixerPair mixers(
        [](int channel, int sample)
        {
            return 0.4f * std::sin(0.01f * static_cast<float>(sample * (channel + 1))) +
                   0.01f * static_cast<float>(channel);
        });
    const CNetMixerPlugin& parallel = mixers.parallel;
    const CNetMixerPlugin& sequential = mixers.sequential;
    CEffectTestDriver& first = mixers.first;
    CEffectTestDriver& second = mixers.second;
    // The mixer leaves the choice of short blocks to its groups' own threshold.
    for (const CMultiCoreFilterParallelizer* group :
         {parallel.GetStripGroup(), parallel.GetBusGroup(), parallel.GetOutputGroup()})
    {
        EXPECT_EQ(group->GetMinParallelBlockSamples(),
                  CMultiCoreFilterParallelizer::kDefaultMinParallelBlockSamples);
    }
    for (int block = 0; block < 20; ++block)
    {
        first.Process(kParallelBlock);
        second.Process(kParallelBlock);
        ASSERT_TRUE(parallel.GetStripGroup()->IsMultiCoreEnabled());
        ASSERT_FALSE(sequential.GetStripGroup()->IsMultiCoreEnabled());
        for (int channel = 0; channel < 4; ++channel)
            for (int sample = 0; sample < kParallelBlock; ++sample)
                ASSERT_EQ(first.Output(channel, sample), second.Output(channel, sample))
                    << block << " " << channel << " " << sample;
    }
    double energy = 0.0;
    for (int sample = 0; sample < kParallelBlock; ++sample)
        energy += std::fabs(first.Output(0, sample)) + std::fabs(first.Output(2, sample));
    EXPECT_GT(energy, 1.0);
}

// A plain input for the MIDI tests, whose stand-ins pass their audio through.
float StepSignal(int channel, int sample)
{
    return 0.1f * static_cast<float>((sample + channel) % 7);
}

// Every event that reaches the host's MIDI output or its loop-back, as comparable values.
class CMIDIRecorder final : public Mirren::Audio::MIDI::IMIDITarget
{
public:
    struct SEvent
    {
        std::array<uint8_t, 4> bytes;
        double time;
        bool operator==(const SEvent& other) const = default;
    };

    bool ReceiveEvent(const Mirren::Audio::MIDI::IConstMIDIEvent& event) noexcept override
    {
        const uint8_t* data = event.GetData();
        received.push_back({{data[0], data[1], data[2], data[3]}, event.GetTime()});
        return true;
    }
    bool ReceiveEvents(const Mirren::Containers::IConstVector<Mirren::Audio::MIDI::IConstMIDIEvent>&
                           events) noexcept override
    {
        for (int index = 0; index < events.GetCount(); ++index)
            (void)ReceiveEvent(events.GetAt(index));
        return true;
    }
    std::vector<SEvent> received;
};

// Stand-ins in the first slot of every strip, of Self, of bus 1 and of the master, and in the
// second slot of strip 2, each sending six events a block: every strip sends to port 0 and port
// 6, strip 1 also to port 3, which strip 2's second slot echoes to port 0; Self echoes port 6 to
// port 17 (the loop-back), bus 1 echoes it to port 0, and the master sends to port 17.
struct CMIDIMixerSetup
{
    static constexpr int kSelfSlot = 32;
    static constexpr int kBusOneSlot = 36;
    static constexpr int kMasterSlot = 64;
    static constexpr int kEchoSlot = 5;

    static std::vector<MIDIConnection> Routes()
    {
        std::vector<MIDIConnection> routes;
        for (int strip = 0; strip < 8; ++strip)
        {
            routes.push_back(SlotToPort(4 * strip, 0));
            routes.push_back(SlotToPort(4 * strip, 6));
        }
        routes.push_back(SlotToPort(0, 3));
        routes.push_back(PortToSlot(3, kEchoSlot));
        routes.push_back(SlotToPort(kEchoSlot, 0));
        routes.push_back(PortToSlot(6, kSelfSlot));
        routes.push_back(SlotToPort(kSelfSlot, 17));
        routes.push_back(PortToSlot(6, kBusOneSlot));
        routes.push_back(SlotToPort(kBusOneSlot, 0));
        routes.push_back(SlotToPort(kMasterSlot, 17));
        return routes;
    }

    explicit CMIDIMixerSetup(CEffectTestDriver& driver) : routes(Routes())
    {
        const int slots[] = {0,  4,  8,         12,        16,          20,
                             24, 28, kEchoSlot, kSelfSlot, kBusOneSlot, kMasterSlot};
        for (const int slot : slots)
        {
            plugins.push_back(
                std::make_unique<TSharedValue<CMIDITestPluginValue>>(new CMIDITestPluginValue()));
            plugins.back()->value->processor.tag = static_cast<uint8_t>(plugins.size());
            NetMixerMulticoreSetProperty(driver, slot, plugins.back()->item.GetItem());
        }
        SetRoutes(driver, routes);
        driver.GetContext().midiOutput = &hostOutput;
        driver.GetContext().midiLoopback = &loopback;
    }

    CSharedRoutes routes;
    std::vector<std::unique_ptr<TSharedValue<CMIDITestPluginValue>>> plugins;
    CMIDIRecorder hostOutput;
    CMIDIRecorder loopback;
};

TEST(NetMixerMulticoreTest, SeveralCoresGiveTheSequentialMIDI)
{
    constexpr size_t kOwnEvents = Testing::CMIDITestProcessor::kOwnTimes.size();
    // Port 0: eight strips, the echo slot's own and echoed (strip 1's), bus 1's own and echoed
    // (all strips'); port 17: Self's own and echoed, the master's own.
    constexpr size_t kHostEvents = (8 + 2 + 1 + 8) * kOwnEvents;
    constexpr size_t kLoopbackEvents = (1 + 8 + 1) * kOwnEvents;
    CMixerPair mixers(StepSignal);
    const CNetMixerPlugin& parallel = mixers.parallel;
    CEffectTestDriver& first = mixers.first;
    CEffectTestDriver& second = mixers.second;
    CMIDIMixerSetup firstMIDI(first);
    CMIDIMixerSetup secondMIDI(second);
    for (int block = 0; block < 8; ++block)
    {
        SCOPED_TRACE(block);
        for (CMIDIMixerSetup* setup : {&firstMIDI, &secondMIDI})
        {
            setup->hostOutput.received.clear();
            setup->loopback.received.clear();
        }
        first.Process(kParallelBlock);
        second.Process(kParallelBlock);
        ASSERT_TRUE(parallel.GetStripGroup()->IsMultiCoreEnabled());
        ASSERT_TRUE(parallel.GetBusGroup()->IsMultiCoreEnabled());
        ASSERT_TRUE(parallel.GetOutputGroup()->IsMultiCoreEnabled());
        ASSERT_EQ(firstMIDI.hostOutput.received.size(), kHostEvents);
        ASSERT_EQ(firstMIDI.loopback.received.size(), kLoopbackEvents);
        EXPECT_TRUE(secondMIDI.hostOutput.received == firstMIDI.hostOutput.received);
        EXPECT_TRUE(secondMIDI.loopback.received == firstMIDI.loopback.received);
    }
    EXPECT_EQ(parallel.GetMIDIRouter().GetDroppedEventsCount(), 0);
}

// The same mixer under the real-time watch (the test command preloads it in strict mode): with
// the branches writing their MIDI to shared ports from several threads, no block waits in the
// kernel, sleeps, allocates or frees.
TEST(NetMixerMulticoreWatchedTest, BlocksWritingSharedPortsNeverWait)
{
    if (!Mirren::Testing::IsRealTimeWatchLoaded())
        GTEST_SKIP() << "the real-time watch is not loaded (the test command preloads it)";
    constexpr int kBlocks = 400;
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kParallelBlock);
    driver.SetInputSignal(StepSignal);
    SetBusyMixer(driver, true);
    CMIDIMixerSetup setup(driver);
    setup.hostOutput.received.reserve(kBlocks * 200);
    setup.loopback.received.reserve(kBlocks * 200);
    // Outside the spans: the first blocks set the mixer up and bind their symbols.
    for (int block = 0; block < 4; ++block)
        driver.Process(kParallelBlock);
    ASSERT_TRUE(mixer.GetStripGroup()->IsMultiCoreEnabled());
    uint64_t violations = 0;
    for (int block = 0; block < kBlocks; ++block)
    {
        const uint64_t before = Corvex::RTWatch::GetViolationCount();
        {
            const Corvex::RTWatch::CWatchedSpan span;
            driver.Process(kParallelBlock);
        }
        violations += Corvex::RTWatch::GetViolationCount() - before;
    }
    EXPECT_EQ(violations, 0u);
    EXPECT_EQ(mixer.GetMIDIRouter().GetDroppedEventsCount(), 0);
}

} // namespace
} // namespace PluginsFilters
