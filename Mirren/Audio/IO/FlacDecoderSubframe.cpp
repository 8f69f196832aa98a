// FLAC sub-frames: CONSTANT, VERBATIM, and FIXED and LPC prediction over Rice-coded residuals,
// four samples at a time where the processor allows.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "Mirren/Audio/IO/FlacPrediction.h"
#include "Mirren/Audio/IO/FlacResidual.h"
#include "Mirren/Audio/IO/FlacSse41.h"

namespace Mirren::Audio
{

namespace
{

// Turns the bits of one channel's sub-frame into blockSize integer samples. DecodeSubframe reads
// the header and handles constant and verbatim data itself, passing both predicted kinds to
// DecodePredicted. The two share the bit reader and the current frame's fields, so the frame must
// be filled in and the reader must stand at the sub-frame's first bit. On false, out may already
// be partly written.
constexpr uint32_t kTypeConstant = 0;
constexpr uint32_t kTypeVerbatim = 1;
constexpr uint32_t kTypeFixedFirst = 8;
constexpr uint32_t kTypeFixedLast = 12;
constexpr uint32_t kTypeLpcFirst = 32;
constexpr uint32_t kLpcPrecisionInvalid = 15;

} // namespace

bool CFlacDecoder::DecodeSubframe(unsigned channel, int32_t* out)
{
    uint32_t header = 0;
    if (!bits.ReadBits(8, header) || (header & 0x80) != 0)
        return false;
    // A header of 0x4E gives type 39, which is LPC of order 39 - 32 + 1 = 8.
    const uint32_t type = (header >> 1) & 0x3F;
    unsigned wastedBits = 0;
    if ((header & 1) != 0)
    {
        uint32_t zeros = 0;
        if (!bits.ReadUnary(31, zeros))
            return false;
        wastedBits = zeros + 1;
    }
    // The side channel carries one bit more than the frame's samples.
    const bool isSide = (frame.channelAssignment == 8 && channel == 1) ||
                        (frame.channelAssignment == 9 && channel == 0) ||
                        (frame.channelAssignment == 10 && channel == 1);
    const unsigned width = frame.bitsPerSample + (isSide ? 1u : 0u);
    // A 32-bit side channel would need 33 bits and is refused; the second test keeps sampleWidth
    // at 1 or more.
    if (width > 32 || wastedBits >= width)
        return false;
    const unsigned sampleWidth = width - wastedBits;
    const uint32_t count = frame.blockSize;
    if (type == kTypeConstant)
    {
        int32_t value = 0;
        if (!bits.ReadSigned(sampleWidth, value))
            return false;
        for (uint32_t index = 0; index < count; ++index)
            out[index] = value;
    }
    else if (type == kTypeVerbatim)
    {
        for (uint32_t index = 0; index < count; ++index)
        {
            if (!bits.ReadSigned(sampleWidth, out[index]))
                return false;
        }
    }
    else if (type >= kTypeFixedFirst && type <= kTypeFixedLast)
    {
        if (!DecodePredicted(type - kTypeFixedFirst, false, sampleWidth, out))
            return false;
    }
    else if (type >= kTypeLpcFirst)
    {
        if (!DecodePredicted(type - kTypeLpcFirst + 1, true, sampleWidth, out))
            return false;
    }
    else
    {
        return false;
    }
    if (wastedBits != 0)
    {
        // Comes last because warm-up samples, residuals and prediction all work on the narrowed
        // values.
        for (uint32_t index = 0; index < count; ++index)
            out[index] = static_cast<int32_t>(static_cast<uint32_t>(out[index]) << wastedBits);
    }
    return true;
}

bool CFlacDecoder::DecodePredicted(unsigned order, bool isLpc, unsigned sampleWidth, int32_t* out)
{
    const uint32_t count = frame.blockSize;
    // Keeps the warm-up samples inside the block and count - order below from wrapping.
    if (order > count)
        return false;
    for (unsigned index = 0; index < order; ++index)
    {
        if (!bits.ReadSigned(sampleWidth, out[index]))
            return false;
    }
    CFlacPredictor predictor;
    unsigned precision = CFlacPredictor::kFixedPrecision;
    if (isLpc)
    {
        uint32_t precisionCode = 0;
        int32_t signedShift = 0;
        // The shift is coded as signed, but prediction only shifts right, so a negative one is
        // refused.
        if (!bits.ReadBits(4, precisionCode) || precisionCode == kLpcPrecisionInvalid ||
            !bits.ReadSigned(5, signedShift) || signedShift < 0)
            return false;
        precision = precisionCode + 1;
        for (unsigned index = 0; index < order; ++index)
        {
            if (!bits.ReadSigned(precision, predictor.coefficients[index]))
                return false;
        }
        predictor.order = order;
        predictor.shift = static_cast<unsigned>(signedShift);
    }
    else
    {
        predictor.SetFixed(order);
    }
    // 16-bit samples, 12-bit coefficients and order 8 need 16 + 12 + 4 = 32 bits and just fit;
    // order 16 needs 33 and takes the wide sums.
    predictor.isNarrow = CFlacPredictor::FitsNarrowSums(sampleWidth, precision, order);
    CFlacResidual residual;
    if (!residual.Begin(bits, count, order))
        return false;
    if (isVectorised && order >= 1 && order <= kFlacSse41MaxOrder)
        return DecodePredictedSse41(residual, predictor, count, out);
    // Residuals land right after the warm-up samples, and PredictSamples then adds each prediction
    // in place. At order 0 it returns at once, as the residuals already are the samples.
    if (!residual.Read(out + order, count - order))
        return false;
    PredictSamples(predictor, order, count, out);
    return true;
}

} // namespace Mirren::Audio
