// The float real FFT's set-up: the choice of kernels, the factor tables of a length, and the
// short lengths, which run through the table-free transform.
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

// The shortest lengths of 4 and 8 lanes: L = m/lanes must hold a vector of points.
constexpr size_t kMinSse2Size = 32;
constexpr size_t kMinAvx2Size = 128;
constexpr size_t kAlignFloats = 8;

bool HasAvx2AndFma() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

size_t RoundUp(size_t count) noexcept
{
    return (count + kAlignFloats - 1) / kAlignFloats * kAlignFloats;
}

// Floats of the stage factors of an L-point lane transform, in the plan's order.
size_t StageFactorCount(size_t lanePoints) noexcept
{
    size_t count = 0;
    size_t nn = lanePoints;
    if ((__builtin_ctzll(nn) & 1) != 0)
    {
        count += nn;
        nn /= 2;
    }
    for (; nn >= 4; nn /= 4)
        count += 6 * (nn / 4);
    return count;
}

// e^(−2πi·numerator/denominator) into re and im, computed in double precision.
void Factor(size_t numerator, size_t denominator, float& re, float& im) noexcept
{
    const double angle =
        -2.0 * std::numbers::pi * static_cast<double>(numerator) / static_cast<double>(denominator);
    re = static_cast<float>(std::cos(angle));
    im = static_cast<float>(std::sin(angle));
}

void FillStageFactors(size_t lanePoints, float* f) noexcept
{
    size_t nn = lanePoints;
    if ((__builtin_ctzll(nn) & 1) != 0)
    {
        for (size_t p = 0; p < nn / 2; ++p, f += 2)
            Factor(p, nn, f[0], f[1]);
        nn /= 2;
    }
    for (; nn >= 4; nn /= 4)
    {
        for (size_t p = 0; p < nn / 4; ++p, f += 6)
        {
            Factor(p, nn, f[0], f[1]);
            Factor(2 * p, nn, f[2], f[3]);
            Factor(3 * p, nn, f[4], f[5]);
        }
    }
}

} // namespace

void CFloatRealFFT::Init(size_t newSize)
{
    if (newSize == size)
        return;
    size = newSize;
    kernels = nullptr;
    plan = Detail::CFloatFFTPlan{};
    storage.clear();
    if (size < kMinSse2Size)
    {
        // The table-free transform works in place on a copy of the samples.
        storage.assign(size, 0.0f);
        return;
    }
    if (allowed == EFloatFFTKernels::kWidest && HasAvx2AndFma())
    {
        kernels = size >= kMinAvx2Size ? &Detail::GetAvx2FloatFFTKernels()
                                       : &Detail::GetAvx2NarrowFloatFFTKernels();
    }
    else
    {
        kernels = &Detail::GetSse2FloatFFTKernels();
    }
    BuildTables();
}

void CFloatRealFFT::BuildTables()
{
    const size_t lanes = kernels->lanes;
    const size_t m = size / 2;
    const size_t lanePoints = m / lanes;
    const size_t stageCount = RoundUp(StageFactorCount(lanePoints));
    const size_t laneCount = 2 * m;
    const size_t halfCount = 2 * m;
    const size_t workCount = RoundUp(2 * (m + lanes));
    storage.assign(kAlignFloats + stageCount + laneCount + halfCount + 2 * workCount, 0.0f);
    const uintptr_t address = reinterpret_cast<uintptr_t>(storage.data());
    const size_t skip = (kAlignFloats - (address / sizeof(float)) % kAlignFloats) % kAlignFloats;
    float* next = storage.data() + skip;
    plan.n = size;
    plan.m = m;
    plan.lanes = lanes;
    plan.lanePoints = lanePoints;

    FillStageFactors(lanePoints, next);
    plan.stageFactors = next;
    next += stageCount;

    for (size_t k1 = 0; k1 < lanePoints; ++k1)
        for (size_t lane = 0; lane < lanes; ++lane)
            Factor(lane * k1, m, next[2 * lanes * k1 + lane], next[2 * lanes * k1 + lanes + lane]);
    plan.laneFactors = next;
    next += laneCount;

    for (size_t k = 0; k < m; ++k)
    {
        Factor(k, size, next[k], next[m + k]);
        next[k] *= 0.5f;
        next[m + k] *= 0.5f;
    }
    plan.halfFactors = next;
    next += halfCount;

    plan.work[0] = next;
    plan.work[1] = next + workCount;
}

void CFloatRealFFT::Forward(const float* data, float* re, float* im) noexcept
{
    if (kernels != nullptr)
    {
        kernels->forward(plan, data, re, im);
        return;
    }
    if (size < 2)
        return;
    // The packed layout: DC and Nyquist first, then Re X[k] and −Im X[k].
    float* a = storage.data();
    for (size_t j = 0; j < size; ++j)
        a[j] = data[j];
    RealFFTNoTables(static_cast<int>(size), 1, a);
    const size_t half = size / 2;
    re[0] = a[0];
    im[0] = 0.0f;
    re[half] = a[1];
    im[half] = 0.0f;
    for (size_t k = 1; k < half; ++k)
    {
        re[k] = a[2 * k];
        im[k] = -a[2 * k + 1];
    }
}

void CFloatRealFFT::Inverse(float* data, const float* re, const float* im) noexcept
{
    if (kernels != nullptr)
    {
        kernels->inverse(plan, re, im, data);
        return;
    }
    if (size < 2)
        return;
    float* a = storage.data();
    const size_t half = size / 2;
    a[0] = re[0];
    a[1] = re[half];
    for (size_t k = 1; k < half; ++k)
    {
        a[2 * k] = re[k];
        a[2 * k + 1] = -im[k];
    }
    RealFFTNoTables(static_cast<int>(size), -1, a);
    // The table-free inverse returns n/2 times the signal.
    const float scale = 2.0f / static_cast<float>(size);
    for (size_t j = 0; j < size; ++j)
        data[j] = a[j] * scale;
}

} // namespace Mirren::Audio::DSP::Algorithm
