// The convolver's FFT object: spectra in the usual sign convention, a scaled inverse, and the
// two smallest lengths.
#include "Mirren/Audio/DSP/Algorithm/OouraFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The generator is seeded afresh on each call, so the same length and seed give the same samples.
std::vector<float> OouraFFTRandomSignal(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(random);
    return x;
}

struct COouraFFTSpectrum
{
    // A real signal of n samples needs only the bins from DC to Nyquist, n / 2 + 1 of them: 5 for
    // n = 8. The transforms write through plain pointers, so both vectors must have this size
    // beforehand.
    explicit COouraFFTSpectrum(size_t n) : re(n / 2 + 1, 0.0f), im(n / 2 + 1, 0.0f) {}
    std::vector<float> re;
    std::vector<float> im;
};

// The reference is a direct sum over all samples for each bin, kept in double so that its own
// rounding stays far below the tolerance.
TEST(OouraFFTTest, ForwardGivesTheUsualSpectrumAndInverseReturnsTheInput)
{
    for (size_t n : {2u, 4u, 8u, 32u, 256u, 4096u})
    {
        SCOPED_TRACE(n);
        audiofft::OouraFFT fft;
        fft.Init(n);
        const std::vector<float> x = OouraFFTRandomSignal(n, static_cast<unsigned>(n));
        COouraFFTSpectrum spectrum(n);
        fft.Forward(x.data(), spectrum.re.data(), spectrum.im.data());
        for (size_t k = 0; k <= n / 2; ++k)
        {
            double re = 0.0;
            double im = 0.0;
            for (size_t j = 0; j < n; ++j)
            {
                // The phase repeats every n steps, so the product is reduced as an integer first:
                // for n = 8, j = 5 and k = 3, 15 becomes 7, and the angle stays below one turn,
                // where sine and cosine lose no accuracy to a large argument.
                const double angle = kTwoPi * static_cast<double>((j * k) % n) / n;
                re += x[j] * std::cos(angle);
                im -= x[j] * std::sin(angle);
            }
            EXPECT_NEAR(spectrum.re[k], re, 1e-4);
            EXPECT_NEAR(spectrum.im[k], im, 1e-4);
        }
        // Exact, not near: for real input these two bins have no imaginary part, and the transform
        // must store a true zero there.
        EXPECT_EQ(spectrum.im[0], 0.0f);
        EXPECT_EQ(spectrum.im[n / 2], 0.0f);

        std::vector<float> back(n, 0.0f);
        // No division by n follows, as the inverse has to apply that scale itself.
        fft.Inverse(back.data(), spectrum.re.data(), spectrum.im.data());
        for (size_t j = 0; j < n; ++j)
            EXPECT_NEAR(back[j], x[j], 1e-6);
    }
}

// A sine of amplitude 1 that fits a whole number of periods puts all its energy in one bin, with
// magnitude n / 2: here 64 / 2 = 32, negative under the e^(-i angle) convention.
TEST(OouraFFTTest, SineHasNegativeImaginaryPart)
{
    const size_t n = 64;
    const size_t bin = 3;
    audiofft::OouraFFT fft;
    fft.Init(n);
    std::vector<float> x(n);
    for (size_t j = 0; j < n; ++j)
        x[j] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(bin * j) / n));
    COouraFFTSpectrum spectrum(n);
    fft.Forward(x.data(), spectrum.re.data(), spectrum.im.data());
    for (size_t k = 0; k <= n / 2; ++k)
    {
        EXPECT_NEAR(spectrum.re[k], 0.0f, 1e-5);
        EXPECT_NEAR(spectrum.im[k], k == bin ? -32.0f : 0.0f, 1e-5);
    }
}

// A caller that leaves junk in the imaginary parts of DC and Nyquist gets the same signal.
TEST(OouraFFTTest, InverseIgnoresImaginaryPartsOfDCAndNyquist)
{
    const size_t n = 128;
    audiofft::OouraFFT fft;
    fft.Init(n);
    const std::vector<float> x = OouraFFTRandomSignal(n, 11u);
    COouraFFTSpectrum spectrum(n);
    fft.Forward(x.data(), spectrum.re.data(), spectrum.im.data());
    // The reference is the inverse of the untouched spectrum and not x, which would match only
    // within rounding; this way the two results can be compared exactly.
    std::vector<float> clean(n);
    fft.Inverse(clean.data(), spectrum.re.data(), spectrum.im.data());
    spectrum.im[0] = 5.0f;
    spectrum.im[n / 2] = -7.0f;
    std::vector<float> junk(n);
    fft.Inverse(junk.data(), spectrum.re.data(), spectrum.im.data());
    EXPECT_EQ(clean, junk);
}

// Re-initialising with the same length keeps the tables; another length, or 0 and back, gives
// transforms of the new length.
TEST(OouraFFTTest, InitChangesOnlyWhenTheLengthDoes)
{
    const std::vector<float> x = OouraFFTRandomSignal(512, 12u);
    audiofft::OouraFFT fft;
    fft.Init(512);
    COouraFFTSpectrum first(512);
    fft.Forward(x.data(), first.re.data(), first.im.data());
    // The second pass must match to the last bit, so equality is tested without a tolerance.
    fft.Init(512);
    COouraFFTSpectrum again(512);
    fft.Forward(x.data(), again.re.data(), again.im.data());
    EXPECT_EQ(first.re, again.re);
    EXPECT_EQ(first.im, again.im);

    // Passes through length 0 before the much shorter 16, so nothing of the 512-sample set-up may
    // carry over.
    fft.Init(0);
    fft.Init(16);
    COouraFFTSpectrum small(16);
    // Only the first 16 of the 512 samples are read now, and the DC bin must equal their plain
    // sum.
    fft.Forward(x.data(), small.re.data(), small.im.data());
    float sum = 0.0f;
    for (size_t j = 0; j < 16; ++j)
        sum += x[j];
    EXPECT_NEAR(small.re[0], sum, 1e-5);
}

} // namespace
