// The frame law of a linked stereo limiter over a block of two contiguous channels: both
// envelopes, one gain from the larger, the samples scaled and flushed.
#pragma once

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{

// Per frame: each channel's envelope steps as PeakEnvelopeProc::Step without a hold (the attack
// coefficient where |x| rises above the level, the release coefficient elsewhere, levels below
// 2^-1021 flushed to +0), the peak is the larger level (0 for NaN levels), the gain 1 / peak above
// 2 - knee, (peak - (0.25 / (1 - knee))·(peak - knee)²) / peak above the knee and 1 elsewhere,
// and each output is FlushDenormal(float(gain·x)). A block is taken in two passes per stretch of
// frames: the envelopes, which each frame waits for, then the gains and outputs, which no frame
// waits for and which run several frames per vector. The same operations on every frame in the
// same order as one frame at a time, so the same bits.
struct CLinkedStereoLimit
{
    double attackCoeff = 0.0;
    double releaseCoeff = 0.0;
    // The knee's start as a linear amplitude (1 for no knee).
    double knee = 1.0;
    // Envelope levels before the block, then after it.
    std::array<double, 2> levels{};
    // The last frame's gain (unchanged by a block of 0 frames).
    double gain = 1.0;
    // Set where a channel had a sample of magnitude above 1 in the block; never cleared here.
    std::array<bool, 2> isOver{};
};

// RT: count frames of inputs into outputs through limit, each output its own input (in place)
// or apart from both inputs and the other output; AVX2 for the gains where useAvx2 (the
// processor must have it), SSE2 otherwise, with the same bits. False, touching nothing, when the
// streams overlap otherwise: the two passes would then read samples the frame order has already
// overwritten.
[[nodiscard]] bool LimitLinkedStereo(CLinkedStereoLimit& limit,
                                     const std::array<const float*, 2>& inputs,
                                     const std::array<float*, 2>& outputs, int32_t count,
                                     bool useAvx2) noexcept;

} // namespace Mirren::Audio::DSP::Algorithm
