// A spectrum of the partitioned convolver as separate real and imaginary arrays, and the two
// arithmetic kernels that its blocks spend their time in.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/ConvolverBuffer.h"

#include <cstddef>

namespace fftconvolver
{

class ComplexBuffer
{
public:
    // Not RT: both halves resized to n bins and zeroed.
    void Resize(size_t n);
    // Frees both halves; 0 bins.
    void Release() noexcept;
    // RT.
    void SetZero() noexcept;
    // RT: other has the same number of bins.
    void CopyFrom(const ComplexBuffer& other) noexcept;

    [[nodiscard]] size_t GetSize() const noexcept { return size; }

    size_t size = 0;
    Buffer<float> re;
    Buffer<float> im;
};

// RT: result += a·b bin by bin (complex products); all three of one size.
void MultiplyAccumulate(ComplexBuffer& result, const ComplexBuffer& a,
                        const ComplexBuffer& b) noexcept;

// RT: result[i] = a[i] + b[i] for i < len; result may be a or b.
void SumBuffers(float* result, const float* a, const float* b, size_t len) noexcept;

} // namespace fftconvolver
