// The shared part of the biquad filters, through the resonant low-pass:
// silence before the first design, channel layouts, flushing, silent blocks, response curves,
// clones and ramps.
#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"

#include "BiquadTestSupport.h"
#include "Mirren/Audio/DSP/DynamicParamsValues.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/ResonantLowPassFilter.h"
#include "Mirren/Audio/DSP/Functions/BiquadPhaseShift.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace BiquadFilterTests
{
namespace
{

using BiquadChecks::ImpulseResponse;
using Functions::BiquadCoefficients;
using Mirren::Testing::CEffectTestDriver;

// These positions serve SetParam and also the order of the value sets handed to OnInputsChanged.
constexpr int kFrequencyParam = 0;
constexpr int kBoostParam = 1;

// The low-pass with its frame arithmetic and value hook in reach.
class CProbeLowPass : public CResonantLowPassFilter
{
public:
    using CBiquadFilter::FilterFrame;
    using CResonantFilter::OnInputsChanged;
    using CResonantLowPassFilter::CResonantLowPassFilter;
    // Writes the weights straight into the processor, past the design step, so a test can use a
    // section that no cutoff and boost would give.
    void SetCoefficients(const BiquadCoefficients& value) { processor.coefficients = value; }
};

[[nodiscard]] CResonantLowPassFilter::Create Channels(int count)
{
    CResonantLowPassFilter::Create create;
    create.channelsCount = count;
    return create;
}

// The impulse through channel 0 of the driver's next block.
void ExpectImpulseResponse(CEffectTestDriver& driver, const BiquadCoefficients& c, int count)
{
    // The other channels get silence, so sound leaking across from them cannot hide an error. The
    // expected response starts from rest, so the filter must not have processed any sound before
    // this call.
    driver.SetInputSignal([](int channel, int sample)
                          { return channel == 0 && sample == 0 ? 1.0f : 0.0f; });
    driver.Process(count);
    const std::vector<double> expected = ImpulseResponse(c, count);
    for (int sample = 0; sample < count; ++sample)
        EXPECT_NEAR(driver.Output(0, sample), expected[sample], 1e-6) << sample;
}

TEST(BiquadFilterTest, SilentUntilTheFirstDesign)
{
    // Initialized without the values, and with them but no sample rate: no design runs.
    CResonantLowPassFilter withoutValues(Channels(1));
    // The configuration is left at its defaults and so carries no parameter values to design from.
    CFilterInitConfig config;
    withoutValues.Initialize(CEffectTestDriver::kSampleRate, config);
    CResonantLowPassFilter withoutRate(Channels(1));
    CEffectTestDriver rateDriver(withoutRate);
    // The last argument is the sample rate; with 0.0 a cutoff in Hz cannot be turned into an angle
    // per sample, so the design has to be skipped.
    rateDriver.Initialize(-1, -1, 256, -1, 0.0);
    // With all weights at 0 the output is 0 for whatever comes in, which is what makes an
    // undesigned filter silent.
    EXPECT_EQ(withoutRate.GetCoefficients(), (BiquadCoefficients{0.0, 0.0, 0.0, 0.0, 0.0}));

    CDynamicAudioStreams streams;
    streams.SetCount(1, false);
    streams.GetVector()[0].SetSamplesCount(4, false);
    for (int sample = 0; sample < 4; ++sample)
        streams.GetVector()[0].GetData()[sample] = 1.0f;
    // Input and output are the same streams, already filled with 1.0, so the zeros read below must
    // have been written by the filter; leaving the block untouched would fail.
    withoutValues.Process(CProcessContext{&streams, &streams, 4});
    for (int sample = 0; sample < 4; ++sample)
        EXPECT_EQ(streams.GetAt(0).GetData()[sample], 0.0f);

    rateDriver.SetInputSignal([](int, int) { return 1.0f; });
    rateDriver.Process(4);
    for (int sample = 0; sample < 4; ++sample)
        EXPECT_EQ(rateDriver.Output(0, sample), 0.0f);
}

TEST(BiquadFilterTest, FiltersOnlyChannelsWithBothAnInputAndAnOutput)
{
    CResonantLowPassFilter twoIntoOne(Channels(2));
    CEffectTestDriver driver(twoIntoOne);
    driver.SetParam(kFrequencyParam, 1000.0);
    driver.SetParam(kBoostParam, 6.0);
    // Two inputs and one output: the second channel has nowhere to go and must not disturb the
    // first.
    driver.Initialize(2, 1);
    ASSERT_EQ(driver.GetOutputsCount(), 1);
    ExpectImpulseResponse(driver, twoIntoOne.GetCoefficients(), 32);

    CResonantLowPassFilter oneIntoTwo(Channels(2));
    CEffectTestDriver spreadDriver(oneIntoTwo);
    spreadDriver.SetParam(kFrequencyParam, 1000.0);
    // Here the second output has no input to filter and has to be filled with zeros, not left with
    // old samples.
    spreadDriver.Initialize(1, 2);
    ASSERT_EQ(spreadDriver.GetOutputsCount(), 2);
    ExpectImpulseResponse(spreadDriver, oneIntoTwo.GetCoefficients(), 32);
    for (int sample = 0; sample < 32; ++sample)
        EXPECT_EQ(spreadDriver.Output(1, sample), 0.0f);
}

TEST(BiquadFilterTest, OutputsBelowTheSmallestSafeMagnitudeAreStoredAsZero)
{
    // The second frame shows the stored output through the feedback weight of 1.
    const struct
    {
        double input;
        double kept;
    } kCases[] = {
        {std::ldexp(1.0, -1022), 0.0},                    // exponent field 1: flushed
        {-std::ldexp(1.0, -1022), 0.0},                   // sign ignored
        {std::ldexp(1.0, -1020), std::ldexp(1.0, -1020)}, // exponent field 3: kept
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.input);
        CProbeLowPass probe(Channels(1));
        // With an input weight of 1 and a first feedback weight of 1, each output is the input
        // plus the previous output. The second frame has an input of 0 and so returns exactly what
        // was stored: 0 for the flushed cases and 2^-1020 for the last one.
        probe.SetCoefficients({1.0, 0.0, 0.0, 1.0, 0.0});
        // One double per channel, used as input and overwritten with the output, so it has to be
        // set back to 0 before the second frame.
        double frame = c.input;
        probe.FilterFrame(&frame);
        EXPECT_EQ(frame, c.kept);
        frame = 0.0;
        probe.FilterFrame(&frame);
        EXPECT_EQ(frame, c.kept);
    }
}

TEST(BiquadFilterTest, SilentBlocksOfSamplesClearTheMemories)
{
    // A silent block of 0 samples must leave the memories alone, while a single silent sample is
    // enough to clear them.
    for (const int silentSamples : {0, 1})
    {
        SCOPED_TRACE(silentSamples);
        CProbeLowPass probe(Channels(1));
        CEffectTestDriver driver(probe);
        driver.SetParam(kFrequencyParam, 1000.0);
        driver.SetParam(kBoostParam, 12.0);
        driver.Initialize(1, 1);
        // The response spans 16 samples, the two blocks of 8 together, so its second half is the
        // ringing to expect when nothing was cleared.
        const std::vector<double> ringing = ImpulseResponse(probe.GetCoefficients(), 16);
        driver.SetInputSignal([](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
        driver.Process(8);
        (void)driver.ProcessSilence(silentSamples);
        driver.SetInputSignal([](int, int) { return 0.0f; });
        driver.Process(8);
        for (int sample = 0; sample < 8; ++sample)
        {
            // After an empty silent block, sample 0 of the new block continues at ringing[8];
            // after a real one the filter is at rest and zeros in give zeros out.
            const double expected = silentSamples == 0 ? ringing[8 + sample] : 0.0;
            EXPECT_NEAR(driver.Output(0, sample), expected, 1e-7) << sample;
        }
    }
}

TEST(BiquadFilterTest, CurvesAreFlaggedOncePerChangeAndClearAfterConstructionAndCloning)
{
    // A new filter has its curves but reports no change, so a reader does not redraw before the
    // first design.
    CResonantLowPassFilter lowPass(Channels(1));
    IFilter& filter = lowPass;
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(filter.GetOutputCurvesDirty().GetAt(index).IsDirty());
    CEffectTestDriver driver(lowPass);
    driver.SetParam(kFrequencyParam, 650.0);
    driver.SetParam(kBoostParam, 6.0);
    driver.Initialize(1, 1);

    // The design made during Initialize reaches the flags through this call.
    filter.UpdateOutputObjects();
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_TRUE(filter.GetOutputCurvesDirty().GetAt(index).IsDirty());
        // Cleared by hand, so a flag seen after the next update could come only from that update.
        filter.GetOutputCurvesDirty().GetAt(index).ClearDirty();
    }
    filter.UpdateOutputObjects();
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(filter.GetOutputCurvesDirty().GetAt(index).IsDirty());
    // The same values again design the same section: nothing to redraw.
    driver.SetParam(kBoostParam, 6.0);
    // The block lets the filter take in the repeated value; comparing the resulting section with
    // the old one is what keeps the flags down.
    driver.Process(4);
    filter.UpdateOutputObjects();
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(filter.GetOutputCurvesDirty().GetAt(index).IsDirty());

    // The curves show the section: the gain at the cutoff is the boost, and the phase is the
    // section's.
    const double centreGain = Math::FunctionsLibrary::FromdB(6.0);
    // The first curve gives the gain as a factor and the second in dB: at the cutoff, 6 dB is a
    // factor of about 1.995.
    EXPECT_NEAR(filter.GetOutputCurvesValues().GetAt(0).Evaluate(650.0), centreGain, 1e-9);
    EXPECT_NEAR(filter.GetOutputCurvesValues().GetAt(1).Evaluate(650.0), 6.0, 1e-9);
    const Functions::CBiquadPhaseShift phase(lowPass.GetCoefficients(),
                                             1.0 / CEffectTestDriver::kSampleRate);
    for (const double frequencyHz : {100.0, 650.0, 5000.0})
    {
        // Exact equality is possible because the curve and the reference evaluate the same weights
        // with the same sample period.
        EXPECT_EQ(filter.GetOutputCurvesValues().GetAt(2).Evaluate(frequencyHz),
                  phase.Evaluate(frequencyHz));
    }

    // The new boost is processed but not yet published, so the source has an update outstanding
    // when it is cloned.
    driver.SetParam(kBoostParam, 12.0);
    driver.Process(4);
    const std::unique_ptr<IFilter> clone(filter.Clone());
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(clone->GetOutputCurvesDirty().GetAt(index).IsDirty());
    // The clone's curves are its own and follow its own designs.
    clone->UpdateOutputObjects();
    // The clone took over the curves as last published, at 6 dB, and not the outstanding update,
    // so its own call leaves them unchanged.
    EXPECT_NEAR(clone->GetOutputCurvesValues().GetAt(0).Evaluate(650.0), centreGain, 1e-9);
    filter.UpdateOutputObjects();
    // Neither cloning nor updating the clone may use up the source's outstanding change: it is
    // flagged now and shows 12 dB.
    EXPECT_TRUE(filter.GetOutputCurvesDirty().GetAt(0).IsDirty());
    EXPECT_NEAR(filter.GetOutputCurvesValues().GetAt(1).Evaluate(650.0), 12.0, 1e-9);
}

TEST(BiquadFilterTest, CloneFiltersTheNextBlockLikeItsSource)
{
    CResonantLowPassFilter source(Channels(2));
    CEffectTestDriver driver(source);
    driver.SetParam(kFrequencyParam, 3000.0);
    driver.SetParam(kBoostParam, 12.0);
    driver.Initialize(2, 2);
    // The channels get different frequencies, so their memories differ and a clone that mixed them
    // up would be noticed.
    driver.SetInputSignal([](int channel, int sample)
                          { return std::sin(0.1f * float(sample + 1) * float(channel + 1)); });
    driver.Process(64);
    // Taken after 64 samples of sound, so the memories are in use and a clone that copied the
    // weights alone would start differently.
    const std::unique_ptr<IFilter> clone(source.Clone());

    CDynamicAudioStreams inputs;
    inputs.SetCount(2, false);
    CDynamicAudioStreams sourceOutputs;
    CDynamicAudioStreams cloneOutputs;
    sourceOutputs.SetCount(2, false);
    cloneOutputs.SetCount(2, false);
    for (int channel = 0; channel < 2; ++channel)
    {
        inputs.GetVector()[channel].SetSamplesCount(32, false);
        sourceOutputs.GetVector()[channel].SetSamplesCount(32, false);
        cloneOutputs.GetVector()[channel].SetSamplesCount(32, false);
        for (int sample = 0; sample < 32; ++sample)
            inputs.GetVector()[channel].GetData()[sample] = channel == 0 ? 0.5f : -0.25f;
    }
    // The source runs first. If the clone shared its memories, they would have moved on by 32
    // samples before the clone starts, and the outputs would differ.
    source.Process(CProcessContext{&inputs, &sourceOutputs, 32});
    clone->Process(CProcessContext{&inputs, &cloneOutputs, 32});
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int sample = 0; sample < 32; ++sample)
        {
            // Both run the same arithmetic from the same state, so the samples have to match
            // exactly and no tolerance is needed.
            ASSERT_EQ(cloneOutputs.GetAt(channel).GetData()[sample],
                      sourceOutputs.GetAt(channel).GetData()[sample])
                << channel << " " << sample;
        }
    }
}

TEST(BiquadFilterTest, RampsMoveEverySampleAndEndExactlyOnTheirEndValues)
{
    // A cutoff ramp in Hz: w grows by one step per sample and the design follows it.
    constexpr int kSamples = 64;
    constexpr double kStartHz = 500.0;
    constexpr double kEndHz = 4000.0;
    constexpr double kBoostDb = 6.0;
    CResonantLowPassFilter filter(Channels(1));
    CEffectTestDriver driver(filter);
    driver.SetParam(kFrequencyParam, kStartHz);
    driver.SetParam(kBoostParam, kBoostDb);
    driver.Initialize(1, 1);
    // The filter is already set up at 500 Hz, so this change gives the next block a distance to
    // cover.
    driver.SetParam(kFrequencyParam, kEndHz);
    driver.SetInputSignal([](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
    // The second argument makes the block ramp to the new value instead of jumping to it.
    driver.Process(kSamples, true);

    const double period = 1.0 / CEffectTestDriver::kSampleRate;
    const double startW = kStartHz * 2.0 * 3.141592653589793 * period;
    // The step is (4000 - 500) / 64 = 54.6875 Hz per sample, turned into radians per sample like
    // the start angle.
    const double stepW = (kEndHz - kStartHz) / kSamples * 2.0 * 3.141592653589793 * period;
    // The boost in dB becomes a factor, 10^(6 * 0.05), about 1.995; it stays fixed while the
    // cutoff moves.
    const double q = std::pow(10.0, kBoostDb * 0.05);
    double w = startW;
    BiquadCoefficients c;
    DesignLowPass(w, q, c);
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (int sample = 0; sample < kSamples; ++sample)
    {
        const double x = sample == 0 ? 1.0 : 0.0;
        // The feedback weights are added, not subtracted, so their signs already include the minus
        // of the usual difference equation.
        const double y = c.inputCoeff0 * x + c.inputCoeff1 * x1 + c.inputCoeff2 * x2 +
                         c.outputCoeff1 * y1 + c.outputCoeff2 * y2;
        EXPECT_NEAR(driver.Output(0, sample), y, 1e-6) << sample;
        // The older value is saved first; with the order reversed, x2 and y2 would just repeat the
        // newest values.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // Stepping after the output means that sample 0 uses the start value and sample 63 uses
        // 500 + 63 * 54.6875 = 3945.3125 Hz. The end value is reached only once the block is over.
        w += stepW;
        DesignLowPass(w, q, c);
    }

    BiquadCoefficients end;
    DesignLowPass(kEndHz * 2.0 * 3.141592653589793 * period, q, end);
    // Adding 64 steps would leave a rounding error, so exact equality demands a final design from
    // the end value itself. The product above is written in an order that gives the same bits, and
    // reordering it could break the comparison.
    EXPECT_EQ(filter.GetCoefficients(), end);
}

TEST(BiquadFilterTest, ValueSetsOfAnotherSizeAreIgnored)
{
    CProbeLowPass filter(Channels(1));
    CEffectTestDriver driver(filter);
    driver.Initialize(1, 1);
    // The weights designed from the default parameters serve as the reference for the refused
    // sets.
    const BiquadCoefficients before = filter.GetCoefficients();
    const double shortSet[] = {5000.0};
    // A set that is too short is refused as a whole: its 5000.0 is not applied, although it would
    // fit the first parameter.
    filter.OnInputsChanged(CDynamicParamsValues(1, shortSet));
    const double longSet[] = {5000.0, 12.0, 0.0};
    filter.OnInputsChanged(CDynamicParamsValues(3, longSet));
    EXPECT_EQ(filter.GetCoefficients(), before);
    const double completeSet[] = {5000.0, 12.0};
    // The same two values in a set of the right size do change the design, which shows that the
    // earlier sets were refused for their size and not because their values made no difference.
    filter.OnInputsChanged(CDynamicParamsValues(2, completeSet));
    EXPECT_NE(filter.GetCoefficients(), before);
}

} // namespace
} // namespace BiquadFilterTests
} // namespace Mirren::Audio::DSP::Filters
