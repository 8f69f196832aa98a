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

    // Red, green and blue as fractions from 0 to 1, for code that reaches them through
    // member-function pointers (the colour parameters of skins). A written fraction is limited
    // to 0 to 1 (NaN gives 0) and rounded to the nearest byte; alpha is left alone.
    [[nodiscard]] constexpr float GetRed() const noexcept { return ByteToFraction(red); }
    [[nodiscard]] constexpr float GetGreen() const noexcept { return ByteToFraction(green); }
    [[nodiscard]] constexpr float GetBlue() const noexcept { return ByteToFraction(blue); }
    constexpr void SetRed(float fraction) noexcept { red = FractionToByte(fraction); }
    constexpr void SetGreen(float fraction) noexcept { green = FractionToByte(fraction); }
    constexpr void SetBlue(float fraction) noexcept { blue = FractionToByte(fraction); }

    // byte / 255, as the byte times the float nearest to 1 / 255.
    [[nodiscard]] static constexpr float ByteToFraction(uint8_t byte) noexcept
    {
        return static_cast<float>(byte) * kByteFraction;
    }
    // fraction * 255 in single precision, limited to 0 to 255, plus 0.5, truncated.
    [[nodiscard]] static constexpr uint8_t FractionToByte(float fraction) noexcept
    {
        float scaled = fraction * 255.0f;
        // Also catches NaN, which no comparison holds for.
        if (!(scaled > 0.0f))
            return 0;
        if (scaled > 255.0f)
            scaled = 255.0f;
        return static_cast<uint8_t>(scaled + 0.5f);
    }

private:
    static constexpr float kByteFraction = 1.0f / 255.0f;
};

} // namespace Mirren::Core
