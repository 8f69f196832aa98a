// The linked stereo limiter's two passes per stretch of frames: the envelopes frame by frame,
// then the gains and outputs two frames per vector (SSE2) or four (AVX2).
#include "Mirren/Audio/DSP/Algorithm/LinkedStereoLimit.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

namespace LinkedStereoLimitLocal
{

// Frames per stretch: their envelope levels, 16 bytes a frame, take a kilobyte of stack.
constexpr int32_t kStretchFrames = 64;
// Envelope levels below it are flushed, as PeakEnvelopeProc flushes them.
constexpr double kSmallestLevel = 0x1p-1021;

// The knee law as every frame reads it.
struct CLaw
{
    double knee;
    double hardLimitFrom;
    double kneeFactor;
};

// The streams of a block and the envelope's coefficients.
struct CBlock
{
    const float* inputs[2];
    float* outputs[2];
    int32_t count;
    __m128d attack;
    __m128d release;
};

// What one stretch leaves for the next.
struct CCarried
{
    // Left in lane 0, right in lane 1.
    __m128d level;
    // Each channel's largest magnitude per lane: a NaN magnitude never replaces it.
    __m128 largestLeft;
    __m128 largestRight;
    double gain;
};

// RT: whether count floats from first and count floats from second share an address.
[[nodiscard]] bool Overlap(const float* first, const float* second, int32_t count) noexcept
{
    const auto from = reinterpret_cast<uintptr_t>(first);
    const auto to = reinterpret_cast<uintptr_t>(second);
    const uintptr_t bytes = static_cast<uintptr_t>(std::max(count, 0)) * sizeof(float);
    return from < to + bytes && to < from + bytes;
}

// RT: each output is its own input or apart from both inputs, and the outputs are apart.
[[nodiscard]] bool AreApart(const std::array<const float*, 2>& inputs,
                            const std::array<float*, 2>& outputs, int32_t count) noexcept
{
    if (Overlap(outputs[0], outputs[1], count))
        return false;
    for (size_t channel = 0; channel < 2; ++channel)
    {
        for (size_t other = 0; other < 2; ++other)
        {
            const bool isInPlace = other == channel && outputs[channel] == inputs[other];
            if (!isInPlace && Overlap(outputs[channel], inputs[other], count))
                return false;
        }
    }
    return true;
}

// RT: v with every lane whose exponent field is 0 (zeros and subnormals) set to +0, as
// FlushDenormal does.
[[gnu::always_inline]] inline __m128 FlushFloats(__m128 v) noexcept
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::min())),
                         v);
}

[[gnu::always_inline]] inline __m128 Magnitudes(__m128 v) noexcept
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// RT: one frame of pass one from the frame's two magnitudes, up to the flush: the attack
// coefficient where the magnitude rises above the level, the release coefficient elsewhere.
[[gnu::always_inline]] inline __m128d Follow(__m128d level, __m128d magnitude, __m128d attack,
                                             __m128d release) noexcept
{
    // The selection is a branch on its mask, which is mostly 0 and predicted: the level then
    // waits only on the subtraction, multiplication and addition of the frame before.
    const __m128d rises = _mm_cmpgt_pd(magnitude, level);
    const __m128d difference = _mm_sub_pd(level, magnitude);
    if (_mm_movemask_pd(rises) == 0)
        return _mm_add_pd(_mm_mul_pd(difference, release), magnitude);
    const __m128d coeff = _mm_or_pd(_mm_and_pd(rises, attack), _mm_andnot_pd(rises, release));
    return _mm_add_pd(_mm_mul_pd(difference, coeff), magnitude);
}

// RT: one frame of pass one from the frame's two magnitudes; the new levels, also stored at
// levels.
[[gnu::always_inline]] inline __m128d StepFrame(__m128d level, __m128d magnitude, __m128d attack,
                                                __m128d release, double* levels) noexcept
{
    level = Follow(level, magnitude, attack, release);
    const __m128d tiny =
        _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), level), _mm_set1_pd(kSmallestLevel));
    if (_mm_movemask_pd(tiny) != 0)
        level = _mm_andnot_pd(tiny, level);
    _mm_store_pd(levels, level);
    return level;
}

// RT: pass one: both envelopes over count frames, frame k's levels into levels[2k], [2k + 1].
[[gnu::always_inline]] inline __m128d StepEnvelopes(const float* left, const float* right,
                                                    int32_t count, __m128d level, __m128d attack,
                                                    __m128d release, double* levels) noexcept
{
    const __m128d smallestLevel = _mm_set1_pd(kSmallestLevel);
    int32_t frame = 0;
    // The magnitudes of four frames at a time, in frame order.
    for (; frame + 4 <= count; frame += 4)
    {
        const __m128 lefts = Magnitudes(_mm_loadu_ps(left + frame));
        const __m128 rights = Magnitudes(_mm_loadu_ps(right + frame));
        const __m128 low = _mm_unpacklo_ps(lefts, rights);
        const __m128 high = _mm_unpackhi_ps(lefts, rights);
        const __m128d magnitudes[4] = {_mm_cvtps_pd(low), _mm_cvtps_pd(_mm_movehl_ps(low, low)),
                                       _mm_cvtps_pd(high), _mm_cvtps_pd(_mm_movehl_ps(high, high))};
        double* const frameLevels = levels + 2 * frame;
        // The four frames first without the flush, which only levels below the smallest kept
        // need, after a fall of some 6000 dB; a level never lies below 0 (NaN aside), so when
        // none of the four lies below the smallest kept, each frame's flush would have left it
        // as it is. Otherwise, zeros included, the four frames again, each flushed.
        const __m128d first = Follow(level, magnitudes[0], attack, release);
        const __m128d second = Follow(first, magnitudes[1], attack, release);
        const __m128d third = Follow(second, magnitudes[2], attack, release);
        const __m128d fourth = Follow(third, magnitudes[3], attack, release);
        const __m128d below = _mm_or_pd(
            _mm_or_pd(_mm_cmplt_pd(first, smallestLevel), _mm_cmplt_pd(second, smallestLevel)),
            _mm_or_pd(_mm_cmplt_pd(third, smallestLevel), _mm_cmplt_pd(fourth, smallestLevel)));
        if (_mm_movemask_pd(below) == 0)
        {
            _mm_store_pd(frameLevels, first);
            _mm_store_pd(frameLevels + 2, second);
            _mm_store_pd(frameLevels + 4, third);
            _mm_store_pd(frameLevels + 6, fourth);
            level = fourth;
            continue;
        }
        for (size_t index = 0; index < 4; ++index)
            level = StepFrame(level, magnitudes[index], attack, release, frameLevels + 2 * index);
    }
    for (; frame < count; ++frame)
    {
        const __m128 pair = _mm_unpacklo_ps(_mm_load_ss(left + frame), _mm_load_ss(right + frame));
        level =
            StepFrame(level, _mm_cvtps_pd(Magnitudes(pair)), attack, release, levels + 2 * frame);
    }
    return level;
}

// The streams of one stretch and the largest magnitudes so far, in locals of the pass, so that
// no store of an output makes the compiler read them again.
struct CStretch
{
    const float* left;
    const float* right;
    float* leftOut;
    float* rightOut;
    __m128 largestLeft;
    __m128 largestRight;
};

// RT: one frame of pass two, its levels at levels; the frame's gain.
[[gnu::always_inline]] inline double LimitFrame(CStretch& stretch, int32_t frame,
                                                const double* levels, const CLaw& law) noexcept
{
    // The scalar peak: 0, then each level that lies above the peak so far, in channel order
    // (MAXSD keeps its first operand only where it is greater: NaN and -0 leave the peak).
    const __m128d level = _mm_load_pd(levels);
    const double peak = _mm_cvtsd_f64(
        _mm_max_sd(_mm_unpackhi_pd(level, level), _mm_max_sd(level, _mm_setzero_pd())));
    double gain = 1.0;
    if (peak > law.hardLimitFrom)
        gain = 1.0 / peak;
    else if (peak > law.knee)
        gain = (peak - law.kneeFactor * (peak - law.knee) * (peak - law.knee)) / peak;
    const __m128 left = _mm_load_ss(stretch.left + frame);
    const __m128 right = _mm_load_ss(stretch.right + frame);
    stretch.largestLeft = _mm_max_ps(Magnitudes(left), stretch.largestLeft);
    stretch.largestRight = _mm_max_ps(Magnitudes(right), stretch.largestRight);
    const __m128d samples = _mm_cvtps_pd(_mm_unpacklo_ps(left, right));
    const __m128 output = FlushFloats(_mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(gain), samples)));
    _mm_store_ss(stretch.leftOut + frame, output);
    _mm_store_ss(stretch.rightOut + frame, _mm_shuffle_ps(output, output, _MM_SHUFFLE(1, 1, 1, 1)));
    return gain;
}

// RT: the gains of two frames' peaks: the law's branches as lane masks, each formula computed
// only when a lane needs it.
[[gnu::always_inline]] inline __m128d GainsOf(__m128d peak, const CLaw& law) noexcept
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d hard = _mm_cmpgt_pd(peak, _mm_set1_pd(law.hardLimitFrom));
    __m128d gain = one;
    if (_mm_movemask_pd(hard) != 0)
        gain = _mm_or_pd(_mm_and_pd(hard, _mm_div_pd(one, peak)), _mm_andnot_pd(hard, one));
    const __m128d knee = _mm_set1_pd(law.knee);
    const __m128d soft = _mm_andnot_pd(hard, _mm_cmpgt_pd(peak, knee));
    if (_mm_movemask_pd(soft) != 0)
    {
        const __m128d above = _mm_sub_pd(peak, knee);
        const __m128d reduced =
            _mm_sub_pd(peak, _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(law.kneeFactor), above), above));
        gain = _mm_or_pd(_mm_and_pd(soft, _mm_div_pd(reduced, peak)), _mm_andnot_pd(soft, gain));
    }
    return gain;
}

// RT: two floats from data in the low lanes, 0 in the others.
[[gnu::always_inline]] inline __m128 LoadTwo(const float* data) noexcept
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(data)));
}

[[gnu::always_inline]] inline void StoreTwo(float* data, __m128 v) noexcept
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(data), _mm_castps_si128(v));
}

// RT: two frames of pass two from frame, their levels at levels; their gains.
[[gnu::always_inline]] inline __m128d LimitTwoFrames(CStretch& stretch, int32_t frame,
                                                     const double* levels, const CLaw& law) noexcept
{
    const __m128d first = _mm_load_pd(levels);
    const __m128d second = _mm_load_pd(levels + 2);
    // LimitFrame's peak, lane by lane.
    const __m128d peak = _mm_max_pd(_mm_unpackhi_pd(first, second),
                                    _mm_max_pd(_mm_unpacklo_pd(first, second), _mm_setzero_pd()));
    const __m128d gain = GainsOf(peak, law);
    // Both channels are read before either is written: a channel may work in place.
    const __m128 left = LoadTwo(stretch.left + frame);
    const __m128 right = LoadTwo(stretch.right + frame);
    stretch.largestLeft = _mm_max_ps(Magnitudes(left), stretch.largestLeft);
    stretch.largestRight = _mm_max_ps(Magnitudes(right), stretch.largestRight);
    StoreTwo(stretch.leftOut + frame,
             FlushFloats(_mm_cvtpd_ps(_mm_mul_pd(gain, _mm_cvtps_pd(left)))));
    StoreTwo(stretch.rightOut + frame,
             FlushFloats(_mm_cvtpd_ps(_mm_mul_pd(gain, _mm_cvtps_pd(right)))));
    return gain;
}

// RT: the block through pass one and the SSE2 pass two.
void LimitBaseline(const CBlock& block, const CLaw& blockLaw, CCarried& carried) noexcept
{
    const CLaw law = blockLaw;
    CStretch stretch{block.inputs[0],  block.inputs[1],     block.outputs[0],
                     block.outputs[1], carried.largestLeft, carried.largestRight};
    const __m128d attack = block.attack;
    const __m128d release = block.release;
    const int32_t count = block.count;
    __m128d level = carried.level;
    double gain = carried.gain;
    alignas(32) double levels[2 * kStretchFrames];
    for (int32_t start = 0; start < count; start += kStretchFrames)
    {
        const int32_t frames = std::min(kStretchFrames, count - start);
        level = StepEnvelopes(stretch.left + start, stretch.right + start, frames, level, attack,
                              release, levels);
        __m128d gains = _mm_set1_pd(gain);
        int32_t frame = 0;
        for (; frame + 2 <= frames; frame += 2)
            gains = LimitTwoFrames(stretch, start + frame, levels + 2 * frame, law);
        gain = _mm_cvtsd_f64(_mm_unpackhi_pd(gains, gains));
        for (; frame < frames; ++frame)
            gain = LimitFrame(stretch, start + frame, levels + 2 * frame, law);
    }
    carried = {level, stretch.largestLeft, stretch.largestRight, gain};
}

// RT: GainsOf for four frames.
__attribute__((target("avx2"), always_inline)) inline __m256d GainsOfFour(__m256d peak,
                                                                          const CLaw& law) noexcept
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d hard = _mm256_cmp_pd(peak, _mm256_set1_pd(law.hardLimitFrom), _CMP_GT_OQ);
    __m256d gain = one;
    if (_mm256_movemask_pd(hard) != 0)
        gain = _mm256_blendv_pd(one, _mm256_div_pd(one, peak), hard);
    const __m256d knee = _mm256_set1_pd(law.knee);
    const __m256d soft = _mm256_andnot_pd(hard, _mm256_cmp_pd(peak, knee, _CMP_GT_OQ));
    if (_mm256_movemask_pd(soft) != 0)
    {
        const __m256d above = _mm256_sub_pd(peak, knee);
        const __m256d reduced = _mm256_sub_pd(
            peak, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(law.kneeFactor), above), above));
        gain = _mm256_blendv_pd(gain, _mm256_div_pd(reduced, peak), soft);
    }
    return gain;
}

// RT: four frames of pass two from frame, their levels at levels (32-byte aligned); their
// gains.
__attribute__((target("avx2"), always_inline)) inline __m256d
LimitFourFrames(CStretch& stretch, int32_t frame, const double* levels, const CLaw& law) noexcept
{
    const __m256d first = _mm256_load_pd(levels);
    const __m256d second = _mm256_load_pd(levels + 4);
    // The lanes hold frames 0, 2, 1, 3 until the peaks are put in order.
    const __m256d peak =
        _mm256_max_pd(_mm256_unpackhi_pd(first, second),
                      _mm256_max_pd(_mm256_unpacklo_pd(first, second), _mm256_setzero_pd()));
    const __m256d gain = GainsOfFour(_mm256_permute4x64_pd(peak, _MM_SHUFFLE(3, 1, 2, 0)), law);
    const __m128 left = _mm_loadu_ps(stretch.left + frame);
    const __m128 right = _mm_loadu_ps(stretch.right + frame);
    stretch.largestLeft = _mm_max_ps(Magnitudes(left), stretch.largestLeft);
    stretch.largestRight = _mm_max_ps(Magnitudes(right), stretch.largestRight);
    _mm_storeu_ps(stretch.leftOut + frame,
                  FlushFloats(_mm256_cvtpd_ps(_mm256_mul_pd(gain, _mm256_cvtps_pd(left)))));
    _mm_storeu_ps(stretch.rightOut + frame,
                  FlushFloats(_mm256_cvtpd_ps(_mm256_mul_pd(gain, _mm256_cvtps_pd(right)))));
    return gain;
}

// RT: the block through pass one and the AVX2 pass two.
__attribute__((target("avx2"))) void LimitAvx2(const CBlock& block, const CLaw& blockLaw,
                                               CCarried& carried) noexcept
{
    const CLaw law = blockLaw;
    CStretch stretch{block.inputs[0],  block.inputs[1],     block.outputs[0],
                     block.outputs[1], carried.largestLeft, carried.largestRight};
    const __m128d attack = block.attack;
    const __m128d release = block.release;
    const int32_t count = block.count;
    __m128d level = carried.level;
    double gain = carried.gain;
    alignas(32) double levels[2 * kStretchFrames];
    for (int32_t start = 0; start < count; start += kStretchFrames)
    {
        const int32_t frames = std::min(kStretchFrames, count - start);
        level = StepEnvelopes(stretch.left + start, stretch.right + start, frames, level, attack,
                              release, levels);
        __m256d gains = _mm256_set1_pd(gain);
        int32_t frame = 0;
        for (; frame + 4 <= frames; frame += 4)
            gains = LimitFourFrames(stretch, start + frame, levels + 2 * frame, law);
        const __m128d upper = _mm256_extractf128_pd(gains, 1);
        gain = _mm_cvtsd_f64(_mm_unpackhi_pd(upper, upper));
        for (; frame < frames; ++frame)
            gain = LimitFrame(stretch, start + frame, levels + 2 * frame, law);
    }
    carried = {level, stretch.largestLeft, stretch.largestRight, gain};
}

} // namespace LinkedStereoLimitLocal
} // namespace

bool LimitLinkedStereo(CLinkedStereoLimit& limit, const std::array<const float*, 2>& inputs,
                       const std::array<float*, 2>& outputs, int32_t count, bool useAvx2) noexcept
{
    using namespace LinkedStereoLimitLocal;
    if (!AreApart(inputs, outputs, count))
        return false;
    if (count <= 0)
        return true;
    const double knee = limit.knee;
    // The knee's output peak m - (m - k)² / (4(1 - k)) rises from k at m = k to exactly 1 at
    // m = 2 - k, where the hard limit takes over.
    const CLaw law{knee, 2.0 - knee, 0.25 / (1.0 - knee)};
    const CBlock block{{inputs[0], inputs[1]},
                       {outputs[0], outputs[1]},
                       count,
                       _mm_set1_pd(limit.attackCoeff),
                       _mm_set1_pd(limit.releaseCoeff)};
    CCarried carried{_mm_set_pd(limit.levels[1], limit.levels[0]), _mm_setzero_ps(),
                     _mm_setzero_ps(), limit.gain};
    if (useAvx2)
        LimitAvx2(block, law, carried);
    else
        LimitBaseline(block, law, carried);
    limit.levels = {_mm_cvtsd_f64(carried.level),
                    _mm_cvtsd_f64(_mm_unpackhi_pd(carried.level, carried.level))};
    limit.gain = carried.gain;
    const __m128 one = _mm_set1_ps(1.0f);
    limit.isOver[0] =
        limit.isOver[0] || _mm_movemask_ps(_mm_cmpgt_ps(carried.largestLeft, one)) != 0;
    limit.isOver[1] =
        limit.isOver[1] || _mm_movemask_ps(_mm_cmpgt_ps(carried.largestRight, one)) != 0;
    return true;
}

} // namespace Mirren::Audio::DSP::Algorithm
