// The FFT holder: sizes it accepts and refuses, and transforms that stay right as the size
// grows and shrinks.
#include "Mirren/Audio/DSP/Algorithm/FFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Algorithm::TFFT;

std::vector<double> RandomSignal(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x)
        v = uniform(random);
    return x;
}

// The free transform on tables of its own, built for n alone.
std::vector<double> Reference(std::vector<double> x)
{
    const int n = static_cast<int>(x.size());
    std::vector<int> ip(static_cast<size_t>(std::sqrt(static_cast<double>(n))) + 2, 0);
    std::vector<double> w(static_cast<size_t>(n / 2 > 0 ? n / 2 : 1), 0.0);
    Mirren::Audio::DSP::Algorithm::RealFFTWithTables(n, 1, x.data(), ip.data(), w.data());
    return x;
}

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

TEST(FFTTest, RefusesSizesTheTransformCannotTake)
{
    TFFT<double> fft;
    ASSERT_TRUE(fft.SetSize(64));
    for (int size : {-64, 1, 3, 100, 1000, TFFT<double>::kMaxSize * 2})
    {
        SCOPED_TRACE(size);
        EXPECT_FALSE(fft.SetSize(size));
        EXPECT_EQ(fft.GetSize(), 64);
    }
    EXPECT_TRUE(fft.SetSize(TFFT<double>::kMaxSize));
    EXPECT_TRUE(fft.SetSize(2));
    EXPECT_TRUE(fft.SetSize(0));
    EXPECT_EQ(fft.GetSize(), 0);
    // An empty holder transforms nothing.
    double untouched[2] = {1.0, 2.0};
    fft.Forward(untouched);
    EXPECT_EQ(untouched[0], 1.0);
    EXPECT_EQ(untouched[1], 2.0);
}

// Growing, shrinking and repeating sizes, with several frames at each: a shrink must not leave
// tables of the longer length behind, which the shorter table no longer holds.
TEST(FFTTest, TransformsFollowEverySizeChange)
{
    TFFT<double> fft;
    unsigned seed = 1;
    for (int size : {256, 4096, 4096, 512, 2, 8, 65536, 1024})
    {
        SCOPED_TRACE(size);
        ASSERT_TRUE(fft.SetSize(size));
        for (int frame = 0; frame < 3; ++frame)
        {
            const std::vector<double> x = RandomSignal(size, ++seed);
            std::vector<double> a = x;
            fft.Forward(a.data());
            EXPECT_LT(MaxDifference(a, Reference(x)), 1e-9);
            fft.Inverse(a.data());
            for (double& v : a)
                v *= 2.0 / size;
            EXPECT_LT(MaxDifference(a, x), 1e-12);
        }
    }
}

} // namespace
