// The float real FFT's kernels on AVX2 with FMA: eight lanes, and four for short lengths.
// Everything between the pragmas is compiled for those instructions; CFloatRealFFT calls in only
// on a processor that has them, so the library still runs on the x86-64 baseline.
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTPlan.h"

#include <immintrin.h>

#include <cstddef>

#pragma GCC push_options
#pragma GCC target("avx2,fma")

#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTFourLanes.h"
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTKernels.h"

namespace Mirren::Audio::DSP::Algorithm::Detail
{

namespace
{

struct CAvx2Vector
{
    using V = __m256;
    static constexpr size_t kLanes = 8;

    static V Load(const float* p) noexcept { return _mm256_load_ps(p); }
    static V LoadU(const float* p) noexcept { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) noexcept { _mm256_store_ps(p, v); }
    static void StoreU(float* p, V v) noexcept { _mm256_storeu_ps(p, v); }
    static V Broadcast(const float* p) noexcept { return _mm256_broadcast_ss(p); }
    static V Set1(float value) noexcept { return _mm256_set1_ps(value); }
    static V Add(V a, V b) noexcept { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) noexcept { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) noexcept { return _mm256_mul_ps(a, b); }
    static V MulAdd(V a, V b, V c) noexcept { return _mm256_fmadd_ps(a, b, c); }
    static V MulSub(V a, V b, V c) noexcept { return _mm256_fmsub_ps(a, b, c); }
    static V NegMulAdd(V a, V b, V c) noexcept { return _mm256_fnmadd_ps(a, b, c); }

    static V Reverse(V v) noexcept
    {
        return _mm256_permutevar8x32_ps(v, _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }

    // [at[0], below[7], …, below[1]]: eight values ending at at[0], reversed, from two aligned
    // registers.
    static V MirrorReverse(V below, V at) noexcept
    {
        return _mm256_permutevar8x32_ps(_mm256_blend_ps(below, at, 0x01),
                                        _mm256_set_epi32(1, 2, 3, 4, 5, 6, 7, 0));
    }

    static void Transpose(V (&v)[8]) noexcept
    {
        V t[8];
        V u[8];
        for (size_t k = 0; k < 8; k += 2)
        {
            t[k] = _mm256_unpacklo_ps(v[k], v[k + 1]);
            t[k + 1] = _mm256_unpackhi_ps(v[k], v[k + 1]);
        }
        for (size_t k = 0; k < 8; k += 4)
        {
            u[k] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
            u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
            u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
            u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
        }
        for (size_t k = 0; k < 4; ++k)
        {
            v[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
            v[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
        }
    }

    static void Deinterleave(const float* p, V& even, V& odd) noexcept
    {
        const V a = _mm256_loadu_ps(p);
        const V b = _mm256_loadu_ps(p + 8);
        // Within each half: a's pair, then b's pair; the 64-bit permutation joins the halves.
        const V evens = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const V odds = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        even = _mm256_castpd_ps(
            _mm256_permute4x64_pd(_mm256_castps_pd(evens), _MM_SHUFFLE(3, 1, 2, 0)));
        odd = _mm256_castpd_ps(
            _mm256_permute4x64_pd(_mm256_castps_pd(odds), _MM_SHUFFLE(3, 1, 2, 0)));
    }

    static void Interleave(float* p, V even, V odd) noexcept
    {
        const V low = _mm256_unpacklo_ps(even, odd);
        const V high = _mm256_unpackhi_ps(even, odd);
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
};

// Four lanes with the same instructions, for lengths too short for eight: the three-operand
// forms and fused multiplies still save instructions there.
struct CAvx2Vector4 : TFourLaneVector<CAvx2Vector4>
{
    static V MulAdd(V a, V b, V c) noexcept { return _mm_fmadd_ps(a, b, c); }
    static V MulSub(V a, V b, V c) noexcept { return _mm_fmsub_ps(a, b, c); }
    static V NegMulAdd(V a, V b, V c) noexcept { return _mm_fnmadd_ps(a, b, c); }
};

template<typename Vector>
void Forward(const CFloatFFTPlan& plan, const float* x, float* re, float* im) noexcept
{
    TFloatFFT<Vector>::ForwardAnyLength(plan, x, re, im);
}

template<typename Vector>
void Inverse(const CFloatFFTPlan& plan, const float* re, const float* im, float* x) noexcept
{
    TFloatFFT<Vector>::InverseAnyLength(plan, re, im, x);
}

} // namespace

} // namespace Mirren::Audio::DSP::Algorithm::Detail

#pragma GCC pop_options

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// Compiled for the baseline: it runs before anyone knows what the processor has.
const CFloatFFTKernels& GetAvx2FloatFFTKernels() noexcept
{
    static constexpr CFloatFFTKernels kKernels{&Forward<CAvx2Vector>, &Inverse<CAvx2Vector>,
                                               CAvx2Vector::kLanes};
    return kKernels;
}

const CFloatFFTKernels& GetAvx2NarrowFloatFFTKernels() noexcept
{
    static constexpr CFloatFFTKernels kKernels{&Forward<CAvx2Vector4>, &Inverse<CAvx2Vector4>,
                                               CAvx2Vector4::kLanes};
    return kKernels;
}

} // namespace Mirren::Audio::DSP::Algorithm::Detail
