// The frame loop's handling of ramps, through the probe effect driven by a wrapper that counts
// how often the loop asks for the derived settings: when it asks, how many orders it steps and
// what happens to a block it cannot map.
#include "FrameProbeEffect.h"

#include "Mirren/Audio/DSP/FrameLoop.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace FrameLoopCasesTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using FrameProbes::CFrameProbeEffect;

// The probe with its frame calls forwarded, and the level as it stood at every update.
class CCountingProbe : public CFrameProbeEffect
{
public:
    explicit CCountingProbe(int channels) : CFrameProbeEffect(channels) {}

    std::vector<double> levelsAtUpdates;

    void UpdateCoefficients() noexcept { levelsAtUpdates.push_back(level[0]); }

protected:
    void Setup(const CFilterInitConfig& config, bool applyDefaults) override
    {
        CFrameProbeEffect::Setup(config, applyDefaults);
        countingArea.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    }
    void ProcessBlock(const CProcessContext& context) noexcept override
    {
        ++processBlockCalls;
        TFrameLoop<double>::ProcessFrames(*this, countingArea, context, *this);
    }

private:
    CFilterChannelWorkArea countingArea;
};

constexpr int kFrameLoopCasesBlock = 6;

// Sets the block-end level and replaces the ramp's increment vectors with the given ones.
CProcessContext RampContext(CEffectTestDriver& driver, double endLevel,
                            const std::vector<double>& increments)
{
    CFilterPropertiesVariations& variations = driver.GetVariations();
    variations.GetNextSet().GetParamsValues().SetAt(0, endLevel);
    variations.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    (void)variations.ComputeVariations(kFrameLoopCasesBlock);
    CFilterPropertiesVariations::CVariations& list = variations.GetVariationsList(kInputKindParams);
    list.SetCount(static_cast<int32_t>(increments.size()), false);
    for (size_t order = 0; order < increments.size(); ++order)
    {
        list.GetVector()[static_cast<int32_t>(order)].SetCount(1, false);
        list.GetVector()[static_cast<int32_t>(order)].SetAt(0, increments[order]);
    }
    return {&driver.GetInputs(), &driver.GetOutputs(), kFrameLoopCasesBlock, &variations};
}

TEST(FrameLoopCasesTest, UpdateRunsOnlyWithARampAndThenAfterEverySample)
{
    CCountingProbe probe(1);
    CEffectTestDriver driver(probe);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });

    driver.SetParam(0, 2.0);
    driver.Process(kFrameLoopCasesBlock); // the change arrives as a jump, outside the loop
    EXPECT_TRUE(probe.levelsAtUpdates.empty());
    EXPECT_EQ(probe.level[0], 2.0);

    const CProcessContext context = RampContext(driver, 2.6, {0.1});
    probe.Process(context);
    // Mask 0: once per sample, each time after the step of that sample.
    ASSERT_EQ(probe.levelsAtUpdates.size(), static_cast<size_t>(kFrameLoopCasesBlock));
    for (int sample = 0; sample < kFrameLoopCasesBlock; ++sample)
        EXPECT_NEAR(probe.levelsAtUpdates[sample], 2.0 + 0.1 * (sample + 1), 1e-12);
    EXPECT_EQ(probe.level[0], 2.6);
}

TEST(FrameLoopCasesTest, RampTables)
{
    const struct
    {
        const char* name;
        std::vector<double> increments;
        double endLevel;
        // Expected output of sample s is start + first * s + second * s (s + 1) / 2.
        double first;
        double second;
    } kCases[] = {
        {"all-zero increments keep the level during the block", {0.0}, 3.0, 0.0, 0.0},
        {"first order", {0.25}, 2.5, 0.25, 0.0},
        {"two orders", {0.01, 0.002}, 1.5, 0.01, 0.002},
        // A third order would add 1000 s (s + 1) (s + 2) / 6 if it were stepped.
        {"a third vector is ignored", {0.01, 0.002, 1000.0}, 1.5, 0.01, 0.002},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CCountingProbe probe(1);
        CEffectTestDriver driver(probe);
        driver.Initialize();
        driver.SetInputSignal([](int, int) { return 1.0f; });
        driver.Process(kFrameLoopCasesBlock); // lays out the streams
        const CProcessContext context = RampContext(driver, c.endLevel, c.increments);
        probe.Process(context);
        for (int s = 0; s < kFrameLoopCasesBlock; ++s)
            EXPECT_NEAR(driver.Output(0, s), 1.0 + c.first * s + c.second * s * (s + 1) / 2.0,
                        1e-6);
        // The block-end values are taken after the block, whatever the steps summed to.
        EXPECT_EQ(probe.level[0], c.endLevel);
    }
}

TEST(FrameLoopCasesTest, MissingStreamsWriteNothingAndKeepTheEndStateOut)
{
    CCountingProbe probe(2);
    CEffectTestDriver driver(probe);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kFrameLoopCasesBlock);
    CProcessContext context = RampContext(driver, 4.0, {0.5});
    CDynamicAudioStreams oneOutput;
    oneOutput.SetCount(1, false);
    oneOutput.GetVector()[0].SetSamplesCount(kFrameLoopCasesBlock, false);
    for (int s = 0; s < kFrameLoopCasesBlock; ++s)
        oneOutput.GetVector()[0].GetData()[s] = CEffectTestDriver::kUnwritten;

    const struct
    {
        const char* name;
        const IConstAudioStreams* inputs;
        IAudioStreams* outputs;
    } kCases[] = {
        {"no inputs", nullptr, &driver.GetOutputs()},
        {"no outputs", &driver.GetInputs(), nullptr},
        {"fewer outputs than slots", &driver.GetInputs(), &oneOutput},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        context.inputs = c.inputs;
        context.outputs = c.outputs;
        probe.frames.clear();
        probe.Process(context);
        EXPECT_TRUE(probe.frames.empty());
        EXPECT_TRUE(probe.levelsAtUpdates.empty());
        EXPECT_EQ(probe.level[0], 1.0);
        for (int s = 0; s < kFrameLoopCasesBlock; ++s)
            EXPECT_EQ(oneOutput.GetAt(0).GetData()[s], CEffectTestDriver::kUnwritten);
    }
}

} // namespace
} // namespace FrameLoopCasesTests
} // namespace Mirren::Audio::DSP::Filters
