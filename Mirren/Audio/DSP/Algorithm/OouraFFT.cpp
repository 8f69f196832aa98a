// The convolver's FFT: conversions between the float arrays of the caller and the packed double
// layout of the table-driven real transform, four values a step on SSE2 registers.
#include "Mirren/Audio/DSP/Algorithm/OouraFFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include <emmintrin.h>

#include <cmath>

namespace audiofft
{

namespace
{

// Values converted per register step.
constexpr size_t kStep = 4;

void ToDouble(const float* from, double* to, size_t count) noexcept
{
    size_t j = 0;
    for (; j + kStep <= count; j += kStep)
    {
        const __m128 v = _mm_loadu_ps(from + j);
        _mm_storeu_pd(to + j, _mm_cvtps_pd(v));
        // The conversion takes only the two low floats, so the upper pair is first moved down.
        _mm_storeu_pd(to + j + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
    }
    for (; j < count; ++j)
        to[j] = static_cast<double>(from[j]);
}

// Four doubles from `from` as floats, each multiplied by scale.
__m128 ToFloat4(const double* from, __m128d scale) noexcept
{
    // Scaling is done in double, before the narrowing to float.
    const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(from), scale));
    const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(from + 2), scale));
    return _mm_movelh_ps(lo, hi);
}

} // namespace

void OouraFFT::Init(size_t newSize)
{
    if (newSize == size)
        return;
    size = newSize;
    // The zeros also drop the table counts of the former size, so that the transform below builds
    // its tables anew.
    ip.assign(static_cast<size_t>(std::sqrt(static_cast<double>(size))) + 2, 0);
    w.assign(size / 2, 0.0);
    buffer.assign(size, 0.0);
    if (size == 0)
        return;
    // A forward transform of zeros builds the tables now, so no transform call ever does.
    Mirren::Audio::DSP::Algorithm::RealFFTWithTables(static_cast<int>(size), 1, buffer.data(),
                                                     ip.data(), w.data());
}

void OouraFFT::Forward(const float* data, float* re, float* im) noexcept
{
    // The transform works in place on buffer, which leaves the caller's samples untouched.
    ToDouble(data, buffer.data(), size);
    Mirren::Audio::DSP::Algorithm::RealFFTWithTables(static_cast<int>(size), 1, buffer.data(),
                                                     ip.data(), w.data());
    const size_t half = size / 2;
    const __m128d one = _mm_set1_pd(1.0);
    // Only the sign bit is set in -0.0f, so an exclusive or with it flips the sign of each lane.
    const __m128 negate = _mm_set1_ps(-0.0f);
    size_t k = 0;
    for (; k + kStep <= half; k += kStep)
    {
        // Pairs (re, −im) of bins k … k + 3, split into the two arrays.
        const __m128 first = ToFloat4(buffer.data() + 2 * k, one);
        const __m128 second = ToFloat4(buffer.data() + 2 * k + 4, one);
        // Even lanes of the two registers are real parts and odd lanes imaginary parts: (r0, i0,
        // r1, i1) and (r2, i2, r3, i3) give r0 to r3 here and i0 to i3 below.
        _mm_storeu_ps(re + k, _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(im + k,
                      _mm_xor_ps(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)), negate));
    }
    for (; k < half; ++k)
    {
        re[k] = static_cast<float>(buffer[2 * k]);
        im[k] = static_cast<float>(-buffer[2 * k + 1]);
    }
    // The packed layout keeps the real part of bin size/2 in slot 1, where bin 0 would have its
    // imaginary part. For 8 samples, re and im thus need 5 entries each, and re[4] comes from
    // buffer[1].
    re[half] = static_cast<float>(buffer[1]);
    // The loop has put the negated slot 1 here, so the zero must be written after it. Both end
    // bins of a real signal are purely real.
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void OouraFFT::Inverse(float* data, const float* re, const float* im) noexcept
{
    const size_t half = size / 2;
    const __m128 negate = _mm_set1_ps(-0.0f);
    double* b = buffer.data();
    size_t k = 0;
    for (; k + kStep <= half; k += kStep)
    {
        const __m128 r = _mm_loadu_ps(re + k);
        const __m128 i = _mm_xor_ps(_mm_loadu_ps(im + k), negate);
        // Interleaving undoes Forward's split: lo becomes (r0, -i0, r1, -i1) and hi holds bins 2
        // and 3 likewise.
        const __m128 lo = _mm_unpacklo_ps(r, i);
        const __m128 hi = _mm_unpackhi_ps(r, i);
        _mm_storeu_pd(b + 2 * k, _mm_cvtps_pd(lo));
        _mm_storeu_pd(b + 2 * k + 2, _mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
        _mm_storeu_pd(b + 2 * k + 4, _mm_cvtps_pd(hi));
        _mm_storeu_pd(b + 2 * k + 6, _mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
    }
    for (; k < half; ++k)
    {
        b[2 * k] = static_cast<double>(re[k]);
        b[2 * k + 1] = static_cast<double>(-im[k]);
    }
    // This has to come after the loops, which stored -im[0] in the slot. The values of im[0] and
    // im[half] therefore have no effect.
    b[1] = static_cast<double>(re[half]);
    Mirren::Audio::DSP::Algorithm::RealFFTWithTables(static_cast<int>(size), -1, b, ip.data(),
                                                     w.data());
    // The backward transform returns size/2 times the signal, so 8 samples are scaled by 0.25 and
    // Forward followed by Inverse gives back the input.
    const double scale = 2.0 / static_cast<double>(size);
    const __m128d scales = _mm_set1_pd(scale);
    size_t j = 0;
    for (; j + kStep <= size; j += kStep)
        _mm_storeu_ps(data + j, ToFloat4(b + j, scales));
    for (; j < size; ++j)
        data[j] = static_cast<float>(b[j] * scale);
}

} // namespace audiofft
