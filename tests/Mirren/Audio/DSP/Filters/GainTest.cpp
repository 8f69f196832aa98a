/*
 * Runs one decibel gain through hand-built streams and through the effect test driver, and
 * compares single samples, silent flags, texts and curves with values worked out from the decibel
 * setting. Most tests follow the same path: a parameter value is set, the filter is initialised, a
 * block is processed, and a second block then shows what state was left behind. Values set before
 * the driver initialises the filter are its starting gain, and a value set afterwards can be
 * ramped across the next block. Where flags or ramp steps are prepared by hand, the filter is
 * called directly on a context instead of through the driver.
 */
#include "Mirren/Audio/DSP/Filters/Gain.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Math::FunctionsLibrary::FromdB;
using Mirren::Testing::CEffectTestDriver;

// The converter hands back a text buffer that the caller owns, so it is copied into a string first
// and then released with delete[]. Only the first parameter is asked.
std::string GainText(const IFilter& filter, double value)
{
    char* text = nullptr;
    filter.GetInputParamsInfo().GetAt(0).GetValueToText()->ValueToText(value, &text);
    const std::string result(text);
    delete[] text;
    return result;
}

// The record gives only a range, and the default follows as 0 dB held inside it: 3 to 12 gives 3,
// -12 to -3 gives -3, and -60 to 60 keeps 0.
TEST(GainTest, DescribesItsParameterFromTheRecord)
{
    const struct
    {
        double minimumDb;
        double maximumDb;
        double defaultDb;
    } kCases[] = {
        {3.0, 12.0, 3.0},
        {-12.0, -3.0, -3.0},
        {-60.0, 60.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.minimumDb);
        CGain::Create create;
        create.minimumDb = c.minimumDb;
        create.maximumDb = c.maximumDb;
        CGain gain(create);
        ASSERT_EQ(gain.GetInputParamsInfo().GetCount(), 1);
        const DataModel::Objects::IConstParamInfo& info = gain.GetInputParamsInfo().GetAt(0);
        EXPECT_STREQ(info.GetName(), "Gain");
        EXPECT_STREQ(info.GetUnit(), "dB");
        EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeReal);
        EXPECT_EQ(info.GetMin(), c.minimumDb);
        EXPECT_EQ(info.GetMax(), c.maximumDb);
        EXPECT_EQ(info.GetDefault(), c.defaultDb);

        // The working gain starts at the default before any value arrives.
        CFilterInitConfig config;
        gain.Initialize(CEffectTestDriver::kSampleRate, config);
        CDynamicAudioStreams streams;
        streams.SetCount(1, false);
        streams.GetVector()[0].SetSamplesCount(1, false);
        streams.GetVector()[0].GetData()[0] = 1.0f;
        // Input and output are the same stream, so this also covers processing in place. For the
        // first case the sample 1.0 becomes about 1.41, which is +3 dB.
        const CProcessContext context{&streams, &streams, 1};
        gain.Process(context);
        EXPECT_FLOAT_EQ(streams.GetAt(0).GetData()[0], static_cast<float>(FromdB(c.defaultDb)));
    }
}

TEST(GainTest, TextsAndProductInfo)
{
    CGain gain;
    EXPECT_EQ(GainText(gain, 0.0), "+0.00");
    EXPECT_EQ(GainText(gain, -6.0), "-6.00");
    CGain::Create create;
    create.textFormat = "%+.1f";
    // 2.25 is exact in binary, so one decimal is a true tie, and rounding to even gives +2.2
    // rather than +2.3.
    EXPECT_EQ(GainText(CGain(create), 2.25), "+2.2");

    const IConstFilterProductInfo* info = gain.GetProductInfo();
    EXPECT_STREQ(info->GetName(), "Gain");
    EXPECT_STREQ(info->GetVersion(), "2.0");
    EXPECT_STREQ(info->GetVendor(), "Halvern Audio");
    EXPECT_EQ(info->GetCategory(), 13);
    EXPECT_EQ(gain.GetProcessInfo()->GetIOConfigurations().GetCount(), 1);
}

// The silent flag tells the two paths apart, because the samples are zero either way. At 0 dB the
// stream is copied together with its flag; at 0.01 dB, a factor of about 1.001, the samples are
// multiplied and the output is not marked silent.
TEST(GainTest, UnityCopiesStreamsAndAnyOtherGainComputes)
{
    for (const double gainDb : {0.0, 0.01})
    {
        SCOPED_TRACE(gainDb);
        CGain::Create create;
        create.channelsCount = 2;
        CGain gain(create);
        CEffectTestDriver driver(gain);
        driver.SetParam(0, gainDb);
        driver.Initialize();
        driver.Process(32);
        driver.GetInputs().GetAt(0).SetSilent(true);
        driver.GetInputs().GetAt(1).SetSilent(true);
        CProcessContext context = driver.GetContext();
        gain.Process(context);
        const bool isUnity = gainDb == 0.0;
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ(driver.GetOutputs().GetAt(channel).IsSilent(), isUnity);
            EXPECT_EQ(driver.Output(channel, 31), 0.0f);
        }
    }
}

TEST(GainTest, RampLandsOnUnityAndTheNextBlockTakesTheShortcut)
{
    constexpr int kBlock = 64;
    CGain gain;
    CEffectTestDriver driver(gain);
    // Set before Initialize, -6 dB is where the gain starts. The 0 dB set further down is the
    // target that the ramped block moves to.
    driver.SetParam(0, -6.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.SetParam(0, 0.0);
    driver.Process(kBlock, true);
    // Sample k carries -6 dB moved k steps of 6 / 64 dB: even steps in decibels.
    for (int sample : {0, 1, 32, 63})
    {
        // Sample 32 is halfway, at -3 dB or about 0.708. Sample 63 is still at about -0.09 dB, so
        // 0 dB is first reached at the start of the next block.
        EXPECT_NEAR(driver.Output(0, sample), FromdB(-6.0 + 6.0 * sample / kBlock), 1e-5) << sample;
    }
    // Only a gain of exactly 1 copies: a silent input then gives a silent output.
    driver.Process(kBlock);
    driver.GetInputs().GetAt(0).SetSilent(true);
    CProcessContext context = driver.GetContext();
    gain.Process(context);
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());
}

TEST(GainTest, SecondOrderRampMultipliesTheFactors)
{
    constexpr int kBlock = 16;
    CGain gain;
    CEffectTestDriver driver(gain);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(kBlock);
    CFilterPropertiesVariations& variations = driver.GetVariations();
    // Marking the parameter dirty and computing the variations yields a valid first-order list.
    // Its steps are then overwritten by hand and a second order is appended.
    variations.GetNextSet().GetParamsValues().SetAt(0, -3.0);
    variations.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    ASSERT_TRUE(variations.ComputeVariations(kBlock));
    CFilterPropertiesVariations::CVariations& list = variations.GetVariationsList(kInputKindParams);
    list.SetCount(2, false);
    // The first entry is the step in dB per sample, the second the change of that step. The change
    // is added before the step is used, so the moves are -0.11, -0.12 and so on, and sample 2
    // stands at -0.23 dB.
    list.GetVector()[0].SetAt(0, -0.1);
    list.GetVector()[1].SetCount(1, false);
    list.GetVector()[1].SetAt(0, -0.01);
    CProcessContext context{&driver.GetInputs(), &driver.GetOutputs(), kBlock, &variations};
    gain.Process(context);
    // Before sample k the gain has moved by -0.1 k - 0.01 k (k + 1) / 2 dB.
    for (int sample = 0; sample < kBlock; ++sample)
    {
        const double gainDb = -0.1 * sample - 0.005 * sample * (sample + 1);
        EXPECT_NEAR(driver.Output(0, sample), FromdB(gainDb), 1e-5) << sample;
    }
}

// -200 dB is a factor of 1e-10. 1e-30 times that is 1e-40, below the smallest normal float, and
// must become zero, while 0.5e-10 is still normal and must survive.
TEST(GainTest, TinyProductsAreFlushed)
{
    CGain gain;
    CEffectTestDriver driver(gain);
    driver.SetParam(0, -200.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int sample) { return sample == 0 ? 1e-30f : 0.5f; });
    driver.Process(2);
    // The sign needs its own check, since -0.0 compares equal to 0.0.
    EXPECT_EQ(std::signbit(driver.Output(0, 0)), false);
    EXPECT_EQ(driver.Output(0, 0), 0.0f);
    EXPECT_NEAR(driver.Output(0, 1), 0.5e-10, 1e-15);
}

TEST(GainTest, ValuesBeforeInitializeAreIgnored)
{
    CGain gain;
    CFilterProperties values;
    values.InitializeFrom(gain);
    values.GetParamsValues().SetAt(0, -20.0);
    gain.UpdateInputs(values);
    CFilterInitConfig config;
    gain.Initialize(CEffectTestDriver::kSampleRate, config);
    CDynamicAudioStreams streams;
    streams.SetCount(1, false);
    streams.GetVector()[0].SetSamplesCount(1, false);
    streams.GetVector()[0].GetData()[0] = 0.5f;
    const CProcessContext context{&streams, &streams, 1};
    gain.Process(context);
    // The -20 dB handed over too early would have given 0.05; an unchanged 0.5 shows the default
    // of 0 dB.
    EXPECT_EQ(streams.GetAt(0).GetData()[0], 0.5f);
}

// A new gain flags the magnitude curve but not the phase curve, which stays at 0. The flag is
// cleared by hand here, so the second update proves that an unchanged gain does not raise it
// again.
TEST(GainTest, GainCurveIsFlaggedOnlyWhenItChanges)
{
    CGain gain;
    ASSERT_EQ(gain.GetOutputCurvesInfo().GetCount(), 2);
    EXPECT_STREQ(gain.GetOutputCurvesInfo().GetAt(0).GetName(), "Frequency Response (Gain)");
    EXPECT_STREQ(gain.GetOutputCurvesInfo().GetAt(1).GetName(), "Frequency Response (Phase)");
    EXPECT_NEAR(gain.GetOutputCurvesInfo().GetAt(0).GetValueInfo().GetMax(), 100.0, 1e-9);
    ASSERT_EQ(gain.GetOutputCurvesValues().GetCount(), 2);
    ASSERT_EQ(gain.GetOutputCurvesDirty().GetCount(), 2);

    CEffectTestDriver driver(gain);
    driver.SetParam(0, -6.0);
    driver.Initialize();
    gain.UpdateOutputObjects();
    EXPECT_TRUE(gain.GetOutputCurvesDirty().GetAt(0).IsDirty());
    EXPECT_FALSE(gain.GetOutputCurvesDirty().GetAt(1).IsDirty());
    EXPECT_NEAR(gain.GetOutputCurvesValues().GetAt(0).Evaluate(1000.0), 0.501187, 1e-6);
    EXPECT_EQ(gain.GetOutputCurvesValues().GetAt(1).Evaluate(1000.0), 0.0);
    gain.GetOutputCurvesDirty().GetAt(0).ClearDirty();
    gain.UpdateOutputObjects();
    EXPECT_FALSE(gain.GetOutputCurvesDirty().GetAt(0).IsDirty());

    // A clone's curves are its own.
    std::unique_ptr<IFilter> clone(gain.Clone());
    EXPECT_NE(&clone->GetOutputCurvesValues().GetAt(0), &gain.GetOutputCurvesValues().GetAt(0));
    // The clone answers without an update of its own, so the curve's content was copied along with
    // the filter; 0.501187 is 10^(-6 / 20).
    EXPECT_NEAR(clone->GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.501187, 1e-6);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
