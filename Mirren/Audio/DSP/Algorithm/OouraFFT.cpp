// The convolver's FFT: conversions between the float arrays of the caller and the packed double
// layout of the table-driven real transform.
#include "Mirren/Audio/DSP/Algorithm/OouraFFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include <cmath>

namespace audiofft
{

void OouraFFT::Init(size_t newSize)
{
    if (newSize == size)
        return;
    size = newSize;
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
    for (size_t j = 0; j < size; ++j)
        buffer[j] = static_cast<double>(data[j]);
    Mirren::Audio::DSP::Algorithm::RealFFTWithTables(static_cast<int>(size), 1, buffer.data(),
                                                     ip.data(), w.data());
    const size_t half = size / 2;
    for (size_t k = 0; k < half; ++k)
    {
        re[k] = static_cast<float>(buffer[2 * k]);
        im[k] = static_cast<float>(-buffer[2 * k + 1]);
    }
    re[half] = static_cast<float>(buffer[1]);
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void OouraFFT::Inverse(float* data, const float* re, const float* im) noexcept
{
    const size_t half = size / 2;
    for (size_t k = 0; k < half; ++k)
    {
        buffer[2 * k] = static_cast<double>(re[k]);
        buffer[2 * k + 1] = static_cast<double>(-im[k]);
    }
    buffer[1] = static_cast<double>(re[half]);
    Mirren::Audio::DSP::Algorithm::RealFFTWithTables(static_cast<int>(size), -1, buffer.data(),
                                                     ip.data(), w.data());
    const double scale = 2.0 / static_cast<double>(size);
    for (size_t j = 0; j < size; ++j)
        data[j] = static_cast<float>(buffer[j] * scale);
}

} // namespace audiofft
