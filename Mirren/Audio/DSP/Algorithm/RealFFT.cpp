// The two real transforms: one kernel set, fed by twiddles computed during the call in single
// precision or read from the caller's double tables.
#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFTKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

using Detail::CComputedTwiddles;
using Detail::CTableTwiddles;
using Detail::kChunkWeights;
using Detail::Log2;
using Detail::TComplexVector;

// Twiddles of a stage of 8·h points (h = its table length / 2) from the formulas, δ = π/(4h).
void BuildFirstTwiddles(double* w, size_t h) noexcept
{
    const double delta = (std::numbers::pi / 4.0) / static_cast<double>(h);
    w[0] = 1.0;
    w[1] = std::cos(std::numbers::pi / 4.0);
    if (h == 4)
    {
        w[2] = std::cos(2.0 * delta);
        w[3] = std::sin(2.0 * delta);
    }
    else if (h > 4)
    {
        w[2] = 0.5 / std::cos(2.0 * delta);
        w[3] = 0.5 / std::cos(6.0 * delta);
        for (size_t j = 4; j < h; j += 4)
        {
            const double angle = delta * static_cast<double>(j);
            w[j] = std::cos(angle);
            w[j + 1] = std::sin(angle);
            w[j + 2] = std::cos(3.0 * angle);
            w[j + 3] = -std::sin(3.0 * angle);
        }
    }
}

// The table of half the length, taken from the one before it (prev, 2h entries): doubling δ
// picks every second group of the previous table.
void BuildHalvedTwiddles(double* w, const double* prev, size_t h) noexcept
{
    w[0] = 1.0;
    w[1] = prev[1];
    if (h == 4)
    {
        w[2] = prev[4];
        w[3] = prev[5];
    }
    else if (h > 4)
    {
        w[2] = 0.5 / prev[4];
        w[3] = 0.5 / prev[6];
        for (size_t j = 4; j < h; j += 4)
        {
            w[j] = prev[2 * j];
            w[j + 1] = prev[2 * j + 1];
            w[j + 2] = prev[2 * j + 2];
            w[j + 3] = prev[2 * j + 3];
        }
    }
}

// The index table belongs to the tables' documented contents, which other holders of them may
// read; the permutation here works tile by tile without it (RealFFTPermutation.h).
void BuildBitReversalTable(size_t twiddleCount, int* table) noexcept
{
    const int bits = Log2(2 * twiddleCount) / 2;
    for (size_t x = 0; x < (size_t{1} << bits); ++x)
    {
        size_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((x >> b) & 1u) << (bits - 1 - b);
        table[x] = static_cast<int>(reversed);
    }
}

void BuildTwiddleTable(size_t twiddleCount, int* ip, double* w) noexcept
{
    ip[0] = static_cast<int>(twiddleCount);
    ip[1] = 1;
    if (twiddleCount <= 2)
        return;
    size_t h = twiddleCount / 2;
    BuildFirstTwiddles(w, h);
    double* prev = w;
    double* next = w + h;
    for (h /= 2; h >= 2; h /= 2)
    {
        BuildHalvedTwiddles(next, prev, h);
        prev = next;
        next += h;
    }
    if (twiddleCount / 2 > 4)
        BuildBitReversalTable(twiddleCount, ip + 2);
}

void BuildCosineTable(size_t count, int* ip, double* c) noexcept
{
    ip[1] = static_cast<int>(count);
    if (count <= 1)
        return;
    const size_t half = count / 2;
    const double delta = (std::numbers::pi / 4.0) / static_cast<double>(half);
    c[0] = std::cos(std::numbers::pi / 4.0);
    c[half] = 0.5 * c[0];
    for (size_t j = 1; j < half; ++j)
    {
        const double angle = delta * static_cast<double>(j);
        c[j] = 0.5 * std::cos(angle);
        c[count - j] = 0.5 * std::sin(angle);
    }
}

// Builds what the length needs and the tables lack; both rebuild together.
void PrepareTables(size_t n, int* ip, double* w) noexcept
{
    size_t twiddleCount = static_cast<size_t>(ip[0]);
    if (n > 4 * twiddleCount)
    {
        twiddleCount = n / 4;
        BuildTwiddleTable(twiddleCount, ip, w);
    }
    if (n > 4 * static_cast<size_t>(ip[1]))
        BuildCosineTable(n / 4, ip, w + twiddleCount);
}

// Bins k and n/2 − k of the real stage; the pre-processing uses the conjugate weight.
template<typename T, bool IsPre>
void RealPair(T* a, size_t half, size_t k, T wkr, T wki) noexcept
{
    T* zk = a + 2 * k;
    T* zm = a + 2 * (half - k);
    const T signedWki = IsPre ? -wki : wki;
    const T dr = zk[0] - zm[0];
    const T di = zk[1] + zm[1];
    const T tr = wkr * dr - signedWki * di;
    const T ti = wkr * di + signedWki * dr;
    zk[0] -= tr;
    zk[1] -= ti;
    zm[0] += tr;
    zm[1] -= ti;
}

// The real stage of a transform of n > 4 samples: the n/2-point complex transform of the even
// and odd samples packed as (re, im) becomes the spectrum of the real signal (post-processing),
// or back, up to the factor 2 of the DC pair, which the caller handles (pre-processing). Bins k
// and n/2 − k combine with the weight ½(1 − sin(2πk/n)) + i·½cos(2πk/n), for 1 ≤ k < n/4.
template<typename T, bool IsPre, typename Supply>
void RealStage(T* a, size_t n, const Supply& supply) noexcept
{
    using CV = TComplexVector<T>;
    using V = typename CV::V;
    const size_t half = n / 2;
    const size_t quarter = n / 4;
    // With two points a register, bin 1 goes alone, so that the register pairs that follow
    // end just before the middle bin; the first run of weights is one bin shorter, so that
    // every later run starts on an even bin.
    constexpr size_t kAlone = CV::kLanes - 1;
    T wr[kChunkWeights];
    T wi[kChunkWeights];
    size_t k = 1;
    while (k < quarter)
    {
        const size_t alone = k == 1 ? kAlone : 0;
        const size_t count = std::min(kChunkWeights - alone, quarter - k);
        supply.Weights(n, k, count, wr, wi);
        if (alone != 0)
            RealPair<T, IsPre>(a, half, k, wr[0], wi[0]);
        for (size_t i = alone; i < count; i += CV::kLanes)
        {
            const size_t first = k + i;
            T* pk = a + 2 * first;
            // The partner bins, highest first, reversed into the order of pk's.
            T* pm = a + 2 * (half - first - (CV::kLanes - 1));
            V re;
            V im;
            CV::template MakeFactor<IsPre>(wr + i, wi + i, re, im);
            const V zk = CV::Load(pk);
            const V zm = CV::Reverse(CV::Load(pm));
            const V t = CV::Mul(CV::Sub(zk, CV::Conj(zm)), re, im);
            CV::Store(pk, CV::Sub(zk, t));
            CV::Store(pm, CV::Reverse(CV::Add(zm, CV::Conj(t))));
        }
        k += count;
    }
}

// The packed forward transform around a complex one of n/2 points.
template<typename T, typename Supply>
void Forward(size_t n, T* a, const Supply& supply) noexcept
{
    if (n > 2)
    {
        Detail::ComplexTransform<T, false>(a, n / 2, supply);
        if (n > 4)
            RealStage<T, false>(a, n, supply);
    }
    const T dc = a[0] + a[1];
    a[1] = a[0] - a[1];
    a[0] = dc;
}

template<typename T, typename Supply>
void Inverse(size_t n, T* a, const Supply& supply) noexcept
{
    const T nyquist = (a[0] - a[1]) / T(2);
    a[0] -= nyquist;
    a[1] = nyquist;
    if (n > 2)
    {
        if (n > 4)
            RealStage<T, true>(a, n, supply);
        Detail::ComplexTransform<T, true>(a, n / 2, supply);
    }
}

} // namespace

void RealFFTNoTables(int n, int direction, float* a) noexcept
{
    const size_t length = static_cast<size_t>(n);
    const CComputedTwiddles supply;
    if (direction >= 0)
        Forward(length, a, supply);
    else
        Inverse(length, a, supply);
}

void RealFFTWithTables(int n, int direction, double* a, int* ip, double* w) noexcept
{
    const size_t length = static_cast<size_t>(n);
    PrepareTables(length, ip, w);
    const size_t twiddleCount = static_cast<size_t>(ip[0]);
    const CTableTwiddles supply(w, twiddleCount, w + twiddleCount, static_cast<size_t>(ip[1]));
    if (direction >= 0)
        Forward(length, a, supply);
    else
        Inverse(length, a, supply);
}

} // namespace Mirren::Audio::DSP::Algorithm
