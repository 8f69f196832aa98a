/*
 * Checks a two-channel width control that mixes each output from its own input and the other one:
 * out = (own + c · other) / (1 + c) with c = 1 − spread / 100. A spread of 100 thus passes the
 * inputs unchanged, and 0 puts their average on both sides. Most tests set the parameter,
 * initialize, supply a signal and process through the driver, and a parameter changed after
 * Initialize may be ramped over one block. Where silent flags matter, the filter is called
 * directly on the driver's context. The last test does without a driver instance and builds values
 * and streams by hand.
 */
#include "Mirren/Audio/DSP/Filters/StereoSpread.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

TEST(StereoSpreadTest, DescriptionAndText)
{
    CStereoSpread spread;
    ASSERT_EQ(spread.GetInputParamsInfo().GetCount(), 1);
    const DataModel::Objects::IConstParamInfo& info = spread.GetInputParamsInfo().GetAt(0);
    EXPECT_STREQ(info.GetName(), "Spread");
    EXPECT_STREQ(info.GetUnit(), "%");
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 100.0);
    EXPECT_EQ(info.GetDefault(), 100.0);
    char* text = nullptr;
    // The text is rounded and comes without the unit. It is allocated with new[] for the caller,
    // hence the delete[] below.
    info.GetValueToText()->ValueToText(42.4, &text);
    EXPECT_STREQ(text, "42");
    delete[] text;

    EXPECT_STREQ(spread.GetProductInfo()->GetName(), "Stereo Spread");
    EXPECT_STREQ(spread.GetProductInfo()->GetVersion(), "1");
    const CIOConfigurations& configurations = spread.GetProcessInfo()->GetIOConfigurations();
    ASSERT_EQ(configurations.GetCount(), 1);
    EXPECT_STREQ(configurations.GetAt(0).GetName(), "Stereo");
    EXPECT_EQ(configurations.GetAt(0).GetInputsInfo().GetCount(), 2);
    EXPECT_EQ(configurations.GetAt(0).GetOutputsInfo().GetCount(), 2);
}

TEST(StereoSpreadTest, WidthLaw)
{
    // For 50 the factor c is 0.5, so an input of (1, 0) gives 1 / 1.5 = 2/3 on the left and 0.5 /
    // 1.5 = 1/3 on the right. The second 50 row swaps the inputs to show that both sides follow
    // the same law.
    const struct
    {
        double spread;
        float left;
        float right;
        double outLeft;
        double outRight;
    } kCases[] = {
        {0.0, 1.0f, 0.0f, 0.5, 0.5},
        {0.0, 0.25f, -0.75f, -0.25, -0.25},
        // Mono is exact: the side signal does not leak.
        {0.0, 1.0f, -1.0f, 0.0, 0.0},
        {50.0, 1.0f, 0.0f, 2.0 / 3.0, 1.0 / 3.0},
        {50.0, 0.0f, 1.0f, 1.0 / 3.0, 2.0 / 3.0},
        {100.0, 0.25f, -0.75f, 0.25, -0.75},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.spread);
        CStereoSpread spread;
        CEffectTestDriver driver(spread);
        driver.SetParam(0, c.spread);
        driver.Initialize();
        driver.SetInputSignal([&](int channel, int) { return channel == 0 ? c.left : c.right; });
        driver.Process(8);
        EXPECT_NEAR(driver.Output(0, 7), c.outLeft, 1e-6);
        EXPECT_NEAR(driver.Output(1, 7), c.outRight, 1e-6);
        // Opposite inputs at spread 0 must cancel completely. The tolerance above would let a
        // small residue through, so this row is also compared exactly.
        if (c.outLeft == 0.0)
        {
            EXPECT_EQ(driver.Output(0, 7), 0.0f);
            EXPECT_EQ(driver.Output(1, 7), 0.0f);
        }
    }
}

TEST(StereoSpreadTest, FullWidthCopiesStreamsAndClearsWithoutInputs)
{
    CStereoSpread spread;
    CEffectTestDriver driver(spread);
    driver.Initialize();
    driver.SetInputSignal([](int channel, int index) { return 0.1f * channel - 0.01f * index; });
    driver.Process(16);
    for (int index = 0; index < 16; ++index)
    {
        // Exact equality holds because full width is a copy; a mix computed with c = 0 could not
        // be told apart here, which is why the silent flags are checked next.
        EXPECT_EQ(driver.Output(0, index), -0.01f * index);
        EXPECT_EQ(driver.Output(1, index), 0.1f - 0.01f * index);
    }
    // The copy keeps the inputs' silent flags.
    driver.GetInputs().GetAt(1).SetSilent(true);
    CProcessContext context = driver.GetContext();
    spread.Process(context);
    EXPECT_FALSE(driver.GetOutputs().GetAt(0).IsSilent());
    EXPECT_TRUE(driver.GetOutputs().GetAt(1).IsSilent());

    CStereoSpread noInputs;
    CEffectTestDriver noInputsDriver(noInputs);
    // With nothing to copy, the outputs must be cleared, or they would keep whatever the buffers
    // held.
    noInputsDriver.Initialize(0, 2);
    noInputsDriver.Process(16);
    EXPECT_EQ(noInputsDriver.Output(0, 15), 0.0f);
    EXPECT_EQ(noInputsDriver.Output(1, 15), 0.0f);
}

TEST(StereoSpreadTest, RampEndsOnItsEndValue)
{
    constexpr int kBlock = 64;
    CStereoSpread spread;
    CEffectTestDriver driver(spread);
    driver.Initialize();
    driver.SetInputSignal([](int channel, int) { return channel == 0 ? 1.0f : 0.0f; });
    driver.SetParam(0, 0.0);
    driver.Process(kBlock, true);
    // Sample i carries the spread 100 - 100 i / 64.
    for (const int index : {0, 32, kBlock - 1})
    {
        // k is spread / 100 − 1, the negated share of the other channel. At index 32 it is −0.5,
        // giving 2/3 and 1/3. The last sample still carries a spread of 100 / 64, about 1.56, so
        // the end value first appears in the next block.
        const double k = -static_cast<double>(index) / kBlock;
        EXPECT_NEAR(driver.Output(0, index), 1.0 / (1.0 - k), 1e-6) << index;
        EXPECT_NEAR(driver.Output(1, index), -k / (1.0 - k), 1e-6) << index;
    }
    driver.Process(8);
    // Compared exactly: after the ramp the parameter must sit on 0 itself, not on a sum of steps
    // close to it.
    EXPECT_EQ(driver.Output(0, 7), 0.5f);
    EXPECT_EQ(driver.Output(1, 7), 0.5f);

    // Back to full width: the next block without a ramp is a copy again.
    driver.SetParam(0, 100.0);
    driver.Process(kBlock, true);
    // The ramped block still mixes up to its last sample, so a block without a ramp has to follow.
    // The silent flag passed through then shows that the spread came back to exactly 100 and the
    // copy is in use.
    driver.Process(kBlock);
    driver.GetInputs().GetAt(0).SetSilent(true);
    CProcessContext context = driver.GetContext();
    spread.Process(context);
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());
}

TEST(StereoSpreadTest, ValuesApplyBeforeInitialize)
{
    CStereoSpread spread;
    CFilterProperties values;
    values.InitializeFrom(spread);
    values.GetParamsValues().SetAt(0, 0.0);
    // The value counts as changed only once it is flagged, so the flag has to be set before
    // UpdateInputs.
    values.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    spread.UpdateInputs(values);
    // An initialisation that pushes nothing keeps the value.
    CFilterInitConfig config;
    // The config is left at its defaults. If Initialize reset the spread to 100, the outputs would
    // be 1 and 0 instead of 0.5 each.
    spread.Initialize(CEffectTestDriver::kSampleRate, config);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    inputs.SetCount(2, false);
    outputs.SetCount(2, false);
    for (int channel = 0; channel < 2; ++channel)
    {
        inputs.GetVector()[channel].SetSamplesCount(1, false);
        inputs.GetVector()[channel].GetData()[0] = channel == 0 ? 1.0f : 0.0f;
        outputs.GetVector()[channel].SetSamplesCount(1, false);
    }
    // The context holds pointers to the streams, so both must outlive the call.
    const CProcessContext context{&inputs, &outputs, 1};
    spread.Process(context);
    EXPECT_EQ(outputs.GetAt(0).GetData()[0], 0.5f);
    EXPECT_EQ(outputs.GetAt(1).GetData()[0], 0.5f);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
