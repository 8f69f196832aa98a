// An FFT object of float samples and spectra with double precision inside, for callers that want
// double-precision transforms behind the convolver's interface (the convolver itself uses
// CFloatRealFFT).
#pragma once

#include "Mirren/Audio/DSP/Algorithm/AudioFFTImpl.h"

#include <cstddef>
#include <vector>

namespace audiofft
{

// Keeps the caller's float samples apart from its double work array, so the transforms run in
// double precision whatever the caller's buffers. Created empty (size 0); owned by its caller.
class OouraFFT : public detail::AudioFFTImpl
{
public:
    OouraFFT() = default;

    // Not RT: nothing when size is the current size; otherwise builds the work tables and the
    // work array for it (size 0 leaves them empty).
    void Init(size_t size) override;
    void Forward(const float* data, float* re, float* im) noexcept override;
    void Inverse(float* data, const float* re, const float* im) noexcept override;

private:
    size_t size = 0;
    // ip[0] twiddle count, ip[1] cosine count, then the bit-reversal table; ⌊√size⌋ + 2 ints.
    std::vector<int> ip;
    // The twiddle table, then the cosine table; size/2 doubles.
    std::vector<double> w;
    // The work array of every transform; size doubles.
    std::vector<double> buffer;
};

} // namespace audiofft
