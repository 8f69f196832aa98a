// The product mixer on several cores: which groups may run their branches at once, given the
// MIDI routes between slots, and that doing so changes no sample.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Core/RefCountItem.h"
#include "NetMixerTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CMultiCoreFilterParallelizer;
using Mirren::Audio::MIDI::CMIDIConnection;
using Mirren::Audio::MIDI::CMIDIRoutingTable;
using Mirren::Audio::MIDI::kMIDIRouteBus;
using Mirren::Audio::MIDI::kMIDIRouteSlot;
using Mirren::Testing::CEffectTestDriver;
using IValue = Mirren::DataModel::Objects::IDynamicPropertyValue;

constexpr int kBlock = 128;
constexpr int kMIDIMapProperty = 69;

// A routing table as the mixer receives it: shared, the test keeping one reference.
struct CSharedRoutes
{
    explicit CSharedRoutes(const std::vector<CMIDIConnection>& routes)
    {
        auto* table = new CMIDIRoutingTable();
        for (const CMIDIConnection& route : routes)
            (void)table->AddRoute(route);
        Mirren::Core::OwnedPtr<const IValue> owned(table);
        item = Mirren::Core::RefCountItemPtr<const IValue&>::Adopt(
            Mirren::Core::MTRefCountItem<const IValue&>::Create(std::move(owned)));
    }
    Mirren::Core::RefCountItemPtr<const IValue&> item;
};

CMIDIConnection PortToSlot(int port, int slot)
{
    return {kMIDIRouteBus, port, kMIDIRouteSlot, slot, 0};
}

CMIDIConnection SlotToPort(int slot, int port)
{
    return {kMIDIRouteSlot, slot, kMIDIRouteBus, port, 0};
}

void SetRoutes(CEffectTestDriver& driver, CSharedRoutes& routes)
{
    auto& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(kMIDIMapProperty, routes.item.GetItem());
    next.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties)
        .GetAt(kMIDIMapProperty)
        .SetDirty();
}

// Every strip writes and reads port 5: all eight depend on one another.
std::vector<CMIDIConnection> AllStripsShare()
{
    std::vector<CMIDIConnection> routes;
    for (int strip = 0; strip < 8; ++strip)
    {
        routes.push_back(SlotToPort(4 * strip, 5));
        routes.push_back(PortToSlot(5, 4 * strip + 1));
    }
    return routes;
}

TEST(NetMixerMulticoreTest, GroupsRunInParallelUnlessTheirBranchesShareMIDI)
{
    const struct
    {
        const char* name;
        bool multicore;
        std::vector<CMIDIConnection> routes;
        bool strips;
        bool busses;
        bool outputs;
    } kCases[] = {
        {"no routes", true, {}, true, true, true},
        {"switched off", false, {}, false, false, false},
        {"two strips share port 3", true, {SlotToPort(0, 3), PortToSlot(3, 4)}, true, true, true},
        {"port 0 is shared freely", true, {SlotToPort(0, 0), PortToSlot(0, 4)}, true, true, true},
        {"all strips share port 5", true, AllStripsShare(), false, true, true},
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
        driver.Initialize(4, 4, kBlock);
        CSharedRoutes routes(c.routes);
        SetRoutes(driver, routes);
        driver.SetParam(CNetMixer::kMulticoreParam, c.multicore ? 1.0 : 0.0);
        driver.Process(kBlock);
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

TEST(NetMixerMulticoreTest, SeveralCoresGiveTheSequentialOutputBitForBit)
{
    // Long enough that the groups really hand their branches to the pool.
    constexpr int kParallelBlock =
        std::max<int>(kBlock, CMultiCoreFilterParallelizer::kDefaultMinParallelBlockSamples);
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin sequential;
    CNetMixerPlugin parallel;
    CEffectTestDriver first(sequential);
    CEffectTestDriver second(parallel);
    for (auto* driver : {&first, &second})
    {
        driver->Initialize(4, 4, kParallelBlock);
        driver->SetInputSignal(
            [](int channel, int sample)
            {
                return 0.4f * std::sin(0.01f * static_cast<float>(sample * (channel + 1))) +
                       0.01f * static_cast<float>(channel);
            });
    }
    SetBusyMixer(first, false);
    SetBusyMixer(second, true);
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

} // namespace
} // namespace PluginsFilters
