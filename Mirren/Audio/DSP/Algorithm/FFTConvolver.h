// Uniformly partitioned convolution of one channel with an impulse response, in the frequency
// domain and without latency.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/ComplexBuffer.h"
#include "Mirren/Audio/DSP/Algorithm/ConvolverBuffer.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace audiofft::detail
{
class AudioFFTImpl;
} // namespace audiofft::detail

namespace fftconvolver
{

// Every partition of the impulse response has the block size B (a power of two). The newest,
// partly filled input block is transformed again on every call, so each input sample's result
// is complete in the same call; products with older blocks are summed once per block. Created
// empty, which outputs silence. One thread at a time; separate engines are independent.
class FFTConvolver
{
public:
    FFTConvolver();
    FFTConvolver(const FFTConvolver&) = delete;
    FFTConvolver& operator=(const FFTConvolver&) = delete;
    virtual ~FFTConvolver();

    // Not RT: IR sample j is ir[j·irStride]; B is blockSize rounded up to a power of two. False,
    // leaving the engine empty, for a block size of 0. An IR of length 0 gives true and an empty
    // engine. Zeros at the end of the IR count like any other samples.
    bool Init(size_t blockSize, const float* ir, size_t irLen, size_t irStride);
    // RT: input and output may be one array; len 0 does nothing.
    void Process(const float* input, float* output, size_t len) noexcept;
    // Not RT: back to the empty state, everything freed.
    void Reset();
    // RT: forgets the audio processed so far, keeps the IR.
    void ClearState() noexcept;
    // Not RT: makes this engine an independent copy of other, IR and state alike.
    void CopyFrom(const FFTConvolver& other);

    [[nodiscard]] size_t GetBlockSize() const noexcept { return blockSize; }
    [[nodiscard]] size_t GetPartitionCount() const noexcept { return partitionCount; }

private:
    // RT: the part of a call that stays within the current block.
    void ProcessPiece(const float* input, float* output, size_t count) noexcept;

    size_t blockSize = 0;
    size_t fftLength = 0;
    size_t partitionCount = 0;
    size_t binCount = 0;
    // A ring of the spectra of the last partitionCount input blocks; newest indexes the newest.
    std::vector<std::unique_ptr<ComplexBuffer>> inputSpectra;
    // Partition i holds IR samples i·B … i·B + B − 1, zero-padded to 2B.
    std::vector<std::unique_ptr<ComplexBuffer>> irSpectra;
    Buffer<float> workBuffer;
    std::unique_ptr<audiofft::detail::AudioFFTImpl> fft;
    // IR partitions 1 … K−1 times the older input blocks, summed once per block.
    ComplexBuffer pastProducts;
    ComplexBuffer blockSpectrum;
    // The second half of the last completed block's linear convolution.
    Buffer<float> overlap;
    size_t newest = 0;
    // The samples of the block being filled, zeros behind them.
    Buffer<float> blockInput;
    size_t blockFill = 0;
};

} // namespace fftconvolver
