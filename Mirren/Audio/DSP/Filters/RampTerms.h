// The working values that effects ramp across a block: a value and its per-sample increments
// of orders 1 and 2, moved on after every frame.
#pragma once

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Effects keep room for two ramp orders; the block's further orders are ignored.
inline constexpr int32_t kMaxRampOrders = 2;

// Term 0 is the working value, term k its increment of order k.
template<class T>
using TRampTerms = std::array<T, kMaxRampOrders + 1>;

// RT: orders as a ramp count the terms can hold (0 for none).
[[nodiscard]] constexpr int32_t LimitRampOrders(int32_t orders) noexcept
{
    if (orders < 0)
        return 0;
    return orders > kMaxRampOrders ? kMaxRampOrders : orders;
}

// RT: one sample of an additive ramp: from the highest order down, each term grows by the one
// above it, so that the value moves last, by the already advanced first-order step.
template<class T>
void AdvanceBySum(TRampTerms<T>& terms, int32_t orders) noexcept
{
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        terms[order] += terms[order + 1];
}

// RT: the same for a ramp of factors (a linear gain that moves evenly in decibels).
template<class T>
void AdvanceByProduct(TRampTerms<T>& terms, int32_t orders) noexcept
{
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        terms[order] *= terms[order + 1];
}

// RT: one sample of a ramp of records that step themselves (Values::Step(next) moves a record by
// the next order's increments, adding or multiplying each value in its own domain), from the
// highest order down, as AdvanceBySum does for single values.
template<class Values>
void AdvanceRecords(std::array<Values, kMaxRampOrders + 1>& records, int32_t orders) noexcept
{
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        records[static_cast<size_t>(order)].Step(records[static_cast<size_t>(order) + 1]);
}

// RT: an effect's ramp records 1 to kMaxRampOrders from the block's variations (a count and the
// value vector of each order); read(values, order) fills record order, and an order the block
// does not carry is set to still, the record that moves nothing (zero steps, and factors of 1
// for values that ramp by product).
template<class Values, class Variations, class Read>
void LoadRampRecords(std::array<Values, kMaxRampOrders + 1>& records, const Variations& variations,
                     Read&& read, const Values& still = Values{}) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        records[static_cast<size_t>(order)] = still;
        if (order <= variations.GetCount())
            read(variations.GetAt(order - 1), order);
    }
}

} // namespace Mirren::Audio::DSP::Filters
