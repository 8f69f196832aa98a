// The harmonizers' building blocks: the diatonic interval table, the cascade decimator, the
// running autocorrelation and the refinement of its peak.
#include "Mirren/Audio/DSP/Algorithm/Autocorrelation.h"
#include "Mirren/Audio/DSP/Algorithm/CascadeDecimator.h"
#include "Mirren/Audio/DSP/Algorithm/DiatonicShift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

TEST(DiatonicShiftTest, CasesOfTheKeyAndTheNote)
{
    const struct
    {
        double shift;
        int pitchClass;
        int semitones;
    } kCases[] = {
        {2.0, 4, 3},    // key C, E: "+3rd" is G
        {-2.0, 4, -4},  // "-3rd" is C
        {7.0, 4, 12},   // "+Oct"
        {0.0, 4, 0},    // "Uni"
        {1.0, 4, 1},    // key A, C#: pitch class 4, "+2nd" is D
        {2.0, 1, 4},    // key C, C#: the intervals of C
        {3.0, 5, 6},    // F to B
        {3.0, 6, 5},    // F# takes a fourth, not F's tritone
        {-7.0, 9, -12}, // "-Oct"
        {-1.0, 0, -1},  // C down a second is B
        {1.5, 0, 4},    // halves round away from zero: "+3rd"
        {-1.5, 0, -3},  // "-3rd" from C is A
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.shift << " from " << c.pitchClass);
        EXPECT_EQ(DiatonicSemitones(c.shift, c.pitchClass), c.semitones);
    }
}

TEST(DiatonicShiftTest, TableFollowsTheMajorScale)
{
    const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
    for (int degree = 0; degree <= 7; ++degree)
    {
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        {
            // A note outside the scale takes the intervals of the scale note below it.
            int step = 0;
            while (step + 1 < 7 && scale[step + 1] <= pitchClass)
                ++step;
            const int target = step + degree;
            int expected = scale[target % 7] + 12 * (target / 7) - scale[step];
            if (degree == 3 && pitchClass == 6)
                expected = 5;
            SCOPED_TRACE(testing::Message() << degree << " from " << pitchClass);
            EXPECT_EQ(kDiatonicShiftTable[degree][pitchClass], expected);
            EXPECT_EQ(DiatonicSemitones(degree, pitchClass), expected);
            // Downwards: the inverted interval an octave lower.
            if (degree > 0)
            {
                EXPECT_EQ(DiatonicSemitones(-degree, pitchClass),
                          kDiatonicShiftTable[7 - degree][pitchClass] - 12);
            }
        }
    }
}

TEST(DiatonicShiftTest, ShiftsAndPitchClassesBeyondTheTableStayInIt)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double shift;
        int pitchClass;
        int semitones;
    } kCases[] = {{40.0, 0, 12}, {-9.0, 0, -12}, {1e300, 3, 12},   {nan, 5, 0},
                  {2.0, 16, 3},  {2.0, -8, 3},   {-1e300, -1, -12}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.shift << " from " << c.pitchClass);
        EXPECT_EQ(DiatonicSemitones(c.shift, c.pitchClass), c.semitones);
    }
}

TEST(CascadeDecimatorTest, OneSampleOutPerTwoToTheStagesInAtUnitGainForDC)
{
    for (int stages = 0; stages <= 5; ++stages)
    {
        SCOPED_TRACE(stages);
        CCascadeDecimator decimator;
        decimator.SetStageCount(stages);
        decimator.Design(3, 0);
        int produced = 0;
        double last = 0.0;
        for (int n = 1; n <= 4096; ++n)
        {
            double sample = 1.0;
            if (decimator.Push(sample))
            {
                ++produced;
                last = sample;
                EXPECT_EQ(n % (1 << stages), 0) << n;
            }
        }
        EXPECT_EQ(produced, 4096 >> stages);
        EXPECT_NEAR(last, 1.0, 1e-3);
    }
}

TEST(CascadeDecimatorTest, StageCountIsHeldAndStagesTakenUpAgainStartOnAPair)
{
    CCascadeDecimator decimator;
    decimator.SetStageCount(9);
    EXPECT_EQ(decimator.GetStageCount(), 5);
    decimator.SetStageCount(-1);
    EXPECT_EQ(decimator.GetStageCount(), 0);
    decimator.SetStageCount(1);
    double sample = 1.0;
    EXPECT_FALSE(decimator.Push(sample));
    decimator.SetStageCount(0);
    decimator.SetStageCount(1);
    // The half pair of the first stage was dropped.
    EXPECT_FALSE(decimator.Push(sample));
    EXPECT_TRUE(decimator.Push(sample));
}

TEST(RefinePeakTest, VertexAndEdges)
{
    const auto parabola = [](double x) { return 1.0 - (x - 5.3) * (x - 5.3); };
    const std::vector<double> curve = {parabola(0), parabola(1), parabola(2), parabola(3),
                                       parabola(4), parabola(5), parabola(6), parabola(7)};
    EXPECT_NEAR(RefinePeak(5, curve.data(), 8), 5.3, 1e-12);
    const struct
    {
        std::vector<double> values;
        int index;
        double result;
    } kCases[] = {
        {{1.0, 2.0, 0.5}, 0, 0.0}, // at the first value, a larger neighbour keeps the index
        {{3.0, 2.0, 0.5}, 0, 1.0}, // a smaller one gives the neighbour's index
        {{0.5, 2.0, 3.0}, 2, 1.0}, // at the last value likewise
        {{0.5, 3.0, 2.0}, 2, 2.0}, {{2.0, 2.0, 2.0}, 2, 2.0},
        {{1.0, 2.0, 3.0}, 1, 0.0}, // no curvature
        {{0.0, 0.0, 0.0}, 1, 0.0},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(RefinePeak(c.index, c.values.data(), static_cast<int>(c.values.size())),
                  c.result);
    }
}

TEST(AutocorrelationTest, SmoothingByLagRangeAndLength)
{
    CAutocorrelationSettings settings;
    settings.SetSmoothingLength(400);
    ASSERT_EQ(settings.smoothing.size(), 400u);
    EXPECT_DOUBLE_EQ(settings.smoothing[17], std::pow(10.0, -0.5 / 400));
    settings.SetLagRange(0, 183, 0.9, 0.9);
    EXPECT_EQ(settings.minLag, 1);
    EXPECT_EQ(settings.maxLag, 183);
    const double c = std::pow(10.0, -0.5 / (0.9 + 0.1 * 183));
    EXPECT_DOUBLE_EQ(settings.smoothing[0], c);
    EXPECT_DOUBLE_EQ(settings.smoothing[182], c);
    EXPECT_DOUBLE_EQ(settings.smoothing[183], std::pow(10.0, -0.5 / 400));
    // A range beyond the smoothing writes nothing past it.
    settings.SetLagRange(0, 1000, 0.9, 0.9);
    EXPECT_EQ(settings.smoothing.size(), 400u);
}

TEST(AutocorrelationTest, PeriodOfASineAndNothingFromSilence)
{
    CAutocorrelationSettings settings;
    settings.SetSmoothingLength(400);
    settings.SetLagRange(0, 400, 0.9, 0.9);
    CAutocorrelationState state;
    state.SetSize(400);
    EXPECT_EQ(state.history.size(), 512u);
    for (int n = 0; n < 2000; ++n)
        EXPECT_EQ(state.Detect(settings, 0.0), 0.0);
    double lag = 0.0;
    const double period = 57.3;
    for (int n = 0; n < 4000; ++n)
        lag = state.Detect(settings, std::sin(2.0 * std::numbers::pi * n / period));
    // The short smoothing lets the estimate ripple, well within the half semitone (2.9 %) that
    // rounding to a note allows.
    EXPECT_NEAR(lag, period, period * 0.015);
    state.Reset();
    EXPECT_EQ(state.lagSums[0], 0.0);
    EXPECT_EQ(state.writeIndex, 0);
}

TEST(AutocorrelationTest, StaleLagsOfAWiderRangeAreNeverRead)
{
    // A wider range left values beyond the new one. A period of 24 samples scanned up to lag 20
    // rises to the last lag, which is then no local maximum: with the stale value beside it the
    // parabola's vertex would land near lag 31, where stale values again look confident.
    CAutocorrelationSettings settings;
    settings.SetSmoothingLength(400);
    CAutocorrelationState state;
    state.SetSize(400);
    settings.SetLagRange(0, 20, 0.9, 0.9);
    for (int n = 0; n < 3000; ++n)
    {
        for (size_t k = 20; k < 400; ++k)
            state.normalized[k] = 0.5;
        const double lag = state.Detect(settings, std::sin(2.0 * std::numbers::pi * n / 24.0));
        ASSERT_TRUE(lag == 0.0 || (lag >= 1.0 && lag < 20.0)) << n << " " << lag;
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
