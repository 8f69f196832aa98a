// The block-wise peak follower: the table of release powers and the vector passes, SSE2 (the
// x86-64 baseline) and AVX2 where the processor has it.
#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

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

// What a length's vector pass leaves for its levels: running, the sum of its weighted magnitudes;
// bestTerm, the largest weighted magnitude less the fall times the sum up to it; largest, the
// largest magnitude.
struct CLengthSums
{
    float running;
    float bestTerm;
    float largest;
};

// RT: result, the levels up to a length, carried over the length of count samples from its sums;
// startPower is r^count. Only this step waits for the level before it: the sums of every length
// of a block are independent, so the processor works on the next length's sums meanwhile.
[[gnu::always_inline]] inline void AddLength(CPeakBlockFollower::CBlockLevels& result, bool isFirst,
                                             const float* data, int32_t count, double releaseCoeff,
                                             double startPower, const CLengthSums& sums) noexcept
{
    const double level = result.level;
    const float fall = static_cast<float>(1.0 - releaseCoeff);
    const double rest = static_cast<double>(fall) * sums.running;
    const double fromStart = startPower * level + rest;
    // Never above the largest value it follows nor below the last magnitude, whatever the
    // rounding of the sums: a level that sits on either comes out exact.
    const double ceiling = std::max(level, static_cast<double>(sums.largest));
    const double lastMagnitude = std::fabs(data[count - 1]);
    double nextLevel =
        std::max(std::min(std::max(fromStart, rest + sums.bestTerm), ceiling), lastMagnitude);
    if (nextLevel < kSmallestLevel)
        nextLevel = 0.0;
    // The level after each length's first sample is among the levels the block passes through.
    const double firstMagnitude = std::fabs(data[0]);
    double firstLevel =
        std::max(firstMagnitude, releaseCoeff * level + (1.0 - releaseCoeff) * firstMagnitude);
    if (firstLevel < kSmallestLevel)
        firstLevel = 0.0;
    if (isFirst)
        result.firstLevel = firstLevel;
    result.level = nextLevel;
    result.maxLevel =
        std::max(result.maxLevel, std::max(firstLevel, static_cast<double>(sums.largest)));
    result.maxMagnitude = std::max(result.maxMagnitude, sums.largest);
}

// RT: the general pass over 1 to kPieceSamples samples, weight pointing at the weights of the
// first: the sums run through the samples in order.
[[gnu::always_inline]] inline CLengthSums PartialSums(const float* data, int32_t count,
                                                      const float* weight, float fall) noexcept
{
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
    CLengthSums sums{_mm_cvtss_f32(sum), HorizontalMax(best), HorizontalMax(largest)};
    for (; index < count; ++index)
    {
        const float magnitude = std::fabs(data[index]);
        sums.largest = std::max(sums.largest, magnitude);
        const float weighted = magnitude * weight[index];
        sums.running += weighted;
        sums.bestTerm = std::max(sums.bestTerm, weighted - fall * sums.running);
    }
    return sums;
}

// The sums of the general pass run through the length in order, and each of its steps spends
// most of its work on the running sums within a vector. A whole length instead has lane i of
// eight follow samples 8·i … 8·i + 7, so that a row of eight samples costs one addition per
// lane; the sums of the lanes before each lane are added at the end. The same terms as the
// general pass, summed in another order: equal to within the rounding of single precision.

// RT: a whole length's sums from the eight lanes' sums, best terms (each lacking the fall times
// the sums of the lanes before it) and largest magnitudes, lanes 0 to 3 in the low vectors.
[[gnu::always_inline]] inline CLengthSums CombineLanes(__m128 lowSums, __m128 highSums,
                                                       __m128 lowBest, __m128 highBest,
                                                       __m128 largest, __m128 fallVector) noexcept
{
    const __m128 lowBefore = _mm_sub_ps(InclusiveSums(lowSums), lowSums);
    const __m128 lowTotal = LastLane(InclusiveSums(lowSums));
    const __m128 highInclusive = _mm_add_ps(InclusiveSums(highSums), lowTotal);
    const __m128 highBefore = _mm_sub_ps(highInclusive, highSums);
    lowBest = _mm_sub_ps(lowBest, _mm_mul_ps(fallVector, lowBefore));
    highBest = _mm_sub_ps(highBest, _mm_mul_ps(fallVector, highBefore));
    return {_mm_cvtss_f32(LastLane(highInclusive)), HorizontalMax(_mm_max_ps(lowBest, highBest)),
            HorizontalMax(largest)};
}

// RT: a whole length in two vectors of four lanes; rowWeights as CPeakBlockFollower keeps them.
[[gnu::always_inline]] inline CLengthSums WholeSums(const float* data, const float* rowWeight,
                                                    float fall) noexcept
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 fallVector = _mm_set1_ps(fall);
    __m128 lowSums = _mm_setzero_ps();
    __m128 highSums = _mm_setzero_ps();
    __m128 lowBest = _mm_set1_ps(-HUGE_VALF);
    __m128 highBest = lowBest;
    __m128 largest = _mm_setzero_ps();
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
    return CombineLanes(lowSums, highSums, lowBest, highBest, largest, fallVector);
}

// RT: four samples from low in the low half and four from high in the high half.
__attribute__((target("avx2"), always_inline)) inline __m256 LoadHalves(const float* low,
                                                                        const float* high) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

// RT: _MM_TRANSPOSE4_PS on each half of four vectors at once.
__attribute__((target("avx2"), always_inline)) inline void
TransposeHalves(__m256& row0, __m256& row1, __m256& row2, __m256& row3) noexcept
{
    const __m256 low01 = _mm256_unpacklo_ps(row0, row1);
    const __m256 low23 = _mm256_unpacklo_ps(row2, row3);
    const __m256 high01 = _mm256_unpackhi_ps(row0, row1);
    const __m256 high23 = _mm256_unpackhi_ps(row2, row3);
    row0 = _mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(1, 0, 1, 0));
    row1 = _mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 2, 3, 2));
    row2 = _mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(1, 0, 1, 0));
    row3 = _mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(3, 2, 3, 2));
}

// RT: WholeSums with its low and high vectors as the halves of one: the same operations on
// each lane in the same order, so the same bits, in half the instructions. The largest
// magnitude is taken on the halves as WholeSums takes it, so that even a NaN sample leaves the
// same result.
__attribute__((target("avx2"), always_inline)) inline CLengthSums
WholeSumsAvx2(const float* data, const float* rowWeight, float fall) noexcept
{
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 fallVector = _mm256_set1_ps(fall);
    __m256 sums = _mm256_setzero_ps();
    __m256 best = _mm256_set1_ps(-HUGE_VALF);
    __m128 largest = _mm_setzero_ps();
    for (int32_t column = 0; column < 8; column += 4)
    {
        __m256 rows[4];
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            rows[lane] = _mm256_and_ps(
                LoadHalves(data + 8 * lane + column, data + 32 + 8 * lane + column), absMask);
            largest = _mm_max_ps(largest, _mm_max_ps(_mm256_castps256_ps128(rows[lane]),
                                                     _mm256_extractf128_ps(rows[lane], 1)));
        }
        TransposeHalves(rows[0], rows[1], rows[2], rows[3]);
        for (int32_t row = 0; row < 4; ++row, rowWeight += 8)
        {
            const __m256 weighted = _mm256_mul_ps(rows[row], _mm256_loadu_ps(rowWeight));
            sums = _mm256_add_ps(sums, weighted);
            best = _mm256_max_ps(best, _mm256_sub_ps(weighted, _mm256_mul_ps(fallVector, sums)));
        }
    }
    return CombineLanes(_mm256_castps256_ps128(sums), _mm256_extractf128_ps(sums, 1),
                        _mm256_castps256_ps128(best), _mm256_extractf128_ps(best, 1), largest,
                        _mm256_castps256_ps128(fallVector));
}

// The sums of two lengths, the first's in lane 0 and the second's in lane 1.
struct CPairSums
{
    __m128 running;
    __m128 bestTerm;
    __m128 largest;
};

// RT: lane of each of the pair's sums.
template<int lane>
[[gnu::always_inline]] inline CLengthSums LengthOf(const CPairSums& sums) noexcept
{
    constexpr int kShuffle = _MM_SHUFFLE(lane, lane, lane, lane);
    return {_mm_cvtss_f32(_mm_shuffle_ps(sums.running, sums.running, kShuffle)),
            _mm_cvtss_f32(_mm_shuffle_ps(sums.bestTerm, sums.bestTerm, kShuffle)),
            _mm_cvtss_f32(_mm_shuffle_ps(sums.largest, sums.largest, kShuffle))};
}

// RT: the running sums of the four lanes of each half, as InclusiveSums takes them.
__attribute__((target("avx2"), always_inline)) inline __m256 InclusiveSumsHalves(__m256 v) noexcept
{
    v = _mm256_add_ps(v, _mm256_castsi256_ps(_mm256_slli_si256(_mm256_castps_si256(v), 4)));
    return _mm256_add_ps(v, _mm256_castsi256_ps(_mm256_slli_si256(_mm256_castps_si256(v), 8)));
}

__attribute__((target("avx2"), always_inline)) inline __m256 LastLaneHalves(__m256 v) noexcept
{
    return _mm256_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
}

// RT: HorizontalMax on each half, the result in each half's first lane.
__attribute__((target("avx2"), always_inline)) inline __m256 HorizontalMaxHalves(__m256 v) noexcept
{
    v = _mm256_max_ps(v, _mm256_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_max_ps(v, _mm256_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
}

// RT: WholeSums of two whole lengths at once, first's in the low halves and second's in the high
// halves: each half does WholeSums' operations in its order, so each length gets WholeSums' bits.
// Unlike WholeSumsAvx2 nothing crosses the halves until the end: the largest magnitudes and the
// sums of the lanes before each lane stay within a half, and two independent lengths fill each
// other's waits.
__attribute__((target("avx2"), always_inline)) inline CPairSums
PairSumsAvx2(const float* first, const float* second, const float* pairRowWeight,
             float fall) noexcept
{
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 fallVector = _mm256_set1_ps(fall);
    __m256 lowSums = _mm256_setzero_ps();
    __m256 highSums = _mm256_setzero_ps();
    __m256 lowBest = _mm256_set1_ps(-HUGE_VALF);
    __m256 highBest = lowBest;
    __m256 largest = _mm256_setzero_ps();
    for (int32_t column = 0; column < 8; column += 4)
    {
        __m256 low[4];
        __m256 high[4];
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            const int32_t offset = 8 * lane + column;
            low[lane] = _mm256_and_ps(LoadHalves(first + offset, second + offset), absMask);
            high[lane] =
                _mm256_and_ps(LoadHalves(first + 32 + offset, second + 32 + offset), absMask);
            largest = _mm256_max_ps(largest, _mm256_max_ps(low[lane], high[lane]));
        }
        TransposeHalves(low[0], low[1], low[2], low[3]);
        TransposeHalves(high[0], high[1], high[2], high[3]);
        for (int32_t row = 0; row < 4; ++row, pairRowWeight += 16)
        {
            const __m256 lowWeighted = _mm256_mul_ps(low[row], _mm256_load_ps(pairRowWeight));
            const __m256 highWeighted = _mm256_mul_ps(high[row], _mm256_load_ps(pairRowWeight + 8));
            lowSums = _mm256_add_ps(lowSums, lowWeighted);
            highSums = _mm256_add_ps(highSums, highWeighted);
            lowBest = _mm256_max_ps(lowBest,
                                    _mm256_sub_ps(lowWeighted, _mm256_mul_ps(fallVector, lowSums)));
            highBest = _mm256_max_ps(
                highBest, _mm256_sub_ps(highWeighted, _mm256_mul_ps(fallVector, highSums)));
        }
    }
    // CombineLanes on each half.
    const __m256 lowBefore = _mm256_sub_ps(InclusiveSumsHalves(lowSums), lowSums);
    const __m256 lowTotal = LastLaneHalves(InclusiveSumsHalves(lowSums));
    const __m256 highInclusive = _mm256_add_ps(InclusiveSumsHalves(highSums), lowTotal);
    const __m256 highBefore = _mm256_sub_ps(highInclusive, highSums);
    lowBest = _mm256_sub_ps(lowBest, _mm256_mul_ps(fallVector, lowBefore));
    highBest = _mm256_sub_ps(highBest, _mm256_mul_ps(fallVector, highBefore));
    const __m256 running = LastLaneHalves(highInclusive);
    const __m256 bestTerm = HorizontalMaxHalves(_mm256_max_ps(lowBest, highBest));
    largest = HorizontalMaxHalves(largest);
    // Lane 0 of each half, side by side.
    return {_mm_unpacklo_ps(_mm256_castps256_ps128(running), _mm256_extractf128_ps(running, 1)),
            _mm_unpacklo_ps(_mm256_castps256_ps128(bestTerm), _mm256_extractf128_ps(bestTerm, 1)),
            _mm_unpacklo_ps(_mm256_castps256_ps128(largest), _mm256_extractf128_ps(largest, 1))};
}

// The tables a block reads.
struct CTables
{
    double releaseCoeff;
    // r^kPieceSamples.
    double lengthPower;
    const float* weights;
    const float* rowWeights;
    const float* pairRowWeights;
    const double* powers;
};

// The view of a follower's stored tables at releaseCoeff that a block reads.
template <typename TStored>
[[nodiscard]] CTables ViewTables(double releaseCoeff, const TStored& stored) noexcept
{
    return {releaseCoeff,
            stored.powers[CPeakBlockFollower::kPieceSamples],
            stored.weights.data(),
            stored.rowWeights.data(),
            stored.pairRowWeights.data(),
            stored.powers.data()};
}

// RT: the samples past the block's last whole length, if any.
[[gnu::always_inline]] inline void AddRest(CPeakBlockFollower::CBlockLevels& result,
                                           const CTables& tables, const float* data, int32_t count,
                                           int32_t wholeSamples) noexcept
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    const int32_t rest = count - wholeSamples;
    if (rest == 0)
        return;
    const float fall = static_cast<float>(1.0 - tables.releaseCoeff);
    const CLengthSums sums =
        PartialSums(data + wholeSamples, rest, tables.weights + (kLength - rest), fall);
    AddLength(result, wholeSamples == 0, data + wholeSamples, rest, tables.releaseCoeff,
              tables.powers[rest], sums);
}

// RT: count samples (more than 0) through the SSE2 pass.
CPeakBlockFollower::CBlockLevels RunBaseline(const CTables& tables, double level, const float* data,
                                             int32_t count) noexcept
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    CPeakBlockFollower::CBlockLevels result;
    result.level = level;
    const float fall = static_cast<float>(1.0 - tables.releaseCoeff);
    const int32_t wholeSamples = count - count % kLength;
    for (int32_t start = 0; start < wholeSamples; start += kLength)
    {
        const CLengthSums sums = WholeSums(data + start, tables.rowWeights, fall);
        AddLength(result, start == 0, data + start, kLength, tables.releaseCoeff,
                  tables.lengthPower, sums);
    }
    AddRest(result, tables, data, count, wholeSamples);
    return result;
}

// RT: the same through the AVX2 pass, for a processor that has it.
__attribute__((target("avx2"))) CPeakBlockFollower::CBlockLevels
RunAvx2(const CTables& tables, double level, const float* data, int32_t count) noexcept
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    CPeakBlockFollower::CBlockLevels result;
    result.level = level;
    const float fall = static_cast<float>(1.0 - tables.releaseCoeff);
    const int32_t wholeSamples = count - count % kLength;
    int32_t start = 0;
    for (; start + 2 * kLength <= wholeSamples; start += 2 * kLength)
    {
        const CPairSums sums =
            PairSumsAvx2(data + start, data + start + kLength, tables.pairRowWeights, fall);
        AddLength(result, start == 0, data + start, kLength, tables.releaseCoeff,
                  tables.lengthPower, LengthOf<0>(sums));
        AddLength(result, false, data + start + kLength, kLength, tables.releaseCoeff,
                  tables.lengthPower, LengthOf<1>(sums));
    }
    if (start < wholeSamples)
    {
        const CLengthSums sums = WholeSumsAvx2(data + start, tables.rowWeights, fall);
        AddLength(result, start == 0, data + start, kLength, tables.releaseCoeff,
                  tables.lengthPower, sums);
    }
    AddRest(result, tables, data, count, wholeSamples);
    return result;
}

// The levels of two channels up to a length, channel 0 in lane 0 and channel 1 in lane 1.
struct CPairLevels
{
    __m128d level;
    __m128d firstLevel;
    __m128d maxLevel;
    __m128 maxMagnitude;
};

// RT: the magnitudes of first[index] and second[index] in double precision, side by side.
[[gnu::always_inline]] inline __m128d PairMagnitudes(const float* first, const float* second,
                                                     int32_t index) noexcept
{
    const __m128 both = _mm_unpacklo_ps(_mm_load_ss(first + index), _mm_load_ss(second + index));
    return _mm_cvtps_pd(_mm_and_ps(both, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))));
}

// RT: value, 0 where it is below the smallest level kept.
[[gnu::always_inline]] inline __m128d FlushSmall(__m128d value) noexcept
{
    return _mm_andnot_pd(_mm_cmplt_pd(value, _mm_set1_pd(kSmallestLevel)), value);
}

// RT: AddLength for a whole length of each of two channels, one per lane: the same double
// operations lane by lane (std::max(a, b) is _mm_max_pd(b, a), std::min(a, b) _mm_min_pd(b, a)),
// so the same bits, in one chain instead of two.
[[gnu::always_inline]] inline void AddLengthPair(CPairLevels& result, bool isFirst,
                                                 const float* first, const float* second,
                                                 const CTables& tables,
                                                 const CPairSums& sums) noexcept
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    const __m128d releaseCoeff = _mm_set1_pd(tables.releaseCoeff);
    const __m128d level = result.level;
    const __m128d fall = _mm_set1_pd(static_cast<float>(1.0 - tables.releaseCoeff));
    const __m128d rest = _mm_mul_pd(fall, _mm_cvtps_pd(sums.running));
    const __m128d fromStart = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(tables.lengthPower), level), rest);
    const __m128d largest = _mm_cvtps_pd(sums.largest);
    const __m128d ceiling = _mm_max_pd(largest, level);
    const __m128d lastMagnitude = PairMagnitudes(first, second, kLength - 1);
    __m128d nextLevel = _mm_max_pd(_mm_add_pd(rest, _mm_cvtps_pd(sums.bestTerm)), fromStart);
    nextLevel = _mm_max_pd(lastMagnitude, _mm_min_pd(ceiling, nextLevel));
    const __m128d firstMagnitude = PairMagnitudes(first, second, 0);
    const __m128d firstLevel = FlushSmall(
        _mm_max_pd(_mm_add_pd(_mm_mul_pd(releaseCoeff, level),
                              _mm_mul_pd(_mm_set1_pd(1.0 - tables.releaseCoeff), firstMagnitude)),
                   firstMagnitude));
    if (isFirst)
        result.firstLevel = firstLevel;
    result.level = FlushSmall(nextLevel);
    result.maxLevel = _mm_max_pd(_mm_max_pd(largest, firstLevel), result.maxLevel);
    result.maxMagnitude = _mm_max_ps(sums.largest, result.maxMagnitude);
}

// RT: lane of levels as a CBlockLevels.
template<int lane>
[[gnu::always_inline]] inline CPeakBlockFollower::CBlockLevels
LevelsOf(const CPairLevels& levels) noexcept
{
    const auto pick = [](__m128d value)
    { return _mm_cvtsd_f64(lane == 0 ? value : _mm_unpackhi_pd(value, value)); };
    CPeakBlockFollower::CBlockLevels result;
    result.level = pick(levels.level);
    result.firstLevel = pick(levels.firstLevel);
    result.maxLevel = pick(levels.maxLevel);
    result.maxMagnitude = _mm_cvtss_f32(_mm_shuffle_ps(levels.maxMagnitude, levels.maxMagnitude,
                                                       _MM_SHUFFLE(lane, lane, lane, lane)));
    return result;
}

// RT: RunAvx2 for two channels of count samples (more than 0) each, their lengths side by side
// and their levels carried in one chain.
__attribute__((target("avx2"))) std::array<CPeakBlockFollower::CBlockLevels, 2>
RunPairAvx2(const CTables& tables, const std::array<double, 2>& levels,
            const std::array<const float*, 2>& data, int32_t count) noexcept
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    CPairLevels pair{_mm_set_pd(levels[1], levels[0]), _mm_setzero_pd(), _mm_setzero_pd(),
                     _mm_setzero_ps()};
    const float fall = static_cast<float>(1.0 - tables.releaseCoeff);
    const int32_t wholeSamples = count - count % kLength;
    for (int32_t start = 0; start < wholeSamples; start += kLength)
    {
        const CPairSums sums =
            PairSumsAvx2(data[0] + start, data[1] + start, tables.pairRowWeights, fall);
        AddLengthPair(pair, start == 0, data[0] + start, data[1] + start, tables, sums);
    }
    std::array<CPeakBlockFollower::CBlockLevels, 2> results{LevelsOf<0>(pair), LevelsOf<1>(pair)};
    AddRest(results[0], tables, data[0], count, wholeSamples);
    AddRest(results[1], tables, data[1], count, wholeSamples);
    return results;
}

// RT: RunPairAvx2 for blocks of exactly one length (the mixer's 64 samples), with nothing
// past it: without a loop of lengths, the compiler keeps no copy of the weights for the next
// one, and no rest is looked for. Given the follower's coefficient and tables as they are, so
// that RunPair only passes them on.
__attribute__((target("avx2"))) std::array<CPeakBlockFollower::CBlockLevels, 2>
RunPairLengthAvx2(double releaseCoeff, const CPeakBlockFollower::CReleaseTables& releaseTables,
                  const std::array<double, 2>& levels,
                  const std::array<const float*, 2>& data) noexcept
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    const CTables tables{releaseCoeff,
                         releaseTables.powers[kLength],
                         releaseTables.weights.data(),
                         releaseTables.rowWeights.data(),
                         releaseTables.pairRowWeights.data(),
                         releaseTables.powers.data()};
    CPairLevels pair{_mm_set_pd(levels[1], levels[0]), _mm_setzero_pd(), _mm_setzero_pd(),
                     _mm_setzero_ps()};
    const float fall = static_cast<float>(1.0 - tables.releaseCoeff);
    const CPairSums sums = PairSumsAvx2(data[0], data[1], tables.pairRowWeights, fall);
    AddLengthPair(pair, true, data[0], data[1], tables, sums);
    return {LevelsOf<0>(pair), LevelsOf<1>(pair)};
}

// RT: the tables of coeff into tables.
void FillTables(double coeff, CPeakBlockFollower::CReleaseTables& tables) noexcept
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    double power = 1.0;
    for (int32_t exponent = 0; exponent <= kLength; ++exponent)
    {
        tables.powers[static_cast<size_t>(exponent)] = power;
        if (exponent < kLength)
        {
            const auto weight = static_cast<float>(power);
            const int32_t sample = kLength - 1 - exponent;
            const float kept = weight < kSmallestWeight ? 0.0f : weight;
            tables.weights[static_cast<size_t>(sample)] = kept;
            const int32_t row = sample % 8;
            const int32_t lane = sample / 8;
            tables.rowWeights[static_cast<size_t>(row * 8 + lane)] = kept;
            // Lane l of a row stands at 4·(l / 4) + l and 4·(l / 4) + l + 4 of its 16.
            const int32_t pairIndex = row * 16 + (lane / 4) * 8 + lane % 4;
            tables.pairRowWeights[static_cast<size_t>(pairIndex)] = kept;
            tables.pairRowWeights[static_cast<size_t>(pairIndex + 4)] = kept;
        }
        power *= coeff;
    }
}

// One set of tables of the process's store: free, being filled by the follower that claimed it,
// or ready (and never changed again).
struct CSharedTables
{
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kFilling = 1;
    static constexpr int32_t kReady = 2;

    std::atomic<int32_t> state{kFree};
    // The coefficient's bits: -0 and +0 have tables of different signs.
    uint64_t coeffBits = 0;
    CPeakBlockFollower::CReleaseTables tables;
};

// The meters and limiters of a process use a handful of release times.
constexpr int32_t kSharedTablesCount = 16;
std::array<CSharedTables, kSharedTablesCount> sharedTables;

// RT: the shared tables of coeff, filled in a free set if none has them yet; null when every
// set holds another coefficient (or is being filled). Claims and publications are atomic: a
// set is read only once it is ready, and never written after.
[[nodiscard]] const CPeakBlockFollower::CReleaseTables* FindSharedTables(double coeff) noexcept
{
    const auto bits = std::bit_cast<uint64_t>(coeff);
    for (CSharedTables& shared : sharedTables)
    {
        int32_t state = shared.state.load(std::memory_order_acquire);
        if (state == CSharedTables::kFree &&
            shared.state.compare_exchange_strong(state, CSharedTables::kFilling,
                                                 std::memory_order_acquire))
        {
            shared.coeffBits = bits;
            FillTables(coeff, shared.tables);
            shared.state.store(CSharedTables::kReady, std::memory_order_release);
            return &shared.tables;
        }
        // A failed claim left the set's current state in state.
        if (state == CSharedTables::kReady && shared.coeffBits == bits)
            return &shared.tables;
    }
    return nullptr;
}

[[nodiscard]] bool HasAvx2() noexcept
{
    static const bool hasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return hasAvx2;
}

} // namespace PeakBlockFollowerLocal
} // namespace

CPeakBlockFollower::CPeakBlockFollower(EPeakFollowerKernels allowed)
    : usesAvx2(allowed == EPeakFollowerKernels::kWidest && PeakBlockFollowerLocal::HasAvx2()),
      ownTables(std::make_unique<CReleaseTables>())
{
    SetReleaseCoeff(0.0);
}

CPeakBlockFollower::CPeakBlockFollower(const CPeakBlockFollower& other)
    : releaseCoeff(other.releaseCoeff), usesAvx2(other.usesAvx2),
      ownTables(std::make_unique<CReleaseTables>(*other.ownTables))
{
    tables = other.HasSharedTables() ? other.tables : ownTables.get();
}

CPeakBlockFollower& CPeakBlockFollower::operator=(const CPeakBlockFollower& other) noexcept
{
    if (this == &other)
        return *this;
    releaseCoeff = other.releaseCoeff;
    tables = other.HasSharedTables() ? other.tables : ownTables.get();
    usesAvx2 = other.usesAvx2;
    *ownTables = *other.ownTables;
    return *this;
}

void CPeakBlockFollower::SetReleaseCoeff(double coeff) noexcept
{
    if (coeff == releaseCoeff)
        return;
    releaseCoeff = coeff;
    tables = PeakBlockFollowerLocal::FindSharedTables(coeff);
    if (tables != nullptr)
        return;
    PeakBlockFollowerLocal::FillTables(coeff, *ownTables);
    tables = ownTables.get();
}

double CPeakBlockFollower::PowerOf(int32_t exponent) const noexcept
{
    double power = 1.0;
    for (; exponent > kPieceSamples; exponent -= kPieceSamples)
        power *= tables->powers[kPieceSamples];
    return power * tables->powers[static_cast<size_t>(std::max(exponent, 0))];
}

CPeakBlockFollower::CBlockLevels CPeakBlockFollower::Run(double level, const float* data,
                                                         int32_t count) const noexcept
{
    if (count <= 0)
    {
        CBlockLevels result;
        result.level = level;
        return result;
    }
    const PeakBlockFollowerLocal::CTables view =
        PeakBlockFollowerLocal::ViewTables(releaseCoeff, *tables);
    return usesAvx2 ? PeakBlockFollowerLocal::RunAvx2(view, level, data, count)
                    : PeakBlockFollowerLocal::RunBaseline(view, level, data, count);
}

std::array<CPeakBlockFollower::CBlockLevels, 2>
CPeakBlockFollower::RunPair(const std::array<double, 2>& levels,
                            const std::array<const float*, 2>& data, int32_t count) const noexcept
{
    // The mixer's blocks: one length each, straight on to its pass.
    if (usesAvx2 && count == kPieceSamples)
        return PeakBlockFollowerLocal::RunPairLengthAvx2(releaseCoeff, *tables, levels, data);
    return RunOtherPair(levels, data, count);
}

[[gnu::noinline]] std::array<CPeakBlockFollower::CBlockLevels, 2>
CPeakBlockFollower::RunOtherPair(const std::array<double, 2>& levels,
                                 const std::array<const float*, 2>& data,
                                 int32_t count) const noexcept
{
    if (!usesAvx2 || count <= 0)
        return {Run(levels[0], data[0], count), Run(levels[1], data[1], count)};
    const PeakBlockFollowerLocal::CTables view =
        PeakBlockFollowerLocal::ViewTables(releaseCoeff, *tables);
    return PeakBlockFollowerLocal::RunPairAvx2(view, levels, data, count);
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

} // namespace Mirren::Audio::DSP::Algorithm
