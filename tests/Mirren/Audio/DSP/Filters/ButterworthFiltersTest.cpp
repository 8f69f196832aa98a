// The Butterworth low-pass, high-pass and all-pass effects: response, parameters and texts,
// the sample-rate limit of the cutoff, slope ramps, channel layouts and clones.
#include "Mirren/Audio/DSP/Filters/ButterworthAllPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ButterworthHighPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ButterworthLowPassFilter.h"

#include "BiquadTestSupport.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace ButterworthFiltersTests
{
namespace
{

using Algorithm::ButterworthFilterProc;
using Mirren::Testing::CEffectTestDriver;
using BiquadChecks::CurveGain;
using BiquadChecks::MeasureSineGain;

// Expected gains and hand-run designs turn hertz into angles with this rate, so they hold just for
// drivers initialized without a rate of their own.
constexpr double kButterworthFiltersSampleRate = CEffectTestDriver::kSampleRate;
constexpr double kPi = 3.141592653589793;

enum class Kind
{
    LowPass,
    HighPass,
    AllPass
};

// The tests work through the shared base class, so one body can run over several kinds. maxOrder
// bounds the second parameter as well as the sections the processor may use; its default of 20
// leaves room for the highest order the curve test asks for.
[[nodiscard]] std::unique_ptr<CButterworthFilter> Make(Kind kind, int channels = 1,
                                                       int maxOrder = 20)
{
    const CButterworthFilter::Create create{channels, maxOrder};
    if (kind == Kind::LowPass)
        return std::make_unique<CButterworthLowPassFilter>(create);
    if (kind == Kind::HighPass)
        return std::make_unique<CButterworthHighPassFilter>(create);
    return std::make_unique<CButterworthAllPassFilter>(create);
}

// ValueToText hands back a char array that the caller owns. It is copied into the string before
// delete[] releases it; a text left null becomes an empty string, and delete[] on null does
// nothing.
[[nodiscard]] std::string Text(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText()->ValueToText(value, &text);
    std::string result = text == nullptr ? "" : text;
    delete[] text;
    return result;
}

// A pure function of channel and sample, so a test can recompute any input instead of storing it.
// The channel shifts the phase of the faster sine, which makes swapped channels show up, and the
// sum stays within ±0.8.
[[nodiscard]] float Signal(int channel, int sample)
{
    return static_cast<float>(std::sin(0.37 * sample + channel) * 0.5 +
                              std::sin(0.021 * sample) * 0.3);
}

TEST(ButterworthFiltersTest, CurveFollowsTheButterworthMagnitudeForEveryOrder)
{
    const double cutoffHz = 1000.0;
    const double probes[] = {100.0, 700.0, 1000.0, 1500.0, 8000.0};
    for (Kind kind : {Kind::LowPass, Kind::HighPass})
    {
        for (int order = 1; order <= 20; ++order)
        {
            SCOPED_TRACE(::testing::Message()
                         << "high-pass " << (kind == Kind::HighPass) << " order " << order);
            const std::unique_ptr<CButterworthFilter> filter = Make(kind);
            CEffectTestDriver driver(*filter);
            driver.SetParam(0, cutoffHz);
            driver.SetParam(1, order);
            // No block is processed between here and the curve checks, so the design must already
            // follow the parameters once Initialize returns.
            driver.Initialize(1, 1);
            for (double probeHz : probes)
            {
                // The bilinear transform maps a frequency f to tan(pi * f / rate), so the analog
                // Butterworth formula holds for the ratio of these tangents, not for the ratio in
                // hertz. At the cutoff the ratio is 1 for every order, and the gain is 1 /
                // sqrt(2).
                double ratio = std::tan(kPi * probeHz / kButterworthFiltersSampleRate) /
                               std::tan(kPi * cutoffHz / kButterworthFiltersSampleRate);
                // A high-pass mirrors the low-pass about the cutoff: a ratio of 2 at order 2 gives
                // 1 / sqrt(1 + 16) = 0.243 for the low-pass, and 1 / sqrt(1 + 1/16) = 0.970 for
                // the high-pass.
                if (kind == Kind::HighPass)
                    ratio = 1.0 / ratio;
                const double expected = 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
                // The relative part of the tolerance rules in the pass band. Deep in the stop band
                // the absolute part takes over: at order 20 and 8000 Hz the low-pass ratio exceeds
                // 8, so the expected gain lies below 1e-18, where a relative bound would ask for
                // more than rounding allows.
                EXPECT_NEAR(CurveGain(*filter, probeHz), expected, 1e-9 + 1e-7 * expected)
                    << probeHz;
            }
            EXPECT_NEAR(BiquadChecks::ToDb(CurveGain(*filter, cutoffHz)), -3.0103, 1e-4);
        }
    }
}

TEST(ButterworthFiltersTest, SlopeFourAtOneKilohertzHalvesThePowerAtTheCutoff)
{
    const std::unique_ptr<CButterworthFilter> filter = Make(Kind::LowPass);
    CEffectTestDriver driver(*filter);
    driver.SetParam(0, 1000.0);
    driver.SetParam(1, 4.0);
    driver.Initialize(1, 1);
    // Each second-order section supplies two orders, so order 4 needs two of them.
    EXPECT_EQ(filter->GetProcessor().GetSectionsCount(), 2);
    EXPECT_NEAR(CurveGain(*filter, 1000.0), 1.0 / std::sqrt(2.0), 1e-12);
    // The curve is computed from the design, hence the tight bound above; here a sine runs through
    // the audio path itself, which shows that the processed samples follow the same design.
    // Measuring on finite float signals needs the wider bound.
    EXPECT_NEAR(MeasureSineGain(driver, 1000.0), 1.0 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(MeasureSineGain(driver, 100.0), 1.0, 1e-3);
}

TEST(ButterworthFiltersTest, AllPassKeepsTheLevel)
{
    const std::unique_ptr<CButterworthFilter> filter = Make(Kind::AllPass);
    CEffectTestDriver driver(*filter);
    driver.SetParam(0, 1000.0);
    driver.SetParam(1, 7.0);
    driver.Initialize(1, 1);
    // An all-pass alters phase alone, so the gain must be 1 well below, at and well above the
    // cutoff.
    for (double probeHz : {50.0, 1000.0, 9000.0})
    {
        EXPECT_NEAR(CurveGain(*filter, probeHz), 1.0, 1e-12);
        EXPECT_NEAR(MeasureSineGain(driver, probeHz), 1.0, 1e-3);
    }
}

TEST(ButterworthFiltersTest, SlopeZeroPassesTheSignal)
{
    for (Kind kind : {Kind::LowPass, Kind::HighPass, Kind::AllPass})
    {
        const std::unique_ptr<CButterworthFilter> filter = Make(kind, 2);
        CEffectTestDriver driver(*filter);
        // Only the cutoff is set; the slope keeps its default of 0, which stands for a cascade
        // without any order.
        driver.SetParam(0, 1000.0);
        driver.Initialize(2, 2);
        driver.SetInputSignal(Signal);
        driver.Process(128);
        // The comparison is exact: at order 0 the samples must come through unchanged, not merely
        // at unity gain within rounding.
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < 128; ++sample)
                ASSERT_EQ(driver.Output(channel, sample), Signal(channel, sample));
        EXPECT_EQ(CurveGain(*filter, 3000.0), 1.0);
    }
}

// Slopes outside 0 to the maximum order (aggregates pass values unclamped) run as the nearest end
// of that range: the cascade never grows past the sections prepared for it.
TEST(ButterworthFiltersTest, SlopeOutsideTheRangeRunsAsItsNearestEnd)
{
    const struct
    {
        double slope;
        double heldSlope;
    } kCases[] = {{30.0, 4.0}, {4.5, 4.0}, {-3.0, 0.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.slope);
        std::vector<float> outputs[2];
        // Run 0 gets the raw slope and run 1 the end it should be held to. Each run builds a fresh
        // filter, so both start from the same state and their outputs can be compared for
        // equality.
        for (int run = 0; run < 2; ++run)
        {
            const std::unique_ptr<CButterworthFilter> filter = Make(Kind::LowPass, 1, 4);
            CEffectTestDriver driver(*filter);
            driver.SetParam(0, 1000.0);
            driver.SetParam(1, run == 0 ? c.slope : c.heldSlope);
            driver.Initialize(1, 1);
            // The maximum order of 4 allows two second-order sections; a slope of 30 taken as it
            // stands would need 15.
            EXPECT_LE(filter->GetProcessor().GetSectionsCount(), 2);
            driver.SetInputSignal(Signal);
            driver.Process(256);
            for (int sample = 0; sample < 256; ++sample)
                outputs[run].push_back(driver.Output(0, sample));
        }
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

TEST(ButterworthFiltersTest, ParametersTextsAndProductInfo)
{
    // The low-pass defaults to the top of the frequency range and the high-pass to the bottom, so
    // each default cutoff leaves most of the band in its pass band.
    const struct
    {
        Kind kind;
        const char* name;
        const char* secondName;
        const char* secondUnit;
        double defaultHz;
    } kCases[] = {
        {Kind::LowPass, "Butterworth LP Filter", "Slope", "dB/oct", 22000.0},
        {Kind::HighPass, "Butterworth HP Filter", "Slope", "dB/oct", 20.0},
        {Kind::AllPass, "Butterworth AP Filter", "Amount", "", 20.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CButterworthFilter> filter = Make(c.kind, 1, 4);
        const IConstParamInfos& infos = filter->GetInputParamsInfo();
        ASSERT_EQ(infos.GetCount(), 2);
        EXPECT_STREQ(infos.GetAt(0).GetName(), "Frequency");
        EXPECT_STREQ(infos.GetAt(0).GetUnit(), "Hz");
        EXPECT_EQ(infos.GetAt(0).GetMin(), 20.0);
        EXPECT_EQ(infos.GetAt(0).GetMax(), 22000.0);
        EXPECT_EQ(infos.GetAt(0).GetDefault(), c.defaultHz);
        EXPECT_EQ(Text(infos.GetAt(0), 1500.0), "1.50 k");
        EXPECT_STREQ(infos.GetAt(1).GetName(), c.secondName);
        EXPECT_STREQ(infos.GetAt(1).GetUnit(), c.secondUnit);
        // The upper limit comes from the maxOrder given to Make, not from a fixed range.
        EXPECT_EQ(infos.GetAt(1).GetMax(), 4.0);
        EXPECT_EQ(infos.GetAt(1).GetDefault(), 0.0);
        // The parameter value is an order for all three kinds, but the texts differ. Low-pass and
        // high-pass show the slope it yields, 6 dB per octave for each order, so 4 reads "24"; an
        // all-pass has no slope and shows the plain number.
        if (c.kind == Kind::AllPass)
        {
            EXPECT_EQ(Text(infos.GetAt(1), 0.0), "0");
            EXPECT_EQ(Text(infos.GetAt(1), 3.0), "3");
            EXPECT_EQ(infos.GetAt(1).GetMetadata(), nullptr);
        }
        else
        {
            EXPECT_EQ(Text(infos.GetAt(1), 0.0), "0");
            EXPECT_EQ(Text(infos.GetAt(1), 1.0), "6");
            EXPECT_EQ(Text(infos.GetAt(1), 2.0), "12");
            EXPECT_EQ(Text(infos.GetAt(1), 4.0), "24");
            EXPECT_NE(infos.GetAt(1).GetMetadata(), nullptr);
        }
        EXPECT_STREQ(filter->GetProductInfo()->GetName(), c.name);
        EXPECT_STREQ(filter->GetProductInfo()->GetVendor(), "Halvern Audio");
        EXPECT_STREQ(filter->GetProductInfo()->GetVersion(), "1.1");
        EXPECT_EQ(filter->GetProductInfo()->GetCategory(), 13);
        EXPECT_EQ(filter->GetOutputCurvesInfo().GetCount(), 2);
    }
}

TEST(ButterworthFiltersTest, CutoffIsHeldBelowTheNyquistFrequency)
{
    // 22000 Hz at 32000 Hz lies above the Nyquist frequency: the design uses 0.499 × the rate.
    constexpr double kLowRate = 32000.0;
    for (Kind kind : {Kind::LowPass, Kind::HighPass})
    {
        const std::unique_ptr<CButterworthFilter> filter = Make(kind);
        CEffectTestDriver driver(*filter);
        driver.SetParam(0, 22000.0);
        driver.SetParam(1, 3.0);
        driver.Initialize(1, 1, 256, -1, kLowRate);
        // The reference takes its cutoff as an angle per sample, 2 * pi * f / rate. The held
        // cutoff is 0.499 * 32000 = 15968 Hz, which gives 2 * pi * 0.499, just below pi. The order
        // is set before the design, which depends on it.
        ButterworthFilterProc<double> expected(1, 3);
        expected.SetOrder(3.0);
        if (kind == Kind::LowPass)
            expected.DesignLowPass(2.0 * kPi * 0.499);
        else
            expected.DesignHighPass(2.0 * kPi * 0.499);
        const ButterworthFilterProc<double>& actual = filter->GetProcessor();
        // Order 3 splits into one second-order section and one first-order stage, so both are
        // compared. Exact equality shows that the filter reached the same angle and not just a
        // similar cutoff.
        EXPECT_EQ(actual.GetSection(0).c0, expected.GetSection(0).c0);
        EXPECT_EQ(actual.GetSection(0).c4, expected.GetSection(0).c4);
        EXPECT_EQ(actual.GetFirstOrder().f0, expected.GetFirstOrder().f0);
        // Unheld, 22000 / 32000 = 0.6875 would put the half angle past pi / 2, where the tangent
        // turns negative and the poles leave the unit circle; the output would then grow without
        // bound.
        driver.SetInputSignal(Signal);
        driver.Process(256);
        for (int sample = 0; sample < 256; ++sample)
            ASSERT_TRUE(std::isfinite(driver.Output(0, sample)));
    }
}

TEST(ButterworthFiltersTest, SlopeRampRunsThroughFractionalOrders)
{
    constexpr int kBlock = 64;
    const std::unique_ptr<CButterworthFilter> filter = Make(Kind::LowPass);
    CEffectTestDriver driver(*filter);
    driver.SetParam(0, 2000.0);
    driver.SetParam(1, 2.0);
    driver.Initialize(1, 1);
    driver.SetInputSignal(Signal);
    driver.Process(kBlock);

    // The same road by hand: the order moves by 1/kBlock after every sample.
    ButterworthFilterProc<double> reference(1, 20);
    // Room for the highest order is prepared once, before the order starts to move from sample to
    // sample.
    reference.PrepareMaxOrder(20);
    const double w = 2.0 * kPi * 2000.0 / kButterworthFiltersSampleRate;
    // The channel states are resized after each change of order so that they fit the cascade
    // before the next ProcessFrame. Their contents must survive the redesign, or the ramp would
    // restart from silence at every sample.
    auto design = [&](double order)
    {
        reference.SetOrder(order);
        reference.ResizeChannelStates();
        reference.DesignLowPass(w);
    };
    design(2.0);
    // The reference runs the same steady block at order 2 first, so both filters enter the ramp
    // with the same delay states.
    for (int sample = 0; sample < kBlock; ++sample)
    {
        double frame = Signal(0, sample);
        reference.ProcessFrame(&frame);
    }
    driver.SetParam(1, 3.0);
    driver.Process(kBlock, true);
    double order = 2.0;
    design(order);
    // Sample k runs at order 2 + k / 64, for example 2.5 at sample 32: the frame is processed
    // first and the order moves afterwards. The signal index starts again at 0, just as the
    // driver's second block does.
    for (int sample = 0; sample < kBlock; ++sample)
    {
        double frame = Signal(0, sample);
        reference.ProcessFrame(&frame);
        EXPECT_NEAR(driver.Output(0, sample), static_cast<float>(frame), 1e-6) << sample;
        order += 1.0 / kBlock;
        design(order);
    }
    // The ramp must land on 3 itself, not close to it. That order is odd, so the first-order stage
    // is in use and counts with its full weight of 1.
    EXPECT_EQ(filter->GetProcessor().GetChannelState(0).order, 3);
    EXPECT_TRUE(filter->GetProcessor().IsOdd());
    EXPECT_EQ(filter->GetProcessor().GetFirstOrderWeight(), 1.0);
}

TEST(ButterworthFiltersTest, OnlyChannelsWithBothAnInputAndAnOutputAreFiltered)
{
    {
        const std::unique_ptr<CButterworthFilter> filter = Make(Kind::HighPass, 2);
        CEffectTestDriver driver(*filter);
        driver.SetParam(0, 5000.0);
        driver.SetParam(1, 6.0);
        // The filter is built for two channels, but the processor keeps states for the smaller of
        // the input and output counts, here one.
        driver.Initialize(2, 1);
        EXPECT_EQ(filter->GetProcessor().GetChannelCount(), 1);
    }
    const std::unique_ptr<CButterworthFilter> filter = Make(Kind::HighPass, 2);
    CEffectTestDriver driver(*filter);
    driver.SetParam(0, 5000.0);
    driver.SetParam(1, 6.0);
    driver.Initialize(1, 2);
    ASSERT_EQ(driver.GetOutputsCount(), 2);
    EXPECT_EQ(filter->GetProcessor().GetChannelCount(), 1);
    driver.SetInputSignal(Signal);
    driver.Process(64);
    // Output 1 has no input to filter, so it must hold exact zeros rather than a copy of channel 0
    // or leftover samples.
    for (int sample = 0; sample < 64; ++sample)
        ASSERT_EQ(driver.Output(1, sample), 0.0f);
}

TEST(ButterworthFiltersTest, CloneProcessesTheNextBlockLikeItsSource)
{
    constexpr int kBlock = 100;
    for (Kind kind : {Kind::LowPass, Kind::HighPass, Kind::AllPass})
    {
        const std::unique_ptr<CButterworthFilter> filter = Make(kind, 2);
        CEffectTestDriver driver(*filter);
        driver.SetParam(0, 700.0);
        driver.SetParam(1, 5.0);
        driver.Initialize(2, 2);
        driver.SetInputSignal(Signal);
        // This block fills the delay states, so a clone that copied the parameters but not the
        // states would differ from its source in the next block.
        driver.Process(kBlock);
        // Clone returns a new object that the caller owns.
        const std::unique_ptr<IFilter> clone(filter->Clone());

        CDynamicAudioStreams inputs;
        CDynamicAudioStreams sourceOutputs;
        CDynamicAudioStreams cloneOutputs;
        inputs.SetCount(2, false);
        sourceOutputs.SetCount(2, false);
        cloneOutputs.SetCount(2, false);
        for (int channel = 0; channel < 2; ++channel)
        {
            inputs.GetVector()[channel].SetSamplesCount(kBlock, false);
            sourceOutputs.GetVector()[channel].SetSamplesCount(kBlock, false);
            cloneOutputs.GetVector()[channel].SetSamplesCount(kBlock, false);
            for (int sample = 0; sample < kBlock; ++sample)
                inputs.GetVector()[channel].GetData()[sample] = Signal(channel, sample + 7);
        }
        // The driver is bound to the source filter, so the next block is run by hand: both filters
        // read the same inputs and write to separate outputs.
        CProcessContext context;
        context.inputs = &inputs;
        context.samplesCount = kBlock;
        context.outputs = &sourceOutputs;
        // The source runs first and advances its own states. If the clone shared them, it would
        // start one block later and its output would differ; exact equality therefore also proves
        // that the states are separate.
        filter->Process(context);
        context.outputs = &cloneOutputs;
        clone->Process(context);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kBlock; ++sample)
                ASSERT_EQ(cloneOutputs.GetVector()[channel].GetData()[sample],
                          sourceOutputs.GetVector()[channel].GetData()[sample]);
    }
}

} // namespace
} // namespace ButterworthFiltersTests
} // namespace Mirren::Audio::DSP::Filters
