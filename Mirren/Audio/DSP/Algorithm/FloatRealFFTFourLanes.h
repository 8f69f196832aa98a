// The float real FFT's four-lane vector type on 128-bit registers, shared by the SSE2 kernels
// and AVX2's four-lane ones: each source includes it under its own instruction set and derives
// its vector type from it with its own multiply-adds (see FloatRealFFTKernels.h for what a
// vector type gives). Internal to the transform sources.
#pragma once

#include <immintrin.h>

#include <cstddef>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// Derived is the source's own vector type, of internal linkage, so that each source keeps its
// own copies of these functions compiled for its instructions.
template<typename Derived>
struct TFourLaneVector
{
    using V = __m128;
    static constexpr size_t kLanes = 4;

    static V Load(const float* p) noexcept { return _mm_load_ps(p); }
    static V LoadU(const float* p) noexcept { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) noexcept { _mm_store_ps(p, v); }
    static void StoreU(float* p, V v) noexcept { _mm_storeu_ps(p, v); }
    static V Broadcast(const float* p) noexcept { return _mm_set1_ps(*p); }
    static V Set1(float value) noexcept { return _mm_set1_ps(value); }
    static V Add(V a, V b) noexcept { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) noexcept { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) noexcept { return _mm_mul_ps(a, b); }
    static V Reverse(V v) noexcept { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

    // [at[0], below[3], below[2], below[1]]: four values ending at at[0], reversed, from two
    // aligned registers.
    static V MirrorReverse(V below, V at) noexcept
    {
        const V joined = _mm_move_ss(below, at);
        return _mm_shuffle_ps(joined, joined, _MM_SHUFFLE(1, 2, 3, 0));
    }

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

} // namespace Mirren::Audio::DSP::Algorithm::Detail
