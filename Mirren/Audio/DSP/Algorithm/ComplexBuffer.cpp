// Spectra and the vector kernels of the partitioned convolver.
#include "Mirren/Audio/DSP/Algorithm/ComplexBuffer.h"

#include <xmmintrin.h>

namespace fftconvolver
{

// Keeps the real and imaginary arrays of a spectrum at one length and runs the convolver's inner
// loops. Resize sets the bin count that MultiplyAccumulate later takes from its result as the loop
// length, so sizing comes before any product.
void ComplexBuffer::Resize(size_t n)
{
    re.Resize(n);
    im.Resize(n);
    size = n;
}

void ComplexBuffer::Release() noexcept
{
    re.Release();
    im.Release();
    size = 0;
}

void ComplexBuffer::SetZero() noexcept
{
    re.SetZero();
    im.SetZero();
}

void ComplexBuffer::CopyFrom(const ComplexBuffer& other) noexcept
{
    re.CopyFrom(other.re);
    im.CopyFrom(other.im);
}

// a and b need at least as many bins as result, and result must be neither of them: the scalar
// tail writes rr[i] before it reads ar[i] and br[i] again for the imaginary part.
void MultiplyAccumulate(ComplexBuffer& result, const ComplexBuffer& a,
                        const ComplexBuffer& b) noexcept
{
    const size_t size = result.size;
    float* rr = result.re.GetData();
    float* ri = result.im.GetData();
    const float* ar = a.re.GetData();
    const float* ai = a.im.GetData();
    const float* br = b.re.GetData();
    const float* bi = b.im.GetData();
    // Every buffer starts 16-byte aligned, so whole groups of four load aligned.
    const size_t vectorEnd = size - size % 4;
    for (size_t i = 0; i < vectorEnd; i += 4)
    {
        const __m128 vAr = _mm_load_ps(ar + i);
        const __m128 vAi = _mm_load_ps(ai + i);
        const __m128 vBr = _mm_load_ps(br + i);
        const __m128 vBi = _mm_load_ps(bi + i);
        // For a = 1 + 2i and b = 3 + 4i, real is 3 − 8 = −5 and imag is 4 + 6 = 10.
        const __m128 real = _mm_sub_ps(_mm_mul_ps(vAr, vBr), _mm_mul_ps(vAi, vBi));
        const __m128 imag = _mm_add_ps(_mm_mul_ps(vAr, vBi), _mm_mul_ps(vAi, vBr));
        _mm_store_ps(rr + i, _mm_add_ps(_mm_load_ps(rr + i), real));
        _mm_store_ps(ri + i, _mm_add_ps(_mm_load_ps(ri + i), imag));
    }
    for (size_t i = vectorEnd; i < size; ++i)
    {
        rr[i] += ar[i] * br[i] - ai[i] * bi[i];
        ri[i] += ar[i] * bi[i] + ai[i] * br[i];
    }
}

void SumBuffers(float* result, const float* a, const float* b, size_t len) noexcept
{
    for (size_t i = 0; i < len; ++i)
        result[i] = a[i] + b[i];
}

} // namespace fftconvolver
