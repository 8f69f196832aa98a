// Uniformly partitioned convolution: one transform pair per call piece, older partitions summed
// once per block.
#include "Mirren/Audio/DSP/Algorithm/FFTConvolver.h"

#include "Mirren/Audio/DSP/Algorithm/FloatRealFFT.h"

#include <algorithm>
#include <bit>

namespace fftconvolver
{

namespace
{

std::unique_ptr<ComplexBuffer> MakeSpectrum(size_t bins)
{
    auto spectrum = std::make_unique<ComplexBuffer>();
    spectrum->Resize(bins);
    return spectrum;
}

} // namespace

FFTConvolver::FFTConvolver()
    : fft(std::make_unique<Mirren::Audio::DSP::Algorithm::CFloatRealFFT>())
{
}

FFTConvolver::~FFTConvolver()
{
    Reset();
}

// Resetting first means both early returns leave the empty engine: partitionCount is 0, and
// Process then writes silence.
bool FFTConvolver::Init(size_t newBlockSize, const float* ir, size_t irLen, size_t irStride)
{
    Reset();
    if (newBlockSize == 0)
        return false;
    if (irLen == 0)
        return true;
    // A requested block of 100 with a 300-sample IR gives blocks of 128, transforms of 256, (300 +
    // 127) / 128 = 3 partitions and 129 bins. Twice the block length holds the linear convolution
    // of two blocks (at most 2B − 1 samples), so nothing wraps round.
    blockSize = std::bit_ceil(newBlockSize);
    fftLength = 2 * blockSize;
    partitionCount = (irLen + blockSize - 1) / blockSize;
    binCount = blockSize + 1;
    fft->Init(fftLength);
    workBuffer.Resize(fftLength);
    inputSpectra.reserve(partitionCount);
    irSpectra.reserve(partitionCount);
    for (size_t i = 0; i < partitionCount; ++i)
        inputSpectra.push_back(MakeSpectrum(binCount));
    for (size_t i = 0; i < partitionCount; ++i)
    {
        // The last partition may be short: in a 300-sample IR with blocks of 128 it starts at 256
        // and takes 44 samples, the rest padding.
        const size_t start = i * blockSize;
        workBuffer.CopyStridedAndPad(ir + start * irStride, std::min(irLen - start, blockSize),
                                     irStride);
        auto spectrum = MakeSpectrum(binCount);
        fft->Forward(workBuffer.GetData(), spectrum->re.GetData(), spectrum->im.GetData());
        irSpectra.push_back(std::move(spectrum));
    }
    pastProducts.Resize(binCount);
    blockSpectrum.Resize(binCount);
    overlap.Resize(blockSize);
    blockInput.Resize(blockSize);
    newest = 0;
    blockFill = 0;
    return true;
}

void FFTConvolver::Process(const float* input, float* output, size_t len) noexcept
{
    if (partitionCount == 0)
    {
        std::fill(output, output + len, 0.0f);
        return;
    }
    size_t done = 0;
    while (done < len)
    {
        // No piece crosses a block boundary: with 100 of 128 samples filled, a call of 60 runs as
        // 28 and then 32.
        const size_t count = std::min(blockSize - blockFill, len - done);
        ProcessPiece(input + done, output + done, count);
        done += count;
    }
}

void FFTConvolver::ProcessPiece(const float* input, float* output, size_t count) noexcept
{
    const size_t fill = blockFill;
    float* block = blockInput.GetData();
    std::copy(input, input + count, block + fill);

    float* work = workBuffer.GetData();
    std::copy(block, block + blockSize, work);
    std::fill(work + blockSize, work + fftLength, 0.0f);
    // Each piece of a block overwrites the same ring slot, so the slot holds the whole block's
    // spectrum once the last piece is in.
    ComplexBuffer& newestSpectrum = *inputSpectra[newest];
    fft->Forward(work, newestSpectrum.re.GetData(), newestSpectrum.im.GetData());

    // Older blocks stay fixed until the ring advances, so their sum is taken on a block's first
    // piece and reused by the later ones. With one partition it stays zero.
    if (fill == 0)
    {
        pastProducts.SetZero();
        for (size_t i = 1; i < partitionCount; ++i)
            MultiplyAccumulate(pastProducts, *irSpectra[i],
                               *inputSpectra[(newest + i) % partitionCount]);
    }
    // Works on a copy, because pastProducts must survive for the block's remaining pieces.
    blockSpectrum.CopyFrom(pastProducts);
    MultiplyAccumulate(blockSpectrum, newestSpectrum, *irSpectra[0]);
    fft->Inverse(work, blockSpectrum.re.GetData(), blockSpectrum.im.GetData());
    // An input and output of one array are safe: the input piece was copied above.
    SumBuffers(output, work + fill, overlap.GetData() + fill, count);

    blockFill += count;
    // Only a full block gives a final second half, so the overlap is replaced here, after
    // SumBuffers has used the previous one for this block's last piece.
    if (blockFill == blockSize)
    {
        blockInput.SetZero();
        blockFill = 0;
        std::copy(work + blockSize, work + fftLength, overlap.GetData());
        // The ring runs backwards, so slot newest + i is i blocks old. With three partitions
        // newest goes 0, 2, 1, 0; at 2, i = 1 reads slot 0, the block just completed.
        newest = (newest > 0 ? newest : partitionCount) - 1;
    }
}

void FFTConvolver::Reset()
{
    inputSpectra.clear();
    irSpectra.clear();
    blockSize = 0;
    fftLength = 0;
    partitionCount = 0;
    binCount = 0;
    fft->Init(0);
    workBuffer.Release();
    pastProducts.Release();
    blockSpectrum.Release();
    overlap.Release();
    blockInput.Release();
    newest = 0;
    blockFill = 0;
}

// With blockFill at 0 the next piece starts a block and sums the past products afresh from the
// zeroed input spectra. The IR spectra and the transform's tables stay as they are.
void FFTConvolver::ClearState() noexcept
{
    workBuffer.SetZero();
    pastProducts.SetZero();
    blockSpectrum.SetZero();
    overlap.SetZero();
    blockInput.SetZero();
    for (const auto& spectrum : inputSpectra)
        spectrum->SetZero();
    newest = 0;
    blockFill = 0;
}

void FFTConvolver::CopyFrom(const FFTConvolver& other)
{
    // Without this check, the Reset below would wipe the source of a self-copy.
    if (&other == this)
        return;
    Reset();
    partitionCount = other.partitionCount;
    inputSpectra.reserve(partitionCount);
    irSpectra.reserve(partitionCount);
    for (size_t i = 0; i < partitionCount; ++i)
    {
        inputSpectra.push_back(MakeSpectrum(other.inputSpectra[i]->size));
        inputSpectra.back()->CopyFrom(*other.inputSpectra[i]);
        irSpectra.push_back(MakeSpectrum(other.irSpectra[i]->size));
        irSpectra.back()->CopyFrom(*other.irSpectra[i]);
    }
    blockSize = other.blockSize;
    fftLength = other.fftLength;
    binCount = other.binCount;
    workBuffer.AssignFrom(other.workBuffer);
    // The transform is rebuilt from its length instead of copied, as its tables depend on nothing
    // else and its work arrays carry no audio between calls.
    fft->Init(fftLength);
    pastProducts.Resize(other.pastProducts.size);
    pastProducts.CopyFrom(other.pastProducts);
    blockSpectrum.Resize(other.blockSpectrum.size);
    blockSpectrum.CopyFrom(other.blockSpectrum);
    overlap.AssignFrom(other.overlap);
    newest = other.newest;
    blockInput.AssignFrom(other.blockInput);
    blockFill = other.blockFill;
}

} // namespace fftconvolver
