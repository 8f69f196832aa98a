// The block-wise peak follower: the table of release powers and the vector pass. SSE2 is the
// x86-64 baseline, so no processor check is needed.
#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

namespace PeakBlockFollowerLocal
{

// Weights below this are 0, so that neither they nor their products with a sample go
// subnormal, which the processor computes slowly.
constexpr float kSmallestWeight = 1e-30f;
// The level is flushed as PeakEnvelopeProc flushes it.
constexpr double kSmallestLevel = 0x1p-1021;

[[nodiscard]] float HorizontalMax(__m128 v) noexcept
{
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(v);
}

// The running sums of the four lanes: lane i holds v_0 + … + v_i.
[[nodiscard]] __m128 InclusiveSums(__m128 v) noexcept
{
    v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
    return _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
}

[[nodiscard]] __m128 LastLane(__m128 v) noexcept
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
}

} // namespace PeakBlockFollowerLocal
} // namespace

CPeakBlockFollower::CPeakBlockFollower() noexcept
{
    SetReleaseCoeff(0.0);
}

void CPeakBlockFollower::SetReleaseCoeff(double coeff) noexcept
{
    if (coeff == releaseCoeff)
        return;
    releaseCoeff = coeff;
    double power = 1.0;
    for (int32_t exponent = 0; exponent <= kPieceSamples; ++exponent)
    {
        powers[static_cast<size_t>(exponent)] = power;
        if (exponent < kPieceSamples)
        {
            const auto weight = static_cast<float>(power);
            weights[static_cast<size_t>(kPieceSamples - 1 - exponent)] =
                weight < PeakBlockFollowerLocal::kSmallestWeight ? 0.0f : weight;
        }
        power *= coeff;
    }
}

double CPeakBlockFollower::PowerOf(int32_t exponent) const noexcept
{
    double power = 1.0;
    for (; exponent > kPieceSamples; exponent -= kPieceSamples)
        power *= powers[kPieceSamples];
    return power * powers[static_cast<size_t>(std::max(exponent, 0))];
}

CPeakBlockFollower::CBlockLevels CPeakBlockFollower::Run(double level, const float* data,
                                                         int32_t count) const noexcept
{
    CBlockLevels result;
    result.level = level;
    for (int32_t start = 0; start < count; start += kPieceSamples)
    {
        const CBlockLevels piece =
            RunPiece(result.level, data + start, std::min(count - start, kPieceSamples));
        if (start == 0)
            result.firstLevel = piece.firstLevel;
        result.level = piece.level;
        result.maxLevel = std::max(result.maxLevel, piece.maxLevel);
        result.maxMagnitude = std::max(result.maxMagnitude, piece.maxMagnitude);
    }
    return result;
}

CPeakBlockFollower::CBlockLevels CPeakBlockFollower::RunSilence(double level,
                                                                int32_t count) const noexcept
{
    CBlockLevels result;
    result.level = level;
    if (count <= 0)
        return result;
    result.firstLevel = level * releaseCoeff;
    result.level = level * PowerOf(count);
    if (result.level < PeakBlockFollowerLocal::kSmallestLevel)
        result.level = 0.0;
    if (result.firstLevel < PeakBlockFollowerLocal::kSmallestLevel)
        result.firstLevel = 0.0;
    result.maxLevel = result.firstLevel;
    return result;
}

CPeakBlockFollower::CBlockLevels CPeakBlockFollower::RunPiece(double level, const float* data,
                                                              int32_t count) const noexcept
{
    using namespace PeakBlockFollowerLocal;
    const float fall = static_cast<float>(1.0 - releaseCoeff);
    const float* weight = weights.data() + (kPieceSamples - count);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 fallVector = _mm_set1_ps(fall);
    __m128 sum = _mm_setzero_ps();
    __m128 best = _mm_set1_ps(-HUGE_VALF);
    __m128 largest = _mm_setzero_ps();
    int32_t index = 0;
    // Two vectors per step: the running sum is the only value carried from step to step, and
    // it takes one addition per step; every other operation is independent.
    for (; index + 8 <= count; index += 8)
    {
        const __m128 first = _mm_and_ps(_mm_loadu_ps(data + index), absMask);
        const __m128 second = _mm_and_ps(_mm_loadu_ps(data + index + 4), absMask);
        largest = _mm_max_ps(largest, _mm_max_ps(first, second));
        const __m128 firstWeighted = _mm_mul_ps(first, _mm_loadu_ps(weight + index));
        const __m128 secondWeighted = _mm_mul_ps(second, _mm_loadu_ps(weight + index + 4));
        const __m128 firstSums = InclusiveSums(firstWeighted);
        const __m128 secondSums = _mm_add_ps(InclusiveSums(secondWeighted), LastLane(firstSums));
        const __m128 firstRunning = _mm_add_ps(sum, firstSums);
        const __m128 secondRunning = _mm_add_ps(sum, secondSums);
        best = _mm_max_ps(best, _mm_sub_ps(firstWeighted, _mm_mul_ps(fallVector, firstRunning)));
        best = _mm_max_ps(best, _mm_sub_ps(secondWeighted, _mm_mul_ps(fallVector, secondRunning)));
        sum = _mm_add_ps(sum, LastLane(secondSums));
    }
    float running = _mm_cvtss_f32(sum);
    float bestTerm = HorizontalMax(best);
    float largestMagnitude = HorizontalMax(largest);
    for (; index < count; ++index)
    {
        const float magnitude = std::fabs(data[index]);
        largestMagnitude = std::max(largestMagnitude, magnitude);
        const float weighted = magnitude * weight[index];
        running += weighted;
        bestTerm = std::max(bestTerm, weighted - fall * running);
    }

    const double rest = static_cast<double>(fall) * running;
    const double fromStart = powers[static_cast<size_t>(count)] * level + rest;
    // Never above the largest value it follows nor below the last magnitude, whatever the
    // rounding of the sums: a level that sits on either comes out exact.
    const double ceiling = std::max(level, static_cast<double>(largestMagnitude));
    const double lastMagnitude = std::fabs(data[count - 1]);
    CBlockLevels result;
    result.level = std::max(std::min(std::max(fromStart, rest + bestTerm), ceiling), lastMagnitude);
    if (result.level < kSmallestLevel)
        result.level = 0.0;
    const double firstMagnitude = std::fabs(data[0]);
    result.firstLevel =
        std::max(firstMagnitude, releaseCoeff * level + (1.0 - releaseCoeff) * firstMagnitude);
    if (result.firstLevel < kSmallestLevel)
        result.firstLevel = 0.0;
    result.maxLevel = std::max(result.firstLevel, static_cast<double>(largestMagnitude));
    result.maxMagnitude = largestMagnitude;
    return result;
}

} // namespace Mirren::Audio::DSP::Algorithm
