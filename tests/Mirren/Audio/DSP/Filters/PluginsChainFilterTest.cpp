// The plug-ins chain around a stand-in plug-in: its descriptions, pass-through of empty slots,
// plug-ins run in series, the plug-ins' own bypass, their activation, the latency alignment of
// the channels a plug-in passes on, slot values taken only once initialised, processing on
// silence for the tail and for MIDI, and the slots' numbers on a MIDI router.
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDIRouter.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kPluginsChainFilterBlock = 32;

// Output k is input k plus 10 x (k + 1) over the plug-in's own channels; bypassed, it copies
// its input.
class CAddingProcessor : public Plugin::IAudioProcessor
{
public:
    explicit CAddingProcessor(int channels)
        : configuration(channels, channels), layouts(channels, channels)
    {
    }

    [[nodiscard]] const IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &configuration;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return tail; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return latency; }
    void Process(const CProcessContext& context) noexcept override
    {
        ++calls;
        midiInputSeen = context.midiInput;
        midiOutputSeen = context.midiOutput;
        if (context.outputs == nullptr || context.inputs == nullptr)
            return;
        const int channels = std::min({context.outputs->GetCount(), context.inputs->GetCount(),
                                       configuration.GetOutputsInfo().GetCount()});
        for (int channel = 0; channel < channels; ++channel)
        {
            const IAudioStream& input = context.inputs->GetAt(channel);
            float* output = context.outputs->GetAt(channel).GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
            {
                const float in = input.IsSilent() ? 0.0f : input.GetData()[sample];
                output[sample] = bypassed ? in : in + 10.0f * static_cast<float>(channel + 1);
                if (addLastToFirst && channel == 0)
                {
                    const IAudioStream& last = context.inputs->GetAt(channels - 1);
                    output[sample] = in + (last.IsSilent() ? 0.0f : last.GetData()[sample]);
                }
            }
        }
    }
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override { return &layouts; }
    void StartProcessing() override { active = true; }
    void StopProcessing() override { active = false; }
    void SetBypass(bool isBypassed) override { bypassed = isBypassed; }
    [[nodiscard]] bool IsBypassed() const override { return bypassed; }

    CIOConfiguration configuration;
    CProcessInfo layouts;
    bool active = false;
    bool bypassed = false;
    // Output 0 becomes input 0 plus the last input: what the plug-in was given there shows.
    bool addLastToFirst = false;
    const IConstMIDIEvents* midiInputSeen = nullptr;
    MIDI::IMIDITarget* midiOutputSeen = nullptr;
    int32_t latency = 0;
    int32_t tail = 0;
    int calls = 0;
};

class CTestPluginValue : public PluginHost::IAudioPluginPropertyValue, public Plugin::IAudioPlugin
{
public:
    explicit CTestPluginValue(int channels, int kind = 13)
        : processor(channels), info("vendor", "adder", "1.0", "", "", kind)
    {
    }
    ~CTestPluginValue() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CTestPluginValue*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (refused && Core::StringEquals(id, Plugin::IAudioPlugin::kInterfaceId))
            return nullptr;
        return Runtime::AnswerInterface<Plugin::IAudioPlugin,
                                        PluginHost::IAudioPluginPropertyValue>(*this, id);
    }
    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Clone() const override
    {
        return nullptr;
    }
    [[nodiscard]] bool
    IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override
    {
        return &other == this;
    }
    [[nodiscard]] const char* GetTypeId() const override { return nullptr; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override { return &info; }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }

    CAddingProcessor processor;
    CFilterProductInfo info;
    // Set when the value is deleted.
    bool* destroyed = nullptr;
    // Answers no plug-in, as a value whose module was refused at load.
    bool refused = false;
};

// A slot value as filters receive it: shared, the test keeping one reference.
struct CSharedPluginValue
{
    explicit CSharedPluginValue(int channels, int kind = 13)
    {
        auto* created = new CTestPluginValue(channels, kind);
        value = created;
        Core::OwnedPtr<const DataModel::Objects::IDynamicPropertyValue> owned(created);
        item = Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>::Adopt(
            Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(
                std::move(owned)));
    }

    CTestPluginValue* value = nullptr;
    Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&> item;
};

CPluginsChainFilter::Settings FourSlots()
{
    CPluginsChainFilter::Settings settings;
    settings.slotsCount = 4;
    settings.lockedEntry = true;
    settings.referenceEntry = true;
    settings.bypassParams = true;
    return settings;
}

void SetSlot(CEffectTestDriver& driver, int slot, SharedCustomProperty* value)
{
    driver.GetVariations().GetNextSet().GetCustomPropertiesValues().SetAt(slot, value);
    driver.GetVariations().GetNextSet().GetDirty(kInputKindCustomProperties).GetAt(slot).SetDirty();
}

float PluginsChainFilterSignal(int channel, int sample)
{
    // Values that a float sum or a gain would not leave bit for bit.
    return 0.1f * static_cast<float>(sample + 1) - 0.37f * static_cast<float>(channel);
}

// A stereo chain of four slots, initialised.
class PluginsChainStereoTest : public ::testing::Test
{
protected:
    void SetUp() override { driver.Initialize(); }

    const CProcessInfo stereo{2, 2};
    CPluginsChainFilter chain{stereo, FourSlots()};
    CEffectTestDriver driver{chain};
};

TEST(PluginsChainFilterTest, DescriptionsOfFourSlotsAndOfOne)
{
    const CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, FourSlots());
    EXPECT_EQ(chain.GetSlotsCount(), 4);
    ASSERT_EQ(chain.GetInputCustomPropertiesInfo().GetCount(), 4);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_NE(chain.GetInputCustomPropertiesInfo().GetAt(slot).GetMetadata(), nullptr);
    const auto& params = chain.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), 4);
    for (int slot = 0; slot < 4; ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(std::string(params.GetAt(slot).GetName()), "Bypass " + std::to_string(slot + 1));
        EXPECT_EQ(params.GetAt(slot).GetDefault(), 0.0);
        for (const auto& [value, text] : {std::pair{0.0, "Active"}, std::pair{1.0, "Bypassed"}})
        {
            char* shown = nullptr;
            params.GetAt(slot).GetValueToText()->ValueToText(value, &shown);
            EXPECT_STREQ(shown, text);
            delete[] shown;
        }
    }
    EXPECT_EQ(chain.GetProcessInfo()->GetInputsInfo().GetCount(), 2);

    CPluginsChainFilter::Settings one;
    one.bypassParams = true;
    CPluginsChainFilter single(stereo, one);
    ASSERT_EQ(single.GetInputParamsInfo().GetCount(), 1);
    EXPECT_STREQ(single.GetInputParamsInfo().GetAt(0).GetName(), "Bypass");

    CPluginsChainFilter::Settings plain = FourSlots();
    plain.bypassParams = false;
    EXPECT_EQ(CPluginsChainFilter(stereo, plain).GetInputParamsInfo().GetCount(), 0);
}

TEST(PluginsChainFilterTest, EmptySlotsPassAudioBitForBit)
{
    const CProcessInfo twoToThree(2, 3);
    CPluginsChainFilter chain(twoToThree, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
    driver.SetInputSignal(PluginsChainFilterSignal);
    driver.Process(kPluginsChainFilterBlock);
    for (int sample = 0; sample < kPluginsChainFilterBlock; ++sample)
    {
        EXPECT_EQ(driver.Output(0, sample), PluginsChainFilterSignal(0, sample));
        EXPECT_EQ(driver.Output(1, sample), PluginsChainFilterSignal(1, sample));
        // An output beyond the inputs is cleared, not left as it was.
        EXPECT_EQ(driver.Output(2, sample), 0.0f);
    }
    EXPECT_EQ(chain.GetLatency(), 0);
    EXPECT_EQ(chain.GetTailLength(), 0);
    // Every block clears that output again: the chain never passes through untouched.
    EXPECT_FALSE(chain.IsPassingThrough());
}

TEST_F(PluginsChainStereoTest, PluginsRunInSeriesAndBypassIsThePluginsOwn)
{
    CSharedPluginValue first(2);
    CSharedPluginValue second(2);
    first.value->processor.latency = 64;
    second.value->processor.latency = 128;
    SetSlot(driver, 1, first.item.GetItem());
    SetSlot(driver, 3, second.item.GetItem());
    driver.SetInputSignal([](int channel, int) { return static_cast<float>(channel + 1); });
    driver.Process(kPluginsChainFilterBlock);
    // Two plug-ins each add 10 x (k + 1); both process every channel, so the chain reports the
    // sum of their latencies and delays no channel further.
    for (int sample = 0; sample < kPluginsChainFilterBlock; ++sample)
    {
        ASSERT_EQ(driver.Output(0, sample), 1.0f + 20.0f);
        ASSERT_EQ(driver.Output(1, sample), 2.0f + 40.0f);
    }
    EXPECT_EQ(chain.GetLatency(), 192);

    // A bypassed plug-in still runs (its own bypass) and keeps its latency.
    const struct
    {
        double bypass;
        bool bypassed;
        float left;
    } kCases[] = {
        {0.7, true, 1.0f + 10.0f},
        {0.5, false, 1.0f + 20.0f},
        {1.0, true, 1.0f + 10.0f},
        {0.0, false, 1.0f + 20.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bypass);
        driver.SetParam(3, c.bypass);
        driver.Process(kPluginsChainFilterBlock);
        EXPECT_EQ(second.value->processor.bypassed, c.bypassed);
        EXPECT_FALSE(first.value->processor.bypassed);
        EXPECT_EQ(driver.Output(0, kPluginsChainFilterBlock - 1), c.left);
        EXPECT_EQ(chain.GetLatency(), 192);
    }

    // Emptying a slot lets its audio through again.
    SetSlot(driver, 1, nullptr);
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_EQ(driver.Output(0, kPluginsChainFilterBlock - 1), 1.0f + 10.0f);
    EXPECT_EQ(chain.GetLatency(), 128);
}

TEST(PluginsChainFilterTest, PassesThroughOnlyWhileEverySlotIsEmptyAndNothingIsDelayed)
{
    const CProcessInfo threeChannels(3, 3);
    CPluginsChainFilter chain(threeChannels, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
    driver.SetInputSignal(PluginsChainFilterSignal);
    EXPECT_FALSE(chain.IsPassingThrough()) << "before any block";
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_TRUE(chain.IsPassingThrough()) << "empty slots";
    (void)driver.ProcessSilence(kPluginsChainFilterBlock);
    EXPECT_FALSE(chain.IsPassingThrough()) << "a silent block";
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_TRUE(chain.IsPassingThrough()) << "audible again";

    // A plug-in that delays the channel it leaves alone, then its removal: the delay lines are
    // emptied by the first block without it.
    CSharedPluginValue plugin(2);
    plugin.value->processor.latency = 100;
    SetSlot(driver, 1, plugin.item.GetItem());
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_FALSE(chain.IsPassingThrough()) << "with a plug-in";
    SetSlot(driver, 1, nullptr);
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_TRUE(chain.IsPassingThrough()) << "plug-in removed";
    for (int sample = 0; sample < kPluginsChainFilterBlock; ++sample)
        ASSERT_EQ(driver.Output(2, sample), PluginsChainFilterSignal(2, sample)) << sample;

    // A bypass handed over between blocks: the next block must look at the slots again.
    CFilterProperties inputs;
    inputs.InitializeFrom(chain);
    inputs.GetParamsValues().SetAt(0, 1.0);
    inputs.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    chain.UpdateInputs(inputs);
    EXPECT_FALSE(chain.IsPassingThrough()) << "a bypass handed over";

}

// Inside a chain that leaves it uncalled while it passes through, a plug-in handed to a slot
// between blocks runs from the next block on, and its removal makes the chain pass through
// again.
TEST(PluginsChainFilterTest, ChainThatSkipsThePassThroughStillRunsANewPlugin)
{
    const CProcessInfo stereo(2, 2);
    CFilterChain outer(2);
    (void)outer.AddFilter(new CPluginsChainFilter(stereo, FourSlots()));
    auto* slots = new CPluginsChainFilter(stereo, FourSlots());
    (void)outer.AddFilter(slots);
    const int32_t firstSlot = outer.AddLastFilterCustomPropertiesMappings(nullptr, nullptr);
    ASSERT_GE(firstSlot, 0);
    CEffectTestDriver driver(outer);
    driver.Initialize(2, 2, kPluginsChainFilterBlock);
    driver.SetInputSignal(PluginsChainFilterSignal);
    CSharedPluginValue plugin(2);

    const struct
    {
        const char* what;
        bool handsPlugin;
        bool removesPlugin;
        int pluginCalls;
        float added;
    } kSteps[] = {
        {"empty slots", false, false, 0, 0.0f},
        {"empty slots again", false, false, 0, 0.0f},
        {"a plug-in handed over", true, false, 1, 10.0f},
        {"the plug-in keeps running", false, false, 2, 10.0f},
        {"the plug-in removed", false, true, 2, 0.0f},
        {"empty slots after it", false, false, 2, 0.0f},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        if (step.handsPlugin)
            SetSlot(driver, firstSlot, plugin.item.GetItem());
        if (step.removesPlugin)
            SetSlot(driver, firstSlot, nullptr);
        driver.Process(kPluginsChainFilterBlock);
        EXPECT_EQ(plugin.value->processor.calls, step.pluginCalls);
        for (int sample = 0; sample < kPluginsChainFilterBlock; ++sample)
        {
            ASSERT_EQ(driver.Output(0, sample), PluginsChainFilterSignal(0, sample) + step.added)
                << sample;
        }
    }
    EXPECT_TRUE(slots->IsPassingThrough());
}

// The chain's latency is live only while a slot holds a plug-in. Inside a chain that keeps what
// its sub-filters report: a plug-in handed over counts at the next read, before any block; a
// latency the plug-in changes by itself counts at the next read too, between blocks as well; an
// emptied chain is back at 0 at once and stays there whatever the removed plug-in reports.
TEST(PluginsChainFilterTest, LatencyIsLiveOnlyWhileASlotHoldsAPlugin)
{
    const CProcessInfo stereo(2, 2);
    CFilterChain outer(2);
    (void)outer.AddFilter(new CPluginsChainFilter(stereo, FourSlots()));
    auto* slots = new CPluginsChainFilter(stereo, FourSlots());
    (void)outer.AddFilter(slots);
    // The input of the last slot.
    const int32_t lastSlot = outer.AddLastFilterCustomPropertiesMappings(nullptr, nullptr);
    ASSERT_GE(lastSlot, 0);
    CEffectTestDriver driver(outer);
    driver.Initialize(2, 2, kPluginsChainFilterBlock);
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_FALSE(slots->HasLiveLatency());
    EXPECT_FALSE(outer.HasLiveLatency());
    EXPECT_EQ(outer.GetLatency(), 0);

    CSharedPluginValue plugin(2);
    plugin.value->processor.latency = 64;
    const auto handOver = [&](SharedCustomProperty* value)
    {
        CFilterProperties inputs;
        inputs.ResizeFor(outer);
        inputs.GetCustomPropertiesValues().SetAt(lastSlot, value);
        inputs.GetDirty(kInputKindCustomProperties).GetAt(lastSlot).SetDirty();
        outer.UpdateInputs(inputs);
    };
    handOver(plugin.item.GetItem());
    EXPECT_TRUE(slots->HasLiveLatency());
    EXPECT_TRUE(outer.HasLiveLatency());
    EXPECT_EQ(outer.GetLatency(), 64) << "a plug-in handed over";

    for (const int32_t reported : {100, 0, 48})
    {
        SCOPED_TRACE(reported);
        driver.Process(kPluginsChainFilterBlock);
        plugin.value->processor.latency = reported;
        EXPECT_EQ(outer.GetLatency(), reported) << "the plug-in's own change";
    }

    handOver(nullptr);
    EXPECT_FALSE(slots->HasLiveLatency());
    EXPECT_EQ(outer.GetLatency(), 0) << "the plug-in removed";
    plugin.value->processor.latency = 200;
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_EQ(outer.GetLatency(), 0) << "what the removed plug-in reports";
    EXPECT_TRUE(slots->IsPassingThrough());

    // A clone starts with empty slots, so with a steady latency of 0.
    handOver(plugin.item.GetItem());
    ASSERT_TRUE(slots->HasLiveLatency());
    const std::unique_ptr<IFilter> clone(slots->Clone());
    EXPECT_FALSE(clone->HasLiveLatency());
    EXPECT_EQ(clone->GetLatency(), 0);
}

TEST_F(PluginsChainStereoTest, NewPluginTakesItsSlotsBypassAtOnce)
{
    driver.SetParam(0, 1.0);
    driver.Process(kPluginsChainFilterBlock);
    CSharedPluginValue plugin(2);
    SetSlot(driver, 0, plugin.item.GetItem());
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_TRUE(plugin.value->processor.bypassed);
    EXPECT_EQ(plugin.value->processor.calls, 1);
    EXPECT_EQ(driver.Output(0, 0), 1.0f);
}

TEST_F(PluginsChainStereoTest, InitializeStartsThePluginsAndUninitializeStopsThem)
{
    CSharedPluginValue plugin(2);
    SetSlot(driver, 2, plugin.item.GetItem());
    driver.Process(kPluginsChainFilterBlock);
    ASSERT_TRUE(chain.GetSlot(2).HasPlugin());
    driver.Initialize();
    EXPECT_TRUE(plugin.value->processor.active);
    // The plug-in core resets a filter right after every initialisation: the plug-ins play on.
    chain.Reset();
    EXPECT_TRUE(plugin.value->processor.active);
    chain.Uninitialize();
    EXPECT_FALSE(plugin.value->processor.active);
    driver.Initialize();
    EXPECT_TRUE(plugin.value->processor.active);
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_EQ(driver.Output(0, 0), 11.0f);
}

// A stereo plug-in in a three-channel chain: the third channel passes the slot and must leave
// with the plug-in's latency, exactly, over several blocks; the processed channels get none.
TEST(PluginsChainFilterTest, ChannelsAPluginPassesOnAreDelayedByItsLatency)
{
    const CProcessInfo threeChannels(3, 3);
    CPluginsChainFilter chain(threeChannels, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
    CSharedPluginValue plugin(2);
    plugin.value->processor.latency = 100;
    SetSlot(driver, 1, plugin.item.GetItem());
    driver.Process(kPluginsChainFilterBlock);
    ASSERT_EQ(chain.GetLatency(), 100);
    constexpr int kBlocks = 8;
    std::vector<float> third;
    for (int block = 0; block < kBlocks; ++block)
    {
        const int first = block * kPluginsChainFilterBlock;
        driver.SetInputSignal([first](int channel, int sample)
                              { return static_cast<float>(first + sample + 1 + channel * 1000); });
        driver.Process(kPluginsChainFilterBlock);
        for (int sample = 0; sample < kPluginsChainFilterBlock; ++sample)
        {
            const float position = static_cast<float>(first + sample + 1);
            ASSERT_EQ(driver.Output(0, sample), position + 10.0f);
            ASSERT_EQ(driver.Output(1, sample), position + 1000.0f + 20.0f);
            third.push_back(driver.Output(2, sample));
        }
    }
    for (int sample = 0; sample < static_cast<int>(third.size()); ++sample)
    {
        SCOPED_TRACE(sample);
        const float expected = sample < 100 ? 0.0f : static_cast<float>(sample - 100 + 1 + 2000);
        ASSERT_EQ(third[static_cast<size_t>(sample)], expected);
    }
}

// The third channel passes a stereo plug-in whose latency goes 40, 0, 40: while it is 0 the
// channel leaves undelayed, and the second 40 starts from an empty delay, never from what the
// first one left in it.
TEST(PluginsChainFilterTest, PassedChannelStartsAfreshWhenTheLatencyReturnsFromZero)
{
    const CProcessInfo threeChannels(3, 3);
    CPluginsChainFilter chain(threeChannels, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
    CSharedPluginValue plugin(2);
    SetSlot(driver, 1, plugin.item.GetItem());
    const struct
    {
        int32_t latency;
        int blocks;
    } kPhases[] = {{40, 3}, {0, 2}, {40, 3}};
    int first = 0;
    for (const auto& phase : kPhases)
    {
        plugin.value->processor.latency = phase.latency;
        const int phaseStart = first;
        for (int block = 0; block < phase.blocks; ++block, first += kPluginsChainFilterBlock)
        {
            driver.SetInputSignal([first](int channel, int sample)
                                  { return static_cast<float>(first + sample + 1 + channel * 1000); });
            driver.Process(kPluginsChainFilterBlock);
            ASSERT_EQ(chain.GetLatency(), phase.latency);
            for (int sample = 0; sample < kPluginsChainFilterBlock; ++sample)
            {
                SCOPED_TRACE(first + sample);
                const int source = first + sample - phase.latency;
                const float expected =
                    source < phaseStart ? 0.0f : static_cast<float>(source + 1 + 2000);
                ASSERT_EQ(driver.Output(2, sample), expected);
            }
        }
    }
}

// A mono plug-in in a stereo chain feeds both outputs, and both count its latency.
TEST_F(PluginsChainStereoTest, MonoPluginSpreadsOverBothChannelsWithItsLatency)
{
    CSharedPluginValue mono(1);
    mono.value->processor.latency = 40;
    SetSlot(driver, 0, mono.item.GetItem());
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_EQ(chain.GetLatency(), 40);
    EXPECT_EQ(chain.GetSlot(0).GetChannelLatency(0), 40);
    EXPECT_EQ(chain.GetSlot(0).GetChannelLatency(1), 40);
    for (int sample = 0; sample < kPluginsChainFilterBlock; ++sample)
    {
        ASSERT_EQ(driver.Output(0, sample), 11.0f);
        ASSERT_EQ(driver.Output(1, sample), 11.0f);
    }
}

// With more inputs than outputs the channels beyond the outputs reach every plug-in in turn.
TEST(PluginsChainFilterTest, ExtraInputsReachLaterPlugins)
{
    const CProcessInfo threeToTwo(3, 2);
    CPluginsChainFilter::Settings settings = FourSlots();
    const CAutoAudioIOMapper wide(3, 3);
    settings.ioMapper = &wide;
    CPluginsChainFilter chain(threeToTwo, settings);
    CEffectTestDriver driver(chain);
    driver.Initialize();
    CSharedPluginValue first(3);
    CSharedPluginValue second(3);
    second.value->processor.addLastToFirst = true;
    SetSlot(driver, 0, first.item.GetItem());
    SetSlot(driver, 1, second.item.GetItem());
    driver.SetInputSignal([](int channel, int) { return static_cast<float>(channel); });
    driver.Process(kPluginsChainFilterBlock);
    ASSERT_EQ(first.value->processor.calls, 1);
    ASSERT_EQ(second.value->processor.calls, 1);
    // The second plug-in sees the first one's third output (2 + 30), not the chain's input.
    EXPECT_EQ(driver.Output(0, 0), (0.0f + 10.0f) + (2.0f + 30.0f));
    EXPECT_EQ(driver.Output(1, 0), 1.0f + 40.0f);
}

TEST(PluginsChainFilterTest, SlotValuesBeforeInitializeAreIgnored)
{
    const CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, FourSlots());
    CSharedPluginValue plugin(2);
    CFilterProperties inputs;
    inputs.SetKindCount(kInputKindCustomProperties, 4, false);
    inputs.GetCustomPropertiesValues().SetAt(0, plugin.item.GetItem());
    inputs.GetDirty(kInputKindCustomProperties).GetAt(0).SetDirty();
    chain.UpdateInputs(inputs);
    EXPECT_FALSE(chain.GetSlot(0).HasPlugin());
    // The owner sends every value again after Initialize: that is when the slot loads.
    CEffectTestDriver driver(chain);
    driver.Initialize();
    chain.UpdateInputs(inputs);
    EXPECT_TRUE(chain.GetSlot(0).HasPlugin());
}

TEST_F(PluginsChainStereoTest, EndlessTailOfAnySlotIsEndless)
{
    CSharedPluginValue first(2);
    CSharedPluginValue second(2);
    first.value->processor.tail = 100;
    second.value->processor.tail = 50;
    SetSlot(driver, 0, first.item.GetItem());
    SetSlot(driver, 2, second.item.GetItem());
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_EQ(chain.GetTailLength(), 150);
    second.value->processor.tail = -1;
    EXPECT_EQ(chain.GetTailLength(), -1);
}

TEST_F(PluginsChainStereoTest, CloneHasTheDescriptionsAndEmptySlots)
{
    CSharedPluginValue plugin(2);
    SetSlot(driver, 0, plugin.item.GetItem());
    driver.Process(kPluginsChainFilterBlock);
    ASSERT_TRUE(chain.GetSlot(0).HasPlugin());
    std::unique_ptr<IFilter> clone(chain.Clone());
    auto& copy = dynamic_cast<CPluginsChainFilter&>(*clone);
    EXPECT_EQ(copy.GetSlotsCount(), 4);
    EXPECT_EQ(copy.GetInputParamsInfo().GetCount(), 4);
    EXPECT_EQ(copy.GetInputCustomPropertiesInfo().GetCount(), 4);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(copy.GetSlot(slot).HasPlugin());
}

// Instruments (kind 1) and generators (2, 12) keep the chain running on silent input; a chain of
// effects stops once nothing is left of its input.
TEST(PluginsChainFilterTest, InstrumentsAndGeneratorsKeepTheChainRunning)
{
    const struct
    {
        int kind;
        bool required;
    } kCases[] = {{1, true}, {2, true}, {12, true}, {0, false}, {9, false}, {13, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        const CProcessInfo stereo(2, 2);
        CPluginsChainFilter chain(stereo, FourSlots());
        CEffectTestDriver driver(chain);
        driver.Initialize();
        CSharedPluginValue plugin(2, c.kind);
        SetSlot(driver, 3, plugin.item.GetItem());
        driver.Process(kPluginsChainFilterBlock);
        ASSERT_TRUE(chain.GetSlot(3).HasPlugin());
        const CProcessContext silent;
        EXPECT_EQ(chain.IsProcessingRequired(silent), c.required);
    }
}

// A replaced slot value lives while the slot holds it, also once its owner let go, and goes with
// the slot's change; the chain's destruction releases the values it still holds.
TEST(PluginsChainFilterTest, SlotKeepsItsValueAliveUntilReplaced)
{
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    {
        const CProcessInfo stereo(2, 2);
        CPluginsChainFilter chain(stereo, FourSlots());
        CEffectTestDriver driver(chain);
        driver.Initialize();
        CSharedPluginValue first(2);
        CSharedPluginValue second(2);
        first.value->destroyed = &firstDestroyed;
        second.value->destroyed = &secondDestroyed;
        SetSlot(driver, 1, first.item.GetItem());
        driver.Process(kPluginsChainFilterBlock);
        // The data model replaces the value: the chain's reference is the last one.
        first.item.Reset();
        SetSlot(driver, 1, nullptr);
        EXPECT_FALSE(firstDestroyed);
        driver.SetInputSignal([](int, int) { return 1.0f; });
        driver.Process(kPluginsChainFilterBlock);
        EXPECT_TRUE(firstDestroyed);
        SetSlot(driver, 2, second.item.GetItem());
        driver.Process(kPluginsChainFilterBlock);
        second.item.Reset();
        EXPECT_FALSE(secondDestroyed);
    }
    EXPECT_TRUE(secondDestroyed);
}

// A slot whose value brings no plug-in (a module refused at load) is skipped; the plug-ins
// around it still process.
TEST_F(PluginsChainStereoTest, SlotWithoutPluginBetweenTwoIsSkipped)
{
    CSharedPluginValue first(2);
    CSharedPluginValue third(2);
    CSharedPluginValue refused(2);
    refused.value->refused = true;
    SetSlot(driver, 0, first.item.GetItem());
    SetSlot(driver, 1, refused.item.GetItem());
    SetSlot(driver, 2, third.item.GetItem());
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_FALSE(chain.GetSlot(1).HasPlugin());
    EXPECT_EQ(refused.value->processor.calls, 0);
    EXPECT_EQ(driver.Output(0, 0), 1.0f + 20.0f);
    EXPECT_EQ(driver.Output(1, kPluginsChainFilterBlock - 1), 1.0f + 40.0f);
}

// An event list whose identity is all that matters.
class CChainTestEvents : public IConstMIDIEvents
{
public:
    [[nodiscard]] int GetCount() const override { return 0; }
    [[nodiscard]] const MIDI::IConstMIDIEvent& GetAt(int) const override { std::abort(); }
};

// Without a router every hosted plug-in gets the chain's MIDI input, and what it sends goes
// nowhere rather than to the chain's MIDI output.
TEST_F(PluginsChainStereoTest, WithoutRouterPluginsGetTheChainsMIDIAndTheirOutputIsDropped)
{
    CSharedPluginValue first(2);
    CSharedPluginValue second(2);
    SetSlot(driver, 0, first.item.GetItem());
    SetSlot(driver, 3, second.item.GetItem());
    CChainTestEvents events;
    MIDI::CBufferMIDITarget chainOutput(4);
    driver.GetContext().midiInput = &events;
    driver.GetContext().midiOutput = &chainOutput;
    driver.Process(kPluginsChainFilterBlock);
    for (const CTestPluginValue* value : {first.value, second.value})
    {
        ASSERT_EQ(value->processor.calls, 1);
        EXPECT_EQ(value->processor.midiInputSeen, &events);
        EXPECT_EQ(value->processor.midiOutputSeen, nullptr);
    }
}

// A one-event list: only its count is read.
class CChainOneEvent : public IConstMIDIEvents
{
public:
    [[nodiscard]] int GetCount() const override { return 1; }
    [[nodiscard]] const MIDI::IConstMIDIEvent& GetAt(int) const override { return event; }

private:
    MIDI::CMIDIEvent event;
};

// An effects chain keeps processing silence for the plug-ins' tail and then stops; MIDI arriving
// keeps it running, since a hosted plug-in may answer it.
TEST_F(PluginsChainStereoTest, EffectsStopAfterTheirTailUnlessMIDIArrives)
{
    CSharedPluginValue effect(2, 0);
    effect.value->processor.tail = 2 * kPluginsChainFilterBlock;
    SetSlot(driver, 1, effect.item.GetItem());
    driver.SetInputSignal([](int, int) { return 0.5f; });
    driver.Process(kPluginsChainFilterBlock);
    ASSERT_TRUE(chain.GetSlot(1).HasPlugin());
    const CChainOneEvent note;
    CProcessContext withMIDI;
    withMIDI.midiInput = &note;
    const CProcessContext withoutMIDI;
    // Required after 0, 1 and 2 silent blocks of a tail two blocks long.
    const bool kRequired[] = {true, true, false};
    for (int silentBlocks = 0; silentBlocks < 3; ++silentBlocks)
    {
        SCOPED_TRACE(silentBlocks);
        if (silentBlocks > 0)
            static_cast<void>(driver.ProcessSilence(kPluginsChainFilterBlock));
        EXPECT_EQ(chain.IsProcessingRequired(withoutMIDI), kRequired[silentBlocks]);
        EXPECT_TRUE(chain.IsProcessingRequired(withMIDI));
    }
    // An empty chain takes no interest in MIDI.
    SetSlot(driver, 1, nullptr);
    driver.Process(kPluginsChainFilterBlock);
    ASSERT_FALSE(chain.GetSlot(1).HasPlugin());
    EXPECT_FALSE(chain.IsProcessingRequired(withMIDI));
}

class CChainRoutingTable : public MIDI::IConstMIDIRoutingTable
{
public:
    explicit CChainRoutingTable(const MIDI::MIDIConnection& connection) : connection(connection) {}
    [[nodiscard]] int GetConnectionCount() const noexcept override { return 1; }
    [[nodiscard]] const MIDI::MIDIConnection& GetConnection(int) const noexcept override
    {
        return connection;
    }

private:
    MIDI::MIDIConnection connection;
};

// With a router, the chain's slots are plug-ins firstPluginIndex onwards in the router's
// numbering: the chain's MIDI input routed to plug-in 5 reaches the slot that has that number.
TEST(PluginsChainFilterTest, WithARouterSlotsAreNumberedFromTheFirstIndex)
{
    const struct
    {
        int firstIndex;
        int routedSlot;
    } kCases[] = {{4, 1}, {5, 0}, {2, 3}, {6, -1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.firstIndex);
        MIDI::CMIDIRouter router(2, false);
        const CChainRoutingTable table({MIDI::kMIDIRouteBus, 0, MIDI::kMIDIRouteSlot, 5, 0});
        router.SetRoutingTable(&table);
        const CProcessInfo stereo(2, 2);
        CPluginsChainFilter chain(stereo, FourSlots());
        chain.SetMIDIRouter(&router, c.firstIndex);
        CEffectTestDriver driver(chain);
        driver.Initialize();
        std::vector<std::unique_ptr<CSharedPluginValue>> plugins;
        for (int slot = 0; slot < 4; ++slot)
        {
            plugins.push_back(std::make_unique<CSharedPluginValue>(2));
            SetSlot(driver, slot, plugins.back()->item.GetItem());
        }
        CChainTestEvents events;
        driver.GetContext().midiInput = &events;
        driver.Process(kPluginsChainFilterBlock);
        for (int slot = 0; slot < 4; ++slot)
        {
            const CAddingProcessor& processor = plugins[static_cast<size_t>(slot)]->value->processor;
            ASSERT_EQ(processor.calls, 1) << slot;
            EXPECT_EQ(processor.midiInputSeen == &events, slot == c.routedSlot) << slot;
        }
    }
}

// A module loader that only counts as the registered class of the VST2 loader id.
class CChainTestLoader : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Load(const char*) override
    {
        return nullptr;
    }
};

class CChainTestLoaderFactory : public Runtime::IObjectFactory
{
public:
    [[nodiscard]] void* CreateObject(const char*, const char*) const override
    {
        return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(
            new CChainTestLoader());
    }
};

// The slots name both module loaders; each is made by its registered class id, so without the
// hosting library's registrations the names create nothing.
TEST(PluginsChainFilterTest, ModuleLoadersAreMadeByRegisteredClassId)
{
    using DataModel::Objects::IDynamicPropertyValueLoader;
    const CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, FourSlots());
    const auto* metadata = chain.GetInputCustomPropertiesInfo().GetAt(0).GetMetadata();
    ASSERT_NE(metadata, nullptr);
    for (const char* name : {"so_file_loader", "vst3_file_loader"})
        EXPECT_TRUE(metadata->CanCreate(name, IDynamicPropertyValueLoader::kInterfaceId)) << name;
    EXPECT_EQ(metadata->CreateObject("so_file_loader", IDynamicPropertyValueLoader::kInterfaceId,
                                     nullptr),
              nullptr);

    CChainTestLoaderFactory factory;
    ASSERT_TRUE(Runtime::RegisterObjectFactory(CPluginsChainFilter::kSOLoaderClassId,
                                               IDynamicPropertyValueLoader::kInterfaceId,
                                               &factory));
    void* created = metadata->CreateObject("so_file_loader",
                                           IDynamicPropertyValueLoader::kInterfaceId, nullptr);
    void* other = metadata->CreateObject("vst3_file_loader",
                                         IDynamicPropertyValueLoader::kInterfaceId, nullptr);
    Runtime::UnregisterObjectFactory(CPluginsChainFilter::kSOLoaderClassId,
                                     IDynamicPropertyValueLoader::kInterfaceId);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<CChainTestLoader*>(static_cast<IDynamicPropertyValueLoader*>(created)),
              nullptr);
    EXPECT_TRUE(metadata->DestroyObject(created, IDynamicPropertyValueLoader::kInterfaceId));
    EXPECT_EQ(other, nullptr);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
