// How a value wrapper turns the value of a getter into the value of a model object (a number for
// parameters, a text for strings), and the value a model object is given back into the argument
// of a setter.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace Mirren::DataModel
{

// Read converts Value to Number (false and true become 0 and 1, an enumeration its integer
// value). Write converts a Number to X: bool is true for any number other than 0 (NaN included),
// an integer is truncated toward zero, a floating type takes the nearest value it holds, and an
// enumeration (for setters that take one rather than an int) is the truncated integer of its
// underlying type, whether or not one of its names has that value.
//
// An integer has no room for NaN or for numbers beyond its range, and converting one of them is
// undefined: a NaN writes 0, and numbers beyond the range write the nearest end of the range.
template<typename Value, typename Number, typename X>
struct DefaultGetValueConverter
{
    static_assert((std::is_arithmetic_v<Value> ||
                   std::is_enum_v<Value>)&&std::is_floating_point_v<Number> &&
                      (std::is_arithmetic_v<X> || std::is_enum_v<X>),
                  "the default converter maps numbers, flags and enumerations onto a "
                  "floating-point number");

    [[nodiscard]] static Number Read(Value value) noexcept
    {
        if constexpr (std::is_enum_v<Value>)
            return static_cast<Number>(static_cast<std::underlying_type_t<Value>>(value));
        else
            return static_cast<Number>(value);
    }

    [[nodiscard]] static X Write(Number number) noexcept
    {
        if constexpr (std::is_same_v<X, bool>)
            return number != Number(0);
        else if constexpr (std::is_floating_point_v<X>)
            return static_cast<X>(number);
        else if constexpr (std::is_enum_v<X>)
            return static_cast<X>(TruncateToInteger<std::underlying_type_t<X>>(number));
        else
            return TruncateToInteger<X>(number);
    }

private:
    template<typename Integer>
    [[nodiscard]] static Integer TruncateToInteger(Number number) noexcept
    {
        if (std::isnan(number))
            return Integer(0);
        const Number truncated = std::trunc(number);
        // The lowest integer is exact in the floating type; the highest may round up to the next
        // power of two, which is then already out of range, hence the comparisons include it.
        constexpr Integer kLowest = std::numeric_limits<Integer>::lowest();
        constexpr Integer kHighest = std::numeric_limits<Integer>::max();
        if (truncated <= static_cast<Number>(kLowest))
            return kLowest;
        if (truncated >= static_cast<Number>(kHighest))
            return kHighest;
        return static_cast<Integer>(truncated);
    }
};

// Texts pass through both ways as the same pointer: a string model value hands out the getter's
// text, which points into the target's storage, and a setter receives the caller's pointer. Null
// passes through as well.
template<>
struct DefaultGetValueConverter<const char*, const char*, const char*>
{
    [[nodiscard]] static const char* Read(const char* text) noexcept { return text; }
    [[nodiscard]] static const char* Write(const char* text) noexcept { return text; }
};

} // namespace Mirren::DataModel
