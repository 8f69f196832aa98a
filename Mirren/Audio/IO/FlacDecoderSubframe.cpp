// FLAC sub-frames: CONSTANT, VERBATIM, FIXED and LPC prediction over Rice-coded residuals.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include <array>
#include <utility>

namespace Mirren::Audio
{

namespace
{

constexpr uint32_t kTypeConstant = 0;
constexpr uint32_t kTypeVerbatim = 1;
constexpr uint32_t kTypeFixedFirst = 8;
constexpr uint32_t kTypeFixedLast = 12;
constexpr uint32_t kTypeLpcFirst = 32;
constexpr unsigned kMaxLpcOrder = 32;
constexpr unsigned kMaxPartitionOrder = 8;
constexpr uint32_t kLpcPrecisionInvalid = 15;

// Predictions are summed in 64 bits: exact for every valid stream (the format bounds the sum to
// 32 bits when sample width, coefficient precision and order allow, and to 64 bits always), and
// free of overflow on a corrupt one. The residual already sits in each sample's place.
void PredictFixed(unsigned order, uint32_t count, int32_t* samples) noexcept
{
    const auto wrap = [](int64_t value) { return static_cast<int32_t>(value); };
    switch (order)
    {
    case 1:
        for (uint32_t index = 1; index < count; ++index)
            samples[index] = wrap(int64_t{samples[index]} + samples[index - 1]);
        break;
    case 2:
        for (uint32_t index = 2; index < count; ++index)
            samples[index] = wrap(int64_t{samples[index]} + 2 * int64_t{samples[index - 1]} -
                                  samples[index - 2]);
        break;
    case 3:
        for (uint32_t index = 3; index < count; ++index)
            samples[index] =
                wrap(int64_t{samples[index]} +
                     3 * (int64_t{samples[index - 1]} - samples[index - 2]) + samples[index - 3]);
        break;
    case 4:
        for (uint32_t index = 4; index < count; ++index)
            samples[index] = wrap(int64_t{samples[index]} +
                                  4 * (int64_t{samples[index - 1]} + samples[index - 3]) -
                                  6 * int64_t{samples[index - 2]} - samples[index - 4]);
        break;
    default:
        break;
    }
}

template<unsigned kOrder>
void PredictLpcOfOrder(const int32_t* coefficients, int shift, uint32_t count,
                       int32_t* samples) noexcept
{
    // The taps and the last kOrder samples stay in registers: each sample depends on the one
    // just made, and a round trip through memory would lengthen that chain.
    int64_t taps[kOrder];
    int64_t history[kOrder];
    for (unsigned tap = 0; tap < kOrder; ++tap)
    {
        taps[tap] = coefficients[tap];
        history[tap] = samples[kOrder - 1 - tap];
    }
    for (uint32_t index = kOrder; index < count; ++index)
    {
        int64_t sum = 0;
        // Unrolled even at -O2, or the window would be shifted through memory.
#pragma GCC unroll 32
        for (unsigned tap = 0; tap < kOrder; ++tap)
            sum += taps[tap] * history[tap];
        const int32_t value = static_cast<int32_t>(samples[index] + (sum >> shift));
        samples[index] = value;
#pragma GCC unroll 32
        for (unsigned tap = kOrder - 1; tap > 0; --tap)
            history[tap] = history[tap - 1];
        history[0] = value;
    }
}

using CPredictLpc = void (*)(const int32_t*, int, uint32_t, int32_t*) noexcept;

// One loop per order, so that each is unrolled with its taps in registers.
template<unsigned... kOrders>
constexpr std::array<CPredictLpc, sizeof...(kOrders)>
MakeLpcPredictors(std::integer_sequence<unsigned, kOrders...>)
{
    return {&PredictLpcOfOrder<kOrders + 1>...};
}

constexpr std::array<CPredictLpc, kMaxLpcOrder> kLpcPredictors =
    MakeLpcPredictors(std::make_integer_sequence<unsigned, kMaxLpcOrder>());

} // namespace

bool CFlacDecoder::DecodeSubframe(unsigned channel, int32_t* out)
{
    uint32_t header = 0;
    if (!bits.ReadBits(8, header) || (header & 0x80) != 0)
        return false;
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
        for (uint32_t index = 0; index < count; ++index)
            out[index] = static_cast<int32_t>(static_cast<uint32_t>(out[index]) << wastedBits);
    }
    return true;
}

bool CFlacDecoder::DecodePredicted(unsigned order, bool isLpc, unsigned sampleWidth, int32_t* out)
{
    const uint32_t count = frame.blockSize;
    if (order > count)
        return false;
    for (unsigned index = 0; index < order; ++index)
    {
        if (!bits.ReadSigned(sampleWidth, out[index]))
            return false;
    }
    int32_t coefficients[kMaxLpcOrder] = {};
    int shift = 0;
    if (isLpc)
    {
        uint32_t precisionCode = 0;
        int32_t signedShift = 0;
        if (!bits.ReadBits(4, precisionCode) || precisionCode == kLpcPrecisionInvalid ||
            !bits.ReadSigned(5, signedShift) || signedShift < 0)
            return false;
        for (unsigned index = 0; index < order; ++index)
        {
            if (!bits.ReadSigned(precisionCode + 1, coefficients[index]))
                return false;
        }
        shift = signedShift;
    }
    if (!DecodeResidual(order, out))
        return false;
    if (isLpc)
        kLpcPredictors[order - 1](coefficients, shift, count, out);
    else
        PredictFixed(order, count, out);
    return true;
}

bool CFlacDecoder::DecodeResidual(unsigned order, int32_t* out)
{
    uint32_t method = 0;
    uint32_t partitionOrder = 0;
    if (!bits.ReadBits(2, method) || method > 1 || !bits.ReadBits(4, partitionOrder) ||
        partitionOrder > kMaxPartitionOrder)
        return false;
    const unsigned parameterBits = method == 0 ? 4 : 5;
    const uint32_t escapeCode = method == 0 ? 15 : 31;
    const uint32_t count = frame.blockSize;
    const uint32_t partitionSize = count >> partitionOrder;
    // Partitions that did not cover the block would leave samples undecoded.
    if (partitionSize < order || (partitionSize << partitionOrder) != count)
        return false;
    int32_t* residual = out + order;
    for (uint32_t partition = 0; partition < (1u << partitionOrder); ++partition)
    {
        const uint32_t residualCount = partition == 0 ? partitionSize - order : partitionSize;
        uint32_t parameter = 0;
        if (!bits.ReadBits(parameterBits, parameter))
            return false;
        if (parameter != escapeCode)
        {
            if (!bits.ReadRice(residual, residualCount, parameter))
                return false;
        }
        else
        {
            uint32_t rawWidth = 0;
            if (!bits.ReadBits(5, rawWidth))
                return false;
            for (uint32_t index = 0; index < residualCount; ++index)
            {
                residual[index] = 0;
                if (rawWidth != 0 && !bits.ReadSigned(rawWidth, residual[index]))
                    return false;
            }
        }
        residual += residualCount;
    }
    return true;
}

} // namespace Mirren::Audio
