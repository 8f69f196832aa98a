// A colour value as attributes and settings carry it: red, green and blue bytes, then alpha, so
// that code reading the first three bytes finds red, green and blue in that order.
#pragma once

#include <cstdint>

namespace Mirren::Core
{

struct CColor
{
    static constexpr uint8_t kOpaque = 255;

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = kOpaque;

    // Opaque black.
    constexpr CColor() noexcept = default;
    constexpr CColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = kOpaque) noexcept
        : red(red), green(green), blue(blue), alpha(alpha)
    {
    }

    [[nodiscard]] constexpr bool operator==(const CColor&) const noexcept = default;
};

} // namespace Mirren::Core
