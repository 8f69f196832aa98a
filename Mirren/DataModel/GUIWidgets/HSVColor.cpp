// The conversions between red, green, blue and hue, saturation, value.
#include "Mirren/DataModel/GUIWidgets/HSVColor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

std::uint8_t TruncateToByte(double component)
{
    // Written as a negated comparison so that a NaN also yields 0; `component <= 0.0` would let it
    // through to the cast.
    if (!(component > 0.0))
        return 0;
    return static_cast<std::uint8_t>(std::min(component, 255.0));
}

} // namespace

CHSVColor ColorToHSV(const Core::CColor& color)
{
    const double red = color.red;
    const double green = color.green;
    const double blue = color.blue;
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    CHSVColor hsv;
    // Black has no maximum to divide by, so it leaves with hue and saturation still 0.
    if (max == 0.0)
        return hsv;
    hsv.value = max;
    hsv.saturation = (max - min) / max;
    // A grey has no range to divide by either; its value is already stored and its saturation came
    // out as 0.
    if (max == min)
        return hsv;
    const double range = max - min;
    if (max == red)
        hsv.hue = (green - blue) / range;
    else if (max == green)
        hsv.hue = (blue - red) / range + 2.0;
    else
        hsv.hue = (red - green) / range + 4.0;
    // Only the red branch can go negative, when blue exceeds green: (255, 0, 128) gives -128 / 255
    // = -0.50, which becomes 5.50, between blue and red.
    if (hsv.hue < 0.0)
        hsv.hue += 6.0;
    return hsv;
}

std::uint32_t OpacityToAlpha(double opacity)
{
    // Adding 0.5 before the cast rounds to nearest: 0.5 gives 128. Full opacity reaches 255.5, so
    // the clamp has to come before the cast.
    return static_cast<std::uint32_t>(std::clamp(opacity * 255.0 + 0.5, 0.0, 255.0));
}

// With full saturation and value, halfway from red (hue 0) to blue (hue 4) is hue 2, pure green:
// the path runs through the hues between and does not mix the two end colours.
Core::CColor GetFractionColor(const CHSVColor& low, const CHSVColor& high, double fraction)
{
    const double hue = low.hue + (high.hue - low.hue) * fraction;
    const double saturation = low.saturation + (high.saturation - low.saturation) * fraction;
    const double value = low.value + (high.value - low.value) * fraction;
    if (saturation == 0.0)
    {
        const std::uint8_t grey = TruncateToByte(value);
        return {grey, grey, grey};
    }
    const double minimum = (1.0 - saturation) * value;
    const double span = value - minimum;
    double red = value;
    double green = minimum;
    double blue = minimum;
    // A hue pushed past either end by a fraction outside 0 to 1 keeps the nearest sextant.
    const int sextant = std::clamp(static_cast<int>(std::floor(hue)), 0, 5);
    // Red starts at the value, green and blue at the minimum, so each case assigns only what
    // differs. Hue 1.5 at full saturation and value 255 keeps green at 255 and gives red 255 * 0.5
    // = 127.5, truncated to 127.
    switch (sextant)
    {
    case 0:
        green = span * hue + minimum;
        break;
    case 1:
        red = span * (2.0 - hue) + minimum;
        green = value;
        break;
    case 2:
        red = minimum;
        green = value;
        blue = span * (hue - 2.0) + minimum;
        break;
    case 3:
        red = minimum;
        green = span * (4.0 - hue) + minimum;
        blue = value;
        break;
    case 4:
        red = span * (hue - 4.0) + minimum;
        blue = value;
        break;
    default:
        blue = span * (6.0 - hue) + minimum;
        break;
    }
    return {TruncateToByte(red), TruncateToByte(green), TruncateToByte(blue)};
}

} // namespace Mirren::DataModel::GUIWidgets
