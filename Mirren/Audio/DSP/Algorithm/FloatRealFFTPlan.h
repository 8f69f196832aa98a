// What the vector kernels of the float real FFT read: one length's factor tables and work
// arrays, built by CFloatRealFFT and handed to the kernel set chosen for the processor.
// Internal to the transform sources.
#pragma once

#include <cstddef>

namespace Mirren::Audio::DSP::Algorithm::Detail
{

// The transform of n real samples runs as a complex one of m = n/2 points, split into real and
// imaginary arrays: `lanes` interleaved complex transforms of L = m/lanes points, one per vector
// lane, then a lanes-point step across the lanes. Every pointer is 32-byte aligned.
struct CFloatFFTPlan
{
    size_t n = 0;
    size_t m = 0;
    size_t lanes = 0;
    size_t lanePoints = 0;
    // The stages of the L-point transforms in order: a radix-2 stage first when log2 L is odd
    // (its factors W^p as re, im for p < nn/2), then radix-4 stages (W^p, W^2p, W^3p as re, im
    // pairs for p < nn/4), W = e^(−2πi/nn) for a stage of nn points.
    const float* stageFactors = nullptr;
    // e^(−2πi·lane·k/m) for k < L, a vector of lanes values per k: all real parts of k, then
    // its imaginary parts.
    const float* laneFactors = nullptr;
    // ½·e^(−2πik/n) for k < m: real parts, then imaginary parts from halfFactors + m.
    const float* halfFactors = nullptr;
    // Two work arrays of 2·(m + lanes) floats each: m real parts, then from + m + lanes the
    // imaginary parts.
    float* work[2] = {nullptr, nullptr};
};

// The transforms of one kernel set. Forward: n samples into n/2 + 1 bins of re and im,
// X[k] = Σ x[j]·e^(−2πijk/n), unscaled. Inverse: bins 0 … n/2 into n samples, scaled by 1/n.
struct CFloatFFTKernels
{
    void (*forward)(const CFloatFFTPlan& plan, const float* x, float* re, float* im) noexcept;
    void (*inverse)(const CFloatFFTPlan& plan, const float* re, const float* im,
                    float* x) noexcept;
    // Floats per vector.
    size_t lanes;
};

// SSE2, every x86-64 processor: 4 lanes.
const CFloatFFTKernels& GetSse2FloatFFTKernels() noexcept;
// AVX2 with FMA: 8 lanes. Only for a processor that has both.
const CFloatFFTKernels& GetAvx2FloatFFTKernels() noexcept;
// The same instructions on 4 lanes, for lengths too short for 8.
const CFloatFFTKernels& GetAvx2NarrowFloatFFTKernels() noexcept;

} // namespace Mirren::Audio::DSP::Algorithm::Detail
