// The FLAC decoder's paths for processors with SSE4.1: residual decoding with prediction, stereo
// decorrelation and float conversion, four samples or frames at a time. Each gives exactly what
// the scalar path gives; call them only where GetFlacCpuFeatures reports SSE4.1.
#pragma once

#include <cstdint>

namespace Mirren::Audio
{

class CFlacResidual;
struct CFlacPredictor;

// The highest predictor order DecodePredictedSse41 takes.
constexpr unsigned kFlacSse41MaxOrder = 12;

// Reads the residuals of samples[order, count) from residual (begun) and restores those samples
// from the warm-up samples before them, four at a time as they are read; predictor.order is 1 to
// kFlacSse41MaxOrder. False when the residual fails to read.
[[nodiscard]] bool DecodePredictedSse41(CFlacResidual& residual, const CFlacPredictor& predictor,
                                        uint32_t count, int32_t* samples) noexcept;

// Undoes left/side (8), right/side (9) or mid/side (10) stereo over whole groups of four frames
// of the two channel runs; returns the frames done (count rounded down to a multiple of four),
// the rest being the caller's.
[[nodiscard]] uint32_t DecorrelateSse41(uint8_t channelAssignment, int32_t* first, int32_t* second,
                                        uint32_t count) noexcept;

// Converts whole groups of four frames of the channel runs (each channelStride samples after the
// one before) to interleaved floats times scale; returns the frames done.
[[nodiscard]] uint32_t ConvertSse41(const int32_t* source, uint32_t channelStride,
                                    unsigned channels, uint32_t count, float scale,
                                    float* output) noexcept;

} // namespace Mirren::Audio
