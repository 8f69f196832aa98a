/*
 * Tests a stereo balance control that lowers the channel opposite the pan and leaves the other at
 * full level. Most tests go through the effect driver: set the parameter, initialize, supply a
 * signal, process a block and read the output samples. The last one calls the filter directly, to
 * control what arrives before initialization. Between them they cover the gain law, ramps, a
 * single output channel and the passing on of silence flags.
 */
#include "Mirren/Audio/DSP/Filters/SimplePan.h"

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

// Formats a value as parameter 0 displays it. The text is copied into the string before the
// allocated buffer is released, and it must not be null, since std::string cannot be built from a
// null pointer.
std::string SimplePanText(const IFilter& filter, double value)
{
    char* text = nullptr;
    filter.GetInputParamsInfo().GetAt(0).GetValueToText()->ValueToText(value, &text);
    const std::string result(text);
    delete[] text;
    return result;
}

TEST(SimplePanTest, DescriptionAndTexts)
{
    CSimplePan pan;
    ASSERT_EQ(pan.GetInputParamsInfo().GetCount(), 1);
    const DataModel::Objects::IConstParamInfo& info = pan.GetInputParamsInfo().GetAt(0);
    EXPECT_STREQ(info.GetName(), "Pan");
    EXPECT_STREQ(info.GetUnit(), "%");
    EXPECT_EQ(info.GetMin(), -100.0);
    EXPECT_EQ(info.GetMax(), 100.0);
    EXPECT_EQ(info.GetDefault(), 0.0);
    EXPECT_EQ(SimplePanText(pan, 25.0), "+25");
    EXPECT_EQ(SimplePanText(pan, -25.0), "-25");
    EXPECT_STREQ(pan.GetProductInfo()->GetName(), "Pan");
    EXPECT_STREQ(pan.GetProductInfo()->GetVersion(), "1.0");
    EXPECT_EQ(pan.GetProcessInfo()->GetInputsInfo().GetCount(), 2);
    EXPECT_EQ(pan.GetProcessInfo()->GetOutputsInfo().GetCount(), 2);
}

// With p = pan / 100, the lowered side gets (1 - |p|) / (1 + |p|): at 50 % that is 0.5 / 1.5 =
// 1/3, and at 100 % it is 0.
TEST(SimplePanTest, BalanceLaw)
{
    const struct
    {
        double pan;
        float left;
        float right;
    } kCases[] = {
        {50.0, 1.0f / 3.0f, 1.0f}, {-50.0, 1.0f, 1.0f / 3.0f}, {100.0, 0.0f, 1.0f},
        {-100.0, 1.0f, 0.0f},      {0.0, 1.0f, 1.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pan);
        CSimplePan pan;
        CEffectTestDriver driver(pan);
        driver.SetParam(0, c.pan);
        driver.Initialize();
        driver.SetInputSignal([](int, int) { return 1.0f; });
        driver.Process(8);
        EXPECT_EQ(driver.Output(0, 7), c.left);
        EXPECT_EQ(driver.Output(1, 7), c.right);
    }
}

TEST(SimplePanTest, OneOutputChannelPassesUnchanged)
{
    CSimplePan pan;
    CEffectTestDriver driver(pan);
    driver.SetParam(0, 100.0);
    driver.Initialize(2, 1);
    // Channel 1 lies 1.0 above channel 0, so any of it mixed into the output would show. Full
    // right pan would mute channel 0 if the law were applied.
    driver.SetInputSignal([](int channel, int index) { return 0.5f + channel - 0.01f * index; });
    driver.Process(8);
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(driver.Output(0, index), 0.5f - 0.01f * index);
}

TEST(SimplePanTest, RampToCentreEndsOnItAndTheNextBlockCopies)
{
    constexpr int kBlock = 64;
    CSimplePan pan;
    CEffectTestDriver driver(pan);
    driver.SetParam(0, -100.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.SetParam(0, 0.0);
    driver.Process(kBlock, true);
    // The right gain rises from 0 through (1 + p) / (1 - p).
    for (const int index : {0, 32, kBlock - 1})
    {
        // Index 0 gives gain 0, index 32 gives 0.5 / 1.5 = 1/3 and index 63 gives 63/65, one step
        // short of the centre.
        const double position = -1.0 + static_cast<double>(index) / kBlock;
        EXPECT_EQ(driver.Output(0, index), 1.0f) << index;
        EXPECT_NEAR(driver.Output(1, index), (1.0 + position) / (1.0 - position), 1e-6) << index;
    }
    driver.GetInputs().GetAt(1).SetSilent(true);
    driver.Process(kBlock);
    // The flag is set again and the filter called directly, so that the driver's own Process does
    // not run between the two.
    driver.GetInputs().GetAt(1).SetSilent(true);
    CProcessContext context = driver.GetContext();
    pan.Process(context);
    EXPECT_TRUE(driver.GetOutputs().GetAt(1).IsSilent());
    EXPECT_EQ(driver.Output(0, kBlock - 1), 1.0f);
}

TEST(SimplePanTest, ValuesBeforeInitializeAreIgnored)
{
    CSimplePan pan;
    CFilterProperties values;
    values.InitializeFrom(pan);
    values.GetParamsValues().SetAt(0, 100.0);
    // Stored and also marked dirty, so the value is presented as a real change.
    values.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    pan.UpdateInputs(values);
    CFilterInitConfig config;
    pan.Initialize(CEffectTestDriver::kSampleRate, config);
    CDynamicAudioStreams streams;
    streams.SetCount(2, false);
    for (int channel = 0; channel < 2; ++channel)
    {
        streams.GetVector()[channel].SetSamplesCount(1, false);
        streams.GetVector()[channel].GetData()[0] = 0.5f;
    }
    // Input and output are the same streams, so the filter works in place. A pan of 100 % would
    // turn the left sample into 0; 0.5 shows that the early value had no effect.
    const CProcessContext context{&streams, &streams, 1};
    pan.Process(context);
    EXPECT_EQ(streams.GetAt(0).GetData()[0], 0.5f);
    EXPECT_EQ(streams.GetAt(1).GetData()[0], 0.5f);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
