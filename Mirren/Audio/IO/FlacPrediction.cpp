// One unrolled loop per predictor order and sum width, with the taps and the last samples in
// registers.
#include "Mirren/Audio/IO/FlacPrediction.h"

#include <array>
#include <type_traits>
#include <utility>

namespace Mirren::Audio
{

namespace
{

// The fixed polynomials of orders 1 to 4.
constexpr int32_t kFixedCoefficients[5][4] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {2, -1, 0, 0}, {3, -3, 1, 0}, {4, -6, 4, -1}};

// Narrow sums are taken modulo 2^32, which is exact wherever the width rule holds and defined
// everywhere else; wide sums are exact for every stream (32 products of 32-bit samples and
// coefficients of at most 15 bits stay below 2^52).
template<unsigned kOrder, bool kIsNarrow>
void PredictOfOrder(const int32_t* coefficients, unsigned shift, uint32_t from, uint32_t count,
                    int32_t* samples) noexcept
{
    using CSum = std::conditional_t<kIsNarrow, uint32_t, int64_t>;
    // The taps and the last kOrder samples stay in registers: each sample depends on the one
    // just made, and a round trip through memory would lengthen that chain.
    CSum taps[kOrder];
    CSum history[kOrder];
    for (unsigned tap = 0; tap < kOrder; ++tap)
    {
        taps[tap] = static_cast<CSum>(coefficients[tap]);
        history[tap] = static_cast<CSum>(samples[from - 1 - tap]);
    }
    for (uint32_t index = from; index < count; ++index)
    {
        CSum sum = 0;
        // Unrolled even at -O2, or the window would be shifted through memory.
#pragma GCC unroll 32
        for (unsigned tap = 0; tap < kOrder; ++tap)
            sum += taps[tap] * history[tap];
        int32_t value = 0;
        if constexpr (kIsNarrow)
            value = static_cast<int32_t>(static_cast<uint32_t>(samples[index]) +
                                         static_cast<uint32_t>(static_cast<int32_t>(sum) >> shift));
        else
            value = static_cast<int32_t>(samples[index] + (sum >> shift));
        samples[index] = value;
#pragma GCC unroll 32
        for (unsigned tap = kOrder - 1; tap > 0; --tap)
            history[tap] = history[tap - 1];
        history[0] = static_cast<CSum>(value);
    }
}

using CPredict = void (*)(const int32_t*, unsigned, uint32_t, uint32_t, int32_t*) noexcept;

template<bool kIsNarrow, unsigned... kOrders>
constexpr std::array<CPredict, sizeof...(kOrders)>
MakePredictors(std::integer_sequence<unsigned, kOrders...>)
{
    return {&PredictOfOrder<kOrders + 1, kIsNarrow>...};
}

constexpr std::array<CPredict, CFlacPredictor::kMaxOrder> kNarrowPredictors =
    MakePredictors<true>(std::make_integer_sequence<unsigned, CFlacPredictor::kMaxOrder>());
constexpr std::array<CPredict, CFlacPredictor::kMaxOrder> kWidePredictors =
    MakePredictors<false>(std::make_integer_sequence<unsigned, CFlacPredictor::kMaxOrder>());

} // namespace

void CFlacPredictor::SetFixed(unsigned fixedOrder) noexcept
{
    order = fixedOrder;
    shift = 0;
    for (unsigned tap = 0; tap < 4; ++tap)
        coefficients[tap] = kFixedCoefficients[fixedOrder][tap];
}

bool CFlacPredictor::FitsNarrowSums(unsigned sampleWidth, unsigned precision,
                                    unsigned order) noexcept
{
    const unsigned orderBits = order == 0 ? 0u : 32u - static_cast<unsigned>(__builtin_clz(order));
    return sampleWidth + precision + orderBits <= 32;
}

void PredictSamples(const CFlacPredictor& predictor, uint32_t from, uint32_t count,
                    int32_t* samples) noexcept
{
    if (predictor.order == 0 || from >= count)
        return;
    const CPredict predict = predictor.isNarrow ? kNarrowPredictors[predictor.order - 1]
                                                : kWidePredictors[predictor.order - 1];
    predict(predictor.coefficients, predictor.shift, from, count, samples);
}

} // namespace Mirren::Audio
