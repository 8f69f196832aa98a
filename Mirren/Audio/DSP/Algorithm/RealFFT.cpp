// The two real transforms: one kernel set, fed by twiddles computed during the call in single
// precision or read from the caller's double tables.
#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFTKernels.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

using Detail::BitReverse;
using Detail::BitReverseWithTable;
using Detail::CTableTwiddles;
using Detail::RealPostProcess;
using Detail::RealPreProcess;
using Detail::SplitRadix;
using Detail::TComputedTwiddles;

// The recurrence of the real-stage weights restarts from exact values this often, as the
// complex stages do once per twiddle chunk.
constexpr size_t kWeightRestart = 64;

// Weights ½(1 − sin(2πk/n)) and ½cos(2πk/n), advanced by rotation, for k = 1, 2, … in turn.
class CComputedWeights
{
public:
    explicit CComputedWeights(size_t n)
        : step(static_cast<float>(2.0 * std::numbers::pi) / static_cast<float>(n)),
          stepCos(std::cos(step)), stepSin(std::sin(step))
    {
    }

    void operator()(size_t k, float& wkr, float& wki) noexcept
    {
        if (k == 1 || k % kWeightRestart == 0)
        {
            const float angle = step * static_cast<float>(k);
            c = std::cos(angle);
            s = std::sin(angle);
        }
        wkr = 0.5f - 0.5f * s;
        wki = 0.5f * c;
        const float nextC = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nextC;
    }

private:
    const float step;
    const float stepCos;
    const float stepSin;
    float c = 1.0f;
    float s = 0.0f;
};

// Weights read from the cosine table, which holds ½cos(2πi/(4·nc)) at i (except at 0), so a
// length below the one it was built for reads every (4·nc/n)-th entry.
class CTableWeights
{
public:
    CTableWeights(const double* table, size_t tableLength, size_t n)
        : table(table), tableLength(tableLength), stride(4 * tableLength / n)
    {
    }

    void operator()(size_t k, double& wkr, double& wki) const noexcept
    {
        const size_t i = k * stride;
        wkr = 0.5 - table[tableLength - i];
        wki = table[i];
    }

private:
    const double* table;
    size_t tableLength;
    size_t stride;
};

int Log2(size_t n) noexcept
{
    int bits = 0;
    while ((size_t{1} << bits) < n)
        ++bits;
    return bits;
}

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

// The packed forward transform around a complex one of n/2 points.
template<typename T, typename Complex, typename Weights>
void Forward(size_t n, T* a, Complex&& complexTransform, Weights& weights) noexcept
{
    if (n > 2)
    {
        complexTransform(false);
        if (n > 4)
            RealPostProcess(a, n, weights);
    }
    const T dc = a[0] + a[1];
    a[1] = a[0] - a[1];
    a[0] = dc;
}

template<typename T, typename Complex, typename Weights>
void Inverse(size_t n, T* a, Complex&& complexTransform, Weights& weights) noexcept
{
    const T nyquist = (a[0] - a[1]) / T(2);
    a[0] -= nyquist;
    a[1] = nyquist;
    if (n > 2)
    {
        if (n > 4)
            RealPreProcess(a, n, weights);
        complexTransform(true);
    }
}

} // namespace

void RealFFTNoTables(int n, int direction, float* a) noexcept
{
    const size_t length = static_cast<size_t>(n);
    const size_t points = length / 2;
    const TComputedTwiddles<float> twiddles;
    auto complexTransform = [&](bool isInverse) {
        SplitRadix(a, points, twiddles, isInverse);
        BitReverse(a, points);
    };
    CComputedWeights weights(length);
    if (direction >= 0)
        Forward(length, a, complexTransform, weights);
    else
        Inverse(length, a, complexTransform, weights);
}

void RealFFTWithTables(int n, int direction, double* a, int* ip, double* w) noexcept
{
    const size_t length = static_cast<size_t>(n);
    PrepareTables(length, ip, w);
    const size_t twiddleCount = static_cast<size_t>(ip[0]);
    const size_t points = length / 2;
    const CTableTwiddles twiddles(w, twiddleCount);
    auto complexTransform = [&](bool isInverse) {
        SplitRadix(a, points, twiddles, isInverse);
        if (twiddleCount / 2 > 4 && points >= 4)
            BitReverseWithTable(a, Log2(points), ip + 2, Log2(2 * twiddleCount) / 2);
        else
            BitReverse(a, points);
    };
    CTableWeights weights(w + twiddleCount, static_cast<size_t>(ip[1]), length);
    if (direction >= 0)
        Forward(length, a, complexTransform, weights);
    else
        Inverse(length, a, complexTransform, weights);
}

} // namespace Mirren::Audio::DSP::Algorithm
