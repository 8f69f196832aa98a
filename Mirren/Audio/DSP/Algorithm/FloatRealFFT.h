// The float real FFT: single precision in and out and inside, factor tables built once per
// length, and vector kernels chosen for the processor at run time (AVX2 with FMA where it has
// them, on 8 lanes from 128 samples and 4 below; SSE2 on 4 lanes otherwise).
#pragma once

#include "Mirren/Audio/DSP/Algorithm/AudioFFTImpl.h"
#include "Mirren/Audio/DSP/Algorithm/FloatRealFFTPlan.h"

#include <cstddef>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// Which kernels a transform may use: the widest the processor runs, or the SSE2 ones that every
// x86-64 processor runs (to compare both on one machine).
enum class EFloatFFTKernels
{
    kWidest,
    kBaseline,
};

// A real FFT of one length with separate real and imaginary spectra (see AudioFFTImpl). Created
// empty (size 0); Init off the audio thread, then Forward and Inverse from one thread at a time,
// since they share the work arrays. Lengths below 32 run without vectors.
class CFloatRealFFT : public audiofft::detail::AudioFFTImpl
{
public:
    explicit CFloatRealFFT(EFloatFFTKernels allowed = EFloatFFTKernels::kWidest)
        : allowed(allowed)
    {
    }

    // Not RT: nothing when size is the current size; otherwise builds the tables and work
    // arrays for it (size 0 releases them).
    void Init(size_t size) override;
    void Forward(const float* data, float* re, float* im) noexcept override;
    void Inverse(float* data, const float* re, const float* im) noexcept override;

    // Floats a vector of the chosen kernels holds: 8 (AVX2 from 128 samples), 4 (SSE2, or AVX2
    // below 128 samples) or 1 (below 32 samples).
    [[nodiscard]] size_t GetLanes() const noexcept
    {
        return kernels == nullptr ? 1 : kernels->lanes;
    }

private:
    void BuildTables();

    EFloatFFTKernels allowed;
    size_t size = 0;
    const Detail::CFloatFFTKernels* kernels = nullptr;
    Detail::CFloatFFTPlan plan;
    // Every table and work array, from its first 32-byte boundary.
    std::vector<float> storage;
};

} // namespace Mirren::Audio::DSP::Algorithm
