// The halfband filters: the coefficient table and its fallbacks, order 0, the passband, the
// half-power point, the stopband of each row, flushing and the impulse after a reset.
#include "Mirren/Audio/DSP/Algorithm/HalfBandFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

constexpr double kHalfBandFilterPi = 3.141592653589793;

void ExpectSameCoefficients(const CHalfBandFilter& actual, const CHalfBandFilter& expected)
{
    // Values are compared exactly, as both filters should hold the same table row. The coefficient
    // set is not compared here; a caller that cares checks it separately.
    EXPECT_EQ(actual.GetOrder(), expected.GetOrder());
    EXPECT_EQ(actual.GetPathA(), expected.GetPathA());
    EXPECT_EQ(actual.GetPathB(), expected.GetPathB());
}

// The high-rate impulse response of the decimating filter (gain 0.5): the interpolator (gain
// 1) of a low-rate impulse is the zero-stuffed impulse through H at twice its gain.
std::vector<double> ImpulseResponse(int order, uint8_t set, int pairs)
{
    CHalfBandFilter filter(1.0);
    filter.Design(order, set);
    std::vector<double> response;
    for (int index = 0; index < pairs; ++index)
    {
        // Only the first input is 1; the zeros after it draw out the ringing. Each call yields two
        // high-rate samples, so 256 pairs give a response of 512 values.
        const HalfBandPair pair = filter.Interpolate(0, index == 0 ? 1.0 : 0.0);
        response.push_back(0.5 * pair.first);
        response.push_back(0.5 * pair.second);
    }
    return response;
}

// |H| at frequency (a fraction of the high rate).
double HalfBandFilterMagnitude(const std::vector<double>& response, double frequency)
{
    // Sums the Fourier series directly at one frequency, which therefore need not fall on a bin of
    // any transform length.
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < response.size(); ++n)
        sum += response[n] *
               std::polar(1.0, -2.0 * kHalfBandFilterPi * frequency * static_cast<double>(n));
    return std::abs(sum);
}

TEST(HalfBandFilterTest, OrdersOutsideTheSetDesignOrderFour)
{
    for (uint8_t set : {uint8_t{0}, uint8_t{1}})
    {
        CHalfBandFilter expected;
        expected.Design(4, set);
        // One past the highest order, one below the lowest, and one far outside.
        for (int order : {7, -1, 100})
        {
            CHalfBandFilter filter;
            filter.Design(order, set);
            ExpectSameCoefficients(filter, expected);
            // The fallback replaces the order only and must not switch to the other set.
            EXPECT_EQ(filter.GetCoefficientSet(), set);
        }
    }
    // Set 0 has no order 0 row, so that request also gives order 4; in set 1 order 0 is a design
    // of its own.
    CHalfBandFilter zeroInSetZero;
    zeroInSetZero.Design(0, 0);
    CHalfBandFilter fourInSetZero;
    fourInSetZero.Design(4, 0);
    ExpectSameCoefficients(zeroInSetZero, fourInSetZero);
    // Literal values pin the row itself, since two filters that fell back to the same wrong row
    // would still agree with each other.
    EXPECT_EQ(zeroInSetZero.GetPathA()[3], 0.827124761997324);
    EXPECT_EQ(zeroInSetZero.GetPathB()[0], 0.1340901419430669);
}

TEST(HalfBandFilterTest, OrderZeroRepeatsAndAverages)
{
    CHalfBandFilter up(1.0);
    up.Design(0, 1);
    EXPECT_EQ(up.GetOrder(), 0);
    const HalfBandPair one = up.Interpolate(0, 1.0);
    const HalfBandPair two = up.Interpolate(0, 2.0);
    EXPECT_EQ(one.first, 1.0);
    EXPECT_EQ(one.second, 1.0);
    EXPECT_EQ(two.first, 2.0);
    EXPECT_EQ(two.second, 2.0);

    CHalfBandFilter down(0.5);
    down.Design(0, 1);
    // The second sample of a pair is held for the next call: the first output is 0.5 * (0 + 1) =
    // 0.5, the next 0.5 * (3 + 5) = 4.
    EXPECT_EQ(down.Decimate(0, 1.0, 3.0), 0.5);
    EXPECT_EQ(down.Decimate(0, 5.0, 7.0), 4.0);
}

TEST(HalfBandFilterTest, ImpulseAfterResetGivesTheOrderOneCoefficients)
{
    CHalfBandFilter filter(1.0);
    filter.Design(1, 0);
    (void)filter.Interpolate(0, 0.7);
    (void)filter.Interpolate(0, -0.3);
    // The two samples above left nonzero memories, which would add to the impulse's output. With
    // them cleared, each output is just a coefficient times 1, so equality can be exact.
    filter.ResetStates();
    const HalfBandPair pair = filter.Interpolate(0, 1.0);
    EXPECT_EQ(pair.first, 0.23647102099689224);
    EXPECT_EQ(pair.second, 0.7145421497126001);
}

TEST(HalfBandFilterTest, DirectCurrentPassesAtItsLevel)
{
    for (uint8_t set : {uint8_t{0}, uint8_t{1}})
    {
        for (int order = 0; order <= 6; ++order)
        {
            SCOPED_TRACE(::testing::Message() << "set " << int{set} << " order " << order);
            CHalfBandFilter up(1.0);
            CHalfBandFilter down(0.5);
            up.Design(order, set);
            down.Design(order, set);
            HalfBandPair pair;
            double decimated = 0.0;
            // Only the last outputs are checked, once the start-up transient has died away.
            for (int index = 0; index < 4000; ++index)
            {
                pair = up.Interpolate(0, 1.0);
                decimated = down.Decimate(0, 1.0, 1.0);
            }
            EXPECT_NEAR(pair.first, 1.0, 1e-9);
            EXPECT_NEAR(pair.second, 1.0, 1e-9);
            EXPECT_NEAR(decimated, 1.0, 1e-9);
        }
    }
}

TEST(HalfBandFilterTest, HalfPowerAtAQuarterOfTheHighRateAndTheStopbandOfEachRow)
{
    // At least these attenuations (dB) from 0.30 of the high rate up to half of it, by order;
    // 0 where no figure is set.
    const double kSet0[] = {0.0, 0.0, 69.0, 80.0, 107.0, 103.0, 160.0};
    const double kSet1[] = {0.0, 36.0, 54.0, 51.0, 69.0, 87.0, 104.0};
    for (uint8_t set : {uint8_t{0}, uint8_t{1}})
    {
        // Order 0 is skipped in set 0 because it would design order 4 and measure that row twice.
        for (int order = (set == 0 ? 1 : 0); order <= 6; ++order)
        {
            SCOPED_TRACE(::testing::Message() << "set " << int{set} << " order " << order);
            const std::vector<double> response = ImpulseResponse(order, set, 1 << 13);
            // Half power is 20 * log10(0.7071) = -3.0103 dB. Order 0 shows it simply: averaging
            // two neighbouring samples gives |0.5 * (1 - i)| = 0.7071 at this frequency.
            EXPECT_NEAR(20.0 * std::log10(HalfBandFilterMagnitude(response, 0.25)), -3.0103, 1e-3);
            const double figure = (set == 0 ? kSet0 : kSet1)[order];
            if (figure == 0.0)
                continue;
            double worst = 0.0;
            // Steps through the stopband at about 80 points and keeps the largest magnitude, so a
            // single leaking frequency is enough to fail the row.
            for (double frequency = 0.30; frequency <= 0.5; frequency += 0.0025)
                worst = std::max(worst, HalfBandFilterMagnitude(response, frequency));
            // Leaves 1 dB of slack: a figure of 69 passes when the worst point is at -68 dB or
            // lower.
            EXPECT_LE(20.0 * std::log10(worst), -(figure - 1.0));
        }
    }
}

TEST(HalfBandFilterTest, TinyValuesNeverLeaveTheFilter)
{
    // The smallest normal double is about 2.2e-308. Two of these values lie just above it, where a
    // product with a coefficient below one can turn subnormal; -1e-320 already is.
    for (double tiny : {3e-308, -1e-320, 4e-308})
    {
        SCOPED_TRACE(tiny);
        CHalfBandFilter up(1.0);
        up.Design(3, 1);
        const HalfBandPair pair = up.Interpolate(0, tiny);
        EXPECT_EQ(pair.first, 0.0);
        EXPECT_EQ(pair.second, 0.0);
        const HalfBandChannelState& state = up.GetChannelState(0);
        // The memories must be zero as well as the outputs, because a tiny value left there would
        // feed back into later samples.
        EXPECT_EQ(state.sectionsA[0].y0, 0.0);
        EXPECT_EQ(state.delayed, 0.0);
        CHalfBandFilter down(0.5);
        down.Design(3, 1);
        EXPECT_EQ(down.Decimate(0, tiny, tiny), 0.0);
        // The second call brings out what the first one held back, so a tiny value kept in the
        // delay would appear here.
        EXPECT_EQ(down.Decimate(0, tiny, tiny), 0.0);
    }
}

TEST(HalfBandFilterTest, ChannelsKeepTheirOwnMemories)
{
    CHalfBandFilter filter(1.0);
    filter.Design(2, 0);
    filter.SetChannelCount(2);
    (void)filter.Interpolate(0, 1.0);
    // Taken by value, so the later calls that change the filter cannot alter what is compared.
    const HalfBandChannelState kept = filter.GetChannelState(0);
    // Adding a channel must keep the memories of the existing ones and start the new one from
    // zero.
    filter.SetChannelCount(3);
    EXPECT_EQ(filter.GetChannelState(0).delayed, kept.delayed);
    EXPECT_EQ(filter.GetChannelState(1).delayed, 0.0);
    EXPECT_EQ(filter.GetChannelState(2).sectionsA[0].x0, 0.0);
    // The new channel's first output must match that of channel 0 after a reset, which shows that
    // it started with clear memories and the same coefficients.
    const HalfBandPair second = filter.Interpolate(2, 1.0);
    filter.ResetStates();
    const HalfBandPair fresh = filter.Interpolate(0, 1.0);
    EXPECT_EQ(second.first, fresh.first);
    EXPECT_EQ(second.second, fresh.second);
}

TEST(HalfBandFilterTest, FilterAtItsOwnRateIsTheHalfBandLowPass)
{
    // The impulse response at the filter's own rate is the high-rate response of the
    // decimating filter, sample for sample.
    for (uint8_t set : {uint8_t{0}, uint8_t{1}})
    {
        for (int order = 1; order <= 6; ++order)
        {
            SCOPED_TRACE(::testing::Message() << "set " << int{set} << " order " << order);
            const std::vector<double> expected = ImpulseResponse(order, set, 256);
            // Gain 0.5 matches the halving in ImpulseResponse, so both sides are on the same
            // scale.
            CHalfBandFilter filter(0.5);
            filter.Design(order, set);
            filter.SetChannelCount(2);
            for (size_t n = 0; n < expected.size(); ++n)
            {
                // Stops at the first mismatch and prints its sample index. The two routes may
                // round differently, hence a tiny tolerance instead of equality.
                ASSERT_NEAR(filter.Filter(1, n == 0 ? 1.0 : 0.0), expected[n], 1e-15) << n;
            }
            // The other channel's memories were not touched.
            EXPECT_EQ(filter.GetChannelState(0).delayed, 0.0);
        }
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
