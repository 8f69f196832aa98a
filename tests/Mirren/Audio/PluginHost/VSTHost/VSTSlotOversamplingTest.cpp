// The slot menu's oversampling over Debian's dragonfly room reverb: at 48 kHz "4x (192000 Hz)"
// puts a copy with ratio 4 and the old quality into the slot, whose plug-in then runs inside the
// oversampling wrapper with the resamplers' latency, in a plug-ins chain as well.
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/AudioPluginWrapper.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/SlotMenuTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/VSTChainSlotValue.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/HashedNoise.h"

#include "Platform/Headless/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirren::Audio::VSTHost
{
namespace
{

using DSP::Filters::CPluginsChainFilter;
using PluginHost::SlotTesting::RunSlotMenu;

// Chooses entries of the slot's menu by their visible text and checks the value the slot holds
// afterwards. RunSlotMenu without a path reads the menu back, and with a path it picks an entry,
// after which the slot can hold a new value, so the tests ask SlotValueOf again instead of keeping
// the old pointer. The first test goes on to clone the oversampled value into a plug-ins chain,
// empties the slot and measures the sound that the chain still makes. The second changes one
// option at a time and leaves the ratio at 1.
constexpr const char* kOversampledSlotReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr int kOversampledSlotBlock = 64;

// Null when the slot's value doesn't answer to the class id. The pointer stands for the slot's
// value at the time of the call, so it is asked for anew after a menu choice.
const PluginHost::CAudioPluginPropertyValue* SlotValueOf(PluginHost::SlotTesting::CSlotSkin& skin)
{
    return static_cast<const PluginHost::CAudioPluginPropertyValue*>(
        skin.slot->GetValue().GetInterface(PluginHost::CAudioPluginPropertyValue::kClassId));
}

// The "Oversampling" sub-menu among the slot menu's items as read back.
std::string OversamplingItemOf(const std::vector<std::string>& items)
{
    // Compared by prefix, because the entry's text goes on with its sub-menu and gains a "[x]"
    // once a ratio above 1 is chosen.
    for (const std::string& item : items)
        if (item.rfind("Oversampling", 0) == 0)
            return item;
    // A text no real entry has, so a missing sub-menu shows up plainly in the failed comparison.
    return "(absent)";
}

TEST(VSTSlotOversamplingTest, FourTimesAt48kHzRunsTheReverbOversampledAlsoInAChain)
{
    if (::access(kOversampledSlotReverbPath, R_OK) != 0)
        GTEST_SKIP() << kOversampledSlotReverbPath << " is not installed (dragonfly-reverb-vst)";
    PluginHost::SlotTesting::CSlotSkin skin;
    auto action = skin.MakeAction({{"plugin_property_id", "slot"}});
    {
        Testing::CVSTChainSlotValue loaded(kOversampledSlotReverbPath, kOversampledSlotBlock);
        ASSERT_NE(loaded.value, nullptr);
        // A known start: ratio 1 and quality 2 are what the first menu text shows as "None" and
        // "Best Quality" being ticked.
        loaded.value->SetOversampling(1.0, 2);
        action->SetSlotValue(*loaded.value);
    }
    ASSERT_TRUE(action->IsLoaded());
    const PluginHost::CAudioPluginPropertyValue* const before = SlotValueOf(skin);
    ASSERT_NE(before, nullptr);
    Plugin::IAudioProcessor* const plain = before->GetPluginReference()->GetAudioProcessor();
    ASSERT_NE(plain, nullptr);
    // Copied as a number while the old value is still in the slot; the comparison after the menu
    // choice then needs nothing from the old processor.
    const int32_t plainLatency = plain->GetLatency();

    // The rates are the multiples of 48000: 2 x 48000 = 96000, up to 16 x 48000 = 768000. Ratio
    // and quality are ticked separately, and at ratio 1 the parent entry has no tick.
    EXPECT_EQ(OversamplingItemOf(RunSlotMenu(*action)),
              "Oversampling {None (48000 Hz) [x]|2x (96000 Hz)|4x (192000 Hz)|8x (384000 Hz)|"
              "16x (768000 Hz)|-|Fast Oversampling|Normal Quality|Best Quality [x]}");
    RunSlotMenu(*action, {"Oversampling", "4x (192000 Hz)"});

    const PluginHost::CAudioPluginPropertyValue* const after = SlotValueOf(skin);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetOversamplingRatio(), 4.0);
    EXPECT_EQ(after->GetOversamplingQuality(), 2) << "the old quality is kept";
    EXPECT_EQ(OversamplingItemOf(RunSlotMenu(*action)),
              "Oversampling [x] {None (48000 Hz)|2x (96000 Hz)|4x (192000 Hz) [x]|8x (384000 Hz)|"
              "16x (768000 Hz)|-|Fast Oversampling|Normal Quality|Best Quality [x]}");
    auto* const wrapper =
        dynamic_cast<PluginHost::CAudioPluginWrapper*>(after->GetPluginReference().get());
    ASSERT_NE(wrapper, nullptr) << "the copy runs its reverb inside the oversampling wrapper";
    EXPECT_TRUE(action->IsLoaded());
    Plugin::IAudioProcessor* const oversampled = wrapper->GetAudioProcessor();
    ASSERT_NE(oversampled, nullptr);
    const int32_t oversampledLatency = oversampled->GetLatency();
    EXPECT_GT(oversampledLatency, plainLatency) << "the resamplers delay the signal";

    // The chain takes a value of the slot, as the model hands it one, and keeps it alive.
    CPluginsChainFilter::Settings settings;
    settings.slotsCount = 1;
    settings.bypassParams = true;
    settings.referenceEntry = true;
    CPluginsChainFilter chain(DSP::CProcessInfo(2, 2), settings);
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize();
    {
        // The clone's ownership moves into the counted item, and the item pointer takes that over.
        // These locals end with the block, so the chain has to live on what the variation set
        // holds.
        Core::OwnedPtr<const DataModel::Objects::IDynamicPropertyValue> owned(after->Clone());
        auto item = Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>::Adopt(
            Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(
                std::move(owned)));
        // The value and its dirty mark go into the same next set under the same index 0, the
        // chain's single slot, before Process runs.
        auto& next = driver.GetVariations().GetNextSet();
        next.GetCustomPropertiesValues().SetAt(0, item.GetItem());
        next.GetDirty(DSP::kInputKindCustomProperties).GetAt(0).SetDirty();
    }
    // A silent block lets the chain take up the value before any sound is measured.
    driver.SetInputSignal([](int, int) { return 0.0f; });
    driver.Process(kOversampledSlotBlock);
    ASSERT_TRUE(chain.GetSlot(0).HasPlugin());
    // The same processor address as in the slot: cloning the value shares the running reverb
    // instead of loading a second one.
    EXPECT_EQ(chain.GetSlot(0).GetProcessor(), oversampled);
    EXPECT_EQ(chain.GetLatency(), oversampledLatency);

    // The slot is emptied: the chain alone keeps the copy's reverb, which still sounds.
    action->RemovePlugin();
    EXPECT_FALSE(action->IsLoaded());
    // Noise for 512 samples, which is 8 blocks of 64, then silence for the other 32 of the 40
    // blocks, so the delayed output and the reverb's tail are counted as well.
    const auto burst = [](int channel, int sample)
    { return sample < 512 ? Mirren::Testing::HashedNoise(channel, sample) : 0.0f; };
    double inputEnergy = 0.0;
    double outputEnergy = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        const int offset = block * kOversampledSlotBlock;
        // The driver counts samples from 0 in each block; adding the offset lets the burst run on
        // across blocks. Sample 5 of block 3 is sample 3 x 64 + 5 = 197.
        driver.SetInputSignal([offset, &burst](int channel, int sample)
                              { return burst(channel, offset + sample); });
        driver.Process(kOversampledSlotBlock);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kOversampledSlotBlock; ++sample)
            {
                const double in = burst(channel, offset + sample);
                const double out = driver.Output(channel, sample);
                ASSERT_TRUE(std::isfinite(out));
                inputEnergy += in * in;
                outputEnergy += out * out;
            }
    }
    // A factor of 1e-3 in energy is 30 dB below the input: low enough for a quiet reverb mix, yet
    // silence fails it.
    EXPECT_GT(outputEnergy, 1e-3 * inputEnergy) << "the oversampled reverb sounds in the chain";
    EXPECT_EQ(chain.GetLatency(), oversampledLatency);
}

// Before the slot values compared their options, these copies were taken for the slot's own
// value and dropped.
TEST(VSTSlotOversamplingTest, SuspendAndQualityReplaceTheReverbsValue)
{
    if (::access(kOversampledSlotReverbPath, R_OK) != 0)
        GTEST_SKIP() << kOversampledSlotReverbPath << " is not installed (dragonfly-reverb-vst)";
    PluginHost::SlotTesting::CSlotSkin skin;
    auto action = skin.MakeAction({{"plugin_property_id", "slot"}});
    {
        Testing::CVSTChainSlotValue loaded(kOversampledSlotReverbPath, kOversampledSlotBlock);
        ASSERT_NE(loaded.value, nullptr);
        action->SetSlotValue(*loaded.value);
    }
    ASSERT_NE(SlotValueOf(skin), nullptr);
    // The option's start is read, not assumed, and the test expects the menu entry to turn it
    // round.
    const bool wasInfinite = SlotValueOf(skin)->IsInfiniteTail();
    RunSlotMenu(*action, {"Suspend On Silence"});
    ASSERT_NE(SlotValueOf(skin), nullptr);
    EXPECT_EQ(SlotValueOf(skin)->IsInfiniteTail(), !wasInfinite);

    const int32_t quality = SlotValueOf(skin)->GetOversamplingQuality();
    // Picks an entry that differs from the current quality: from 0 it goes to "Best Quality",
    // which is 2, and from anything else to "Fast Oversampling", which is 0. Choosing the current
    // one would prove nothing.
    const char* const other = quality == 0 ? "Best Quality" : "Fast Oversampling";
    RunSlotMenu(*action, {"Oversampling", other});
    EXPECT_EQ(SlotValueOf(skin)->GetOversamplingQuality(), quality == 0 ? 2 : 0);
    // The ratio stays 1, so the quality is the only oversampling option in which the new value
    // differs from the old.
    EXPECT_EQ(SlotValueOf(skin)->GetOversamplingRatio(), 1.0);
    EXPECT_TRUE(action->IsLoaded());
}

} // namespace
} // namespace Mirren::Audio::VSTHost
