// The mixer's strips aligned on the latency of the plug-ins in their slots, while blocks run: a
// plug-in loaded into a slot, a latency the plug-in changes by itself, the plug-in removed.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "NetMixerTestSupport.h"
#include "StandInPlugin.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Testing::TSharedValue;

constexpr int kNetMixerPluginLatencyBlock = 256;
constexpr float kImpulse = 0.25f;

// Passes its audio through undelayed, but reports the latency the test gives it, as a plug-in
// whose latency changes with its own settings does.
class CReportingProcessor : public Testing::CStandInProcessor
{
public:
    static constexpr const char* kProductName = "reporting";
    [[nodiscard]] int32_t GetLatency() const noexcept override { return latency.load(); }

    std::atomic<int32_t> latency{0};
};

using CReportingPluginValue = Testing::TStandInPluginValue<CReportingProcessor>;

// An impulse at the start of every block on the two channels every strip listens to.
float Impulses(int channel, int sample)
{
    return channel < 2 && sample == 0 ? kImpulse : 0.0f;
}

// Where master's left channel is not silent in the last block.
std::vector<int> AudibleSamples(CEffectTestDriver& driver)
{
    std::vector<int> samples;
    for (int sample = 0; sample < kNetMixerPluginLatencyBlock; ++sample)
    {
        if (driver.Output(0, sample) != 0.0f)
            samples.push_back(sample);
    }
    return samples;
}

// Strips 1 and 2 hear the same impulses; strip 1's first slot reports a latency without
// delaying its audio, so strip 2 must reach the master that much later. With the latency not
// yet or no longer known, both impulses meet.
TEST(NetMixerPluginLatencyTest, StripsFollowTheLatencyOfAPluginLoadedWhileTheMixerRuns)
{
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kNetMixerPluginLatencyBlock);
    driver.SetInputSignal(&Impulses);
    driver.SetParam(CNetMixer::kInputsParam, 2.0);
    for (int block = 0; block < 4; ++block)
        driver.Process(kNetMixerPluginLatencyBlock);
    std::vector<int> meeting = AudibleSamples(driver);
    ASSERT_EQ(meeting.size(), 1u);
    const int start = meeting[0];
    EXPECT_FLOAT_EQ(driver.Output(0, start), 2.0f * kImpulse);
    EXPECT_EQ(mixer.GetStripGroup()->GetLatency(), 0);

    TSharedValue<CReportingPluginValue> plugin(new CReportingPluginValue());
    plugin->processor.latency.store(40);
    auto& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(0, plugin.item.GetItem());
    next.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties).GetAt(0).SetDirty();

    const struct
    {
        const char* step;
        int32_t reported;
        bool removes;
        int32_t aligned;
    } kSteps[] = {
        {"loaded: the block that brings it is aligned", 40, false, 40},
        {"the plug-in's own change, from the next block", 90, false, 90},
        {"back to none, from the next block", 0, false, 0},
        {"up again", 12, false, 12},
        {"removed: the block that takes it out is aligned", 12, true, 0},
    };
    for (const auto& s : kSteps)
    {
        SCOPED_TRACE(s.step);
        plugin->processor.latency.store(s.reported);
        if (s.removes)
        {
            auto& removal = driver.GetVariations().GetNextSet();
            removal.GetCustomPropertiesValues().SetAt(0, nullptr);
            removal.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties).GetAt(0).SetDirty();
        }
        driver.Process(kNetMixerPluginLatencyBlock);
        EXPECT_EQ(mixer.GetStripGroup()->GetLatency(), s.aligned);
        const std::vector<int> audible = AudibleSamples(driver);
        if (s.aligned == 0)
        {
            ASSERT_EQ(audible.size(), 1u);
            EXPECT_FLOAT_EQ(driver.Output(0, audible[0]), 2.0f * kImpulse);
            continue;
        }
        ASSERT_EQ(audible.size(), 2u);
        EXPECT_EQ(audible[1] - audible[0], s.aligned);
        EXPECT_FLOAT_EQ(driver.Output(0, audible[0]), kImpulse);
        EXPECT_FLOAT_EQ(driver.Output(0, audible[1]), kImpulse);
    }
}

// The senders tell their peers how late the strips reach the busses: the strips' latency must
// follow a plug-in's loading, its own changes (which move nothing but its answer) and its
// removal.
TEST(NetMixerPluginLatencyTest, SendersReportTheStripsLatencyThroughEveryChange)
{
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kNetMixerPluginLatencyBlock);
    driver.SetInputSignal(&Impulses);
    driver.SetParam(CNetMixer::kInputsParam, 2.0);
    driver.SetParam(CNetMixer::kBussesParam, 2.0);
    for (int block = 0; block < 2; ++block)
        driver.Process(kNetMixerPluginLatencyBlock);
    EXPECT_EQ(mixer.GetSendFilter(0)->GetExternalDelay(), 0.0);

    TSharedValue<CReportingPluginValue> plugin(new CReportingPluginValue());
    auto& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(0, plugin.item.GetItem());
    next.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties).GetAt(0).SetDirty();
    const struct
    {
        int32_t reported;
        bool removes;
        double expected;
    } kSteps[] = {
        {40, false, 40.0}, {90, false, 90.0}, {0, false, 0.0}, {12, false, 12.0}, {12, true, 0.0}};
    for (const auto& s : kSteps)
    {
        SCOPED_TRACE(std::to_string(s.reported) + (s.removes ? " removed" : ""));
        plugin->processor.latency.store(s.reported);
        if (s.removes)
        {
            auto& removal = driver.GetVariations().GetNextSet();
            removal.GetCustomPropertiesValues().SetAt(0, nullptr);
            removal.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties).GetAt(0).SetDirty();
        }
        // The alignment is made before the block's own changes reach the strips: the block
        // after shows them.
        for (int block = 0; block < 2; ++block)
            driver.Process(kNetMixerPluginLatencyBlock);
        EXPECT_EQ(mixer.GetSendFilter(0)->GetExternalDelay(), s.expected);
    }
}

} // namespace
} // namespace PluginsFilters
