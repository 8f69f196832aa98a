// Colours in hue, saturation and value form, and the colour at a fraction of the way between two
// of them, as the colour scale, the colour maps and the surface views paint their values.
#pragma once

#include "Mirren/Core/Color.h"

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

} // namespace Mirren::DataModel::GUIWidgets
