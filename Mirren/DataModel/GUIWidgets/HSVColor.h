// Colours in hue, saturation and value form, and the colour at a fraction of the way between two
// of them, as the colour scale, the colour maps and the surface views paint their values.
#pragma once

#include "Mirren/Core/Color.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// Hue in sextants from 0 up to 6 (0 red, 2 green, 4 blue), saturation from 0 to 1, value from 0
// to 255.
struct CHSVColor
{
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
};

// Black is (0, 0, 0); a grey has hue 0 and saturation 0. Alpha is ignored.
[[nodiscard]] CHSVColor ColorToHSV(const Core::CColor& color);

// Hue, saturation and value each interpolated linearly from low (fraction 0) to high (fraction
// 1), the hue without wrapping around, then converted back; each component is truncated to a
// byte (limited to 0 to 255). The colour is opaque.
[[nodiscard]] Core::CColor GetFractionColor(const CHSVColor& low, const CHSVColor& high,
                                            double fraction);

// The alpha byte of an opacity from 0 to 1: rounded, limited to 0 to 255.
[[nodiscard]] std::uint32_t OpacityToAlpha(double opacity);

// A colour-map pixel: alpha in the top byte over red, green and blue, not premultiplied.
[[nodiscard]] inline std::uint32_t ToSampleWord(std::uint32_t alpha, const Core::CColor& color)
{
    return alpha << 24 | std::uint32_t{color.red} << 16 | std::uint32_t{color.green} << 8 |
           color.blue;
}

} // namespace Mirren::DataModel::GUIWidgets
