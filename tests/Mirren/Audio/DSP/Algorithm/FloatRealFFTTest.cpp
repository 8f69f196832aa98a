// The float real FFT against the double-precision transform, with both kernel sets at every
// length from 2 to 65536: the error bounds below are what single precision costs.
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include "tests/Mirren/Audio/DSP/Algorithm/ConvolverTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Algorithm::CFloatRealFFT;
using Mirren::Audio::DSP::Algorithm::EFloatFFTKernels;

// Against the double transform, relative to the spectrum's RMS magnitude: the largest error of
// any bin, and the RMS error. The inverse is held to the same bounds relative to the signal's
// RMS.
constexpr double kMaxRelativeError = 2e-6;
constexpr double kRmsRelativeError = 5e-7;

struct CSpectrum
{
    explicit CSpectrum(size_t n) : re(n / 2 + 1, 0.0f), im(n / 2 + 1, 0.0f) {}
    std::vector<float> re;
    std::vector<float> im;
};

// The double transform's spectrum of x in the float object's layout, unrounded.
void DoubleSpectrum(const std::vector<float>& x, std::vector<double>& re, std::vector<double>& im)
{
    const size_t n = x.size();
    std::vector<double> a(x.begin(), x.end());
    std::vector<int> ip(static_cast<size_t>(std::sqrt(static_cast<double>(n))) + 2, 0);
    std::vector<double> w(n / 2 + 1);
    Mirren::Audio::DSP::Algorithm::RealFFTWithTables(static_cast<int>(n), 1, a.data(), ip.data(),
                                                     w.data());
    re.assign(n / 2 + 1, 0.0);
    im.assign(n / 2 + 1, 0.0);
    re[0] = a[0];
    re[n / 2] = a[1];
    for (size_t k = 1; k < n / 2; ++k)
    {
        re[k] = a[2 * k];
        im[k] = -a[2 * k + 1];
    }
}

struct CError
{
    double max = 0.0;
    double rms = 0.0;
};

// Errors of actual against expected, relative to expected's RMS magnitude.
CError RelativeError(const std::vector<float>& actualRe, const std::vector<float>& actualIm,
                     const std::vector<double>& expectedRe, const std::vector<double>& expectedIm)
{
    double power = 0.0;
    double errorPower = 0.0;
    double largest = 0.0;
    for (size_t k = 0; k < expectedRe.size(); ++k)
    {
        const double dr = actualRe[k] - expectedRe[k];
        const double di = actualIm.empty() ? 0.0 : actualIm[k] - expectedIm[k];
        const double error = std::hypot(dr, di);
        largest = std::max(largest, error);
        errorPower += error * error;
        power += expectedRe[k] * expectedRe[k] +
                 (expectedIm.empty() ? 0.0 : expectedIm[k] * expectedIm[k]);
    }
    const double reference = std::sqrt(power / static_cast<double>(expectedRe.size()));
    return {largest / reference,
            std::sqrt(errorPower / static_cast<double>(expectedRe.size())) / reference};
}

// Both kernel sets, every length: the forward spectrum and the inverse of a random spectrum
// against double precision, and the round trip back to the samples.
TEST(FloatRealFFTTest, MatchesTheDoubleTransformAtEveryLength)
{
    for (const EFloatFFTKernels kernels : {EFloatFFTKernels::kWidest, EFloatFFTKernels::kBaseline})
    {
        for (size_t n = 2; n <= 65536; n *= 2)
        {
            SCOPED_TRACE(::testing::Message() << "n " << n << " kernels "
                                              << static_cast<int>(kernels));
            CFloatRealFFT fft(kernels);
            fft.Init(n);
            const std::vector<float> x = ConvolverTest::Noise(n, static_cast<unsigned>(n));
            CSpectrum spectrum(n);
            fft.Forward(x.data(), spectrum.re.data(), spectrum.im.data());
            std::vector<double> re;
            std::vector<double> im;
            DoubleSpectrum(x, re, im);
            const CError forward = RelativeError(spectrum.re, spectrum.im, re, im);
            EXPECT_LT(forward.max, kMaxRelativeError);
            EXPECT_LT(forward.rms, kRmsRelativeError);
            EXPECT_EQ(spectrum.im[0], 0.0f);
            EXPECT_EQ(spectrum.im[n / 2], 0.0f);

            std::vector<float> back(n, 0.0f);
            fft.Inverse(back.data(), spectrum.re.data(), spectrum.im.data());
            const std::vector<double> signal(x.begin(), x.end());
            const CError roundTrip = RelativeError(back, {}, signal, {});
            EXPECT_LT(roundTrip.max, kMaxRelativeError);
            EXPECT_LT(roundTrip.rms, kRmsRelativeError);

            // A random spectrum's inverse is the signal whose forward transform gives it back.
            const std::vector<float> y = ConvolverTest::Noise(n, static_cast<unsigned>(n) + 1u);
            CSpectrum ySpectrum(n);
            std::vector<double> yRe;
            std::vector<double> yIm;
            DoubleSpectrum(y, yRe, yIm);
            for (size_t k = 0; k <= n / 2; ++k)
            {
                ySpectrum.re[k] = static_cast<float>(yRe[k]);
                ySpectrum.im[k] = static_cast<float>(yIm[k]);
            }
            std::vector<float> yBack(n, 0.0f);
            fft.Inverse(yBack.data(), ySpectrum.re.data(), ySpectrum.im.data());
            const CError inverse =
                RelativeError(yBack, {}, std::vector<double>(y.begin(), y.end()), {});
            EXPECT_LT(inverse.max, kMaxRelativeError);
            EXPECT_LT(inverse.rms, kRmsRelativeError);
        }
    }
}

// The baseline kernels never use more than SSE2's four lanes; short lengths use none.
TEST(FloatRealFFTTest, BaselineKernelsStayWithinSse2)
{
    CFloatRealFFT fft(EFloatFFTKernels::kBaseline);
    fft.Init(4096);
    EXPECT_EQ(fft.GetLanes(), 4u);
    fft.Init(16);
    EXPECT_EQ(fft.GetLanes(), 1u);
}

// A caller that leaves junk in the imaginary parts of DC and Nyquist gets the same signal.
TEST(FloatRealFFTTest, InverseIgnoresImaginaryPartsOfDCAndNyquist)
{
    for (const size_t n : {16u, 64u, 1024u})
    {
        SCOPED_TRACE(n);
        CFloatRealFFT fft;
        fft.Init(n);
        const std::vector<float> x = ConvolverTest::Noise(n, 11u);
        CSpectrum spectrum(n);
        fft.Forward(x.data(), spectrum.re.data(), spectrum.im.data());
        std::vector<float> clean(n);
        fft.Inverse(clean.data(), spectrum.re.data(), spectrum.im.data());
        spectrum.im[0] = 5.0f;
        spectrum.im[n / 2] = -7.0f;
        std::vector<float> junk(n);
        fft.Inverse(junk.data(), spectrum.re.data(), spectrum.im.data());
        EXPECT_EQ(clean, junk);
    }
}

// Another length, or 0 and back, gives transforms of the new length.
TEST(FloatRealFFTTest, InitFollowsTheLength)
{
    const std::vector<float> x = ConvolverTest::Noise(4096, 12u);
    CFloatRealFFT fft;
    for (const size_t n : {4096u, 64u, 0u, 256u})
    {
        SCOPED_TRACE(n);
        fft.Init(n);
        if (n == 0)
            continue;
        CSpectrum spectrum(n);
        fft.Forward(x.data(), spectrum.re.data(), spectrum.im.data());
        double sum = 0.0;
        for (size_t j = 0; j < n; ++j)
            sum += x[j];
        EXPECT_NEAR(spectrum.re[0], sum, 1e-3);
    }
}

} // namespace
