// The wah: the bell between its ends against the peaking form, the limited end frequencies, the
// three response curves and their flags, the pedal moved by the oscillator pair and by the
// follower, what a ramp moves per sample and what only at the block end, the tail and the
// "Pedal Position" output.
#include "Mirren/Audio/DSP/Filters/TovinWah.h"

#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace TovinWahTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CollectOutput;
using Mirren::Testing::MeasureAmplitude;
using Mirren::Testing::ToDb;
using Mirren::Testing::UnitSine;

// These names are positional indexes for SetParam, starting at kInGain = 0 and ending at kPhase =
// 21. None has an explicit value, so a name inserted or moved shifts those after it and the tests
// would then drive the wrong parameters.
enum TovinWahParam
{
    kInGain,
    kOutGain,
    kPosition,
    kAutoMode,
    kDepth,
    kSensitivity,
    kAttack,
    kRelease,
    kLoFreq,
    kLoBW,
    kLoPeak,
    kLoGain,
    kHiFreq,
    kHiBW,
    kHiPeak,
    kHiGain,
    // Left at its default the automatic mode follows the input level; the oscillator tests set it
    // to 1.
    kAutoType,
    kRate,
    kSyncRate,
    kSwing,
    kSync,
    kPhase,
};

// Taken from the driver, so that the sines, the analytic bell and the effect agree on one rate.
constexpr double kTovinWahSampleRate = CEffectTestDriver::kSampleRate;
constexpr int kTovinWahBlock = 1000;

// One end of the pedal travel in the units of the parameters. The peak is the gain at the centre
// of the bell alone, while the gain scales the whole band.
struct CEnd
{
    double freqHz;
    // Half of this is the factor k of the bell, so 1 octave gives k = 0.5.
    double bandwidthOctaves;
    double peakDb;
    double gainDb;
};

// Writes both ends through the parameters. The tests call it ahead of Initialize, so the effect
// starts with these ends instead of moving to them.
void SetEnds(CEffectTestDriver& driver, const CEnd& low, const CEnd& high)
{
    driver.SetParam(kLoFreq, low.freqHz);
    driver.SetParam(kLoBW, low.bandwidthOctaves);
    driver.SetParam(kLoPeak, low.peakDb);
    driver.SetParam(kLoGain, low.gainDb);
    driver.SetParam(kHiFreq, high.freqHz);
    driver.SetParam(kHiBW, high.bandwidthOctaves);
    driver.SetParam(kHiPeak, high.peakDb);
    driver.SetParam(kHiGain, high.gainDb);
}

// Position 0 gives low, 1 gives high, and equal steps between them multiply by equal ratios. Both
// ends must be positive, since their ratio is raised to a power. For 400 and 2200 at 0.5 the
// result is 400 × √5.5, about 938.
double Geometric(double low, double high, double position)
{
    return low * std::pow(high / low, position);
}

// The peaking bell (1 + αA - 2c z^-1 + (1 - αA) z^-2) / (1 + α/A - 2c z^-1 + (1 - α/A) z^-2),
// α = sin w0 × k, times the output gain; magnitude at w.
double BellMagnitude(double w0, double k, double a, double gain, double w)
{
    // At w = w0 the cosine terms cancel and the ratio left is αA / (α/A) = A², whatever k is. At w
    // = 0 numerator and denominator are equal, so the output gain alone remains.
    const double alpha = std::sin(w0) * k;
    const double c = std::cos(w0);
    // On the unit circle z^-1 is e^(-jw), hence the negative angle.
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> numerator =
        (1.0 + alpha * a) - 2.0 * c * z1 + (1.0 - alpha * a) * z2;
    const std::complex<double> denominator =
        (1.0 + alpha / a) - 2.0 * c * z1 + (1.0 - alpha / a) * z2;
    return std::abs(numerator / denominator) * gain;
}

// The bell at pedal position p between two ends, as the analytic magnitude at frequency.
double ExpectedAt(const CEnd& low, const CEnd& high, double p, double frequency, double rate)
{
    // Converts hertz to radians per sample. The factor is common to both ends, so interpolating
    // angles gives the same centre as interpolating frequencies.
    const double toAngle = 2.0 * std::numbers::pi / rate;
    const double w0 = Geometric(low.freqHz * toAngle, high.freqHz * toAngle, p);
    const double k = Geometric(low.bandwidthOctaves * 0.5, high.bandwidthOctaves * 0.5, p);
    // Dividing by 40 yields A rather than the full peak gain, because the bell reaches A² at its
    // centre. Halfway between 12 dB and -6 dB, A is 10^(3/40), which is a peak of 3 dB.
    const double a =
        Geometric(std::pow(10.0, low.peakDb / 40.0), std::pow(10.0, high.peakDb / 40.0), p);
    // This one is an amplitude factor, so it divides by 20; a geometric path between factors is a
    // straight line in decibels.
    const double gain =
        Geometric(std::pow(10.0, low.gainDb / 20.0), std::pow(10.0, high.gainDb / 20.0), p);
    return BellMagnitude(w0, k, a, gain, frequency * toAngle);
}

// The two ends differ in all four values, so a quantity that failed to follow the pedal would
// show. The peak runs as 12 - 18p dB and turns from boost to cut at p = 2/3, while the gain runs
// as 12p dB.
const CEnd kLow{400.0, 1.0, 12.0, 0.0};
const CEnd kHigh{2200.0, 0.5, -6.0, 12.0};

TEST(TovinWahTest, BellAtThePedalMatchesThePeakingForm)
{
    // At 0.8 the peak is 12 - 14.4 = -2.4 dB and the gain 9.6 dB, so this position checks a cut
    // between the ends.
    for (const double position : {0.0, 0.5, 0.8, 1.0})
    {
        // 938 Hz is close to the centre of the bell at position 0.5; the others lie at the two
        // ends and out on the skirts.
        for (const double frequency : {100.0, 400.0, 938.0, 2200.0, 6000.0, 15000.0})
        {
            SCOPED_TRACE(testing::Message()
                         << "position " << position << ", " << frequency << " Hz");
            // A new effect for each pair keeps the filter memory of one sine out of the next
            // measurement.
            CTovinWah wah(1);
            CEffectTestDriver driver(wah);
            SetEnds(driver, kLow, kHigh);
            driver.SetParam(kPosition, position * 100.0);
            driver.Initialize(-1, -1, kTovinWahBlock);
            // Twelve blocks make 12000 samples; the measurement below leaves the first 6000 for
            // the filter to settle.
            const std::vector<float> out =
                CollectOutput(driver, 12, kTovinWahBlock, UnitSine(frequency, kTovinWahSampleRate));
            // A tolerance of 0.01 dB is about 0.12 % in amplitude.
            EXPECT_NEAR(ToDb(MeasureAmplitude(out, 6000, 6000, frequency, kTovinWahSampleRate)),
                        ToDb(ExpectedAt(kLow, kHigh, position, frequency, kTovinWahSampleRate)),
                        0.01);
        }
    }
}

// Checks the same bell against decibel values worked out by hand, so it does not lean on
// ExpectedAt.
TEST(TovinWahTest, CentreGainIsThePeakAndGainsInterpolateGeometrically)
{
    // At a centre the expected level is peak plus gain: 12 + 0 at the low end, -6 + 12 = 6 at the
    // high end. In the last row both peaks are 0 dB, so A = 1 and the bell cancels at any
    // frequency, leaving half of the 12 dB gain.
    const struct
    {
        const char* name;
        CEnd low;
        CEnd high;
        double position;
        double frequency;
        double gainDb;
    } kCases[] = {
        {"low end's centre", kLow, kHigh, 0.0, 400.0, 12.0},
        {"high end's centre with its gain", kLow, kHigh, 1.0, 2200.0, 6.0},
        {"flat bell, gain halfway",
         {400.0, 1.0, 0.0, 0.0},
         {2200.0, 1.0, 0.0, 12.0},
         0.5,
         1000.0,
         6.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CTovinWah wah(1);
        CEffectTestDriver driver(wah);
        SetEnds(driver, c.low, c.high);
        driver.SetParam(kPosition, c.position * 100.0);
        driver.Initialize(-1, -1, kTovinWahBlock);
        const std::vector<float> out =
            CollectOutput(driver, 12, kTovinWahBlock, UnitSine(c.frequency, kTovinWahSampleRate));
        EXPECT_NEAR(ToDb(MeasureAmplitude(out, 6000, 6000, c.frequency, kTovinWahSampleRate)),
                    c.gainDb, 0.01);
    }
}

// With equal ends the ratio is 1, and 1 raised to any position is 1, so the position must drop out
// of the result exactly. That is why whole outputs are compared without a tolerance, including the
// samples before the filter settles.
TEST(TovinWahTest, IdenticalEndsDoNotMoveWithThePosition)
{
    const CEnd end{700.0, 0.8, 9.0, -3.0};
    std::vector<float> first;
    for (const double position : {0.0, 30.0, 100.0})
    {
        SCOPED_TRACE(position);
        CTovinWah wah(1);
        CEffectTestDriver driver(wah);
        SetEnds(driver, end, end);
        driver.SetParam(kPosition, position);
        driver.Initialize(-1, -1, kTovinWahBlock);
        const std::vector<float> out =
            CollectOutput(driver, 2, kTovinWahBlock, UnitSine(500.0, kTovinWahSampleRate));
        // The first position supplies the reference and is compared with itself; the later two are
        // the real comparisons.
        if (first.empty())
            first = out;
        EXPECT_EQ(out, first);
    }
}

TEST(TovinWahTest, EndFrequenciesStopBelowNyquist)
{
    // At 32 kHz, 22 kHz lies above the Nyquist frequency: the bell stops at 0.499 x the rate
    // and stays stable; at 44.1 kHz and above it is unchanged.
    const struct
    {
        double rate;
        // 22000 / 44100 is about 0.4989, just under the limit of 0.499, so the second row must
        // come through unlimited. At 32 kHz the limit corresponds to 15968 Hz.
        double angle;
    } kCases[] = {
        {32000.0, kHighestAngle},
        {44100.0, 2.0 * std::numbers::pi * 22000.0 / 44100.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rate);
        CTovinWah wah(1);
        CEffectTestDriver driver(wah);
        // Widths of 5 and 0.01 octaves with peaks of ±40 dB put the bell under strain as well as
        // the frequency limit.
        SetEnds(driver, {22000.0, 5.0, 40.0, 0.0}, {22000.0, 0.01, -40.0, 0.0});
        driver.SetParam(kPosition, 50.0);
        driver.Initialize(-1, -1, kTovinWahBlock, -1, c.rate);
        // The limit applies to the stored angle of each end, before any interpolation between
        // them.
        EXPECT_DOUBLE_EQ(wah.GetFilter().angleLo, c.angle);
        EXPECT_DOUBLE_EQ(wah.GetFilter().angleHi, c.angle);
        // The curves are refreshed by this call, so it has to come before GetCurve.
        wah.UpdateOutputObjects();
        Functions::BiquadCoefficients limited;
        // Curve 0 is the low end: k = 5 × 0.5 = 2.5, A = 10^(40/40) = 10, and a gain of 0 dB
        // leaves the coefficients unscaled. The curve must hold this design exactly.
        DesignPeak(c.angle, 2.5, std::pow(10.0, 1.0), limited);
        EXPECT_EQ(wah.GetCurve(0).GetCoefficients(), limited);
        const std::vector<float> out =
            CollectOutput(driver, 20, kTovinWahBlock, Mirren::Testing::CNoise());
        // The assertion leaves the test at the first value that is not finite, instead of
        // reporting thousands of them.
        for (const float value : out)
            ASSERT_TRUE(std::isfinite(value));
    }
}

// The curve values are already in decibels, so they are returned without conversion and compared
// with ToDb of the analytic magnitude.
double CurveDb(CTovinWah& wah, int index, double frequency)
{
    return wah.GetOutputCurvesValues().GetAt(index).Evaluate(frequency);
}

// Reads the flag of the one curve at index, not a summary of the three.
bool AnyCurveDirty(CTovinWah& wah, int index)
{
    return wah.GetOutputCurvesDirty().GetAt(index).IsDirty();
}

// Run before a step whose flags are to be checked; otherwise flags from an earlier update would
// still be set.
void ClearCurveFlags(CTovinWah& wah)
{
    for (int index = 0; index < 3; ++index)
        wah.GetOutputCurvesDirty().GetAt(index).ClearDirty();
}

TEST(TovinWahTest, CurvesShowBothEndsAndThePedal)
{
    CTovinWah wah(2);
    CEffectTestDriver driver(wah);
    SetEnds(driver, kLow, kHigh);
    driver.SetParam(kPosition, 40.0);
    driver.Initialize();
    wah.UpdateOutputObjects();
    // Curve 0 shows the low end, curve 1 the pedal where it stands and curve 2 the high end.
    const double positions[3] = {0.0, 0.4, 1.0};
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_TRUE(AnyCurveDirty(wah, index));
        for (const double frequency : {50.0, 400.0, 1000.0, 2200.0, 9000.0})
        {
            SCOPED_TRACE(testing::Message() << "curve " << index << ", " << frequency << " Hz");
            EXPECT_NEAR(
                CurveDb(wah, index, frequency),
                ToDb(ExpectedAt(kLow, kHigh, positions[index], frequency, kTovinWahSampleRate)),
                1e-9);
        }
    }

    // Nothing changed: no flag.
    ClearCurveFlags(wah);
    driver.Process(256);
    wah.UpdateOutputObjects();
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(AnyCurveDirty(wah, index)) << index;

    // The position moved: only the current curve changes.
    driver.SetParam(kPosition, 60.0);
    driver.Process(256);
    wah.UpdateOutputObjects();
    EXPECT_FALSE(AnyCurveDirty(wah, 0));
    EXPECT_TRUE(AnyCurveDirty(wah, 1));
    EXPECT_FALSE(AnyCurveDirty(wah, 2));

    // An end moved: its curve changes.
    ClearCurveFlags(wah);
    driver.SetParam(kHiPeak, 3.0);
    driver.Process(256);
    wah.UpdateOutputObjects();
    // Curve 1 is left unchecked, because the pedal at 60 % lies between the ends and depends on
    // the high one too.
    EXPECT_FALSE(AnyCurveDirty(wah, 0));
    EXPECT_TRUE(AnyCurveDirty(wah, 2));

    // Auto Mode on with a running oscillator: the current curve follows the pedal.
    ClearCurveFlags(wah);
    driver.SetParam(kAutoMode, 1.0);
    driver.SetParam(kAutoType, 1.0);
    driver.SetParam(kDepth, 100.0);
    driver.SetParam(kRate, 5.0);
    // This block and update take in the change of mode and parameters; clearing the flags
    // afterwards leaves the next block to show the oscillator's movement by itself.
    driver.Process(256);
    wah.UpdateOutputObjects();
    ClearCurveFlags(wah);
    // 256 samples at 5 Hz are about 0.027 of a cycle, enough to move the pedal although no
    // parameter changes.
    driver.Process(256);
    wah.UpdateOutputObjects();
    EXPECT_FALSE(AnyCurveDirty(wah, 0));
    EXPECT_TRUE(AnyCurveDirty(wah, 1));
    EXPECT_FALSE(AnyCurveDirty(wah, 2));
}

// The dispatch must come first, since it brings the output parameter up to date. The result is in
// percent, while CurrentPosition runs from 0 to 1.
double PedalOutput(CTovinWah& wah)
{
    wah.DispatchOutputUpdate();
    return wah.GetSecondOutputParamsValues().GetAt(0);
}

TEST(TovinWahTest, OscillatorAtItsPeakTakesThePedalToAnEnd)
{
    // Rate 0 holds lfoA at its start, +1.
    const struct
    {
        // The sign of the depth chooses the end and 100 % reaches it from either starting
        // position; a depth of 0 leaves the pedal at its parameter.
        double depth;
        double position;
        double expected;
    } kCases[] = {{100.0, 0.0, 1.0}, {100.0, 40.0, 1.0}, {-100.0, 70.0, 0.0}, {0.0, 35.0, 0.35}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.depth);
        CTovinWah wah(1);
        CEffectTestDriver driver(wah);
        SetEnds(driver, kLow, kHigh);
        driver.SetParam(kAutoMode, 1.0);
        driver.SetParam(kAutoType, 1.0);
        driver.SetParam(kRate, 0.0);
        driver.SetParam(kDepth, c.depth);
        driver.SetParam(kPosition, c.position);
        driver.Initialize();
        // Read before any block has run, so Initialize by itself must already place the pedal.
        EXPECT_DOUBLE_EQ(wah.CurrentPosition(), c.expected);
        EXPECT_NEAR(PedalOutput(wah), c.expected * 100.0, 1e-12);
        driver.Process(16);
        // A copy is moved to the expected position and its coefficients compared with the running
        // filter's. Moving the filter itself would make the comparison pass whatever the block had
        // done.
        CTovinWah::WahFilter expected = wah.GetFilter();
        expected.SetPedalPosition(c.expected);
        EXPECT_EQ(wah.GetFilter().coefficients, expected.coefficients);
    }
}

TEST(TovinWahTest, SwingChoosesTheOscillatorOfThePair)
{
    constexpr double kRateHz = 4.8; // 10000 samples per cycle
    const struct
    {
        double swing;
        // Stored by the oscillator in units of 1/4096 cycle, so half a cycle is checked as 2048.
        double offsetB; // cycles
        float weight;
        // Oscillator value at x cycles. Each shape starts at +1: in the second row x = 0 shifts to
        // 0.5 and gives cos 0, in the third it gives -cos π.
        double (*shape)(double x);
    } kCases[] = {
        {0.0, 0.0, 0.0f, [](double x) { return std::cos(2.0 * std::numbers::pi * x); }},
        {100.0, 0.5, 1.0f,
         [](double x)
         {
             const double shifted = std::fmod(x + 0.5, 1.0);
             return std::cos(std::numbers::pi * std::pow(2.0 * shifted - 1.0, 4.0));
         }},
        {-100.0, 0.0, -1.0f,
         [](double x) { return -std::cos(std::numbers::pi * std::pow(2.0 * x - 1.0, 4.0)); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.swing);
        CTovinWah wah(1);
        CEffectTestDriver driver(wah);
        driver.SetParam(kAutoMode, 1.0);
        driver.SetParam(kAutoType, 1.0);
        driver.SetParam(kRate, kRateHz);
        driver.SetParam(kDepth, 100.0);
        driver.SetParam(kSwing, c.swing);
        driver.Initialize(-1, -1, 500);
        EXPECT_EQ(wah.GetSwingWeight(), c.weight);
        EXPECT_DOUBLE_EQ(wah.GetLFOB().offset, c.offsetB * 4096.0);
        // Twenty blocks of 500 would complete the cycle; nineteen sample it at steps of 0.05 and
        // stop one step short of its start.
        for (int block = 1; block <= 19; ++block)
        {
            driver.Process(500);
            const double x = block * 500 / 10000.0;
            // Depth 100 % from position 0: the pedal is (v + 1) / 2.
            EXPECT_NEAR(wah.CurrentPosition(), (c.shape(std::fmod(x, 1.0)) + 1.0) * 0.5, 2e-4)
                << block;
        }
    }
}

TEST(TovinWahTest, EnvelopeModeFollowsTheInputLevel)
{
    for (const double sensitivity : {0.0, 100.0})
    {
        SCOPED_TRACE(sensitivity);
        CTovinWah wah(2);
        CEffectTestDriver driver(wah);
        driver.SetParam(kAutoMode, 1.0);
        driver.SetParam(kSensitivity, sensitivity);
        driver.SetParam(kDepth, 25.0); // depth 0.5
        driver.SetParam(kPosition, 20.0);
        driver.SetParam(kAttack, 20.0);
        driver.Initialize();
        // Both channels at 0.3: the follower sees their average.
        driver.SetInputSignal([](int, int) { return 0.3f; });
        driver.Process(256);
        const double level = wah.GetFollower().GetState(0).envelopeLevel;
        // 256 samples are about 5 ms against an attack of 20 ms, so the level must have left 0 but
        // not yet reached the input.
        EXPECT_GT(level, 0.0);
        EXPECT_LT(level, 0.3);
        // Sensitivity 0 gives s = 0 and 100 gives s = 5 × 5 = 25.
        const double s = sensitivity * 0.05 * sensitivity * 0.05;
        // A level of 0 gives 0 and a level of 1 gives the full depth, whatever s is. Between them
        // a larger s lifts quiet input: before the depth factor, level 0.1 gives about 0.14 at s =
        // 0 and 0.39 at s = 25.
        const double amount = std::log((s + 1.0) * level + 1.0) / std::log(s + 2.0) * 0.5;
        // The amount is a share of the way left to the high end: from 0.2 there is 0.8 to go.
        EXPECT_NEAR(wah.CurrentPosition(), 0.2 + 0.8 * amount, 1e-12);
    }
    // Sensitivity 0 and a settled level of 1: the amount is the depth.
    CTovinWah wah(1);
    CEffectTestDriver driver(wah);
    driver.SetParam(kAutoMode, 1.0);
    driver.SetParam(kSensitivity, 0.0);
    driver.SetParam(kDepth, 30.0);
    // With so short an attack, 2000 samples are ample for the level to settle at 1.
    driver.SetParam(kAttack, 0.1);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(2000);
    // Depth 30 counts as 0.6, on the same scale as 25 for 0.5, and the pedal starts from its
    // default position of 0.
    EXPECT_NEAR(wah.CurrentPosition(), 0.6, 1e-9);
}

TEST(TovinWahTest, HiFreqRampsPerSampleAndDepthAtTheBlockEnd)
{
    // Envelope mode from the middle position: once Depth applies, the follower moves the pedal.
    constexpr int kLength = 64;
    const auto sine = UnitSine(1800.0, kTovinWahSampleRate);
    // Brings both effects to the same state, filter memory and follower included, so that any
    // later difference comes from the second block.
    auto start = [&sine](CEffectTestDriver& driver)
    {
        SetEnds(driver, kLow, kHigh);
        driver.SetParam(kPosition, 50.0);
        driver.SetParam(kAutoMode, 1.0);
        driver.Initialize(-1, -1, kLength);
        driver.SetInputSignal(sine);
        driver.Process(kLength);
    };
    // Ramped across one block.
    CTovinWah ramped(1);
    CEffectTestDriver rampedDriver(ramped);
    start(rampedDriver);
    rampedDriver.SetParam(kHiFreq, 4400.0);
    rampedDriver.SetParam(kDepth, 100.0);
    rampedDriver.Process(kLength, true);
    // The same frequency steps, one sample per block, with Depth left at 0.
    CTovinWah stepped(1);
    CEffectTestDriver steppedDriver(stepped);
    start(steppedDriver);
    for (int sample = 0; sample < kLength; ++sample)
    {
        // Sample 0 still has 2200 Hz, sample 32 has 3300 Hz and sample 63 about 4366 Hz; the end
        // value of 4400 Hz is not used inside the block.
        steppedDriver.SetParam(kHiFreq, 2200.0 + 2200.0 * sample / kLength);
        // A block of one sample cannot walk through the sine by itself, so the loop's index picks
        // the value that the ramped effect receives at that place.
        steppedDriver.SetInputSignal([&sine, sample](int, int) { return sine(0, sample); });
        steppedDriver.Process(1);
        // Agreement at each sample also shows that Depth had no influence inside the ramped block,
        // since the stepped effect never receives it.
        ASSERT_NEAR(rampedDriver.Output(0, sample), steppedDriver.Output(0, 0), 1e-6) << sample;
    }
    // The block end takes the end values, and Depth moves the pedal from then on.
    EXPECT_DOUBLE_EQ(ramped.GetFilter().angleHi,
                     2.0 * std::numbers::pi * 4400.0 / kTovinWahSampleRate);
    EXPECT_DOUBLE_EQ(stepped.CurrentPosition(), 0.5);
    EXPECT_GT(ramped.CurrentPosition(), 0.5);
}

TEST(TovinWahTest, AttackTakesEffectAtTheBlockEnd)
{
    CTovinWah wah(1);
    CEffectTestDriver driver(wah);
    driver.SetParam(kAutoMode, 1.0);
    driver.SetParam(kAttack, 10.0);
    driver.Initialize(-1, -1, 64);
    const double rise = wah.GetFollower().attackCoeff;
    driver.SetParam(kAttack, 500.0);
    driver.Process(64, true);
    // An attack of 500 ms is 24000 samples, and the coefficient raised to that power is about 0.1.
    const double expected = std::exp(-2.302585092994046 / (500.0 * kTovinWahSampleRate * 0.001));
    // Makes sure the old and the new attack give different coefficients; otherwise the last check
    // could pass without any update.
    EXPECT_NE(rise, expected);
    EXPECT_DOUBLE_EQ(wah.GetFollower().attackCoeff, expected);
}

TEST(TovinWahTest, TailFollowsTheFollowerOnlyInAutoMode)
{
    CTovinWah wah(1);
    CEffectTestDriver driver(wah);
    driver.Initialize();
    EXPECT_EQ(wah.GetTailLength(), 0);
    driver.SetParam(kAutoMode, 1.0);
    driver.SetParam(kRelease, 500.0);
    driver.Process(1);
    // The release of 500 ms is 24000 samples at this rate, and the tail is three times that.
    EXPECT_EQ(wah.GetTailLength(), 3 * 24000);
    driver.SetParam(kAutoType, 1.0); // whatever the type
    driver.Process(1);
    EXPECT_EQ(wah.GetTailLength(), 3 * 24000);
}

TEST(TovinWahTest, PedalPositionOutputAndSkip)
{
    CTovinWah wah(2);
    CEffectTestDriver driver(wah);
    driver.SetParam(kPosition, 37.0);
    driver.Initialize();
    EXPECT_NEAR(PedalOutput(wah), 37.0, 1e-12);
    driver.SetInputSignal(UnitSine(300.0, kTovinWahSampleRate));
    driver.Process(128);
    // Proves that the second channel has something to clear; without it the zeros expected below
    // could come from a filter that never ran.
    ASSERT_NE(wah.GetMemories()[1].y1, 0.0);
    ASSERT_FALSE(driver.ProcessSilence(128)); // no tail with Auto Mode off
    EXPECT_EQ(wah.GetMemories()[1].y1, 0.0);
    EXPECT_EQ(wah.GetMemories()[0].x1, 0.0);
}

} // namespace
} // namespace TovinWahTests
} // namespace Mirren::Audio::DSP::Filters
