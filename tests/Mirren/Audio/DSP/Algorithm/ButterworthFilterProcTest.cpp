/*
 * Tests a Butterworth cascade made of second-order sections and one first-order stage, in
 * low-pass, high-pass and all-pass designs. Apply configures a filter, after which Magnitude
 * judges its coefficients in the frequency domain, or ProcessFrame is fed Noise and compared
 * sample by sample with a recursion written out in the test. Fractional orders fade a stage in
 * between two whole orders, so several tests pin the weights and the mix. The last ones follow the
 * channel memory: what survives a change of order, what restarts, and what copying and clearing do
 * to it.
 */
#include "Mirren/Audio/DSP/Algorithm/ButterworthFilterProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

using CProc = ButterworthFilterProc<double>;
constexpr double kPi = 3.141592653589793;

enum class Design
{
    LowPass,
    HighPass,
    AllPass
};

// The order goes in first, because the channel memory is fitted to it and the design computes
// coefficients for it. Stages that stay in use keep their memory, so a second call on a running
// filter moves it to a new setting instead of restarting it. The cutoff w is in radians per
// sample, with kPi at half the sample rate.
void Apply(CProc& proc, Design design, double order, double w)
{
    proc.SetOrder(order);
    proc.ResizeChannelStates();
    if (design == Design::LowPass)
        proc.DesignLowPass(w);
    else if (design == Design::HighPass)
        proc.DesignHighPass(w);
    else
        proc.DesignAllPass(w);
}

// |H| of the full design (every section, plus the first-order stage when the order is odd),
// evaluated from the coefficients.
double Magnitude(const CProc& proc, double w)
{
    // z1 is a delay of one sample at frequency w, a unit phasor turned by -w, and z2 is a delay of
    // two.
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (int k = 0; k < proc.GetSectionsCount(); ++k)
    {
        const CascadeSectionCoefficients& c = proc.GetSection(k);
        // c3 and c4 are added in the recursion (see CReference::Run), so they enter the
        // denominator with a minus sign. The same holds for g1 below.
        h *= (c.c0 + c.c1 * z1 + c.c2 * z2) / (1.0 - c.c3 * z1 - c.c4 * z2);
    }
    if (proc.IsOdd())
    {
        const FirstOrderCoefficients& f = proc.GetFirstOrder();
        h *= (f.f0 + f.f1 * z1) / (1.0 - f.g1 * z1);
    }
    return std::abs(h);
}

// A reproducible broadband input.
std::vector<double> Noise(int count)
{
    std::vector<double> samples(static_cast<size_t>(count));
    uint32_t seed = 12345u;
    for (double& sample : samples)
    {
        // Unsigned arithmetic wraps modulo 2^32, which gives the same sequence on every platform.
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215; dividing by 2^23 and subtracting 1 maps them
        // onto -1 up to just below 1, without rounding.
        sample = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    }
    return samples;
}

// The plain cascade: every section at full weight, then the first-order stage with weight.
struct CReference
{
    std::vector<CascadeSectionState> sections;
    FirstOrderState firstOrder;

    // Filters one sample and keeps the memory for the next, so one instance must see a single
    // stream with an unchanged sectionsCount. A firstWeight of 0 leaves out the first-order stage,
    // 1 runs it in full, and 0.5 returns F(0.5·v) + 0.5·v.
    double Run(const CProc& proc, int sectionsCount, double v, double firstWeight = 0.0)
    {
        // Only the first call changes the size and zero-fills; later ones keep the section memory.
        sections.resize(static_cast<size_t>(sectionsCount));
        for (int k = 0; k < sectionsCount; ++k)
        {
            const CascadeSectionCoefficients& c = proc.GetSection(k);
            CascadeSectionState& s = sections[static_cast<size_t>(k)];
            const double y = c.c0 * v + c.c1 * s.x1 + c.c2 * s.x2 + c.c3 * s.y1 + c.c4 * s.y2;
            // The braced value is built from the old state before it is assigned, so the previous
            // x1 and y1 move into x2 and y2.
            s = {v, s.x1, y, s.y1};
            v = y;
        }
        if (firstWeight == 0.0)
            return v;
        const FirstOrderCoefficients& f = proc.GetFirstOrder();
        const double u = firstWeight * v;
        const double y = f.f0 * u + f.f1 * firstOrder.x1 + f.g1 * firstOrder.y1;
        firstOrder = {u, y};
        return y + (1.0 - firstWeight) * v;
    }
};

TEST(ButterworthFilterProcTest, MagnitudeMatchesTheButterworthResponseForEveryOrder)
{
    // 1 kHz at 48 kHz, about 0.1309 radians per sample.
    const double wc = 2.0 * kPi * 1000.0 / 48000.0;
    const double probes[] = {0.01, 0.05, wc * 0.5, wc, wc * 1.7, 0.6, 1.5, 3.0};
    for (int order = 1; order <= 20; ++order)
    {
        for (Design design : {Design::LowPass, Design::HighPass})
        {
            SCOPED_TRACE(::testing::Message()
                         << "order " << order << " high-pass " << (design == Design::HighPass));
            CProc proc(1, 20);
            Apply(proc, design, order, wc);
            EXPECT_EQ(proc.GetSectionsCount(), order / 2);
            EXPECT_EQ(proc.IsOdd(), (order & 1) == 1);
            for (double w : probes)
            {
                // The bilinear transform maps w to tan(w / 2), so the analogue response 1 / sqrt(1
                // + ratio^(2n)) holds exactly at the warped ratio. A high-pass mirrors it by
                // inverting the ratio.
                double ratio = std::tan(w / 2.0) / std::tan(wc / 2.0);
                if (design == Design::HighPass)
                    ratio = 1.0 / ratio;
                const double expected = 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
                // Deep in the stop band the expected value is almost nothing (a high-pass of order
                // 20 at 0.01 is near 1e-22), so the absolute 1e-9 takes over there from the
                // relative term.
                EXPECT_NEAR(Magnitude(proc, w), expected, 1e-9 + 1e-7 * expected) << w;
            }
            // At the cutoff the ratio is 1 whatever the order, which gives 1 / sqrt(2), or -3.0103
            // dB.
            EXPECT_NEAR(20.0 * std::log10(Magnitude(proc, wc)), -3.0103, 1e-4);
        }
    }
}

TEST(ButterworthFilterProcTest, AllPassKeepsUnityMagnitude)
{
    for (int order : {1, 2, 5, 12})
    {
        CProc proc(1, 20);
        Apply(proc, Design::AllPass, order, 0.3);
        for (double w : {0.01, 0.3, 1.0, 2.5, 3.1})
            EXPECT_NEAR(Magnitude(proc, w), 1.0, 1e-12) << order << " " << w;
    }
}

TEST(ButterworthFilterProcTest, AllPassAtAQuarterOfTheRate)
{
    CProc proc(1, 4);
    Apply(proc, Design::AllPass, 4, kPi / 2.0);
    // An all-pass numerator is the denominator reversed: c0 = -c4, c1 = -c3 and c2 = 1. At a
    // quarter of the rate the cosine of the cutoff vanishes and takes c1 and c3 with it, up to the
    // rounding of kPi / 2.
    for (int k = 0; k < 2; ++k)
    {
        const CascadeSectionCoefficients& c = proc.GetSection(k);
        EXPECT_NEAR(c.c1, 0.0, 1e-15);
        EXPECT_NEAR(c.c3, 0.0, 1e-15);
        EXPECT_EQ(c.c0, -c.c4);
        EXPECT_NEAR(c.c2, 1.0, 1e-15);
    }
}

TEST(ButterworthFilterProcTest, SlopeFourAtOneKilohertzHasTwoSectionsAndHalfPowerAtTheCutoff)
{
    const double wc = 2.0 * kPi * 1000.0 / 48000.0;
    CProc proc(2, 20);
    Apply(proc, Design::LowPass, 4, wc);
    EXPECT_EQ(proc.GetSectionsCount(), 2);
    EXPECT_FALSE(proc.IsOdd());
    EXPECT_NEAR(Magnitude(proc, wc), 1.0 / std::sqrt(2.0), 1e-12);
}

TEST(ButterworthFilterProcTest, OrderZeroPassesTheFrameUnchanged)
{
    CProc proc(2, 8);
    proc.PrepareMaxOrder(8);
    Apply(proc, Design::LowPass, 0.0, 0.2);
    EXPECT_EQ(proc.GetSectionsCount(), 0);
    EXPECT_EQ(proc.GetFirstOrderWeight(), 0.0);
    for (double sample : Noise(64))
    {
        double frame[2] = {sample, -sample * 0.5};
        proc.ProcessFrame(frame);
        // Exact equality: with no section and a first-order weight of 0, not even a rounding error
        // may touch the sample.
        EXPECT_EQ(frame[0], sample);
        EXPECT_EQ(frame[1], -sample * 0.5);
    }
}

TEST(ButterworthFilterProcTest, OrderBookkeepingFollowsTheFractionalOrder)
{
    // The stage count follows the order rounded up. 2.25 becomes 3: one section and a first-order
    // stage at 2.25 - 2 = 0.25. 3.25 becomes 4: a second section at 0.25 while the first-order
    // stage retreats to 0.75. With an odd count the last-section weight reads 0, yet that section
    // runs in full, as the 2.5 case further down shows.
    const struct
    {
        double order;
        int sections;
        bool isOdd;
        double lastWeight;
        double firstWeight;
    } kCases[] = {
        {0.0, 0, false, 1.0, 0.0}, {2.0, 1, false, 1.0, 0.0},    {2.25, 1, true, 0.0, 0.25},
        {3.0, 1, true, 0.0, 1.0},  {3.25, 2, false, 0.25, 0.75}, {4.0, 2, false, 1.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.order);
        CProc proc(1, 8);
        proc.SetOrder(c.order);
        EXPECT_EQ(proc.GetSectionsCount(), c.sections);
        EXPECT_EQ(proc.IsOdd(), c.isOdd);
        EXPECT_DOUBLE_EQ(proc.GetLastSectionWeight(), c.lastWeight);
        EXPECT_DOUBLE_EQ(proc.GetFirstOrderWeight(), c.firstWeight);
        // The step divides by the fractional order, not the rounded one. For order 0 both sides
        // are infinite, which compares as equal.
        EXPECT_DOUBLE_EQ(proc.GetAngleStep(), kPi / c.order);
    }
}

TEST(ButterworthFilterProcTest, IntegerOrdersEqualThePlainCascade)
{
    for (int order : {2, 3, 6, 7})
    {
        SCOPED_TRACE(order);
        CProc proc(1, 8);
        proc.PrepareMaxOrder(8);
        Apply(proc, Design::LowPass, order, 0.25);
        CReference reference;
        for (double sample : Noise(200))
        {
            double frame[1] = {sample};
            proc.ProcessFrame(frame);
            EXPECT_NEAR(frame[0], reference.Run(proc, order / 2, sample, (order & 1) ? 1.0 : 0.0),
                        1e-15);
        }
    }
}

TEST(ButterworthFilterProcTest, FractionalOrdersFadeTheLastStage)
{
    // 2.5: one section s, then F(0.5·s) + 0.5·s.
    {
        CProc proc(1, 8);
        proc.PrepareMaxOrder(8);
        Apply(proc, Design::LowPass, 2.5, 0.25);
        CReference reference;
        for (double sample : Noise(200))
        {
            double frame[1] = {sample};
            proc.ProcessFrame(frame);
            EXPECT_NEAR(frame[0], reference.Run(proc, 1, sample, 0.5), 1e-15);
        }
    }
    // 3.25: the second section runs on 0.25 of its input mixed with 0.75 of it, then the
    // first-order stage runs at 0.75.
    {
        CProc proc(1, 8);
        proc.PrepareMaxOrder(8);
        Apply(proc, Design::LowPass, 3.25, 0.25);
        CReference first;
        CReference second;
        for (double sample : Noise(200))
        {
            double frame[1] = {sample};
            proc.ProcessFrame(frame);
            // With the default weight this is section 0 alone, at full weight.
            const double t = first.Run(proc, 1, sample);
            // The second section alone: shift the reference's view by running a one-section
            // cascade on the section of index 1.
            const CascadeSectionCoefficients& c = proc.GetSection(1);
            // Changes the size on the first sample only, so s carries its memory through the loop.
            second.sections.resize(1);
            CascadeSectionState& s = second.sections[0];
            const double in = 0.25 * t;
            const double y = c.c0 * in + c.c1 * s.x1 + c.c2 * s.x2 + c.c3 * s.y1 + c.c4 * s.y2;
            s = {in, s.x1, y, s.y1};
            const double v = y + 0.75 * t;
            const FirstOrderCoefficients& f = proc.GetFirstOrder();
            const double u = 0.75 * v;
            const double fy = f.f0 * u + f.f1 * second.firstOrder.x1 + f.g1 * second.firstOrder.y1;
            second.firstOrder = {u, fy};
            EXPECT_NEAR(frame[0], fy + 0.25 * v, 1e-15);
        }
    }
}

TEST(ButterworthFilterProcTest, EvenFractionalOrderFadesTheFirstOrderStageAtTheCurrentCutoff)
{
    CProc atNewCutoff(1, 8);
    Apply(atNewCutoff, Design::HighPass, 3.0, 0.7);
    CProc proc(1, 8);
    // The design at 0.1 leaves first-order coefficients behind. Order 3.5 has an even stage count
    // but still plays that stage at half weight, so stale coefficients would be audible. They do
    // not depend on the order, hence the comparison with order 3.
    Apply(proc, Design::HighPass, 3.0, 0.1);
    Apply(proc, Design::HighPass, 3.5, 0.7);
    EXPECT_FALSE(proc.IsOdd());
    EXPECT_EQ(proc.GetFirstOrder().f0, atNewCutoff.GetFirstOrder().f0);
    EXPECT_EQ(proc.GetFirstOrder().f1, atNewCutoff.GetFirstOrder().f1);
    EXPECT_EQ(proc.GetFirstOrder().g1, atNewCutoff.GetFirstOrder().g1);
}

TEST(ButterworthFilterProcTest, RampFromTwoToThreeKeepsTheSectionAndRestartsTheFirstOrderStage)
{
    CProc proc(1, 4);
    proc.PrepareMaxOrder(4);
    // A first-order memory left from an earlier odd order must not leak into the ramp.
    Apply(proc, Design::LowPass, 3.0, 0.3);
    for (double sample : Noise(50))
        proc.ProcessFrame(&sample);
    Apply(proc, Design::LowPass, 2.0, 0.3);
    for (double sample : Noise(50))
        proc.ProcessFrame(&sample);
    // Without a nonzero memory here, the zero checks below would prove nothing.
    ASSERT_NE(proc.GetChannelState(0).firstOrder.y1, 0.0);
    const CascadeSectionState kept = proc.GetChannelState(0).sections[0];
    Apply(proc, Design::LowPass, 2.1, 0.3);
    // state refers to the live memory and shows every later change, while kept, running and first
    // are copies to compare with.
    const CascadeChannelState& state = proc.GetChannelState(0);
    EXPECT_EQ(state.sections[0].x1, kept.x1);
    EXPECT_EQ(state.sections[0].y2, kept.y2);
    EXPECT_EQ(state.firstOrder.x1, 0.0);
    EXPECT_EQ(state.firstOrder.y1, 0.0);
    // 2.1 rounded up. At 2.6 this is still 3, so nothing restarts; 3.5 makes it 4 and adds a
    // section.
    EXPECT_EQ(state.order, 3);
    // Further up the ramp the running stage keeps its memory.
    double sample = 0.5;
    proc.ProcessFrame(&sample);
    const FirstOrderState running = state.firstOrder;
    Apply(proc, Design::LowPass, 2.6, 0.3);
    EXPECT_EQ(state.firstOrder.y1, running.y1);
    // Up to 4 the new section starts from zero, the first stays.
    const CascadeSectionState first = state.sections[0];
    Apply(proc, Design::LowPass, 3.5, 0.3);
    ASSERT_EQ(state.sections.size(), 2u);
    EXPECT_EQ(state.sections[0].y1, first.y1);
    EXPECT_EQ(state.sections[1].y1, 0.0);
    EXPECT_EQ(state.sections[1].x1, 0.0);
}

TEST(ButterworthFilterProcTest, TinySectionOutputsPassOnAsZero)
{
    // 3e-308 is still a normal double, just above the smallest at about 2.2e-308, while 1e-320 is
    // subnormal. Both count as tiny.
    for (double tiny : {3e-308, 1e-320, -3e-308})
    {
        SCOPED_TRACE(tiny);
        CProc proc(1, 2);
        proc.PrepareMaxOrder(2);
        Apply(proc, Design::LowPass, 2.0, 0.5);
        // On zero memory the first output is c0 times the input, so dividing by c0 makes the
        // section produce about tiny.
        double sample = tiny / proc.GetSection(0).c0;
        proc.ProcessFrame(&sample);
        EXPECT_EQ(sample, 0.0);
        // Negative zero equals 0.0, so the sign of the -3e-308 case needs its own check.
        EXPECT_FALSE(std::signbit(sample));
        EXPECT_EQ(proc.GetChannelState(0).sections[0].y1, 0.0);
    }
}

TEST(ButterworthFilterProcTest, ClearStatesAndCopiesRunOnAlike)
{
    CProc proc(2, 6);
    proc.PrepareMaxOrder(6);
    Apply(proc, Design::HighPass, 5.0, 0.4);
    const std::vector<double> noise = Noise(100);
    for (double sample : noise)
    {
        double frame[2] = {sample, 0.5 * sample};
        proc.ProcessFrame(frame);
    }
    // The copy is taken with memory in both channels. The two filters then run in alternation, so
    // sharing that memory would advance it twice per sample and pull the outputs apart.
    CProc copy(proc);
    for (double sample : noise)
    {
        double a[2] = {sample, -sample};
        double b[2] = {sample, -sample};
        proc.ProcessFrame(a);
        copy.ProcessFrame(b);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);
    }
    // Clearing must reset the memory but keep order and coefficients, since proc is not designed
    // again before it is compared with a fresh filter.
    proc.ClearStates();
    CProc fresh(2, 6);
    fresh.PrepareMaxOrder(6);
    Apply(fresh, Design::HighPass, 5.0, 0.4);
    for (double sample : noise)
    {
        double a[2] = {sample, sample};
        double b[2] = {sample, sample};
        proc.ProcessFrame(a);
        fresh.ProcessFrame(b);
        EXPECT_EQ(a[0], b[0]);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
