// Complex arithmetic on SSE2 registers for the real transforms: one double-precision complex
// point or two single-precision ones per register, stored as interleaved (re, im) pairs. SSE2 is
// the x86-64 baseline, so no processor check is needed. Internal to the transform sources.
#pragma once

#include <emmintrin.h>

#include <cstddef>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// A factor applied to every point of a register: Re in every real and imaginary slot, and Im
// with the sign of the slot it multiplies, so that a product needs no sign change at run time.
// Laid out exactly as the registers, so that tables of factors load with aligned moves.
template<typename T>
struct TComplexVector;

template<>
struct TComplexVector<double>
{
    using V = __m128d;
    static constexpr size_t kLanes = 1;
    // Values of T in one register.
    static constexpr size_t kWidth = 2;

    static V Load(const double* p) noexcept { return _mm_loadu_pd(p); }
    static V LoadAligned(const double* p) noexcept { return _mm_load_pd(p); }
    static void Store(double* p, V v) noexcept { _mm_storeu_pd(p, v); }
    static void StoreAligned(double* p, V v) noexcept { _mm_store_pd(p, v); }
    static V Add(V a, V b) noexcept { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) noexcept { return _mm_sub_pd(a, b); }

    // (re, im) → (−im, re) forward, (im, −re) inverse: multiplication by ±i.
    template<bool IsInverse>
    static V MulI(V v) noexcept
    {
        const V swapped = _mm_shuffle_pd(v, v, 1);
        const V mask = IsInverse ? _mm_set_pd(-0.0, 0.0) : _mm_set_pd(0.0, -0.0);
        return _mm_xor_pd(swapped, mask);
    }

    static V Conj(V v) noexcept { return _mm_xor_pd(v, _mm_set_pd(-0.0, 0.0)); }

    // The points of the register in reverse order (one point: itself).
    static V Reverse(V v) noexcept { return v; }

    // v · (re + i·im) with re and im in the factor layout above.
    static V Mul(V v, V re, V im) noexcept
    {
        return _mm_add_pd(_mm_mul_pd(v, re), _mm_mul_pd(_mm_shuffle_pd(v, v, 1), im));
    }

    // The factor c[0] + i·s[0] in the layout above, or its conjugate.
    template<bool IsConjugate>
    static void MakeFactor(const double* c, const double* s, V& re, V& im) noexcept
    {
        const V mask = IsConjugate ? _mm_set_pd(-0.0, 0.0) : _mm_set_pd(0.0, -0.0);
        re = _mm_set1_pd(c[0]);
        im = _mm_xor_pd(_mm_set1_pd(s[0]), mask);
    }

    // Factors expanded per call of ExpandFactors.
    static constexpr size_t kExpandBatch = 2;

    // The groups (see kGroupValues) of two consecutive exponents from W^e = c1 + i·s1 and
    // W^3e = c3 + i·s3, or W·W² when c3 and s3 are null; W² = W·W. Conjugated on request.
    template<bool IsConjugate>
    static void ExpandFactors(const double* c1, const double* s1, const double* c3,
                              const double* s3, double* groups) noexcept
    {
        const V mask = IsConjugate ? _mm_set_pd(-0.0, 0.0) : _mm_set_pd(0.0, -0.0);
        const V c = _mm_loadu_pd(c1);
        const V s = _mm_loadu_pd(s1);
        const V cc = _mm_sub_pd(_mm_mul_pd(c, c), _mm_mul_pd(s, s));
        const V ss = _mm_mul_pd(_mm_add_pd(c, c), s);
        const V ccc =
            c3 != nullptr ? _mm_loadu_pd(c3) : _mm_sub_pd(_mm_mul_pd(c, cc), _mm_mul_pd(s, ss));
        const V sss =
            s3 != nullptr ? _mm_loadu_pd(s3) : _mm_add_pd(_mm_mul_pd(c, ss), _mm_mul_pd(s, cc));
        const V cosines[3] = {c, cc, ccc};
        const V sines[3] = {s, ss, sss};
        for (size_t power = 0; power < 3; ++power)
        {
            const V cp = cosines[power];
            const V sp = sines[power];
            double* first = groups + 2 * power * kWidth;
            double* second = first + 6 * kWidth;
            _mm_store_pd(first, _mm_unpacklo_pd(cp, cp));
            _mm_store_pd(first + kWidth, _mm_xor_pd(_mm_unpacklo_pd(sp, sp), mask));
            _mm_store_pd(second, _mm_unpackhi_pd(cp, cp));
            _mm_store_pd(second + kWidth, _mm_xor_pd(_mm_unpackhi_pd(sp, sp), mask));
        }
    }

    // Two-point transforms of the pairs (p[0], p[1]) of `pairs` consecutive point pairs.
    static void Radix2Pairs(double* p, size_t pairs) noexcept
    {
        for (size_t i = 0; i < pairs; ++i, p += 4)
        {
            const V x0 = Load(p);
            const V x1 = Load(p + 2);
            Store(p, Add(x0, x1));
            Store(p + 2, Sub(x0, x1));
        }
    }

    // Four-point transforms without twiddles of `quads` consecutive groups of four points,
    // outputs in bit-reversed order.
    template<bool IsInverse>
    static void Radix4Quads(double* p, size_t quads) noexcept
    {
        for (size_t i = 0; i < quads; ++i, p += 8)
        {
            const V x0 = Load(p);
            const V x1 = Load(p + 2);
            const V x2 = Load(p + 4);
            const V x3 = Load(p + 6);
            const V s02 = Add(x0, x2);
            const V d02 = Sub(x0, x2);
            const V s13 = Add(x1, x3);
            const V d13 = MulI<IsInverse>(Sub(x1, x3));
            Store(p, Add(s02, s13));
            Store(p + 2, Sub(s02, s13));
            Store(p + 4, Add(d02, d13));
            Store(p + 6, Sub(d02, d13));
        }
    }

    // Eight-point transforms of `blocks` consecutive groups of eight points: the radix-4 step
    // over quarters of two points, whose factors W8^e are ±i and (±1 ± i)/√2, then the pairs,
    // all in registers; outputs in bit-reversed order. factors is unused: one point a register
    // multiplies by the constants directly.
    template<bool IsInverse>
    static void Radix8Blocks(double* p, size_t blocks, const double*) noexcept
    {
        const V root = _mm_set1_pd(0.70710678118654752440);
        for (size_t i = 0; i < blocks; ++i, p += 16)
        {
            V y[8];
            for (size_t m = 0; m < 2; ++m)
            {
                const V x0 = Load(p + 2 * m);
                const V x1 = Load(p + 4 + 2 * m);
                const V x2 = Load(p + 8 + 2 * m);
                const V x3 = Load(p + 12 + 2 * m);
                const V s02 = Add(x0, x2);
                const V d02 = Sub(x0, x2);
                const V s13 = Add(x1, x3);
                const V d13 = MulI<IsInverse>(Sub(x1, x3));
                const V u1 = Add(d02, d13);
                const V u3 = Sub(d02, d13);
                y[m] = Add(s02, s13);
                if (m == 0)
                {
                    y[2] = Sub(s02, s13);
                    y[4] = u1;
                    y[6] = u3;
                    continue;
                }
                y[3] = MulI<IsInverse>(Sub(s02, s13));
                y[5] = _mm_mul_pd(root, Add(u1, MulI<IsInverse>(u1)));
                y[7] = _mm_mul_pd(root, Sub(MulI<IsInverse>(u3), u3));
            }
            for (size_t k = 0; k < 8; k += 2)
            {
                Store(p + 2 * k, Add(y[k], y[k + 1]));
                Store(p + 2 * k + 2, Sub(y[k], y[k + 1]));
            }
        }
    }
};

template<>
struct TComplexVector<float>
{
    using V = __m128;
    static constexpr size_t kLanes = 2;
    static constexpr size_t kWidth = 4;

    static V Load(const float* p) noexcept { return _mm_loadu_ps(p); }
    static V LoadAligned(const float* p) noexcept { return _mm_load_ps(p); }
    static void Store(float* p, V v) noexcept { _mm_storeu_ps(p, v); }
    static void StoreAligned(float* p, V v) noexcept { _mm_store_ps(p, v); }
    static V Add(V a, V b) noexcept { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) noexcept { return _mm_sub_ps(a, b); }

    static V SwapReIm(V v) noexcept { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }

    template<bool IsInverse>
    static V MulI(V v) noexcept
    {
        const V mask =
            IsInverse ? _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f) : _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f);
        return _mm_xor_ps(SwapReIm(v), mask);
    }

    static V Conj(V v) noexcept { return _mm_xor_ps(v, _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f)); }

    static V Reverse(V v) noexcept { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)); }

    static V Mul(V v, V re, V im) noexcept
    {
        return _mm_add_ps(_mm_mul_ps(v, re), _mm_mul_ps(SwapReIm(v), im));
    }

    // The factors c[l] + i·s[l] of the two points in the layout above, or their conjugates.
    template<bool IsConjugate>
    static void MakeFactor(const float* c, const float* s, V& re, V& im) noexcept
    {
        const V mask = IsConjugate ? _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f)
                                   : _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f);
        const V cosines = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(c));
        const V sines = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(s));
        re = _mm_unpacklo_ps(cosines, cosines);
        im = _mm_xor_ps(_mm_unpacklo_ps(sines, sines), mask);
    }

    static constexpr size_t kExpandBatch = 4;

    // The two groups of four consecutive exponents, as for double precision.
    template<bool IsConjugate>
    static void ExpandFactors(const float* c1, const float* s1, const float* c3, const float* s3,
                              float* groups) noexcept
    {
        const V mask = IsConjugate ? _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f)
                                   : _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f);
        const V c = _mm_loadu_ps(c1);
        const V s = _mm_loadu_ps(s1);
        const V cc = _mm_sub_ps(_mm_mul_ps(c, c), _mm_mul_ps(s, s));
        const V ss = _mm_mul_ps(_mm_add_ps(c, c), s);
        const V ccc =
            c3 != nullptr ? _mm_loadu_ps(c3) : _mm_sub_ps(_mm_mul_ps(c, cc), _mm_mul_ps(s, ss));
        const V sss =
            s3 != nullptr ? _mm_loadu_ps(s3) : _mm_add_ps(_mm_mul_ps(c, ss), _mm_mul_ps(s, cc));
        const V cosines[3] = {c, cc, ccc};
        const V sines[3] = {s, ss, sss};
        for (size_t power = 0; power < 3; ++power)
        {
            const V cp = cosines[power];
            const V sp = sines[power];
            float* first = groups + 2 * power * kWidth;
            float* second = first + 6 * kWidth;
            _mm_store_ps(first, _mm_unpacklo_ps(cp, cp));
            _mm_store_ps(first + kWidth, _mm_xor_ps(_mm_unpacklo_ps(sp, sp), mask));
            _mm_store_ps(second, _mm_unpackhi_ps(cp, cp));
            _mm_store_ps(second + kWidth, _mm_xor_ps(_mm_unpackhi_ps(sp, sp), mask));
        }
    }

    // Each register holds one pair: [x0, x1] → [x0 + x1, x0 − x1].
    static void Radix2Pairs(float* p, size_t pairs) noexcept
    {
        const V lowerSign = _mm_set_ps(-0.0f, -0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < pairs; ++i, p += 4)
        {
            const V v = Load(p);
            const V first = _mm_movelh_ps(v, v);
            const V second = _mm_xor_ps(_mm_movehl_ps(v, v), lowerSign);
            Store(p, Add(first, second));
        }
    }

    // Two registers per group of four points: [x0, x1] and [x2, x3]. With A = x0 + x2,
    // B = x0 − x2 and the odd pair likewise, the outputs are A0 ± A1 and B0 ± i·B1, stored in
    // bit-reversed order.
    template<bool IsInverse>
    static void Radix4Quads(float* p, size_t quads) noexcept
    {
        for (size_t i = 0; i < quads; ++i, p += 8)
        {
            const V lo = Load(p);
            const V hi = Load(p + 4);
            const V sum = Add(lo, hi);
            const V difference = Sub(lo, hi);
            const V firsts = _mm_movelh_ps(sum, difference);
            const V seconds = _mm_movehl_ps(difference, sum);
            // i·B1 in the upper point only; A1 passes unchanged.
            const V rotated = MulI<IsInverse>(seconds);
            const V odd = _mm_shuffle_ps(seconds, rotated, _MM_SHUFFLE(3, 2, 1, 0));
            const V plus = Add(firsts, odd);
            const V minus = Sub(firsts, odd);
            Store(p, _mm_movelh_ps(plus, minus));
            Store(p + 4, _mm_movehl_ps(minus, plus));
        }
    }

    // Eight-point transforms of `blocks` consecutive groups of eight points: the radix-4 step
    // over four registers, each a quarter of two points, with the factors of the 8-point stage
    // (the register pairs re, im of W^e, W^2e and W^3e in turn), then the pair in each
    // register; outputs in bit-reversed order.
    template<bool IsInverse>
    static void Radix8Blocks(float* p, size_t blocks, const float* factors) noexcept
    {
        const V lowerSign = _mm_set_ps(-0.0f, -0.0f, 0.0f, 0.0f);
        const V re1 = _mm_load_ps(factors);
        const V im1 = _mm_load_ps(factors + 4);
        const V re2 = _mm_load_ps(factors + 8);
        const V im2 = _mm_load_ps(factors + 12);
        const V re3 = _mm_load_ps(factors + 16);
        const V im3 = _mm_load_ps(factors + 20);
        for (size_t i = 0; i < blocks; ++i, p += 16)
        {
            const V x0 = Load(p);
            const V x1 = Load(p + 4);
            const V x2 = Load(p + 8);
            const V x3 = Load(p + 12);
            const V s02 = Add(x0, x2);
            const V d02 = Sub(x0, x2);
            const V s13 = Add(x1, x3);
            const V d13 = MulI<IsInverse>(Sub(x1, x3));
            const V y[4] = {Add(s02, s13), Mul(Sub(s02, s13), re2, im2),
                            Mul(Add(d02, d13), re1, im1), Mul(Sub(d02, d13), re3, im3)};
            for (size_t k = 0; k < 4; ++k)
            {
                const V first = _mm_movelh_ps(y[k], y[k]);
                const V second = _mm_xor_ps(_mm_movehl_ps(y[k], y[k]), lowerSign);
                Store(p + 4 * k, Add(first, second));
            }
        }
    }
};

} // namespace Mirren::Audio::DSP::Algorithm::Detail
