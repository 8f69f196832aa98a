/*
 * Checks a fader gain from its position law through its texts to the audio it produces. A position
 * becomes a linear factor: a straight line from zero up to the knee, then a law that is linear in
 * decibels. That factor, not a decibel number, is what the parameter holds, what the text
 * converter turns to and from decibels, and what multiplies the samples. The processing tests set
 * a starting value before they initialize the driver, then compare the outputs of whole blocks.
 */
#include "Mirren/Audio/DSP/Filters/FaderGain.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/FaderGainParamValueToText.h"
#include "Mirren/Audio/DSP/Filters/FaderGainPositionMapper.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Math::FunctionsLibrary::FromdB;
using Mirren::Testing::CEffectTestDriver;

// The mapper of the default record: knee 0.125 at -50 dB, 70 dB of travel.
const CFaderGainPositionMapper kLaw(70.0, -50.0, 0.125);

// Above the knee the level is -50 + 70 (p - 0.125) / 0.875 dB. Position 0.5 gives -50 + 30 = -20
// dB, and 0.75 gives 0 dB, the factor 1.
TEST(FaderGainTest, FaderLawReadsBothWays)
{
    const struct
    {
        double position;
        double value;
    } kCases[] = {
        {0.0, 0.0},
        {0.0625, 0.00158114}, // on the linear foot, -56.02 dB
        {0.125, FromdB(-50.0)},
        {0.5, FromdB(-20.0)},
        {0.75, 1.0},
        {1.0, 10.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_NEAR(kLaw.PositionToValue(c.position), c.value, 1e-8);
        // The table's values carry six digits, which the foot's slope of 40 magnifies.
        EXPECT_NEAR(kLaw.ValueToPosition(c.value), c.position, 1e-6);
    }
    // The knee belongs to both pieces, and the inverse must return it exactly, with no jump
    // between them.
    EXPECT_EQ(kLaw.ValueToPosition(FromdB(-50.0)), 0.125);
    // 0.001 is -60 dB, below the knee, so the straight line applies: 0.001 * 0.125 / 0.00316228 =
    // 0.0395285.
    EXPECT_NEAR(kLaw.ValueToPosition(0.001), 0.0395285, 1e-7);
}

TEST(FaderGainTest, FaderLawRoundTripsAndRises)
{
    // Starts below zero so that the first value, 0 at position 0, passes the strict comparison.
    double previous = -1.0;
    for (int step = 0; step <= 1000; ++step)
    {
        const double position = step / 1000.0;
        const double value = kLaw.PositionToValue(position);
        // The law must rise strictly; on a flat stretch several positions would share one value
        // and the inverse could not tell them apart.
        ASSERT_GT(value, previous) << position;
        ASSERT_NEAR(kLaw.ValueToPosition(value), position, 1e-12) << position;
        previous = value;
    }
    std::unique_ptr<DataModel::Objects::IParamPositionMapper> copy(kLaw.Clone());
    EXPECT_EQ(copy->PositionToValue(0.3), kLaw.PositionToValue(0.3));
}

std::string FaderGainText(double value)
{
    // The converter allocates the text and the caller frees it with delete[], so it is copied into
    // a string first.
    char* text = nullptr;
    CFaderGainParamValueToText().ValueToText(value, &text);
    const std::string result(text);
    delete[] text;
    return result;
}

TEST(FaderGainTest, DecibelTexts)
{
    // The limit for a number is 1e-6, or -120 dB: that value is still printed, while anything
    // smaller, zero or negative reads as silence. Zero decibels carries a plus sign.
    const struct
    {
        double value;
        const char* text;
    } kCases[] = {
        {0.0, "-oo"},  {-0.5, "-oo"}, {0.9e-6, "-oo"}, {1e-6, "-120.0"},
        {1.0, "+0.0"}, {0.5, "-6.0"}, {10.0, "+20.0"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FaderGainText(c.value), c.text) << c.value;
}

TEST(FaderGainTest, ParsesDecibelsAndSilence)
{
    const CFaderGainParamValueToText converter;
    double value = 5.0;
    EXPECT_TRUE(converter.TextToValue("-oo", &value));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(converter.TextToValue("-6", &value));
    EXPECT_NEAR(value, 0.501187, 1e-6);
    // Only the exact text is silence; " -oo" is read as a number and is none.
    value = 5.0;
    EXPECT_FALSE(converter.TextToValue(" -oo", &value));
    // A failed parse leaves the caller's value as it was.
    EXPECT_EQ(value, 5.0);
    EXPECT_FALSE(converter.TextToValue("loud", &value));
    EXPECT_FALSE(converter.TextToValue(nullptr, &value));
    std::unique_ptr<DataModel::Objects::IParamValueToText> copy(converter.Clone());
    EXPECT_TRUE(copy->TextToValue("-oo", &value));
}

TEST(FaderGainTest, ParameterFollowsTheRecord)
{
    CFaderGain::Create create;
    // With the knee fixed at -50 dB, a top of +6 dB shortens the travel from 70 to 56 dB. The
    // parameter's maximum becomes 10^(6/20), about 1.99526.
    create.maximumDb = 6.0;
    CFaderGain fader(create);
    const DataModel::Objects::IConstParamInfo& info = fader.GetInputParamsInfo().GetAt(0);
    EXPECT_STREQ(info.GetName(), "Gain");
    EXPECT_STREQ(info.GetUnit(), "dB");
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_NEAR(info.GetMax(), 1.99526, 1e-5);
    EXPECT_EQ(info.GetDefault(), 1.0);
    // 56 dB of travel from the knee: the top is +6 dB, the knee still -50 dB.
    ASSERT_NE(info.GetPositionMapper(), nullptr);
    EXPECT_NEAR(info.GetPositionMapper()->PositionToValue(1.0), FromdB(6.0), 1e-12);
    // One 56th of the way above the knee is 1 dB, so position 0.140625 must read -49 dB.
    EXPECT_NEAR(info.GetPositionMapper()->PositionToValue(0.125 + 0.875 / 56.0), FromdB(-49.0),
                1e-12);
    char* text = nullptr;
    info.GetValueToText()->ValueToText(0.0, &text);
    EXPECT_STREQ(text, "-oo");
    delete[] text;
    EXPECT_STREQ(fader.GetProductInfo()->GetName(), "Fader Gain");
    EXPECT_STREQ(fader.GetProductInfo()->GetVersion(), "1.0");
}

TEST(FaderGainTest, LinearRampEndsOnUnity)
{
    constexpr int kBlock = 100;
    CFaderGain fader;
    CEffectTestDriver driver(fader);
    driver.SetParam(0, 0.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kBlock);
    EXPECT_EQ(driver.Output(0, 50), 0.0f);
    driver.SetParam(0, 1.0);
    // Ramps from 0 to 1 in steps of 0.01. Each sample uses the level before its step, so sample 99
    // is 0.99 and unity is reached only after the block.
    driver.Process(kBlock, true);
    for (int sample : {0, 1, 50, 99})
        EXPECT_NEAR(driver.Output(0, sample), sample * 0.01, 1e-6) << sample;
    // Exactly 1 after the ramp: the next block is a copy that keeps a silent input silent.
    driver.Process(kBlock);
    EXPECT_EQ(driver.Output(0, 99), 1.0f);
    // Only the flag changes; the samples still hold ones. A silent output therefore shows that the
    // flag was carried over.
    driver.GetInputs().GetAt(0).SetSilent(true);
    CProcessContext context = driver.GetContext();
    fader.Process(context);
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());
}

TEST(FaderGainTest, MultipliesEveryChannelLinearly)
{
    CFaderGain::Create create;
    create.channelsCount = 3;
    CFaderGain fader(create);
    CEffectTestDriver driver(fader);
    driver.SetParam(0, 0.25);
    driver.Initialize();
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    driver.Process(4);
    // The products 0.25, 0.5 and 0.75 are exact in binary, so no tolerance is needed.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(driver.Output(channel, 3), 0.25f * (channel + 1));
    // A set of the wrong size leaves the gain.
    CFilterProperties tooMany;
    tooMany.SetKindCount(kInputKindParams, 2, false);
    tooMany.GetParamsValues().SetAt(0, 2.0);
    tooMany.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    fader.UpdateInputs(tooMany);
    driver.Process(4);
    // Had the first of the two values been taken, this would be 2.
    EXPECT_EQ(driver.Output(0, 3), 0.25f);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
