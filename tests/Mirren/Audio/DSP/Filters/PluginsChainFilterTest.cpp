// The plug-ins chain around a stand-in plug-in: its descriptions, pass-through of empty and
// bypassed slots, plug-ins run in series, and slot values taken only once initialised.
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/AudioProcessor.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kPluginsChainFilterBlock = 32;

// Output k is input k plus 10 x (k + 1) over the plug-in's own channels.
class CAddingProcessor : public Plugin::IAudioProcessor
{
public:
    explicit CAddingProcessor(int channels) : configuration(channels, channels) {}

    [[nodiscard]] const IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &configuration;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return tail; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return latency; }
    void Process(const CProcessContext& context) noexcept override
    {
        ++calls;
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
                output[sample] = in + 10.0f * static_cast<float>(channel + 1);
            }
        }
    }

    CIOConfiguration configuration;
    int32_t latency = 0;
    int32_t tail = 0;
    int calls = 0;
};

class CTestPluginValue : public PluginHost::IAudioPluginPropertyValue, public Plugin::IAudioPlugin
{
public:
    explicit CTestPluginValue(int channels)
        : processor(channels), info("vendor", "adder", "1.0", "", "", 13)
    {
    }

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CTestPluginValue*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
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
};

// A slot value as filters receive it: shared, the test keeping one reference.
struct CSharedPluginValue
{
    explicit CSharedPluginValue(int channels)
    {
        auto* created = new CTestPluginValue(channels);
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
}

TEST(PluginsChainFilterTest, PluginsRunInSeriesAndBypassPassesThrough)
{
    const CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
    CSharedPluginValue first(2);
    CSharedPluginValue second(2);
    first.value->processor.latency = 64;
    second.value->processor.latency = 128;
    SetSlot(driver, 1, first.item.GetItem());
    SetSlot(driver, 3, second.item.GetItem());
    driver.SetInputSignal([](int channel, int) { return static_cast<float>(channel + 1); });
    driver.Process(kPluginsChainFilterBlock);
    // Two plug-ins each add 10 x (k + 1).
    EXPECT_EQ(driver.Output(0, kPluginsChainFilterBlock - 1), 1.0f + 20.0f);
    EXPECT_EQ(driver.Output(1, kPluginsChainFilterBlock - 1), 2.0f + 40.0f);
    EXPECT_EQ(chain.GetLatency(), 192);

    const struct
    {
        double bypass;
        float left;
        int32_t latency;
    } kCases[] = {
        {0.7, 1.0f + 10.0f, 64},
        {0.5, 1.0f + 20.0f, 192},
        {1.0, 1.0f + 10.0f, 64},
        {0.0, 1.0f + 20.0f, 192},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bypass);
        driver.SetParam(3, c.bypass);
        driver.Process(kPluginsChainFilterBlock);
        EXPECT_EQ(driver.Output(0, kPluginsChainFilterBlock - 1), c.left);
        EXPECT_EQ(chain.GetLatency(), c.latency);
    }

    // Emptying a slot lets its audio through again.
    SetSlot(driver, 1, nullptr);
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_EQ(driver.Output(0, kPluginsChainFilterBlock - 1), 1.0f + 10.0f);
    EXPECT_EQ(chain.GetLatency(), 128);
}

TEST(PluginsChainFilterTest, NewPluginTakesItsSlotsBypassAtOnce)
{
    const CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
    driver.SetParam(0, 1.0);
    driver.Process(kPluginsChainFilterBlock);
    CSharedPluginValue plugin(2);
    SetSlot(driver, 0, plugin.item.GetItem());
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kPluginsChainFilterBlock);
    EXPECT_EQ(plugin.value->processor.calls, 0);
    EXPECT_EQ(driver.Output(0, 0), 1.0f);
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
}

TEST(PluginsChainFilterTest, EndlessTailOfAnySlotIsEndless)
{
    const CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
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

TEST(PluginsChainFilterTest, CloneHasTheDescriptionsAndEmptySlots)
{
    const CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, FourSlots());
    CEffectTestDriver driver(chain);
    driver.Initialize();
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

} // namespace
} // namespace Mirren::Audio::DSP::Filters
