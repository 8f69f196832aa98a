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

// The levels of a piece of count samples from its vector pass: running, the sum of its weighted
// magnitudes; bestTerm, the largest weighted magnitude less the fall times the sum up to it;
// largest, the largest magnitude; startPower, r^count.
[[nodiscard]] CPeakBlockFollower::CBlockLevels
PieceLevels(double level, const float* data, int32_t count, double releaseCoeff, double startPower,
            float running, float bestTerm, float largestMagnitude) noexcept
{
    const float fall = static_cast<float>(1.0 - releaseCoeff);
    const double rest = static_cast<double>(fall) * running;
    const double fromStart = startPower * level + rest;
    // Never above the largest value it follows nor below the last magnitude, whatever the
    // rounding of the sums: a level that sits on either comes out exact.
    const double ceiling = std::max(level, static_cast<double>(largestMagnitude));
    const double lastMagnitude = std::fabs(data[count - 1]);
    CPeakBlockFollower::CBlockLevels result;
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
            const int32_t sample = kPieceSamples - 1 - exponent;
            const float kept = weight < PeakBlockFollowerLocal::kSmallestWeight ? 0.0f : weight;
            weights[static_cast<size_t>(sample)] = kept;
            rowWeights[static_cast<size_t>((sample % 8) * 8 + sample / 8)] = kept;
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
        const CBlockLevels piece = count - start >= kPieceSamples
                                       ? RunWholePiece(result.level, data + start)
                                       : RunPiece(result.level, data + start, count - start);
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
    return PieceLevels(level, data, count, releaseCoeff, powers[static_cast<size_t>(count)],
                       running, bestTerm, largestMagnitude);
}

// The sums of the general pass run through the piece in order, and each of its steps spends
// most of its work on the running sums within a vector. Here lane i of the two vectors follows
// samples 8·i … 8·i + 7 instead, so that a row of eight samples costs one addition per vector;
// the sums of the lanes before each lane are added at the end. The same terms as the general
// pass, summed in another order: equal to within the rounding of single precision.
CPeakBlockFollower::CBlockLevels CPeakBlockFollower::RunWholePiece(double level,
                                                                   const float* data) const noexcept
{
    using namespace PeakBlockFollowerLocal;
    const float fall = static_cast<float>(1.0 - releaseCoeff);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 fallVector = _mm_set1_ps(fall);
    __m128 lowSums = _mm_setzero_ps();
    __m128 highSums = _mm_setzero_ps();
    __m128 lowBest = _mm_set1_ps(-HUGE_VALF);
    __m128 highBest = lowBest;
    __m128 largest = _mm_setzero_ps();
    const float* rowWeight = rowWeights.data();
    for (int32_t column = 0; column < 8; column += 4)
    {
        __m128 low[4];
        __m128 high[4];
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            low[lane] = _mm_and_ps(_mm_loadu_ps(data + 8 * lane + column), absMask);
            high[lane] = _mm_and_ps(_mm_loadu_ps(data + 32 + 8 * lane + column), absMask);
            largest = _mm_max_ps(largest, _mm_max_ps(low[lane], high[lane]));
        }
        _MM_TRANSPOSE4_PS(low[0], low[1], low[2], low[3]);
        _MM_TRANSPOSE4_PS(high[0], high[1], high[2], high[3]);
        for (int32_t row = 0; row < 4; ++row, rowWeight += 8)
        {
            const __m128 lowWeighted = _mm_mul_ps(low[row], _mm_load_ps(rowWeight));
            const __m128 highWeighted = _mm_mul_ps(high[row], _mm_load_ps(rowWeight + 4));
            lowSums = _mm_add_ps(lowSums, lowWeighted);
            highSums = _mm_add_ps(highSums, highWeighted);
            lowBest = _mm_max_ps(lowBest, _mm_sub_ps(lowWeighted, _mm_mul_ps(fallVector, lowSums)));
            highBest =
                _mm_max_ps(highBest, _mm_sub_ps(highWeighted, _mm_mul_ps(fallVector, highSums)));
        }
    }
    // Each lane's terms lack the fall times the sums of the lanes before it.
    const __m128 lowBefore = _mm_sub_ps(InclusiveSums(lowSums), lowSums);
    const __m128 lowTotal = LastLane(InclusiveSums(lowSums));
    const __m128 highInclusive = _mm_add_ps(InclusiveSums(highSums), lowTotal);
    const __m128 highBefore = _mm_sub_ps(highInclusive, highSums);
    lowBest = _mm_sub_ps(lowBest, _mm_mul_ps(fallVector, lowBefore));
    highBest = _mm_sub_ps(highBest, _mm_mul_ps(fallVector, highBefore));
    return PieceLevels(level, data, kPieceSamples, releaseCoeff,
                       powers[static_cast<size_t>(kPieceSamples)],
                       _mm_cvtss_f32(LastLane(highInclusive)),
                       HorizontalMax(_mm_max_ps(lowBest, highBest)), HorizontalMax(largest));
}

} // namespace Mirren::Audio::DSP::Algorithm
