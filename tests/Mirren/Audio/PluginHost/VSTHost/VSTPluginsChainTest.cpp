// The plug-ins chain hosting the test VST2 effect: two modules in series give what the two
// effects give one after the other, with their latencies summed and no channel delayed further;
// a bypassed slot runs the effect's host bypass (its input delayed by its latency); the chain's slots make the VST2 module loader
// through its registration.
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginLoaders.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/PluginReferenceTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/VSTChainSlotValue.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Mirren::Audio::VSTHost
{
namespace
{

using DataModel::Objects::IDynamicPropertyValueLoader;
using DSP::Filters::CPluginsChainFilter;
using Testing::CCopiedEffect;
using Testing::CReferenceTempFolder;
using Testing::CVSTChainSlotValue;

// Used both for loading the slot values and for each Process call, so the effects are set up for
// the size they get.
constexpr int kVSTChainBlock = 64;

// Four slots leave room to put the two effects at 0 and 2 with an empty slot between them. With
// bypassParams on, the chain has bypass parameters, which the series test uses to switch off its
// second effect.
CPluginsChainFilter::Settings VSTChainSettings()
{
    CPluginsChainFilter::Settings settings;
    settings.slotsCount = 4;
    settings.bypassParams = true;
    settings.referenceEntry = true;
    return settings;
}

// Puts the value into the next parameter set and then marks that slot as changed; both are needed
// for the following Process call to take it up.
void SetVSTChainSlot(Mirren::Testing::CEffectTestDriver& driver, int slot,
                     DSP::SharedCustomProperty* value)
{
    driver.GetVariations().GetNextSet().GetCustomPropertiesValues().SetAt(slot, value);
    driver.GetVariations().GetNextSet().GetDirty(DSP::kInputKindCustomProperties).GetAt(slot)
        .SetDirty();
}

// A ramp with an offset for each channel: channel 0 starts at 0.01 and reaches 0.64 at sample 63,
// channel 1 starts at -0.29. Neighbouring samples and the two channels differ, so a shift or a
// swap shows.
float VSTChainSignal(int channel, int sample)
{
    return 0.01f * static_cast<float>(sample + 1) - 0.3f * static_cast<float>(channel);
}

TEST(VSTPluginsChainTest, ModulesInSeriesGiveTheEffectsOneAfterTheOther)
{
    CReferenceTempFolder temp;
    CCopiedEffect first("Scripted", temp.Path("First.so"));
    CCopiedEffect second("Scripted", temp.Path("Second.so"));
    ASSERT_NE(first.record, nullptr);
    ASSERT_NE(second.record, nullptr);
    // Gains that are powers of two multiply without rounding, so the outputs can be compared for
    // exact equality.
    first.record->script.gain = 0.5f;
    first.record->script.initialDelay = 64;
    second.record->script.gain = 0.25f;
    second.record->script.initialDelay = 128;
    CVSTChainSlotValue firstValue(first.path, kVSTChainBlock);
    CVSTChainSlotValue secondValue(second.path, kVSTChainBlock);
    ASSERT_NE(firstValue.item.GetItem(), nullptr);
    ASSERT_NE(secondValue.item.GetItem(), nullptr);

    const DSP::CProcessInfo stereo(2, 2);
    CPluginsChainFilter chain(stereo, VSTChainSettings());
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize();
    SetVSTChainSlot(driver, 0, firstValue.item.GetItem());
    SetVSTChainSlot(driver, 2, secondValue.item.GetItem());
    driver.SetInputSignal(VSTChainSignal);
    driver.Process(kVSTChainBlock);
    ASSERT_TRUE(chain.GetSlot(0).HasPlugin());
    ASSERT_TRUE(chain.GetSlot(2).HasPlugin());
    // 64 + 128; the empty slot 1 adds nothing.
    EXPECT_EQ(chain.GetLatency(), 192);
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int sample = 0; sample < kVSTChainBlock; ++sample)
        {
            SCOPED_TRACE(sample);
            // The test effect reports its latency but does not delay its sound, so each output
            // sample must match the input at the same position. A delay added by the chain on
            // either channel would break this.
            ASSERT_EQ(driver.Output(channel, sample),
                      VSTChainSignal(channel, sample) * 0.5f * 0.25f);
        }
    }

    // Bypassed, the second effect (no bypass of its own) plays its input delayed by its
    // latency, and the chain still reports both latencies.
    driver.SetParam(2, 1.0);
    // Six blocks give 384 samples. The first 128 are still the run-in of the delay, which leaves
    // 256 to compare.
    constexpr int kBlocks = 6;
    std::vector<float> left;
    for (int block = 0; block < kBlocks; ++block)
    {
        // Continues the ramp from block to block, so block 2 starts with sample 128 and a delay
        // longer than one block can be checked.
        const int offset = block * kVSTChainBlock;
        driver.SetInputSignal([offset](int channel, int sample)
                              { return VSTChainSignal(channel, offset + sample); });
        driver.Process(kVSTChainBlock);
        for (int sample = 0; sample < kVSTChainBlock; ++sample)
            left.push_back(driver.Output(0, sample));
    }
    EXPECT_EQ(chain.GetLatency(), 192);
    // From here on the delayed input is known: output 128 is signal sample 0 times 0.5. The gain
    // of 0.25 is gone because the second effect is bypassed.
    for (int sample = 128; sample < static_cast<int>(left.size()); ++sample)
    {
        SCOPED_TRACE(sample);
        ASSERT_EQ(left[static_cast<size_t>(sample)], VSTChainSignal(0, sample - 128) * 0.5f);
    }
}

TEST(VSTPluginsChainTest, SlotsMakeTheModuleLoaderThroughItsRegistration)
{
    // The chain names the loader by constants of its own, which must match those of the loader
    // class. string_view makes the check compare the characters, at compile time.
    static_assert(std::string_view(CPluginsChainFilter::kSOLoaderClassId) ==
                  CVSTPluginPropertyLoader::kClassId);
    static_assert(std::string_view(CPluginsChainFilter::kSOLoaderName) ==
                  CVSTPluginPropertyLoader::kLoaderName);
    const DSP::CProcessInfo stereo(2, 2);
    const CPluginsChainFilter chain(stereo, VSTChainSettings());
    const auto* metadata = chain.GetInputCustomPropertiesInfo().GetAt(1).GetMetadata();
    ASSERT_NE(metadata, nullptr);
    // The result is an untyped pointer to the interface asked for, so it has to be cast to that
    // interface first; the dynamic_cast from there then tells the concrete class.
    void* created = metadata->CreateObject(CPluginsChainFilter::kSOLoaderName,
                                           IDynamicPropertyValueLoader::kInterfaceId, nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<CVSTPluginPropertyLoader*>(
                  static_cast<IDynamicPropertyValueLoader*>(created)),
              nullptr);
    // Destroyed through the same metadata and with the same interface ID, so the pointer is read
    // as the type it was created as.
    EXPECT_TRUE(metadata->DestroyObject(created, IDynamicPropertyValueLoader::kInterfaceId));
}

} // namespace
} // namespace Mirren::Audio::VSTHost
