// The FFT object behind the partitioned convolver: one transform length, spectra delivered as
// separate real and imaginary arrays.
#pragma once

#include <cstddef>

namespace audiofft::detail
{

// A real FFT of one length. Init comes first; Forward and Inverse then take that length. An
// object serves one thread at a time, since every call uses its work array.
class AudioFFTImpl
{
public:
    AudioFFTImpl() = default;
    AudioFFTImpl(const AudioFFTImpl&) = delete;
    AudioFFTImpl& operator=(const AudioFFTImpl&) = delete;
    virtual ~AudioFFTImpl() {}

    // Not RT: allocates when the length changes. size is 0 (empties the object) or a power of
    // two of at least 2.
    virtual void Init(size_t size) = 0;
    // RT: data holds size samples; re and im receive size/2 + 1 bins each, X[k] = Σ x[j]·
    // e^(−2πijk/size), unscaled; im[0] and im[size/2] are 0.
    virtual void Forward(const float* data, float* re, float* im) noexcept = 0;
    // RT: the inverse of Forward, scaled so that Inverse(Forward(x)) = x; im[0] and
    // im[size/2] are ignored.
    virtual void Inverse(float* data, const float* re, const float* im) noexcept = 0;
};

} // namespace audiofft::detail
