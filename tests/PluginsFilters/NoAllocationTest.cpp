// The mixer and its filters run on the audio thread: passes, branches, delayed blocks, macro
// moves, the mixer's run-time control and the start of a recording allocate, and free, nothing
// once initialised.
#include "tests/Support/AllocationCounter.h"

#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/IO/FileRecorder.h"
#include "Mirren/Audio/MIDI/MIDIRouter.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Core/RefCountItem.h"
#include "MacroTestPlugin.h"
#include "NetMixerTestSupport.h"
#include "PluginsFilters/CorvexLatencyFilter.h"
#include "PluginsFilters/MultiBusSummer.h"
#include "PluginsFilters/NetMixerMacros.h"
#include "PluginsFilters/NetMixerPlugin.h"
#include "PluginsFilters/NetMixerRetiredValues.h"
#include "tests/Mirren/Audio/MIDI/FakeTransport.h"
#include "tests/Mirren/System/FileTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CProcessContext;
using Mirren::Testing::CAllocationCounter;
using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CThreadAllocationCounter;
using INoAllocationValue = Mirren::DataModel::Objects::IDynamicPropertyValue;

constexpr int kNoAllocationBlock = 256;
constexpr int kNoAllocationParamsMapProperty = 68;
constexpr int kNoAllocationMIDIMapProperty = 69;
constexpr int kSelfProperty = 70;

// A property value that records the thread on which it goes.
class CTrackedValue : public Mirren::Audio::MIDI::CMIDIRoutingTable
{
public:
    CTrackedValue(std::atomic<int>& freedCount, std::atomic<std::thread::id>& freedOn)
        : freedCount(freedCount), freedOn(freedOn)
    {
    }
    ~CTrackedValue() override
    {
        freedOn.store(std::this_thread::get_id());
        ++freedCount;
    }

private:
    std::atomic<int>& freedCount;
    std::atomic<std::thread::id>& freedOn;
};

Mirren::Core::RefCountItemPtr<const INoAllocationValue&> Share(INoAllocationValue* value)
{
    Mirren::Core::OwnedPtr<const INoAllocationValue> owned(value);
    return Mirren::Core::RefCountItemPtr<const INoAllocationValue&>::Adopt(
        Mirren::Core::MTRefCountItem<const INoAllocationValue&>::Create(std::move(owned)));
}

void NoAllocationSetProperty(CEffectTestDriver& driver, int index,
                             const Mirren::Core::RefCountItemPtr<const INoAllocationValue&>& item)
{
    auto& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(index, item.GetItem());
    next.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties).GetAt(index).SetDirty();
}

TEST(MixerFiltersNoAllocationTest, SummerPassesAllocateNothing)
{
    CMultiBusSummer summer({2, 3, 2, 1, true});
    CEffectTestDriver driver(summer);
    driver.Initialize(-1, -1, kNoAllocationBlock);
    driver.SetInputSignal([](int channel, int sample) { return 0.01f * (channel + sample); });
    CProcessContext marker;
    marker.samplesCount = -1;
    driver.Process(kNoAllocationBlock);
    CAllocationCounter counter;
    for (int pass = 0; pass < 4; ++pass)
    {
        summer.Process(marker);
        driver.SetParam(3 * 2 + 1, pass % 2);
        driver.Process(kNoAllocationBlock, pass % 2 == 0);
        (void)driver.ProcessSilence(kNoAllocationBlock);
        driver.Process(kNoAllocationBlock);
        (void)summer.ProcessSilence(marker);
    }
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(MixerFiltersNoAllocationTest, LatencyFilterBlocksAllocateNothing)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, kNoAllocationBlock);
    filter.SetDelay(1500);
    driver.SetInputSignal([](int channel, int sample) { return 0.01f * (channel + sample); });
    driver.Process(kNoAllocationBlock);
    CAllocationCounter counter;
    for (int block = 0; block < 8; ++block)
        driver.Process(kNoAllocationBlock, block % 2 == 0);
    // Within the same line length the lines are kept.
    filter.SetDelay(1800);
    driver.Process(kNoAllocationBlock);
    // Across line lengths up to the longest delay and back, as the alignment may ask each block.
    for (const int32_t delay : {3000, filter.GetMaxDelay(), 0x7fffffff, 20000, 0, 1800})
    {
        filter.SetDelay(delay);
        driver.Process(kNoAllocationBlock);
    }
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(MixerFiltersNoAllocationTest, MacroMovesAllocateNothing)
{
    using Testing::CMacroTestProcessor;
    Testing::TSharedValue<Testing::CMacroTestPluginValue> plugin(
        new Testing::CMacroTestPluginValue());
    Mirren::Audio::DSP::CHostedPluginSlot slot;
    slot.SetValue(*plugin.item.GetItem());
    const std::vector<Mirren::Audio::DSP::CHostedPluginSlot*> slots = {&slot};
    CAllocationCounter counter;
    for (int control = 0; control <= 100; control += 10)
    {
        (void)ApplyMacroEntry(slots, {0, CMacroTestProcessor::kDrive, 0.0, 1.0}, control);
        (void)ApplyMacroEntry(slots, {0, CMacroTestProcessor::kTilt, 1.0, 0.0}, control);
    }
    EXPECT_EQ(counter.Stop(), 0);
    EXPECT_EQ(plugin->processor.setCalls, 22);
}

// The maps and the Self value replaced during blocks: the mixer's references to the old ones go
// only where the outputs are read, never on the audio thread, which allocates nothing meanwhile.
TEST(NetMixerNoAllocationTest, ReplacedPropertyValuesAreFreedWhereOutputsAreRead)
{
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kNoAllocationBlock);
    std::atomic<int> freedCount{0};
    std::atomic<std::thread::id> freedOn{};
    const int properties[] = {kNoAllocationParamsMapProperty, kNoAllocationMIDIMapProperty,
                              kSelfProperty};
    for (const int property : properties)
    {
        auto first = Share(new CTrackedValue(freedCount, freedOn));
        NoAllocationSetProperty(driver, property, first);
    }
    driver.Process(kNoAllocationBlock);
    driver.Process(kNoAllocationBlock);
    std::vector<Mirren::Core::RefCountItemPtr<const INoAllocationValue&>> seconds;
    for (const int property : properties)
    {
        seconds.push_back(Share(new Mirren::Audio::MIDI::CMIDIRoutingTable()));
        NoAllocationSetProperty(driver, property, seconds.back());
    }
    {
        CAllocationCounter counter;
        CThreadAllocationCounter audioThread;
        audioThread.Start();
        // The first block replaces them; in the next the driver's own sets let go of them too.
        driver.Process(kNoAllocationBlock);
        driver.Process(kNoAllocationBlock);
        audioThread.Stop();
        EXPECT_EQ(counter.Stop(), 0);
        EXPECT_EQ(audioThread.GetAllocationsCount(), 0);
    }
    EXPECT_EQ(freedCount.load(), 0);

    std::thread reader([&mixer] { mixer.UpdateOutputObjects(); });
    const std::thread::id readerId = reader.get_id();
    reader.join();
    EXPECT_EQ(freedCount.load(), 3);
    EXPECT_EQ(freedOn.load(), readerId);
}

// More replacements than the ring of retired values holds, while no outputs are read: nothing
// is freed on the audio thread. The change that found the ring full waits and goes in with the
// first block after the outputs are read; one that came meanwhile follows with the next inputs.
// Every replaced value is freed exactly once, where the outputs are read.
TEST(NetMixerNoAllocationTest, FullRingOfReplacedValuesFreesNothingAndLosesNoChange)
{
    constexpr int kCapacity = CNetMixerRetiredValues::kCapacity;
    std::atomic<int> freedCount{0};
    std::atomic<std::thread::id> freedOn{};
    std::thread::id readerId;
    const auto readOutputs = [&readerId](CNetMixer& mixer)
    {
        std::thread reader([&mixer] { mixer.UpdateOutputObjects(); });
        readerId = reader.get_id();
        reader.join();
    };
    {
        Testing::CTemporaryDocuments documents;
        CNetMixerPlugin mixer;
        CEffectTestDriver driver(mixer);
        driver.Initialize(4, 4, kNoAllocationBlock);
        // The maps the blocks take, one after the other; only the driver's sets and the mixer
        // hold them.
        std::vector<const Mirren::Audio::MIDI::IConstMIDIRoutingTable*> tables;
        CThreadAllocationCounter audioThread;
        const auto block = [&driver, &audioThread]
        {
            audioThread.Start();
            driver.Process(kNoAllocationBlock);
            audioThread.Stop();
        };
        const auto setMap = [&]
        {
            auto* table = new CTrackedValue(freedCount, freedOn);
            tables.push_back(table);
            NoAllocationSetProperty(driver, kNoAllocationMIDIMapProperty, Share(table));
        };
        // The driver's own default maps go here, before anything is counted.
        setMap();
        driver.Process(kNoAllocationBlock);
        mixer.UpdateOutputObjects();
        // The ring is full after kCapacity more changes; the next one waits and the one after
        // it comes while that waits.
        for (int change = 0; change < kCapacity + 2; ++change)
        {
            setMap();
            block();
        }
        const auto& router = mixer.GetMIDIRouter();
        EXPECT_EQ(router.GetRoutingTable(), tables[kCapacity]);
        EXPECT_EQ(freedCount.load(), 0);

        readOutputs(mixer);
        EXPECT_EQ(freedCount.load(), kCapacity);
        EXPECT_EQ(freedOn.load(), readerId);
        block();
        EXPECT_EQ(router.GetRoutingTable(), tables[kCapacity + 1]);
        driver.SetParam(CNetMixer::kSpilloverParam, 1.0);
        block();
        EXPECT_EQ(router.GetRoutingTable(), tables[kCapacity + 2]);
        EXPECT_EQ(audioThread.GetAllocationsCount(), 0);
        EXPECT_EQ(audioThread.GetFreesCount(), 0);

        readOutputs(mixer);
        EXPECT_EQ(freedCount.load(), kCapacity + 2);
        EXPECT_EQ(freedOn.load(), readerId);
    }
    // The map in force goes with the mixer: none is kept or freed twice.
    EXPECT_EQ(freedCount.load(), kCapacity + 3);
}

// The multicore decision runs again on the audio thread whenever the switch or the routes
// change: declaring the groups' dependencies allocates nothing.
TEST(NetMixerNoAllocationTest, MulticoreDecisionAllocatesNothing)
{
    using Mirren::Audio::MIDI::MIDIConnection;
    using Mirren::Audio::MIDI::kMIDIRouteBus;
    using Mirren::Audio::MIDI::kMIDIRouteSlot;
    const auto shared = [](const std::vector<MIDIConnection>& routes)
    {
        auto* table = new Mirren::Audio::MIDI::CMIDIRoutingTable();
        for (const MIDIConnection& route : routes)
            (void)table->AddRoute(route);
        return Share(table);
    };
    // Every strip writes and reads port 5, Self feeds bus 1 through port 7, master feeds aux.
    std::vector<MIDIConnection> dependent = {{kMIDIRouteSlot, 32, kMIDIRouteBus, 7, 0},
                                              {kMIDIRouteBus, 7, kMIDIRouteSlot, 36, 0},
                                              {kMIDIRouteSlot, 64, kMIDIRouteBus, 2, 0},
                                              {kMIDIRouteBus, 2, kMIDIRouteSlot, 69, 0}};
    for (int strip = 0; strip < 8; ++strip)
    {
        dependent.push_back({kMIDIRouteSlot, 4 * strip, kMIDIRouteBus, 5, 0});
        dependent.push_back({kMIDIRouteBus, 5, kMIDIRouteSlot, 4 * strip + 1, 0});
    }
    // Two strips share port 3: they alone are ordered.
    const std::vector<MIDIConnection> pair = {{kMIDIRouteSlot, 0, kMIDIRouteBus, 3, 0},
                                               {kMIDIRouteBus, 3, kMIDIRouteSlot, 4, 0}};
    auto dependentRoutes = shared(dependent);
    auto pairRoutes = shared(pair);
    auto noRoutes = shared({});

    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kNoAllocationBlock);
    driver.SetParam(CNetMixer::kInputsParam, 8.0);
    driver.SetParam(CNetMixer::kBussesParam, 8.0);
    driver.SetParam(CNetMixer::kAuxParam, 1.0);
    driver.SetParam(CNetMixer::kMulticoreParam, 1.0);
    driver.Process(kNoAllocationBlock);
    driver.Process(kNoAllocationBlock);
    const struct
    {
        const Mirren::Core::RefCountItemPtr<const INoAllocationValue&>* routes;
        bool multicore;
        bool strips;
        bool outputs;
    } kSteps[] = {
        {&dependentRoutes, true, false, false}, {&pairRoutes, true, true, true},
        {&dependentRoutes, true, false, false}, {nullptr, false, false, false},
        {nullptr, true, false, false},          {&noRoutes, true, true, true},
        {&pairRoutes, true, true, true},
    };
    CAllocationCounter counter;
    for (const auto& step : kSteps)
    {
        if (step.routes != nullptr)
            NoAllocationSetProperty(driver, kNoAllocationMIDIMapProperty, *step.routes);
        driver.SetParam(CNetMixer::kMulticoreParam, step.multicore ? 1.0 : 0.0);
        driver.Process(kNoAllocationBlock);
        EXPECT_EQ(mixer.GetStripGroup()->IsMultiCoreEnabled(), step.strips);
        EXPECT_EQ(mixer.GetOutputGroup()->IsMultiCoreEnabled(), step.outputs);
        driver.Process(kNoAllocationBlock);
    }
    EXPECT_EQ(counter.Stop(), 0);
}

class CNoAllocationRecordingTransport : public MIDITestSupport::CFakeTransport
{
public:
    bool IsRecording() const override { return isRecording; }
    bool isRecording = false;
};

std::string LocalTimeStamp()
{
    Mirren::Core::CCharString stamp;
    Mirren::Audio::DSP::Filters::FormatLocalTimeStamp(stamp);
    return stamp.c_str();
}

// The block in which the host starts recording stamps the time and names the recorders'
// sub-folder on the audio thread: it allocates and frees nothing there, the stamp is the local
// time (in a zone away from UTC), and the take still lands in the folder of that name.
TEST(NetMixerNoAllocationTest, RecordingStartAllocatesNothing)
{
    constexpr int kStripOneArm = CNetMixer::kFirstStripParam + 8;
    Testing::CTemporaryDocuments documents;
    {
        Mirren::System::Testing::CScopedEnvironment zone;
        zone.Set("TZ", "XST-5:30");
        ::tzset();
        CNetMixerPlugin mixer;
        CEffectTestDriver driver(mixer);
        driver.Initialize(4, 4, kNoAllocationBlock);
        CNoAllocationRecordingTransport transport;
        transport.isPlaying = true;
        driver.GetContext().transport = &transport;
        driver.SetParam(kStripOneArm, 1.0);
        driver.Process(kNoAllocationBlock);
        driver.Process(kNoAllocationBlock);
        mixer.UpdateOutputObjects();

        transport.isRecording = true;
        const std::string before = LocalTimeStamp();
        CThreadAllocationCounter audioThread;
        audioThread.Start();
        driver.Process(kNoAllocationBlock);
        audioThread.Stop();
        const std::string after = LocalTimeStamp();
        EXPECT_EQ(audioThread.GetAllocationsCount(), 0);
        EXPECT_EQ(audioThread.GetFreesCount(), 0);
        const std::string stamp = mixer.GetRecordingTimeStamp();
        EXPECT_LE(before, stamp);
        EXPECT_LE(stamp, after);

        driver.Process(kNoAllocationBlock);
        transport.isRecording = false;
        driver.Process(kNoAllocationBlock);
        mixer.GetRecorder(0)->WaitUntilWritten();
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_directory(documents.GetRecordingsFolder() + "/" + stamp,
                                                  error));
    }
    // The zone the test found, back for the C library too.
    ::tzset();
}

} // namespace
} // namespace PluginsFilters
