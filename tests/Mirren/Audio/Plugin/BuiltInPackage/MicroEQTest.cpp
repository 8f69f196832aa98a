// The Micro EQ chain: three controls of its own, scaled into the fixed bass peak, the gain stage
// and the fixed treble peak, with values past the stages' declared ranges passed on.
#include "Mirren/Audio/Plugin/BuiltInPackage/MicroEQ.h"

#include "Mirren/Audio/DSP/Filters/PeakFilter.h"
#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/ChainTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Testing
{
namespace
{

constexpr int kBass = 0;
constexpr int kGain = 1;
constexpr int kTreble = 2;
// Long enough for the 34 Hz peak's answer to die away far below the tolerance.
constexpr int kResponseBlocks = 128;

// The analytic answer of one peak band at hz: the peaking section of the given centre,
// bandwidth and gain.
double PeakDb(double centreHz, double bandwidthOctaves, double gainDb, double hz)
{
    const double rate = CEffectTestDriver::kSampleRate;
    Audio::DSP::Functions::BiquadCoefficients c;
    Audio::DSP::Filters::CPeakFilter::Design(2.0 * std::numbers::pi * centreHz / rate,
                                             bandwidthOctaves * 0.5,
                                             std::pow(10.0, gainDb / 40.0), c);
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    const std::complex<double> h =
        (c.inputCoeff0 + c.inputCoeff1 * z + c.inputCoeff2 * z * z) /
        (1.0 - c.outputCoeff1 * z - c.outputCoeff2 * z * z);
    return 20.0 * std::log10(std::abs(h));
}

// The chain as its three stages should be set: bass peak, gain stage, treble peak.
double ExpectedDb(double bass, double gain, double treble, double hz)
{
    return PeakDb(34.0, 5.34, 0.15 * bass, hz) + 0.15 * gain + PeakDb(9500.0, 10.0, 0.15 * treble, hz);
}

TEST(MicroEQTest, PublishesThreePercentControlsAndNoOutputs)
{
    CMicroEQ eq(8);
    EXPECT_EQ(InputNames(eq), (std::vector<std::string>{"Bass", "Gain", "Treble"}));
    const auto& infos = eq.GetInputParamsInfo();
    for (int index = 0; index < infos.GetCount(); ++index)
    {
        const auto& info = infos.GetAt(index);
        SCOPED_TRACE(info.GetName());
        EXPECT_EQ(info.GetMin(), -100.0);
        EXPECT_EQ(info.GetMax(), 100.0);
        EXPECT_EQ(info.GetDefault(), 0.0);
        EXPECT_STREQ(info.GetUnit(), "%");
        EXPECT_EQ(Text(info, 12.4), "+12");
    }
    EXPECT_EQ(eq.GetOutputParamsInfo().GetCount(), 0);
    EXPECT_EQ(eq.GetSecondOutputParamsInfo().GetCount(), 0);
    EXPECT_EQ(eq.GetOutputCurvesInfo().GetCount(), 0);
    EXPECT_EQ(eq.GetInputStringsInfo().GetCount(), 0);
    EXPECT_STREQ(eq.GetProductInfo()->GetProductName(), "Micro EQ");
    EXPECT_EQ(Configurations(eq), SquareConfigurations(8));
}

// The stages hear the controls × 0.15 dB and the fixed centres and bandwidths, ±15 dB at the
// ends though the gain stage declares ±13 dB and the peaks 5 octaves at most.
TEST(MicroEQTest, ResponseIsTheProductOfItsStagesAnswers)
{
    const struct
    {
        double bass;
        double gain;
        double treble;
    } kCases[] = {
        {0.0, 0.0, 0.0},
        {-100.0, 0.0, 0.0},
        {0.0, 100.0, 0.0},
        {0.0, -100.0, 0.0},
        {0.0, 0.0, 100.0},
        {40.0, -20.0, -70.0},
    };
    const double kFrequencies[] = {20.0, 34.0, 120.0, 1000.0, 4000.0, 9500.0, 18000.0};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.bass << " / " << c.gain << " / " << c.treble);
        CMicroEQ eq(8);
        const std::vector<float> response =
            ImpulseResponse(eq, {{kBass, c.bass}, {kGain, c.gain}, {kTreble, c.treble}},
                            kResponseBlocks);
        for (const double hz : kFrequencies)
        {
            SCOPED_TRACE(hz);
            EXPECT_NEAR(MagnitudeDb(response, hz), ExpectedDb(c.bass, c.gain, c.treble, hz), 0.01);
        }
    }
}

// At the ends the stages reach ±15 dB: the bass peak's centre and the gain stage show it.
TEST(MicroEQTest, ControlEndsReachFifteenDecibels)
{
    CMicroEQ bassCut(8);
    const auto bass = ImpulseResponse(bassCut, {{kBass, -100.0}}, kResponseBlocks);
    EXPECT_NEAR(MagnitudeDb(bass, 34.0), -15.0, 0.01);
    CMicroEQ boost(8);
    const auto gain = ImpulseResponse(boost, {{kGain, 100.0}}, 4);
    EXPECT_NEAR(MagnitudeDb(gain, 1000.0), 15.0, 0.01);
}

TEST(MicroEQTest, CloneIsANewMicroEQWithTheSameChannelLimit)
{
    CMicroEQ eq(5);
    std::unique_ptr<Audio::DSP::IFilter> clone(eq.Clone());
    ASSERT_NE(dynamic_cast<CMicroEQ*>(clone.get()), nullptr);
    EXPECT_EQ(Configurations(*clone), SquareConfigurations(5));
    EXPECT_EQ(InputNames(*clone), InputNames(eq));
    const SCloneRuns runs =
        RunSourceAndClone(eq, {{kBass, 60.0}, {kGain, -30.0}, {kTreble, 90.0}});
    ASSERT_TRUE(runs.isCloned);
    EXPECT_EQ(runs.clone, runs.original);
}

} // namespace
} // namespace Mirren::Testing
