// Debian's room reverb in a plug-ins chain with its slot oversampled twice: the slot hands the
// chain the oversampling wrapper, the chain reports the wrapper's latency and the reverb sounds,
// also after the test let go of its own reference to the slot value (the chain keeps it alive).
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/AudioPluginWrapper.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/VSTChainSlotValue.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/HashedNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace Mirren::Audio::VSTHost
{
namespace
{

using DSP::Filters::CPluginsChainFilter;
using Testing::CVSTChainSlotValue;

constexpr const char* kOversampledReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr int kOversampledBlock = 64;

TEST(VSTOversampledChainTest, ReverbAtRatioTwoRunsThroughTheChainWithTheWrappersLatency)
{
    if (access(kOversampledReverbPath, R_OK) != 0)
        GTEST_SKIP() << kOversampledReverbPath << " is not installed (dragonfly-reverb-vst)";
    CVSTChainSlotValue reverb(kOversampledReverbPath, kOversampledBlock);
    ASSERT_NE(reverb.item.GetItem(), nullptr);
    reverb.value->SetOversampling(2.0, 1);
    auto* wrapper =
        dynamic_cast<PluginHost::CAudioPluginWrapper*>(reverb.value->GetPluginReference().get());
    ASSERT_NE(wrapper, nullptr);
    Plugin::IAudioProcessor* processor = wrapper->GetAudioProcessor();
    ASSERT_NE(processor, nullptr);
    const int32_t latency = processor->GetLatency();
    EXPECT_GT(latency, 0) << "the resamplers delay the signal";

    CPluginsChainFilter::Settings settings;
    settings.slotsCount = 2;
    settings.bypassParams = true;
    settings.referenceEntry = true;
    CPluginsChainFilter chain(DSP::CProcessInfo(2, 2), settings);
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize();
    auto& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(0, reverb.item.GetItem());
    next.GetDirty(DSP::kInputKindCustomProperties).GetAt(0).SetDirty();
    driver.SetInputSignal([](int, int) { return 0.0f; });
    driver.Process(kOversampledBlock);
    ASSERT_TRUE(chain.GetSlot(0).HasPlugin());
    EXPECT_EQ(chain.GetSlot(0).GetProcessor(), processor);
    EXPECT_EQ(chain.GetLatency(), latency);

    // The model replaces the value: only the chain holds it now.
    reverb.item.Reset();
    reverb.value = nullptr;
    // A burst of noise, then silence for the reverb's tail.
    const auto burst = [](int channel, int sample)
    { return sample < 512 ? Mirren::Testing::HashedNoise(channel, sample) : 0.0f; };
    double inputEnergy = 0.0;
    double outputEnergy = 0.0;
    double difference = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        const int offset = block * kOversampledBlock;
        driver.SetInputSignal([offset, &burst](int channel, int sample)
                              { return burst(channel, offset + sample); });
        driver.Process(kOversampledBlock);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kOversampledBlock; ++sample)
            {
                const double in = burst(channel, offset + sample);
                const double out = driver.Output(channel, sample);
                ASSERT_TRUE(std::isfinite(out));
                inputEnergy += in * in;
                outputEnergy += out * out;
                difference = std::max(difference, std::fabs(out - in));
            }
    }
    EXPECT_GT(outputEnergy, 1e-3 * inputEnergy) << "the reverb sounds through the chain";
    EXPECT_GT(difference, 1e-3) << "the output is the reverb's, not the input passed on";
    EXPECT_EQ(chain.GetLatency(), latency);
}

} // namespace
} // namespace Mirren::Audio::VSTHost
