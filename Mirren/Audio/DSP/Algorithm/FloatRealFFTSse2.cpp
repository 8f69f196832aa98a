// The float real FFT's kernels on SSE2, the x86-64 baseline: four lanes.
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTPlan.h"

#include <emmintrin.h>

#include <cstddef>

#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTKernels.h"

namespace Mirren::Audio::DSP::Algorithm::Detail
{

namespace
{

struct CSse2Vector
{
    using V = __m128;
    static constexpr size_t kLanes = 4;

    static V Load(const float* p) noexcept { return _mm_load_ps(p); }
    static V LoadU(const float* p) noexcept { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) noexcept { _mm_store_ps(p, v); }
    static void StoreU(float* p, V v) noexcept { _mm_storeu_ps(p, v); }
    static V Broadcast(const float* p) noexcept { return _mm_load1_ps(p); }
    static V Set1(float value) noexcept { return _mm_set1_ps(value); }
    static V Add(V a, V b) noexcept { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) noexcept { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) noexcept { return _mm_mul_ps(a, b); }
    static V MulAdd(V a, V b, V c) noexcept { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static V MulSub(V a, V b, V c) noexcept { return _mm_sub_ps(_mm_mul_ps(a, b), c); }
    static V NegMulAdd(V a, V b, V c) noexcept { return _mm_sub_ps(c, _mm_mul_ps(a, b)); }
    static V Reverse(V v) noexcept { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

    static void Transpose(V (&v)[4]) noexcept { _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]); }

    static void Deinterleave(const float* p, V& even, V& odd) noexcept
    {
        const V a = _mm_loadu_ps(p);
        const V b = _mm_loadu_ps(p + 4);
        even = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }

    static void Interleave(float* p, V even, V odd) noexcept
    {
        _mm_storeu_ps(p, _mm_unpacklo_ps(even, odd));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(even, odd));
    }
};

using CKernels = TFloatFFT<CSse2Vector>;

void Forward(const CFloatFFTPlan& plan, const float* x, float* re, float* im) noexcept
{
    CKernels::Forward(plan, x, re, im);
}

void Inverse(const CFloatFFTPlan& plan, const float* re, const float* im, float* x) noexcept
{
    CKernels::Inverse(plan, re, im, x);
}

} // namespace

const CFloatFFTKernels& GetSse2FloatFFTKernels() noexcept
{
    static constexpr CFloatFFTKernels kKernels{&Forward, &Inverse, CSse2Vector::kLanes};
    return kKernels;
}

} // namespace Mirren::Audio::DSP::Algorithm::Detail
