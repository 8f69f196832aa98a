// Where the real transforms get their factors: computed during the call in the working
// precision, or read from the caller's double tables (layout in RealFFT.h). Each supply fills
// plain arrays a run at a time; the kernels turn them into register-shaped groups. Internal to
// the transform sources.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// Factors of a complex stage are produced this many at a time. The computed supply restarts its
// recurrence from exact values at every run, which bounds the error it accumulates.
inline constexpr size_t kChunkFactors = 64;
// Weights of the real stage, likewise.
inline constexpr size_t kChunkWeights = 128;

// Rotation by a fixed angle in the form that loses least to rounding near angle 0: with
// α = 2·sin²(δ/2) and β = sin δ, c' = c − (α·c + β·s) and s' = s − (α·s − β·c).
template<typename T>
struct TRotation
{
    explicit TRotation(T step) noexcept
    {
        const T halfSin = std::sin(step / T(2));
        const T halfCos = std::cos(step / T(2));
        alpha = T(2) * halfSin * halfSin;
        beta = T(2) * halfSin * halfCos;
    }

    // The rotation by twice the angle, without another sine: α(2δ) = 2·sin²δ = 2β² and
    // β(2δ) = 2·sin δ·cos δ = 2β(1 − α).
    [[nodiscard]] TRotation Doubled() const noexcept
    {
        TRotation doubled = *this;
        doubled.alpha = T(2) * beta * beta;
        doubled.beta = T(2) * beta * (T(1) - alpha);
        return doubled;
    }

    void Apply(T& c, T& s) const noexcept
    {
        const T nextC = c - (alpha * c + beta * s);
        s = s - (alpha * s - beta * c);
        c = nextC;
    }

    T alpha;
    T beta;
};

// Chains of a run: each advances by this many steps, so that the chains' rotations do not wait
// on one another.
inline constexpr size_t kRotationChains = 4;

// The starts of the chains: one exact pair, then single steps.
template<typename T>
void ChainStarts(T angle0, const TRotation<T>& single, T* c, T* s) noexcept
{
    c[0] = angle0 == T(0) ? T(1) : std::cos(angle0);
    s[0] = angle0 == T(0) ? T(0) : std::sin(angle0);
    for (size_t j = 1; j < kRotationChains; ++j)
    {
        c[j] = c[j - 1];
        s[j] = s[j - 1];
        single.Apply(c[j], s[j]);
    }
}

// cos and sin of angle0 + i·step for i < count: one exact pair at the start, then the
// rotations, the chains side by side in one register.
inline void RotationRun(float angle0, float step, size_t count, float* c, float* s) noexcept
{
    alignas(16) float chainC[kRotationChains];
    alignas(16) float chainS[kRotationChains];
    const TRotation<float> single(step);
    ChainStarts(angle0, single, chainC, chainS);
    static_assert(kRotationChains == 4, "the chains advance by two doublings of the step");
    const TRotation<float> chain = single.Doubled().Doubled();
    const __m128 alpha = _mm_set1_ps(chain.alpha);
    const __m128 beta = _mm_set1_ps(chain.beta);
    __m128 vc = _mm_load_ps(chainC);
    __m128 vs = _mm_load_ps(chainS);
    size_t i = 0;
    for (; i + kRotationChains <= count; i += kRotationChains)
    {
        _mm_storeu_ps(c + i, vc);
        _mm_storeu_ps(s + i, vs);
        const __m128 nextC =
            _mm_sub_ps(vc, _mm_add_ps(_mm_mul_ps(alpha, vc), _mm_mul_ps(beta, vs)));
        vs = _mm_sub_ps(vs, _mm_sub_ps(_mm_mul_ps(alpha, vs), _mm_mul_ps(beta, vc)));
        vc = nextC;
    }
    _mm_store_ps(chainC, vc);
    _mm_store_ps(chainS, vs);
    for (size_t j = 0; i + j < count; ++j)
    {
        c[i + j] = chainC[j];
        s[i + j] = chainS[j];
    }
}

// Factors evaluated during the call, all in single precision: one exact sine and cosine pair
// per run, then the rotations above; the factors of two and three times the exponent are
// products of the first.
class CComputedTwiddles
{
public:
    // W^e for e = e0 … e0 + count − 1, W = e^(2πi/points); W^3e is left to the caller (false).
    bool Factors(size_t points, size_t e0, size_t count, float* c1, float* s1, float*,
                 float*) const noexcept
    {
        const float step = static_cast<float>(2.0 * std::numbers::pi) / static_cast<float>(points);
        RotationRun(step * static_cast<float>(e0), step, count, c1, s1);
        return false;
    }

    // ½(1 − sin(2πk/n)) and ½cos(2πk/n) for k = k0 … k0 + count − 1.
    void Weights(size_t n, size_t k0, size_t count, float* wr, float* wi) const noexcept
    {
        const float step = static_cast<float>(2.0 * std::numbers::pi) / static_cast<float>(n);
        RotationRun(step * static_cast<float>(k0), step, count, wi, wr);
        for (size_t i = 0; i < count; ++i)
        {
            wr[i] = 0.5f - 0.5f * wr[i];
            wi[i] = 0.5f * wi[i];
        }
    }
};

// Factors read from the caller's tables. The twiddle table of a stage of M points holds M/4
// entries and starts at nw − M/2, so one table built for the largest length serves every
// smaller one. Only even exponents up to M/8 are stored; odd ones are the mean of their
// neighbours scaled by the stored 1/(2·cos), and exponents above M/8 mirror those below.
class CTableTwiddles
{
public:
    CTableTwiddles(const double* twiddles, size_t twiddleCount, const double* cosines,
                   size_t cosineCount) noexcept
        : twiddles(twiddles), twiddleCount(twiddleCount), cosines(cosines), cosineCount(cosineCount)
    {
    }

    // Doubles of one group of factors: W^e, W^2e and W^3e, each as a real register (c, c) and an
    // imaginary one (−s, s), or (s, −s) conjugated; the layout the kernels load.
    static constexpr size_t kGroupDoubles = 12;

    // The groups of exponents e0 … e0 + count − 1 of a stage of at least 16 points (the
    // smaller ones use fixed kernels), W^2e being W^e squared.
    template<bool IsInverse>
    void WriteGroups(size_t points, size_t e0, size_t count, double* groups) const noexcept
    {
        const double* table = twiddles + (twiddleCount - points / 2);
        const size_t quarter = points / 4;
        const __m128d negateBoth = _mm_set1_pd(-0.0);
        for (size_t i = 0; i < count; ++i, groups += kGroupDoubles)
        {
            const size_t e = e0 + i;
            __m128d w1;
            __m128d w3;
            if (e <= quarter / 2)
            {
                AtLowerHalf(table, points, e, w1, w3);
            }
            else
            {
                // W^e = i·conj(W^(M/4 − e)) and W^3e = −i·conj(W^3(M/4 − e)).
                __m128d m1;
                __m128d m3;
                AtLowerHalf(table, points, quarter - e, m1, m3);
                w1 = _mm_shuffle_pd(m1, m1, 1);
                w3 = _mm_xor_pd(_mm_shuffle_pd(m3, m3, 1), negateBoth);
            }
            const __m128d w2 = Square(w1);
            Put<IsInverse>(groups, w1);
            Put<IsInverse>(groups + 4, w2);
            Put<IsInverse>(groups + 8, w3);
        }
    }

    // The cosine table holds ½cos(2πi/(4·nc)) at i (except at 0), so a length below the one it
    // was built for reads every (4·nc/n)-th entry.
    void Weights(size_t n, size_t k0, size_t count, double* wr, double* wi) const noexcept
    {
        const size_t stride = 4 * cosineCount / n;
        for (size_t i = 0; i < count; ++i)
        {
            const size_t j = (k0 + i) * stride;
            wr[i] = 0.5 - cosines[cosineCount - j];
            wi[i] = cosines[j];
        }
    }

private:
    // (c, s) → (c² − s², 2cs).
    static __m128d Square(__m128d w) noexcept
    {
        const __m128d re = _mm_unpacklo_pd(w, w);
        const __m128d im = _mm_xor_pd(_mm_unpackhi_pd(w, w), _mm_set_pd(0.0, -0.0));
        return _mm_add_pd(_mm_mul_pd(w, re), _mm_mul_pd(_mm_shuffle_pd(w, w, 1), im));
    }

    template<bool IsInverse>
    static void Put(double* to, __m128d w) noexcept
    {
        const __m128d mask = IsInverse ? _mm_set_pd(-0.0, 0.0) : _mm_set_pd(0.0, -0.0);
        _mm_store_pd(to, _mm_unpacklo_pd(w, w));
        _mm_store_pd(to + 2, _mm_xor_pd(_mm_unpackhi_pd(w, w), mask));
    }

    // (c, s) of W^e and W^3e for an even e ≤ M/8; the table stores −sin of the latter.
    static void AtEven(const double* table, size_t points, size_t e, __m128d& w1,
                       __m128d& w3) noexcept
    {
        if (e == 0)
        {
            w1 = _mm_set_pd(0.0, 1.0);
            w3 = w1;
            return;
        }
        if (e == points / 8)
        {
            const __m128d root = _mm_set1_pd(table[1]);
            w1 = root;
            w3 = _mm_xor_pd(root, _mm_set_pd(0.0, -0.0));
            return;
        }
        w1 = _mm_loadu_pd(table + 2 * e);
        w3 = _mm_xor_pd(_mm_loadu_pd(table + 2 * e + 2), _mm_set_pd(-0.0, 0.0));
    }

    // 0 ≤ e ≤ M/8.
    static void AtLowerHalf(const double* table, size_t points, size_t e, __m128d& w1,
                            __m128d& w3) noexcept
    {
        if (e % 2 == 0 || e == points / 8)
        {
            AtEven(table, points, e, w1, w3);
            return;
        }
        // The 16-point table stores its one odd factor directly.
        if (points == 16)
        {
            w1 = _mm_loadu_pd(table + 2);
            w3 = _mm_shuffle_pd(w1, w1, 1);
            return;
        }
        __m128d lo1;
        __m128d lo3;
        __m128d hi1;
        __m128d hi3;
        AtEven(table, points, e - 1, lo1, lo3);
        AtEven(table, points, e + 1, hi1, hi3);
        w1 = _mm_mul_pd(_mm_add_pd(lo1, hi1), _mm_set1_pd(table[2]));
        w3 = _mm_mul_pd(_mm_add_pd(lo3, hi3), _mm_set1_pd(table[3]));
    }

    const double* twiddles;
    size_t twiddleCount;
    const double* cosines;
    size_t cosineCount;
};

} // namespace Mirren::Audio::DSP::Algorithm::Detail
