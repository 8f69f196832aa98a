// What our real transforms cost against FFTW's real-to-complex plans of the same length and
// precision, 64 to 65536 samples: the float object with its vector kernels (forward, and inverse
// against FFTW's complex-to-real plan) and the convolver's float object (double inside) against
// FFTW in single precision, the table-driven double transform against FFTW in double, and the
// table-free float transform against FFTW in single precision.
#include "RatioReporter.h"

#include "Mirren/Audio/DSP/Algorithm/FloatRealFFT.h"
#include "Mirren/Audio/DSP/Algorithm/OouraFFT.h"
#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace AlgorithmBench
{

namespace
{

// Each transform is timed under one of these names and divided by an FFTW run of the same length
// in PrintFFTRatios. Every benchmark prepares its object, plan, tables and noise before the timed
// loop, so only the transforms and the copies some of them need are measured. Where a transform
// overwrites its input, the copy that restores it is timed too. FFTWFloatForward is the reference
// for three of the transforms, the other two have one of their own.
const char* const kObject = "OouraFFTForward";
const char* const kObjectReference = "FFTWFloatForward";
const char* const kTables = "RealFFTWithTables";
const char* const kTablesReference = "FFTWDoubleForward";
const char* const kNoTables = "RealFFTNoTables";
const char* const kFloat = "FloatRealFFTForward";
const char* const kFloatInverse = "FloatRealFFTInverse";
const char* const kFloatInverseReference = "FFTWFloatInverse";

// Both ends are powers of 4, so a multiplier of 4 gives six lengths: 64, 256, 1024, 4096, 16384
// and 65536.
constexpr int64_t kMinLength = 64;
constexpr int64_t kMaxLength = 65536;

std::vector<float> Noise(size_t n)
{
    // With a fixed seed, all forward transforms of one length get the same samples, on our side
    // and on FFTW's.
    std::mt19937 random(1u);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(random);
    return x;
}

// The forward transform of an FFT object with separate real and imaginary spectra.
template<typename Object>
void ObjectForward(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Object fft;
    fft.Init(n);
    const std::vector<float> x = Noise(n);
    // A real signal of n samples has n / 2 + 1 distinct bins, from zero frequency up to half the
    // sample rate: 33 for n = 64.
    std::vector<float> re(n / 2 + 1);
    std::vector<float> im(n / 2 + 1);
    for (auto _ : state)
    {
        fft.Forward(x.data(), re.data(), im.data());
        // Makes the compiler treat the results as read, so the stores of each run are not
        // optimized away.
        benchmark::ClobberMemory();
    }
}

void FloatInverse(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Mirren::Audio::DSP::Algorithm::CFloatRealFFT fft;
    fft.Init(n);
    const std::vector<float> x = Noise(n);
    std::vector<float> re(n / 2 + 1);
    std::vector<float> im(n / 2 + 1);
    // One untimed forward transform supplies the inverse with the spectrum of a real signal.
    fft.Forward(x.data(), re.data(), im.data());
    std::vector<float> y(n);
    for (auto _ : state)
    {
        fft.Inverse(y.data(), re.data(), im.data());
        benchmark::ClobberMemory();
    }
}

// FFTW's complex-to-real plan overwrites its input, so each run starts from a copy, as ours
// reads its spectrum without changing it.
void FloatInverseReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const size_t bins = static_cast<size_t>(n / 2 + 1);
    fftwf_complex* in = fftwf_alloc_complex(bins);
    // The master copy of the spectrum, which the plan never touches; only the other array is
    // handed to FFTW.
    fftwf_complex* spectrum = fftwf_alloc_complex(bins);
    float* out = fftwf_alloc_real(static_cast<size_t>(n));
    // FFTW_MEASURE runs trial transforms and overwrites the arrays while planning, so nothing may
    // be stored in them before this line.
    const fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, in, out, FFTW_MEASURE);
    // Two noise values per bin, one for the real and one for the imaginary part: 66 values for the
    // 33 bins of n = 64.
    const std::vector<float> noise = Noise(2 * bins);
    for (size_t k = 0; k < bins; ++k)
    {
        spectrum[k][0] = noise[2 * k];
        spectrum[k][1] = noise[2 * k + 1];
    }
    for (auto _ : state)
    {
        // An fftwf_complex is two adjacent floats, so the bins can be copied as one run of 2 *
        // bins floats.
        std::copy(&spectrum[0][0], &spectrum[0][0] + 2 * bins, &in[0][0]);
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    // Memory from FFTW's allocators has to go back through its own free function, not delete or
    // free.
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(spectrum);
    fftwf_free(in);
}

void FloatReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    float* in = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const std::vector<float> x = Noise(static_cast<size_t>(n));
    // Filled only after planning, which would have overwritten it. Once is enough, since an
    // out-of-place real-to-complex plan in one dimension leaves its input intact by default.
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

void TablesForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Work arrays sized from the length: for n = 64, ip has 8 + 2 = 10 entries and w has 32. They
    // live outside the loop, so what one call leaves in them is there for the next.
    std::vector<int> ip(static_cast<size_t>(std::sqrt(static_cast<double>(n))) + 2, 0);
    std::vector<double> w(static_cast<size_t>(n / 2));
    const std::vector<float> noise = Noise(static_cast<size_t>(n));
    // The noise is widened to double here, once, so that the timed copy below moves doubles only.
    const std::vector<double> x(noise.begin(), noise.end());
    std::vector<double> a(x);
    for (auto _ : state)
    {
        // The copy stands for FFTW's separate input array, which its transform leaves intact.
        std::copy(x.begin(), x.end(), a.begin());
        Mirren::Audio::DSP::Algorithm::RealFFTWithTables(n, 1, a.data(), ip.data(), w.data());
        benchmark::ClobberMemory();
    }
}

void DoubleReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    // The double-precision plan needs the fftw_ functions and buffers throughout; they cannot be
    // mixed with the fftwf_ ones. As in FloatReference, the input is filled after planning.
    const fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const std::vector<float> x = Noise(static_cast<size_t>(n));
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

void NoTablesForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> x = Noise(static_cast<size_t>(n));
    std::vector<float> a(x);
    for (auto _ : state)
    {
        // The transform works in the buffer it is given, so without this copy each run would start
        // from the previous run's output.
        std::copy(x.begin(), x.end(), a.begin());
        Mirren::Audio::DSP::Algorithm::RealFFTNoTables(n, 1, a.data());
        benchmark::ClobberMemory();
    }
}

// Registered once although the float, object and table-free columns all divide by it.
BENCHMARK(FloatReference)->Name(kObjectReference)->RangeMultiplier(4)->Range(kMinLength, kMaxLength);
BENCHMARK(ObjectForward<Mirren::Audio::DSP::Algorithm::CFloatRealFFT>)
    ->Name(kFloat)
    ->RangeMultiplier(4)
    ->Range(kMinLength, kMaxLength);
BENCHMARK(FloatInverseReference)
    ->Name(kFloatInverseReference)
    ->RangeMultiplier(4)
    ->Range(kMinLength, kMaxLength);
BENCHMARK(FloatInverse)->Name(kFloatInverse)->RangeMultiplier(4)->Range(kMinLength, kMaxLength);
BENCHMARK(ObjectForward<audiofft::OouraFFT>)
    ->Name(kObject)
    ->RangeMultiplier(4)
    ->Range(kMinLength, kMaxLength);
BENCHMARK(DoubleReference)->Name(kTablesReference)->RangeMultiplier(4)->Range(kMinLength, kMaxLength);
BENCHMARK(TablesForward)->Name(kTables)->RangeMultiplier(4)->Range(kMinLength, kMaxLength);
BENCHMARK(NoTablesForward)->Name(kNoTables)->RangeMultiplier(4)->Range(kMinLength, kMaxLength);

// Gives the name under which the library reports a run with one argument, such as
// "RealFFTNoTables/256".
std::string RunName(const char* name, int64_t n)
{
    return std::string(name) + "/" + std::to_string(n);
}

} // namespace

void PrintFFTRatios(const CRatioReporter& reporter)
{
    std::printf("\nForward real FFT time / FFTW time (1.0 = as fast as FFTW)\n");
    std::printf("  %8s %14s %14s %14s %14s %14s\n", "length", "float/fftwf", "floatInv/fftwf",
                "object/fftwf", "tables/fftw", "noTables/fftwf");
    // Must step through the same lengths as the registrations above, or the names built here match
    // no run.
    for (int64_t n = kMinLength; n <= kMaxLength; n *= 4)
    {
        // The ratios have to follow the order of the column titles printed above. The table column
        // alone divides by the double-precision reference, and the inverse column by the inverse
        // one.
        std::printf("  %8lld %14.2f %14.2f %14.2f %14.2f %14.2f\n", static_cast<long long>(n),
                    reporter.GetRatio(RunName(kFloat, n), RunName(kObjectReference, n)),
                    reporter.GetRatio(RunName(kFloatInverse, n),
                                      RunName(kFloatInverseReference, n)),
                    reporter.GetRatio(RunName(kObject, n), RunName(kObjectReference, n)),
                    reporter.GetRatio(RunName(kTables, n), RunName(kTablesReference, n)),
                    reporter.GetRatio(RunName(kNoTables, n), RunName(kObjectReference, n)));
    }
}

} // namespace AlgorithmBench
