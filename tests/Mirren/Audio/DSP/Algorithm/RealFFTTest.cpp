// The packed real transforms against a direct DFT, known spectra, round trips over every length
// up to 2^20, and the reuse and rebuilding of the caller's tables.
#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Algorithm::RealFFTNoTables;
using Mirren::Audio::DSP::Algorithm::RealFFTWithTables;

constexpr double kRealFFTTwoPi = 2.0 * std::numbers::pi;

// Tables sized for n as the contract asks.
struct CTables
{
    // For n = 4096 this gives 66 integers and 2048 doubles. For n = 2 it gives 3 and 1. The zero
    // in ip[0] matters, since it makes the first transform build the tables.
    explicit CTables(int n)
        : ip(static_cast<size_t>(std::sqrt(static_cast<double>(n))) + 2, 0),
          w(static_cast<size_t>(n / 2 > 0 ? n / 2 : 1), 0.0)
    {
    }
    // The first two entries hold the lengths of the two tables stored in w: ip[0] for the
    // twiddles, ip[1] for the cosine table that follows them.
    std::vector<int> ip;
    std::vector<double> w;
};

// The engine's sequence is fixed by the C++ standard but the distribution's mapping is not, so the
// values may differ between standard libraries. The tests therefore compare against computed
// results, not stored ones.
std::vector<double> RealFFTRandomSignal(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x)
        v = uniform(random);
    return x;
}

// The packed layout computed by its definition.
std::vector<double> DirectPacked(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<double> a(n, 0.0);
    for (size_t j = 0; j < n; ++j)
    {
        // Bins 0 and n/2 have no sine part, so their two real sums share the first pair: the plain
        // sum in a[0] and the alternating sum in a[1].
        a[0] += x[j];
        a[1] += (j % 2 == 0) ? x[j] : -x[j];
    }
    // The remaining bins take a cosine and sine pair each at 2k and 2k + 1. For n = 2 the loop is
    // empty.
    for (size_t k = 1; k < n / 2; ++k)
    {
        for (size_t j = 0; j < n; ++j)
        {
            // Reducing j * k modulo n keeps the angle within one turn, where cos and sin lose no
            // accuracy to a large argument.
            const double angle =
                kRealFFTTwoPi * static_cast<double>((j * k) % n) / static_cast<double>(n);
            a[2 * k] += x[j] * std::cos(angle);
            // The sine sum is added with a plus sign, the opposite of the imaginary part under the
            // common exp(-i...) convention.
            a[2 * k + 1] += x[j] * std::sin(angle);
        }
    }
    return a;
}

std::vector<float> ToFloat(const std::vector<double>& x)
{
    return std::vector<float>(x.begin(), x.end());
}

// The length of a drives the loop, so b must be at least as long.
double RealFFTMaxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// Takes the signal by value because the transform works in place. Fresh tables on each call mean
// they are built for exactly this length.
std::vector<double> ForwardWithTables(std::vector<double> x)
{
    CTables tables(static_cast<int>(x.size()));
    RealFFTWithTables(static_cast<int>(x.size()), 1, x.data(), tables.ip.data(), tables.w.data());
    return x;
}

// Runs in single precision and widens the result, so the rounding of the input to float is part of
// the error the callers allow for.
std::vector<double> ForwardNoTables(const std::vector<double>& x)
{
    std::vector<float> a = ToFloat(x);
    RealFFTNoTables(static_cast<int>(a.size()), 1, a.data());
    return std::vector<double>(a.begin(), a.end());
}

// Every length up to 2048 covers the fixed small stages, both sides of the 64-factor chunks of
// the twiddles and of the weight restarts.
TEST(RealFFTTest, ForwardEqualsDirectTransform)
{
    for (int n = 2; n <= 2048; n *= 2)
    {
        SCOPED_TRACE(n);
        const std::vector<double> x = RealFFTRandomSignal(n, static_cast<unsigned>(n));
        const std::vector<double> expected = DirectPacked(x);
        const double scale = std::sqrt(static_cast<double>(n));
        // The bounds grow with n because the direct sum rounds too, over n additions per bin. At n
        // = 2048 they are about 9e-8 for the double version and 1e-3 for the float one.
        EXPECT_LT(RealFFTMaxDifference(ForwardWithTables(x), expected), 1e-12 * scale * n);
        EXPECT_LT(RealFFTMaxDifference(ForwardNoTables(x), expected),
                  2e-6 * scale * std::log2(n + 1.0));
    }
}

// The inverse by its definition: n/2 times the signal whose packed spectrum is given.
TEST(RealFFTTest, InverseEqualsDirectFormula)
{
    for (int n = 2; n <= 512; n *= 2)
    {
        SCOPED_TRACE(n);
        const std::vector<double> a = RealFFTRandomSignal(n, 7u + static_cast<unsigned>(n));
        std::vector<double> expected(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j)
        {
            // Bins 0 and n/2 count half, since every other bin stands for a mirrored pair. For n =
            // 2 the spectrum {8, -2} gives (8 - 2) / 2 = 3 and (8 + 2) / 2 = 5, the input of the
            // two-point test below.
            double sum = (a[0] + a[1] * ((j % 2 == 0) ? 1.0 : -1.0)) / 2.0;
            for (int k = 1; k < n / 2; ++k)
            {
                const double angle = kRealFFTTwoPi * static_cast<double>((j * k) % n) / n;
                sum += a[2 * k] * std::cos(angle) + a[2 * k + 1] * std::sin(angle);
            }
            expected[static_cast<size_t>(j)] = sum;
        }
        std::vector<double> withTables = a;
        CTables tables(n);
        RealFFTWithTables(n, -1, withTables.data(), tables.ip.data(), tables.w.data());
        EXPECT_LT(RealFFTMaxDifference(withTables, expected), 1e-11 * n);
        std::vector<float> noTables = ToFloat(a);
        RealFFTNoTables(n, -1, noTables.data());
        EXPECT_LT(
            RealFFTMaxDifference(std::vector<double>(noTables.begin(), noTables.end()), expected),
            5e-6 * n);
    }
}

// Impulse, constant, one cosine bin and one sine bin, with the sign the layout gives them.
TEST(RealFFTTest, KnownSpectra)
{
    const int n = 64;
    // This must stay a compile-time constant: the lambdas below read it without capturing it, and
    // only lambdas without captures convert to the function pointers in the table.
    const size_t bin = 5;
    const struct
    {
        const char* name;
        double (*signal)(size_t j);
        // Gives the expected value at packed index i, not at bin i. Bin 5 has its cosine at index
        // 10 and its sine at 11, each n/2 = 32 for a unit wave. For the impulse, index 1 is 1 as
        // well because it holds the cosine sum of bin 32.
        double (*packed)(size_t i);
    } kCases[] = {
        {"impulse", [](size_t j) { return j == 0 ? 1.0 : 0.0; },
         [](size_t i) { return (i < 2 || i % 2 == 0) ? 1.0 : 0.0; }},
        {"constant", [](size_t) { return 1.0; }, [](size_t i) { return i == 0 ? 64.0 : 0.0; }},
        {"cosine", [](size_t j) { return std::cos(kRealFFTTwoPi * double(bin * j) / 64.0); },
         [](size_t i) { return i == 2 * bin ? 32.0 : 0.0; }},
        {"sine", [](size_t j) { return std::sin(kRealFFTTwoPi * double(bin * j) / 64.0); },
         [](size_t i) { return i == 2 * bin + 1 ? 32.0 : 0.0; }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> x(n);
        for (size_t j = 0; j < x.size(); ++j)
            x[j] = c.signal(j);
        const std::vector<double> withTables = ForwardWithTables(x);
        const std::vector<double> noTables = ForwardNoTables(x);
        for (size_t i = 0; i < x.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(withTables[i], c.packed(i), 1e-12);
            EXPECT_NEAR(noTables[i], c.packed(i), 2e-5);
        }
    }
}

// Lengths past the cache-sized leaves run stages breadth first with factors in runs: a few
// bins, on both sides of the quarter and next to the ends, must come out exactly where they
// were put, forward and inverse, with nothing leaking elsewhere.
TEST(RealFFTTest, SparseSpectraAtLongLengths)
{
    for (int n : {4096, 8192, 65536, 131072})
    {
        SCOPED_TRACE(n);
        const size_t half = static_cast<size_t>(n / 2);
        std::vector<double> packed(static_cast<size_t>(n), 0.0);
        packed[0] = 3.0;
        packed[1] = -2.0;
        // For n = 4096 these are bins 1, 1023, 1027, 2047 and 777. They must stay distinct for
        // every length, since the packed values are assigned while the signal adds them up.
        const struct
        {
            size_t bin;
            double cosine;
            double sine;
        } kBins[] = {{1, 0.5, -1.0},
                     {half / 2 - 1, 1.5, 0.25},
                     {half / 2 + 3, -0.75, 2.0},
                     {half - 1, 1.0, 1.0},
                     {777, -1.25, 0.5}};
        for (const auto& b : kBins)
        {
            // A wave of amplitude c summed against itself over n samples gives c * n/2, so the
            // spectrum is scaled while the signal below uses the bare amplitudes.
            packed[2 * b.bin] = b.cosine * n / 2;
            packed[2 * b.bin + 1] = b.sine * n / 2;
        }
        std::vector<double> x(static_cast<size_t>(n));
        for (size_t j = 0; j < x.size(); ++j)
        {
            // The two single bins are divided by the full n, since their waves are +1 or -1 on
            // every sample and sum to n rather than n/2.
            double v = packed[0] / n + packed[1] / n * ((j % 2 == 0) ? 1.0 : -1.0);
            for (const auto& b : kBins)
            {
                // The product can pass 2^32 at the longest length. Because n is a power of two,
                // the remainder is right even where size_t has 32 bits and the product wraps.
                const double angle =
                    kRealFFTTwoPi * static_cast<double>((j * b.bin) % x.size()) / n;
                v += b.cosine * std::cos(angle) + b.sine * std::sin(angle);
            }
            x[j] = v;
        }
        EXPECT_LT(RealFFTMaxDifference(ForwardWithTables(x), packed), 1e-8 * n);
        EXPECT_LT(RealFFTMaxDifference(ForwardNoTables(x), packed), 2e-4 * n);

        std::vector<double> inverse = packed;
        CTables tables(n);
        RealFFTWithTables(n, -1, inverse.data(), tables.ip.data(), tables.w.data());
        std::vector<float> inverseNoTables = ToFloat(packed);
        RealFFTNoTables(n, -1, inverseNoTables.data());
        // The inverse is not normalised, so it must return n/2 times the signal.
        std::vector<double> expected = x;
        for (double& v : expected)
            v *= n / 2.0;
        EXPECT_LT(RealFFTMaxDifference(inverse, expected), 1e-8 * n);
        EXPECT_LT(
            RealFFTMaxDifference(
                std::vector<double>(inverseNoTables.begin(), inverseNoTables.end()), expected),
            2e-4 * n);
    }
}

TEST(RealFFTTest, TwoPointsAreSumAndDifference)
{
    float a[2] = {3.0f, 5.0f};
    RealFFTNoTables(2, 1, a);
    EXPECT_EQ(a[0], 8.0f);
    EXPECT_EQ(a[1], -2.0f);
    double b[2] = {3.0, 5.0};
    // Three integers and one double are the sizes CTables would give for n = 2, and the zeros ask
    // for new tables.
    int ip[3] = {0, 0, 0};
    double w[1] = {0.0};
    RealFFTWithTables(2, 1, b, ip, w);
    EXPECT_EQ(b[0], 8.0);
    EXPECT_EQ(b[1], -2.0);
}

// Forward, inverse and 2/n give the input back for every length up to 2^20 in both precisions.
TEST(RealFFTTest, RoundTripsEveryLength)
{
    constexpr int kMaxLength = 1 << 20;
    const std::vector<double> longest = RealFFTRandomSignal(kMaxLength, 99u);
    // One allocation sized for the longest length serves every shorter one.
    CTables tables(kMaxLength);
    for (int n = 2; n <= kMaxLength; n *= 2)
    {
        SCOPED_TRACE(n);
        const std::vector<double> x(longest.begin(), longest.begin() + n);
        std::vector<double> a = x;
        // Forces the forward call to build tables for this length; the inverse call then reuses
        // them.
        tables.ip[0] = 0;
        RealFFTWithTables(n, 1, a.data(), tables.ip.data(), tables.w.data());
        RealFFTWithTables(n, -1, a.data(), tables.ip.data(), tables.w.data());
        // Forward and inverse together multiply by n/2, which 2/n undoes.
        for (double& v : a)
            v *= 2.0 / n;
        EXPECT_LT(RealFFTMaxDifference(a, x), 1e-12);
        std::vector<float> f = ToFloat(x);
        RealFFTNoTables(n, 1, f.data());
        RealFFTNoTables(n, -1, f.data());
        double largest = 0.0;
        for (size_t j = 0; j < f.size(); ++j)
            largest = std::max(largest, std::abs(f[j] * (2.0 / n) - x[j]));
        EXPECT_LT(largest, 2e-6 * std::log2(2.0 * n));
    }
}

// Follows ip[0] and ip[1] through a series of lengths. Each table gets n/4 entries when built, so
// 1024 points give 256. The storage is sized for 4096 from the start, as rebuilding for a larger
// length writes more into the same arrays.
TEST(RealFFTTest, TablesServeSmallerLengthsAndRebuildForLarger)
{
    CTables tables(4096);
    std::vector<double> a = RealFFTRandomSignal(1024, 3u);
    RealFFTWithTables(1024, 1, a.data(), tables.ip.data(), tables.w.data());
    EXPECT_EQ(tables.ip[0], 256);
    EXPECT_EQ(tables.ip[1], 256);

    // A smaller length reads the tables built for the larger one, unchanged, correctly.
    const std::vector<double> x = RealFFTRandomSignal(256, 4u);
    std::vector<double> small = x;
    RealFFTWithTables(256, 1, small.data(), tables.ip.data(), tables.w.data());
    // 256 points alone would need only 64 entries; the unchanged 256 shows that the larger tables
    // were kept.
    EXPECT_EQ(tables.ip[0], 256);
    EXPECT_EQ(tables.ip[1], 256);
    EXPECT_LT(RealFFTMaxDifference(small, DirectPacked(x)), 1e-10);
    // This bound is much looser than the one above because the reference comes from the float
    // transform.
    EXPECT_LT(RealFFTMaxDifference(small, ForwardNoTables(x)), 1e-3);

    std::vector<double> large = RealFFTRandomSignal(4096, 5u);
    RealFFTWithTables(4096, 1, large.data(), tables.ip.data(), tables.w.data());
    EXPECT_EQ(tables.ip[0], 1024);
    EXPECT_EQ(tables.ip[1], 1024);

    // Clearing ip[0] rebuilds both tables for the length asked for.
    tables.ip[0] = 0;
    std::vector<double> middle = RealFFTRandomSignal(512, 6u);
    RealFFTWithTables(512, 1, middle.data(), tables.ip.data(), tables.w.data());
    EXPECT_EQ(tables.ip[0], 128);
    // Without the cleared ip[0], 512 points would have kept the tables of 1024 entries.
    EXPECT_EQ(tables.ip[1], 128);
}

// The tables hold the documented values, which other readers of them rely on.
TEST(RealFFTTest, TablesHoldTheirFormulas)
{
    const int n = 256;
    CTables tables(n);
    std::vector<double> a(n, 0.0);
    RealFFTWithTables(n, 1, a.data(), tables.ip.data(), tables.w.data());
    // For n = 256 both lengths are 64, so together the tables fill all n/2 = 128 entries of w.
    const int nw = tables.ip[0];
    const int nc = tables.ip[1];
    const double* w = tables.w.data();
    // The twiddles of the longest stage, then those of the stage of half its length.
    int offset = 0;
    // The blocks have 32, 16, 8, 4 and 2 entries at offsets 0, 32, 48, 56 and 60, which uses 62 of
    // the 64 twiddle entries.
    for (int nwh = nw / 2; nwh >= 2; nwh /= 2)
    {
        SCOPED_TRACE(nwh);
        const double delta = (std::numbers::pi / 4.0) / nwh;
        const double* t = w + offset;
        EXPECT_NEAR(t[0], 1.0, 1e-15);
        EXPECT_NEAR(t[1], std::cos(std::numbers::pi / 4.0), 1e-15);
        // A block of four has no room for groups after its head, so it keeps a plain cosine and
        // sine here. Longer blocks hold two reciprocal half-cosines in the same places, and a
        // block of two ends after t[1].
        if (nwh == 4)
        {
            EXPECT_NEAR(t[2], std::cos(2 * delta), 1e-15);
            EXPECT_NEAR(t[3], std::sin(2 * delta), 1e-15);
        }
        else if (nwh > 4)
        {
            EXPECT_NEAR(t[2], 1.0 / (2.0 * std::cos(2 * delta)), 1e-15);
            EXPECT_NEAR(t[3], 1.0 / (2.0 * std::cos(6 * delta)), 1e-15);
        }
        // Each group of four holds the cosine and sine of one angle, then those of three times the
        // angle with the last sine negated. In the 32-entry block the last group starts at 28 and
        // ends at the final entry.
        for (int j = 4; j < nwh; j += 4)
        {
            EXPECT_NEAR(t[j], std::cos(j * delta), 1e-15);
            EXPECT_NEAR(t[j + 1], std::sin(j * delta), 1e-15);
            EXPECT_NEAR(t[j + 2], std::cos(3 * j * delta), 1e-15);
            EXPECT_NEAR(t[j + 3], -std::sin(3 * j * delta), 1e-15);
        }
        offset += nwh;
    }
    // The cosine table starts right after the twiddles, so its position depends on ip[0].
    const double* c = w + nw;
    const int nch = nc / 2;
    const double delta = (std::numbers::pi / 4.0) / nch;
    EXPECT_NEAR(c[0], std::cos(std::numbers::pi / 4.0), 1e-15);
    EXPECT_NEAR(c[nch], std::cos(std::numbers::pi / 4.0) / 2.0, 1e-15);
    // Halved cosines run up from the front and halved sines run down from the back: j = 1 checks
    // c[1] and c[63], j = 31 checks c[31] and c[33]. They meet at c[32], where both formulas give
    // cos(45°) / 2. Only c[0] breaks the pattern, holding cos(45°) in place of 1/2.
    for (int j = 1; j < nch; ++j)
    {
        EXPECT_NEAR(c[j], std::cos(j * delta) / 2.0, 1e-15);
        EXPECT_NEAR(c[nc - j], std::sin(j * delta) / 2.0, 1e-15);
    }
}

} // namespace
