// The float real FFT's kernels on SSE2, the x86-64 baseline: four lanes.
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTPlan.h"

#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTFourLanes.h"
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTKernels.h"

namespace Mirren::Audio::DSP::Algorithm::Detail
{

namespace
{

// Builds the multiply-add forms from a separate multiply and add, so each result is rounded twice,
// and compiles the shared transform template over them. Two plain functions wrap the template's
// length-choosing entry points, so that the kernel table can hold their addresses.
struct CSse2Vector : TFourLaneVector<CSse2Vector>
{
    static V MulAdd(V a, V b, V c) noexcept { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static V MulSub(V a, V b, V c) noexcept { return _mm_sub_ps(_mm_mul_ps(a, b), c); }
    static V NegMulAdd(V a, V b, V c) noexcept { return _mm_sub_ps(c, _mm_mul_ps(a, b)); }
};

using CKernels = TFloatFFT<CSse2Vector>;

void Forward(const CFloatFFTPlan& plan, const float* x, float* re, float* im) noexcept
{
    CKernels::ForwardAnyLength(plan, x, re, im);
}

void Inverse(const CFloatFFTPlan& plan, const float* re, const float* im, float* x) noexcept
{
    CKernels::InverseAnyLength(plan, re, im, x);
}

} // namespace

const CFloatFFTKernels& GetSse2FloatFFTKernels() noexcept
{
    // Built at compile time with static storage, so the returned reference stays valid for the
    // whole run. The transforms step by this lane count, and a plan must be laid out for the same
    // one.
    static constexpr CFloatFFTKernels kKernels{&Forward, &Inverse, CSse2Vector::kLanes};
    return kKernels;
}

} // namespace Mirren::Audio::DSP::Algorithm::Detail
