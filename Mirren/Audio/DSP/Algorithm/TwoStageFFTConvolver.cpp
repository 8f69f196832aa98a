// The two-stage convolver: the head stage answers at once, the tail stages work on completed
// blocks and are added back one and two tail blocks later.
#include "Mirren/Audio/DSP/Algorithm/TwoStageFFTConvolver.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace fftconvolver
{

namespace
{

// Adds on top of output instead of overwriting it, because the head stage has already written its
// result there when the tails are mixed in.
void AddTo(float* output, const float* values, size_t len) noexcept
{
    for (size_t i = 0; i < len; ++i)
        output[i] += values[i];
}

} // namespace

// By the time this runs, a derived part is already destroyed, so the wait inside Reset resolves to
// this class's empty version and cannot end a run started elsewhere.
TwoStageFFTConvolver::~TwoStageFFTConvolver()
{
    Reset();
}

bool TwoStageFFTConvolver::Init(size_t newHeadBlockSize, size_t newTailBlockSize,
                                const float* ir, size_t irLen, size_t irStride)
{
    // Clearing first means both early returns below leave an empty engine with block sizes of 0.
    Reset();
    if (newHeadBlockSize == 0 || newTailBlockSize == 0)
        return false;
    size_t head = std::max<size_t>(1, newHeadBlockSize);
    size_t tail = newTailBlockSize;
    if (head > tail)
        std::swap(head, tail);
    if (irLen == 0)
        return true;
    irLength = irLen;
    // Rounding up to powers of two makes the tail size a multiple of the head size, which
    // ProcessTails relies on. Sizes 100 and 500 become 128 and 512; an IR of 1300 samples then
    // splits into 0–511 for the head, 512–1023 for the near tail and the last 276 for the far
    // tail.
    headBlockSize = std::bit_ceil(head);
    tailBlockSize = std::bit_ceil(tail);
    const size_t t = tailBlockSize;
    static_cast<void>(headEngine.Init(headBlockSize, ir, std::min(irLen, t), irStride));
    if (irLen > t)
    {
        static_cast<void>(nearTailEngine.Init(headBlockSize, ir + t * irStride,
                                              std::min(irLen - t, t), irStride));
        nearTailResult.Resize(t);
        nearTailReady.Resize(t);
    }
    if (irLen > 2 * t)
    {
        static_cast<void>(
            farTailEngine.Init(t, ir + 2 * t * irStride, irLen - 2 * t, irStride));
        farTailResult.Resize(t);
        farTailReady.Resize(t);
        farTailInput.Resize(t);
    }
    if (HasNearTail() || HasFarTail())
    {
        tailBlockInput.Resize(t);
        inputCopy.Resize(t);
    }
    tailBlockFill = 0;
    readyPos = 0;
    return true;
}

void TwoStageFFTConvolver::Process(const float* input, float* output, size_t len) noexcept
{
    // Without tails inputCopy is empty too, so the chunk size below would be 0 and the loop would
    // never advance.
    if (tailBlockInput.GetSize() == 0)
    {
        headEngine.Process(input, output, len);
        return;
    }
    // Pieces of at most the copy's size keep the audio thread free of allocation whatever the
    // call length; the stages give the same output for any split.
    const size_t chunk = inputCopy.GetSize();
    for (size_t done = 0; done < len; done += chunk)
        ProcessChunk(input + done, output + done, std::min(chunk, len - done));
}

void TwoStageFFTConvolver::ProcessChunk(const float* input, float* output, size_t len) noexcept
{
    std::copy(input, input + len, inputCopy.GetData());
    headEngine.Process(input, output, len);
    ProcessTails(output, len);
}

void TwoStageFFTConvolver::ProcessTails(float* output, size_t len) noexcept
{
    const size_t h = headBlockSize;
    const size_t t = tailBlockSize;
    const float* copy = inputCopy.GetData();
    size_t p = 0;
    while (p < len)
    {
        // Each step stops at the next head block boundary, and so never crosses the end of the
        // tail block either. With a head size of 128, a fill of 100 and 300 samples to go, the
        // steps are 28, 128, 128 and 16.
        const size_t n = std::min(len - p, h - tailBlockFill % h);
        if (HasNearTail())
            AddTo(output + p, nearTailReady.GetData() + readyPos, n);
        if (HasFarTail())
            AddTo(output + p, farTailReady.GetData() + readyPos, n);
        readyPos += n;
        std::copy(copy + p, copy + p + n, tailBlockInput.GetData() + tailBlockFill);
        tailBlockFill += n;
        // Each completed head block is convolved at once into the same position of nearTailResult.
        // The swap waits for the full tail block, which gives these results their delay of one
        // tail block.
        if (HasNearTail() && tailBlockFill % h == 0)
        {
            const size_t start = tailBlockFill - h;
            nearTailEngine.Process(tailBlockInput.GetData() + start,
                                   nearTailResult.GetData() + start, h);
            if (tailBlockFill == t)
                Buffer<float>::Swap(nearTailReady, nearTailResult);
        }
        if (HasFarTail() && tailBlockFill == t && farTailInput.GetSize() == t &&
            farTailResult.GetSize() == t)
        {
            // The order matters: the previous run must end before its result is swapped in and its
            // input overwritten. That run covered the block before the one just completed, so
            // block 0 is started at its own end, swapped in at the end of block 1 and heard during
            // block 2.
            WaitForTailProcessing();
            Buffer<float>::Swap(farTailReady, farTailResult);
            // The run gets its own copy because the next samples start overwriting tailBlockInput
            // while it may still be reading.
            farTailInput.CopyFrom(tailBlockInput);
            StartTailProcessing();
        }
        if (tailBlockFill == t)
        {
            // Both positions advance by the same steps and restart together, so results are read
            // at the offset where new input is stored.
            tailBlockFill = 0;
            readyPos = 0;
        }
        p += n;
    }
}

void TwoStageFFTConvolver::StartTailProcessing() noexcept
{
    ProcessTailBlock();
}

void TwoStageFFTConvolver::WaitForTailProcessing() noexcept {}

void TwoStageFFTConvolver::ProcessTailBlock() noexcept
{
    farTailEngine.Process(farTailInput.GetData(), farTailResult.GetData(), tailBlockSize);
}

void TwoStageFFTConvolver::Reset()
{
    // Must come before the releases, since a running tail block still uses the far tail engine and
    // buffers.
    WaitForTailProcessing();
    headBlockSize = 0;
    tailBlockSize = 0;
    headEngine.Reset();
    nearTailEngine.Reset();
    farTailEngine.Reset();
    nearTailResult.Release();
    nearTailReady.Release();
    inputCopy.Release();
    farTailResult.Release();
    farTailReady.Release();
    tailBlockInput.Release();
    farTailInput.Release();
    tailBlockFill = 0;
    readyPos = 0;
    irLength = 0;
}

void TwoStageFFTConvolver::ClearState() noexcept
{
    WaitForTailProcessing();
    headEngine.ClearState();
    nearTailEngine.ClearState();
    farTailEngine.ClearState();
    // Result and ready buffers both hold output not yet played, so leaving either would let old
    // audio sound in later tail blocks.
    nearTailResult.SetZero();
    nearTailReady.SetZero();
    farTailResult.SetZero();
    farTailReady.SetZero();
    tailBlockInput.SetZero();
    farTailInput.SetZero();
    tailBlockFill = 0;
    readyPos = 0;
}

void TwoStageFFTConvolver::CopyFrom(const TwoStageFFTConvolver& other)
{
    if (&other == this)
        return;
    WaitForTailProcessing();
    irLength = other.irLength;
    headBlockSize = other.headBlockSize;
    tailBlockSize = other.tailBlockSize;
    headEngine.CopyFrom(other.headEngine);
    nearTailEngine.CopyFrom(other.nearTailEngine);
    farTailEngine.CopyFrom(other.farTailEngine);
    nearTailResult.AssignFrom(other.nearTailResult);
    nearTailReady.AssignFrom(other.nearTailReady);
    farTailResult.AssignFrom(other.farTailResult);
    farTailReady.AssignFrom(other.farTailReady);
    tailBlockInput.AssignFrom(other.tailBlockInput);
    // Copying the positions with the buffers lets the copy continue in the middle of a tail block.
    tailBlockFill = other.tailBlockFill;
    readyPos = other.readyPos;
    farTailInput.AssignFrom(other.farTailInput);
    // Its contents matter only within one ProcessChunk call, so it is sized as in Init and not
    // copied.
    if (tailBlockInput.GetSize() > 0)
        inputCopy.Resize(tailBlockSize);
    else
        inputCopy.Release();
}

} // namespace fftconvolver
