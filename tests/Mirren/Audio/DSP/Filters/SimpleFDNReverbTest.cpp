// The reverb: line lengths and gains, the decay time measured from the impulse response, the
// lossless length, the dry path, the one-pole filters, density changes, the tail and spill-over.
#include "Mirren/Audio/DSP/Filters/SimpleFDNReverb.h"

#include "DelayTestSupport.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace SimpleFDNReverbTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::Impulse;
using Mirren::Testing::Record;

// The values are positions in the reverb's input parameter list, handed both to SetParam and to
// GetInputParamsInfo().GetAt, so the order has to match the reverb's own. An entry inserted in the
// middle shifts those after it. kSpillover comes out as 8, which agrees with the nine parameters
// the spill-over test asserts.
enum SimpleFDNReverbParam
{
    kDensity,
    kPreDelay,
    kLength,
    kReflectivity,
    kLowCut,
    kHighCut,
    kDry,
    kWet,
    kSpillover,
};

// Many expectations below are plain 48 kHz numbers, such as 720 samples, 48 samples per
// millisecond or a tail of 144000 for 3 s, so they have to be worked out again if the driver's
// rate changes.
constexpr double kSimpleFDNReverbRate = CEffectTestDriver::kSampleRate;

const auto kSilence = [](int, int) { return 0.0f; };

// The impulse response in the octave around 500 Hz, as decay times are measured: the lines'
// linear interpolation dulls the highest octaves a little on every pass, so a broadband decay
// time would mix that loss in.
std::vector<double> OctaveAt500Hz(const std::vector<float>& out)
{
    // A two-pole band-pass centred on 500 Hz. The divisor 2√2 is twice a Q of √2, which gives a
    // band about one octave wide.
    const double radians = 2.0 * std::numbers::pi * 500.0 / kSimpleFDNReverbRate;
    const double alpha = std::sin(radians) / (2.0 * std::sqrt(2.0));
    const double norm = 1.0 / (1.0 + alpha);
    std::vector<double> result(out.size());
    // The filter starts from rest, so the response passed in must begin at its first sample.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t index = 0; index < out.size(); ++index)
    {
        const double x = out[index];
        // The input enters only as x − x2, which cancels a constant signal. Dividing by 1 + alpha
        // makes the gain 1 at the centre frequency.
        const double y =
            norm * (alpha * (x - x2) + 2.0 * std::cos(radians) * y1 - (1.0 - alpha) * y2);
        // The older value is saved before the newer one overwrites it. Swapped, x2 would equal x1
        // and the filter would be a different one.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        result[index] = y;
    }
    return result;
}

// Seconds for the backward-integrated energy of the response to fall from −5 dB to −35 dB,
// times two: the 60 dB decay time.
double MeasureRT60(const std::vector<float>& response)
{
    const std::vector<double> out = OctaveAt500Hz(response);
    // remaining[i] is the energy from sample i to the end. The extra last element stays 0, which
    // gives the backward sum its start and guarantees that both threshold searches end for a
    // non-zero response.
    std::vector<double> remaining(out.size() + 1, 0.0);
    for (size_t index = out.size(); index > 0; --index)
        remaining[index - 1] = remaining[index] + out[index - 1] * out[index - 1];
    const double total = remaining[0];
    // The first 5 dB are left out, so the direct onset and early echoes weigh less on the slope.
    // The value 10^-0.5 is an energy ratio of about 0.316, since decibels of energy are ten times
    // the logarithm.
    size_t start = 0;
    while (start < out.size() && remaining[start] > total * std::pow(10.0, -0.5))
        ++start;
    // The second search goes on from the first, so end is never before start. A silent response
    // has a total of 0, stops both searches at index 0 and yields a decay time of 0.
    size_t end = start;
    while (end < out.size() && remaining[end] > total * std::pow(10.0, -3.5))
        ++end;
    // The span covers 30 dB and is doubled to stand for 60. With 24000 samples between the
    // thresholds the result is 2 × 24000 / 48000 = 1 s.
    return 2.0 * static_cast<double>(end - start) / kSimpleFDNReverbRate;
}

// ValueToText hands back a buffer that the caller owns and frees with delete[]. It is copied into
// the string first, and it must have been set, because a std::string cannot be built from a null
// pointer.
std::string SimpleFDNReverbText(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText()->ValueToText(value, &text);
    const std::string result(text);
    delete[] text;
    return result;
}

TEST(SimpleFDNReverbTest, LinesSpreadGeometricallyForEveryDensity)
{
    // The longest line is a tenth of the reverb length, so 1 s gives 0.1 s or 4800 samples, up to
    // the cap of 9600. Each step of density from 0 to 3 doubles the number of lines, starting from
    // 4.
    const struct
    {
        double density;
        double lengthSeconds;
        int lines;
        double longest;
    } kCases[] = {
        {0.0, 1.0, 4, 4800.0},  {1.0, 1.0, 8, 4800.0}, {2.0, 1.0, 16, 4800.0},
        {3.0, 1.0, 32, 4800.0}, {2.0, 0.5, 16, 2400.0}, // a tenth of the length beats 912
        {3.0, 3.0, 32, 9600.0}, // 0.3 s is beyond the longest line's 0.2 s
        {9.0, 1.0, 32, 4800.0}, // out of range: never more lines than the reserved 32
        {-1.0, 1.0, 4, 4800.0},
    };
    // Zero, one and the primes up to 113. A network of N lines uses the first N entries, and the
    // last one used becomes the divisor that brings the longest line to its full length.
    const double kExponents[] = {0,  1,  2,  3,  5,  7,  11, 13, 17, 19,  23,  29,  31,  37,  41, 43,
                                 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.density << " " << c.lengthSeconds);
        CSimpleFDNReverb reverb(2);
        CEffectTestDriver driver(reverb);
        driver.SetParam(kDensity, c.density);
        driver.SetParam(kLength, c.lengthSeconds);
        driver.Initialize();
        // An assertion rather than an expectation, because the checks after it use c.lines to
        // index the reverb's lines.
        ASSERT_EQ(reverb.GetLinesCount(), c.lines);
        EXPECT_DOUBLE_EQ(reverb.GetLineLength(0), 720.0);
        EXPECT_NEAR(reverb.GetLineLength(c.lines - 1), c.longest, 1e-9 * c.longest);
        for (int line = 0; line < c.lines; ++line)
        {
            // The share runs from 0 for the shortest line to 1 for the longest. With four lines
            // the shares are 0, 1/3, 2/3 and 1, so a longest line of 4800 gives about 720, 1355,
            // 2550 and 4800 samples.
            const double share = kExponents[line] / kExponents[c.lines - 1];
            EXPECT_NEAR(reverb.GetLineLength(line),
                        720.0 * std::pow(c.longest / 720.0, share), 1e-9 * c.longest);
        }
        // The same room is required in each case, even where the longest line has 2400 samples:
        // 1.1 × 9600 + 2 = 10562. It depends on the longest possible line and not on the current
        // length.
        EXPECT_GE(reverb.GetLineCapacity(), static_cast<int>(1.1 * 0.2 * kSimpleFDNReverbRate) + 2);
    }
}

TEST(SimpleFDNReverbTest, DecayTimeFollowsLength)
{
    for (const double lengthSeconds : {0.5, 1.0, 3.0})
    {
        SCOPED_TRACE(lengthSeconds);
        CSimpleFDNReverb reverb(1);
        CEffectTestDriver driver(reverb);
        driver.SetParam(kLength, lengthSeconds);
        driver.SetParam(kReflectivity, 100.0);
        // Without this the dry impulse would put a burst of energy at sample 0, and the energy
        // curve would start with a drop that has nothing to do with the decay.
        driver.SetParam(kDry, 0.0);
        driver.Initialize();
        // Both cuts have to be off at their defaults, as a filter that takes energy away would
        // shorten the measured decay.
        EXPECT_FALSE(reverb.IsHighCutEnabled());
        EXPECT_FALSE(reverb.IsLowCutEnabled());
        // Twice the decay time is recorded. By then the response has fallen by about 120 dB, so
        // cutting it off there hardly moves the −35 dB point.
        const std::vector<float> out =
            Record(driver, static_cast<int>(2.0 * lengthSeconds * kSimpleFDNReverbRate), Impulse());
        EXPECT_NEAR(MeasureRT60(out), lengthSeconds, 0.1 * lengthSeconds);
        // The tail is three decay times, 180 dB of fall: 72000 samples for 0.5 s and 144000 for 1
        // s.
        EXPECT_EQ(reverb.GetTailLength(),
                  static_cast<int32_t>(std::round(3.0 * lengthSeconds * kSimpleFDNReverbRate)));
    }
}

TEST(SimpleFDNReverbTest, InfiniteLengthKeepsTheEnergy)
{
    CSimpleFDNReverb reverb(1);
    CEffectTestDriver driver(reverb);
    // A length of 61 selects the endless reverb. The tail is then reported as −1 instead of a
    // number of samples, and the value reads "oo".
    driver.SetParam(kLength, 61.0);
    driver.SetParam(kDry, 0.0);
    driver.SetParam(kDensity, 1.0);
    driver.Initialize();
    EXPECT_EQ(reverb.GetTailLength(), -1);
    // For eight lines this is about 0.3536, a factor that depends on the number of lines alone. A
    // decaying reverb has a smaller gain, as the last check of this test shows.
    for (int line = 0; line < 8; ++line)
        EXPECT_DOUBLE_EQ(reverb.GetLineGain(line), 1.0 / std::sqrt(8.0));
    EXPECT_EQ(SimpleFDNReverbText(reverb.GetInputParamsInfo().GetAt(kLength), 61.0), "oo");
    // Despite its name this is a sine of about 76 Hz that lasts 0.1 s. A low tone is used because
    // the interpolation in the lines would take energy from high ones even in a lossless network.
    const auto lowNoise = [](int, int sample)
    { return sample < 4800 ? 0.1f * float(std::sin(0.01 * sample)) : 0.0f; };
    (void)Record(driver, 24000, lowNoise);
    const auto energy = [](const std::vector<float>& out)
    {
        double sum = 0.0;
        for (const float sample : out)
            sum += double(sample) * sample;
        return sum;
    };
    // The recordings follow one another on the same driver. This window starts 0.4 s after the
    // tone has ended, and the second one starts a full second later, with a discarded half second
    // between them.
    const double first = energy(Record(driver, 24000, kSilence));
    (void)Record(driver, 24000, kSilence);
    const double second = energy(Record(driver, 24000, kSilence));
    // The first energy is the divisor of the next check, so it must not be zero. Within 1 dB means
    // a ratio between about 0.79 and 1.26.
    EXPECT_GT(first, 0.0);
    EXPECT_LT(std::fabs(10.0 * std::log10(second / first)), 1.0);

    // Between 60 and 60.01 s the tail is endless but the lines still lose.
    driver.SetParam(kLength, 60.005);
    // One sample is processed so that the getters are read after the reverb has run with the new
    // length.
    driver.Process(1);
    EXPECT_EQ(reverb.GetTailLength(), -1);
    EXPECT_LT(reverb.GetLineGain(0), 1.0 / std::sqrt(8.0));
}

TEST(SimpleFDNReverbTest, WetComesAfterTheShortestLineAndThePreDelay)
{
    for (const double preDelayMs : {0.0, 50.0, 200.0})
    {
        SCOPED_TRACE(preDelayMs);
        CSimpleFDNReverb reverb(2);
        CEffectTestDriver driver(reverb);
        driver.SetParam(kDry, 0.0);
        driver.SetParam(kPreDelay, preDelayMs);
        driver.Initialize();
        // The latest first sound expected is at 720 + 200 × 48 = 10320 samples, so 20000 samples
        // leave room for it.
        const std::vector<float> out = Record(driver, 20000, Impulse(true));
        int first = 0;
        while (first < static_cast<int>(out.size()) && out[first] == 0.0f)
            ++first;
        // This is a lower bound, not an exact position: a wet sample must not arrive before the
        // shortest line and the pre-delay have both passed.
        EXPECT_GE(first, 720 + static_cast<int>(preDelayMs * 48.0));
        // An entirely silent output leaves first at 20000, which would satisfy the lower bound.
        // This check rules that out.
        EXPECT_LT(first, static_cast<int>(out.size()));
        // The pre-delay is added to the tail unscaled: at 50 ms the tail is 144000 + 2400 = 146400
        // samples.
        EXPECT_EQ(reverb.GetTailLength(),
                  static_cast<int32_t>(3.0 * kSimpleFDNReverbRate + preDelayMs * 48.0));
    }
}

TEST(SimpleFDNReverbTest, DryOnlyPassesTheInput)
{
    CSimpleFDNReverb reverb(2);
    CEffectTestDriver driver(reverb);
    driver.SetParam(kWet, 0.0);
    driver.Initialize();
    // The same object is the input and the reference. The comparison uses sample numbers counted
    // from the start of the last block, so it relies on the driver restarting its sample index
    // with each Process call.
    const Mirren::Testing::CNoise noise;
    driver.SetInputSignal(noise);
    // The 10240 samples are more than the longest possible line of 9600, so reverberated sound has
    // had time to reach the output if it leaked through.
    for (int block = 0; block < 20; ++block)
        driver.Process(512);
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 512; ++sample)
            ASSERT_EQ(driver.Output(channel, sample), noise(channel, sample));
}

TEST(SimpleFDNReverbTest, OnePoleCutsAreHalfPowerAtTheirFrequency)
{
    // The second row puts the low cut above the high cut. The two filters are judged separately by
    // their own poles, so the overlap does not matter.
    const struct
    {
        double rate;
        double lowCutHz;
        double highCutHz;
    } kCases[] = {
        {48000.0, 100.0, 5000.0},
        {48000.0, 1000.0, 500.0},
        {96000.0, 20.0, 21000.0},
        // Above half the rate the high cut is held just below it, where it stays stable.
        {32000.0, 500.0, 20000.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rate);
        CSimpleFDNReverb reverb(1);
        CEffectTestDriver driver(reverb);
        driver.SetParam(kLowCut, c.lowCutHz);
        driver.SetParam(kHighCut, c.highCutHz);
        driver.Initialize(-1, -1, 256, -1, c.rate);
        ASSERT_TRUE(reverb.IsHighCutEnabled());
        ASSERT_TRUE(reverb.IsLowCutEnabled());
        // The response of one filter worked out from its pole. The variable z holds the one-sample
        // delay, hence the negative angle. The factor with 0.5 scales the high cut to 1 at zero
        // frequency and the low cut to 1 at half the rate, which the checks below confirm.
        const auto response = [](double pole, double radians, bool isHighCut)
        {
            const std::complex<double> z = std::polar(1.0, -radians);
            const std::complex<double> numerator =
                isHighCut ? (1.0 - pole) * 0.5 * (1.0 + z) : (pole + 1.0) * 0.5 * (1.0 - z);
            return std::abs(numerator / (1.0 - pole * z));
        };
        // At 32000 Hz the requested 20000 Hz becomes 0.499 × 32000 = 15968 Hz, and the half-power
        // point is expected there. In the other rows the requested frequency is the smaller one.
        const double highRadians =
            std::min(c.highCutHz, 0.499 * c.rate) * 2.0 * std::numbers::pi / c.rate;
        const double lowRadians = c.lowCutHz * 2.0 * std::numbers::pi / c.rate;
        // A one-pole filter is stable only while its pole lies inside the unit circle.
        EXPECT_LT(std::fabs(reverb.GetHighCutPole()), 1.0);
        EXPECT_NEAR(response(reverb.GetHighCutPole(), highRadians, true), std::sqrt(0.5), 1e-9);
        EXPECT_NEAR(response(reverb.GetHighCutPole(), 0.0, true), 1.0, 1e-12);
        EXPECT_NEAR(response(reverb.GetLowCutPole(), lowRadians, false), std::sqrt(0.5), 1e-9);
        EXPECT_NEAR(response(reverb.GetLowCutPole(), std::numbers::pi, false), 1.0, 1e-12);
    }
    // At the ends of their ranges both are off, and read "--".
    CSimpleFDNReverb reverb(1);
    CEffectTestDriver driver(reverb);
    driver.Initialize();
    EXPECT_FALSE(reverb.IsHighCutEnabled());
    EXPECT_FALSE(reverb.IsLowCutEnabled());
    EXPECT_EQ(SimpleFDNReverbText(reverb.GetInputParamsInfo().GetAt(kHighCut), 22000.0), "--");
    EXPECT_EQ(SimpleFDNReverbText(reverb.GetInputParamsInfo().GetAt(kLowCut), 10.0), "--");
}

TEST(SimpleFDNReverbTest, MonoHalvesTheEarlyReflections)
{
    // Both tables are indexed by tap. The factor channels × 0.5 leaves the gains as listed for
    // stereo and halves them for mono, so the first becomes 0.0630375. The delays are the same for
    // both.
    const double kGains[] = {0.126075, 0.0675, 0.2883, 0.34680000000000005};
    const int kDelays[] = {6468, 3527, 1610, 681};
    for (const int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        CSimpleFDNReverb reverb(channels);
        CEffectTestDriver driver(reverb);
        driver.Initialize();
        for (int tap = 0; tap < 4; ++tap)
        {
            EXPECT_DOUBLE_EQ(reverb.GetTapGain(tap), kGains[tap] * channels * 0.5);
            EXPECT_EQ(reverb.GetTapDelay(tap), kDelays[tap]);
        }
    }
}

TEST(SimpleFDNReverbTest, DensityChangeEmptiesTheNetwork)
{
    CSimpleFDNReverb reverb(2);
    CEffectTestDriver driver(reverb);
    driver.SetParam(kDry, 0.0);
    driver.Initialize();
    const std::vector<float> ringing = Record(driver, 9600, Mirren::Testing::CNoise());
    // Without sound in the network beforehand, the zeros expected after the change would prove
    // nothing.
    EXPECT_NE(ringing.back(), 0.0f);
    driver.SetParam(kDensity, 0.0);
    // The density is changed while the reverb runs, without another Initialize. Exact zeros are
    // demanded, so a remnant of the old lines, however faint, fails the test.
    EXPECT_EQ(Record(driver, 600, kSilence), std::vector<float>(600, 0.0f));
    EXPECT_EQ(reverb.GetLinesCount(), 4);
}

TEST(SimpleFDNReverbTest, ShorterTailCountsSilenceAgain)
{
    CSimpleFDNReverb reverb(1);
    CEffectTestDriver driver(reverb);
    // The tail is first 3 × 10 s = 1440000 samples, far more than the silence that follows, so the
    // reverb is still playing out when the length changes.
    driver.SetParam(kLength, 10.0);
    driver.Initialize();
    driver.SetInputSignal(Mirren::Testing::CNoise());
    driver.Process(512);
    driver.SetInputSignal(kSilence);
    for (int block = 0; block < 10; ++block)
        (void)driver.ProcessSilence(512);
    // Ten blocks of 512 samples. The noise block before them adds nothing to the count.
    EXPECT_EQ(reverb.GetSilenceCounter(), 5120);
    driver.SetParam(kLength, 1.0);
    driver.Process(1);
    EXPECT_EQ(reverb.GetTailLength(), 144000);
    driver.SetParam(kLength, 0.5);
    (void)driver.ProcessSilence(512);
    // The silence counted against the longer tail was dropped with it.
    EXPECT_EQ(reverb.GetSilenceCounter(), 512);
    EXPECT_EQ(reverb.GetTailLength(), 72000);
}

TEST(SimpleFDNReverbTest, SpilloverKeepsTheTailOfABypassedReverb)
{
    // The reverb is created with new and returned as a bare pointer, so whoever calls this owns
    // it.
    const auto make = [] { return new CSimpleFDNReverb(1); };
    // The shortest length used in these tests and the fewest lines keep the run with its whole
    // tail short.
    const auto configure = [](CEffectTestDriver& driver, bool spillover)
    {
        driver.SetParam(kLength, 0.5);
        driver.SetParam(kDensity, 0.0);
        driver.SetParam(kSpillover, spillover ? 1.0 : 0.0);
    };
    for (const bool spillover : {true, false})
    {
        SCOPED_TRACE(spillover);
        const Mirren::Testing::CSpilloverRun run =
            Mirren::Testing::MeasureSpillover(make, configure, spillover);
        EXPECT_EQ(run.reportedSpillover, spillover);
        // The block limits below are derived from the tail, so they mean nothing unless it is
        // positive.
        ASSERT_GT(run.tail, 0);
        // With spill-over the passed input carries the tail, without it the input alone.
        EXPECT_LE(run.largestError, 1e-6);
        // Without this a reverb that made no sound at all could pass the error check.
        EXPECT_GT(run.tailEnergy, 0.0);
        // It stops computing once the tail has passed, not before.
        if (spillover)
        {
            // The division rounds down, so the lower limit counts whole blocks of tail. The upper
            // limit leaves two more, for a partly filled block and the edges of the run.
            EXPECT_GE(run.computedBlocks, run.tail / Mirren::Testing::kSpilloverBlock);
            EXPECT_LE(run.computedBlocks, run.tail / Mirren::Testing::kSpilloverBlock + 2);
        }
    }
    CSimpleFDNReverb reverb(1);
    Containers::CNamedAttributes preset;
    // The attribute marks the data as a preset. In that context each parameter may be loaded
    // except spill-over, so choosing a preset leaves that setting as it is.
    preset.SetValue("ApplicativeContext", "Preset");
    const DataModel::IDataModelPersistencyPolicy& policy =
        DataModel::CDataModelPersistencyPolicy::GetInstance();
    const IConstParamInfos& infos = reverb.GetInputParamsInfo();
    // The loop compares positions with kSpillover, so the count is fixed first. A new parameter
    // has to be added to the enum as well.
    ASSERT_EQ(infos.GetCount(), 9);
    for (int index = 0; index < infos.GetCount(); ++index)
        EXPECT_EQ(policy.CanLoad(&preset, &infos.GetAt(index)), index != kSpillover) << index;
}

TEST(SimpleFDNReverbTest, SharedEffectChecks)
{
    {
        SCOPED_TRACE("silence decays to zeros");
        CSimpleFDNReverb reverb(2);
        CEffectTestDriver driver(reverb);
        driver.SetParam(kLength, 0.5);
        driver.SetParam(kHighCut, 3000.0);
        driver.SetParam(kLowCut, 100.0);
        driver.Initialize();
        // 60 dB every 0.5 s: below the smallest float within 7 s.
        Mirren::Testing::ExpectSilenceDecaysToZero(driver, 8 * 48000 / 512);
    }
    // The rows with length 61 have no decay to hide a loop gain slightly above 1, so an error
    // there would grow over the ten seconds. The rates matter too: 200 ms of pre-delay is 38400
    // samples at 192 kHz but 6400 at 32 kHz.
    const struct
    {
        double density;
        double lengthSeconds;
        double preDelayMs;
        double rate;
    } kExtremes[] = {
        {0.0, 61.0, 200.0, 48000.0}, {1.0, 61.0, 0.0, 48000.0},  {2.0, 61.0, 200.0, 48000.0},
        {3.0, 61.0, 200.0, 48000.0}, {3.0, 0.5, 200.0, 32000.0}, {3.0, 61.0, 200.0, 192000.0},
    };
    for (const auto& c : kExtremes)
    {
        SCOPED_TRACE(testing::Message() << c.density << " " << c.rate);
        CSimpleFDNReverb reverb(2);
        CEffectTestDriver driver(reverb);
        driver.SetParam(kDensity, c.density);
        driver.SetParam(kLength, c.lengthSeconds);
        driver.SetParam(kPreDelay, c.preDelayMs);
        // In the 32 kHz row this lies above half the rate, so the limited cutoff is run under load
        // as well.
        driver.SetParam(kHighCut, 20000.0);
        driver.SetParam(kReflectivity, 100.0);
        driver.Initialize(-1, -1, 512, -1, c.rate);
        Mirren::Testing::ExpectFiniteForTenSeconds(driver);
    }
    {
        SCOPED_TRACE("ramps");
        CSimpleFDNReverb reverb(1);
        CEffectTestDriver driver(reverb);
        // The reverb is fed while its wet level is 0, so its lines are already full of the sine
        // when the levels are exchanged below.
        driver.SetParam(kWet, 0.0);
        driver.Initialize();
        // Blocks of one period: the second run starts the sine again without a step.
        const Mirren::Testing::CSine sine;
        (void)Mirren::Testing::RunAndScan(driver, 20, 480, sine);
        // Six parameters change between two blocks with no processing in between, so their
        // transitions all fall into the same block and have to be smooth together.
        driver.SetParam(kDry, 0.0);
        driver.SetParam(kWet, 30.0);
        driver.SetParam(kLength, 3.0);
        driver.SetParam(kHighCut, 2000.0);
        driver.SetParam(kLowCut, 200.0);
        driver.SetParam(kPreDelay, 100.0);
        const auto scan = Mirren::Testing::RunAndScan(driver, 40, 480, sine, true);
        EXPECT_TRUE(scan.finite);
        // The dry sine fades out over a block while the reverberated one fades in: no step
        // beyond a few of the sine's own.
        EXPECT_LT(scan.largestStep, 3.0 * sine.LargestStep());
    }
}

} // namespace
} // namespace SimpleFDNReverbTests
} // namespace Mirren::Audio::DSP::Filters
