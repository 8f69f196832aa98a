// Four-wide FLAC kernels. Every function here carries the SSE4.1 target itself, so the file
// builds for the x86-64 baseline and none of it runs before the decoder has checked the
// processor.
#include "Mirren/Audio/IO/FlacSse41.h"

#include "Mirren/Audio/IO/FlacPrediction.h"
#include "Mirren/Audio/IO/FlacResidual.h"

#include <smmintrin.h>

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace Mirren::Audio
{

namespace
{

// Taps are numbered from 1, the sample just before the one predicted.
constexpr unsigned kTaps = kFlacSse41MaxOrder + 1;
// Residuals are read eight groups of four at a time, then restored group by group: the Rice
// codes of one run and the predictions of the one before can then be in flight together,
// without a call per group.
constexpr uint32_t kChunkGroups = 8;

// Tap kTap's weight times value, or nothing for a tap beyond the order.
template<unsigned kTap, unsigned kOrder, typename TSum>
[[gnu::always_inline]] inline TSum Tap(const TSum (&taps)[kTaps], TSum value) noexcept
{
    if constexpr (kTap <= kOrder)
        return taps[kTap] * value;
    else
        return 0;
}

// For the four samples n to n + 3, the samples kTap before each that lie at least five before n,
// zero in the lanes where that sample is more recent. older holds samples n - 8 to n - 5,
// oldest n - 12 to n - 9.
template<unsigned kTap>
__attribute__((target("sse4.1"), always_inline)) inline __m128i OlderWindow(__m128i older,
                                                                            __m128i oldest) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    if constexpr (kTap == 5)
        return _mm_alignr_epi8(zero, older, 12);
    else if constexpr (kTap == 6)
        return _mm_alignr_epi8(zero, older, 8);
    else if constexpr (kTap == 7)
        return _mm_alignr_epi8(zero, older, 4);
    else if constexpr (kTap == 8)
        return older;
    else if constexpr (kTap == 9)
        return _mm_alignr_epi8(older, oldest, 12);
    else if constexpr (kTap == 10)
        return _mm_alignr_epi8(older, oldest, 8);
    else if constexpr (kTap == 11)
        return _mm_alignr_epi8(older, oldest, 4);
    else
        return oldest;
}

// Adds tap kTap's share of the part of the four predictions that comes from samples at least
// five before n, which does not wait for the group just made. Lane j is sample n + j's; wide
// sums come as the even lanes and the odd ones, two 64-bit sums each.
template<unsigned kTap, unsigned kOrder, bool kIsNarrow>
__attribute__((target("sse4.1"), always_inline)) inline void
AddOlderTap(const __m128i (&weights)[kTaps], __m128i older, __m128i oldest, __m128i& even,
            __m128i& odd) noexcept
{
    if constexpr (kTap <= kOrder)
    {
        const __m128i window = OlderWindow<kTap>(older, oldest);
        if constexpr (kIsNarrow)
        {
            even = _mm_add_epi32(even, _mm_mullo_epi32(window, weights[kTap]));
        }
        else
        {
            even = _mm_add_epi64(even, _mm_mul_epi32(window, weights[kTap]));
            odd = _mm_add_epi64(odd, _mm_mul_epi32(_mm_srli_epi64(window, 32), weights[kTap]));
        }
    }
}

template<unsigned kOrder, bool kIsNarrow, unsigned... kTapsFrom5>
__attribute__((target("sse4.1"), always_inline)) inline void
AddOlderSums(const __m128i (&weights)[kTaps], __m128i older, __m128i oldest, __m128i& even,
             __m128i& odd, std::integer_sequence<unsigned, kTapsFrom5...>) noexcept
{
    (AddOlderTap<kTapsFrom5 + 5, kOrder, kIsNarrow>(weights, older, oldest, even, odd), ...);
}

template<bool kIsNarrow>
[[gnu::always_inline]] inline int32_t Restore(int32_t residual,
                                              std::conditional_t<kIsNarrow, uint32_t, int64_t> sum,
                                              unsigned shift) noexcept
{
    if constexpr (kIsNarrow)
        return static_cast<int32_t>(static_cast<uint32_t>(residual) +
                                    static_cast<uint32_t>(static_cast<int32_t>(sum) >> shift));
    else
        return static_cast<int32_t>(residual + (sum >> shift));
}

// Reads the residuals (kChunkGroups groups at a time) and restores the samples four at a time:
// the older part of each prediction four lanes wide, the rest (the last group's samples and the
// group's own) one by one, the newest added last so that the chain from one sample to the next
// is one product long. Wide sums
// hold each product exactly, as the scalar path's do; narrow ones are taken modulo 2^32 like
// its own, and addition modulo 2^32 does not depend on the order of the terms.
template<unsigned kOrder, bool kIsNarrow>
__attribute__((target("sse4.1"))) bool DecodeGroups(CFlacResidual& residual,
                                                    const CFlacPredictor& predictor, uint32_t count,
                                                    int32_t* samples) noexcept
{
    using CSum = std::conditional_t<kIsNarrow, uint32_t, int64_t>;
    CSum taps[kTaps] = {};
    __m128i weights[kTaps];
    for (unsigned tap = 0; tap < kTaps; ++tap)
    {
        const int32_t coefficient = tap >= 1 && tap <= kOrder ? predictor.coefficients[tap - 1] : 0;
        taps[tap] = static_cast<CSum>(coefficient);
        weights[tap] = _mm_set1_epi32(coefficient);
    }
    const unsigned shift = predictor.shift;
    uint32_t n = kOrder;
    // The twelve samples before n; those before the block are never weighed (their taps lie
    // beyond the order), so zero stands in for them.
    int32_t window[12] = {};
    for (unsigned index = 0; index < 12; ++index)
        window[index] = n + index >= 12 ? samples[n + index - 12] : 0;
    __m128i oldest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
    __m128i older = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 4));
    CSum last4 = static_cast<CSum>(window[8]);
    CSum last3 = static_cast<CSum>(window[9]);
    CSum last2 = static_cast<CSum>(window[10]);
    CSum last1 = static_cast<CSum>(window[11]);
    uint32_t readEnd = n;
    for (; n + 4 <= count; n += 4)
    {
        int32_t* group = samples + n;
        if (n == readEnd)
        {
            const uint32_t groups = (count - n) / 4;
            const uint32_t chunk = 4 * (groups < kChunkGroups ? groups : kChunkGroups);
            if (!residual.Read(group, chunk))
                return false;
            readEnd = n + chunk;
        }
        __m128i even = _mm_setzero_si128();
        __m128i odd = _mm_setzero_si128();
        AddOlderSums<kOrder, kIsNarrow>(weights, older, oldest, even, odd,
                                        std::make_integer_sequence<unsigned, 8>());
        CSum sum0 = 0;
        CSum sum1 = 0;
        CSum sum2 = 0;
        CSum sum3 = 0;
        if constexpr (kIsNarrow)
        {
            sum0 = static_cast<CSum>(_mm_cvtsi128_si32(even));
            sum1 = static_cast<CSum>(_mm_extract_epi32(even, 1));
            sum2 = static_cast<CSum>(_mm_extract_epi32(even, 2));
            sum3 = static_cast<CSum>(_mm_extract_epi32(even, 3));
        }
        else
        {
            sum0 = _mm_cvtsi128_si64(even);
            sum2 = _mm_extract_epi64(even, 1);
            sum1 = _mm_cvtsi128_si64(odd);
            sum3 = _mm_extract_epi64(odd, 1);
        }
        const auto tap = [&](auto tapConstant, CSum value) __attribute__((always_inline))
        {
            return Tap<decltype(tapConstant)::value, kOrder>(taps, value);
        };
        using T1 = std::integral_constant<unsigned, 1>;
        using T2 = std::integral_constant<unsigned, 2>;
        using T3 = std::integral_constant<unsigned, 3>;
        using T4 = std::integral_constant<unsigned, 4>;
        using T5 = std::integral_constant<unsigned, 5>;
        using T6 = std::integral_constant<unsigned, 6>;
        using T7 = std::integral_constant<unsigned, 7>;
        const int32_t sample0 = Restore<kIsNarrow>(group[0],
                                                   sum0 + tap(T4(), last4) + tap(T3(), last3) +
                                                       tap(T2(), last2) + tap(T1(), last1),
                                                   shift);
        const CSum new0 = static_cast<CSum>(sample0);
        const int32_t sample1 =
            Restore<kIsNarrow>(group[1],
                               sum1 + tap(T5(), last4) + tap(T4(), last3) + tap(T3(), last2) +
                                   tap(T2(), last1) + tap(T1(), new0),
                               shift);
        const CSum new1 = static_cast<CSum>(sample1);
        const int32_t sample2 =
            Restore<kIsNarrow>(group[2],
                               sum2 + tap(T6(), last4) + tap(T5(), last3) + tap(T4(), last2) +
                                   tap(T3(), last1) + tap(T2(), new0) + tap(T1(), new1),
                               shift);
        const CSum new2 = static_cast<CSum>(sample2);
        const int32_t sample3 = Restore<kIsNarrow>(
            group[3],
            sum3 + tap(T7(), last4) + tap(T6(), last3) + tap(T5(), last2) + tap(T4(), last1) +
                tap(T3(), new0) + tap(T2(), new1) + tap(T1(), new2),
            shift);
        group[0] = sample0;
        group[1] = sample1;
        group[2] = sample2;
        group[3] = sample3;
        oldest = older;
        older = _mm_set_epi32(static_cast<int32_t>(last1), static_cast<int32_t>(last2),
                              static_cast<int32_t>(last3), static_cast<int32_t>(last4));
        last4 = new0;
        last3 = new1;
        last2 = new2;
        last1 = static_cast<CSum>(sample3);
    }
    // Fewer than four samples left: the scalar path finishes the block.
    if (n < count)
    {
        if (!residual.Read(samples + n, count - n))
            return false;
        PredictSamples(predictor, n, count, samples);
    }
    return true;
}

using CDecodeGroups = bool (*)(CFlacResidual&, const CFlacPredictor&, uint32_t, int32_t*) noexcept;

template<bool kIsNarrow, unsigned... kOrders>
constexpr std::array<CDecodeGroups, sizeof...(kOrders)>
MakeDecoders(std::integer_sequence<unsigned, kOrders...>)
{
    return {&DecodeGroups<kOrders + 1, kIsNarrow>...};
}

constexpr std::array<CDecodeGroups, kFlacSse41MaxOrder> kNarrowDecoders =
    MakeDecoders<true>(std::make_integer_sequence<unsigned, kFlacSse41MaxOrder>());
constexpr std::array<CDecodeGroups, kFlacSse41MaxOrder> kWideDecoders =
    MakeDecoders<false>(std::make_integer_sequence<unsigned, kFlacSse41MaxOrder>());

} // namespace

bool DecodePredictedSse41(CFlacResidual& residual, const CFlacPredictor& predictor, uint32_t count,
                          int32_t* samples) noexcept
{
    const CDecodeGroups decode = predictor.isNarrow ? kNarrowDecoders[predictor.order - 1]
                                                    : kWideDecoders[predictor.order - 1];
    return decode(residual, predictor, count, samples);
}

__attribute__((target("sse4.1"))) uint32_t DecorrelateSse41(uint8_t channelAssignment,
                                                            int32_t* first, int32_t* second,
                                                            uint32_t count) noexcept
{
    const uint32_t done = count & ~3u;
    for (uint32_t index = 0; index < done; index += 4)
    {
        __m128i* firstFour = reinterpret_cast<__m128i*>(first + index);
        __m128i* secondFour = reinterpret_cast<__m128i*>(second + index);
        const __m128i a = _mm_loadu_si128(firstFour);
        const __m128i b = _mm_loadu_si128(secondFour);
        if (channelAssignment == 8)
        {
            _mm_storeu_si128(secondFour, _mm_sub_epi32(a, b));
        }
        else if (channelAssignment == 9)
        {
            _mm_storeu_si128(firstFour, _mm_add_epi32(a, b));
        }
        else
        {
            // With mid' = 2 mid + (side & 1): (mid' - side) / 2 = mid - (side >> 1), and
            // (mid' + side) / 2 is that plus side. Modulo 2^32 these are the low halves of the
            // exact sums.
            const __m128i right = _mm_sub_epi32(a, _mm_srai_epi32(b, 1));
            _mm_storeu_si128(firstFour, _mm_add_epi32(right, b));
            _mm_storeu_si128(secondFour, right);
        }
    }
    return done;
}

namespace
{

__attribute__((target("sse4.1"), always_inline)) inline __m128 ScaledFour(const int32_t* four,
                                                                          __m128 factor) noexcept
{
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(four))),
                      factor);
}

} // namespace

__attribute__((target("sse4.1"))) uint32_t ConvertSse41(const int32_t* source,
                                                        uint32_t channelStride, unsigned channels,
                                                        uint32_t count, float scale,
                                                        float* output) noexcept
{
    const uint32_t done = count & ~3u;
    const __m128 factor = _mm_set1_ps(scale);
    if (channels == 1)
    {
        for (uint32_t index = 0; index < done; index += 4)
            _mm_storeu_ps(output + index, ScaledFour(source + index, factor));
        return done;
    }
    if (channels == 2)
    {
        const int32_t* right = source + channelStride;
        for (uint32_t index = 0; index < done; index += 4)
        {
            const __m128 l = ScaledFour(source + index, factor);
            const __m128 r = ScaledFour(right + index, factor);
            _mm_storeu_ps(output + 2 * index, _mm_unpacklo_ps(l, r));
            _mm_storeu_ps(output + 2 * index + 4, _mm_unpackhi_ps(l, r));
        }
        return done;
    }
    // More channels: four frames of each channel at a time, spread to their places.
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        const int32_t* run = source + static_cast<size_t>(channel) * channelStride;
        float* column = output + channel;
        for (uint32_t index = 0; index < done; index += 4)
        {
            float four[4];
            _mm_storeu_ps(four, ScaledFour(run + index, factor));
            for (uint32_t lane = 0; lane < 4; ++lane)
                column[static_cast<size_t>(index + lane) * channels] = four[lane];
        }
    }
    return done;
}

} // namespace Mirren::Audio
