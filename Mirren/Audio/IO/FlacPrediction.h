// Restoring FIXED and LPC sub-frames: each sample is its residual plus the prediction from the
// samples before it, summed in 32 or 64 bits as the sample width allows.
#pragma once

#include <cstdint>

namespace Mirren::Audio
{

// A sub-frame's predictor; FIXED orders take their polynomial's coefficients and shift 0.
struct CFlacPredictor
{
    static constexpr unsigned kMaxOrder = 32;
    // Precision FIXED coefficients count as in the width rule.
    static constexpr unsigned kFixedPrecision = 4;

    // coefficients[0] weighs the sample just before the one predicted.
    int32_t coefficients[kMaxOrder] = {};
    unsigned order = 0;
    unsigned shift = 0;
    // Sums fit 32 bits (FitsNarrowSums): they are taken modulo 2^32, else in 64 bits.
    bool isNarrow = false;

    // Fills in a FIXED predictor of order 0 to 4.
    void SetFixed(unsigned fixedOrder) noexcept;

    // Whether a sum of order products of sampleWidth-bit samples and precision-bit coefficients
    // fits 32 bits: their widths plus the bit length of the order at most 32.
    [[nodiscard]] static bool FitsNarrowSums(unsigned sampleWidth, unsigned precision,
                                             unsigned order) noexcept;
};

// Turns samples[from, count) from residuals into samples, given the samples before from (at
// least the order of them). Order 0 leaves the residuals as they are.
void PredictSamples(const CFlacPredictor& predictor, uint32_t from, uint32_t count,
                    int32_t* samples) noexcept;

} // namespace Mirren::Audio
