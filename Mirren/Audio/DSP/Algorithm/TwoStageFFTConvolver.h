// Zero-latency convolution with long impulse responses: small blocks for the start of the IR,
// large blocks for the rest, the largest stage free to run on another thread.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/ConvolverBuffer.h"
#include "Mirren/Audio/DSP/Algorithm/FFTConvolver.h"

#include <cstddef>

namespace fftconvolver
{

// Three uniformly partitioned stages over one channel, with H the head and T the tail block
// size (powers of two, H ≤ T): the head stage (blocks of H) holds IR samples 0 … T−1, the near
// tail (blocks of H) samples T … 2T−1, used one tail block after their input, and the far tail
// (blocks of T) the rest, run once per completed tail block and used two tail blocks after its
// input. The sum is the exact convolution without latency; the far tail has a whole tail block
// of audio time to finish.
//
// The class runs the far tail on the calling thread. A derived class may run it elsewhere by
// overriding StartTailProcessing (start ProcessTailBlock) and WaitForTailProcessing (return
// only when that run has ended, at once when none is running): between the two, Process touches
// neither the far tail engine nor its input and result buffers. Init, Reset, ClearState and
// CopyFrom wait for a running tail block first; a derived destructor must wait itself.
class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver() = default;
    TwoStageFFTConvolver(const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator=(const TwoStageFFTConvolver&) = delete;
    virtual ~TwoStageFFTConvolver();

    // Not RT: false, leaving the engine empty, when either block size is 0. A head size above
    // the tail size exchanges the two. An IR of length 0 gives true and an empty engine, which
    // outputs silence.
    bool Init(size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen,
              size_t irStride);
    // RT: input and output may be one array; any len, including 0. Never allocates: a call
    // longer than the tail block is processed in pieces of it.
    void Process(const float* input, float* output, size_t len) noexcept;
    // Not RT: back to the empty state.
    void Reset();
    // Not RT (may wait for the far tail): forgets the audio processed so far, keeps the IR.
    void ClearState() noexcept;
    // Not RT: an independent copy of other in its current state. other's far tail must not be
    // running: its owner has waited for it.
    void CopyFrom(const TwoStageFFTConvolver& other);

    // The IR length of the last successful Init with a non-empty IR; 0 when empty.
    [[nodiscard]] size_t GetIRLength() const noexcept { return irLength; }
    [[nodiscard]] size_t GetHeadBlockSize() const noexcept { return headBlockSize; }
    [[nodiscard]] size_t GetTailBlockSize() const noexcept { return tailBlockSize; }
    [[nodiscard]] bool HasNearTail() const noexcept { return nearTailReady.GetSize() > 0; }
    [[nodiscard]] bool HasFarTail() const noexcept { return farTailReady.GetSize() > 0; }

protected:
    // RT: called by Process after handing a completed tail block to the far tail stage; runs
    // ProcessTailBlock at once here.
    virtual void StartTailProcessing() noexcept;
    // RT: called by Process before it takes the far tail's results; nothing to wait for here.
    virtual void WaitForTailProcessing() noexcept;
    // RT: the far tail stage over the block handed to it, on whichever thread runs it.
    void ProcessTailBlock() noexcept;

private:
    // RT: a piece no longer than inputCopy.
    void ProcessChunk(const float* input, float* output, size_t len) noexcept;
    // RT: adds the tail results to output and feeds the tail stages with the same samples.
    void ProcessTails(float* output, size_t len) noexcept;

    size_t irLength = 0;
    size_t headBlockSize = 0;
    size_t tailBlockSize = 0;
    FFTConvolver headEngine;
    FFTConvolver nearTailEngine;
    Buffer<float> nearTailResult;
    Buffer<float> nearTailReady;
    FFTConvolver farTailEngine;
    // The current piece's input, so that input and output may be one array.
    Buffer<float> inputCopy;
    Buffer<float> farTailResult;
    Buffer<float> farTailReady;
    Buffer<float> tailBlockInput;
    size_t tailBlockFill = 0;
    size_t readyPos = 0;
    Buffer<float> farTailInput;
};

} // namespace fftconvolver
