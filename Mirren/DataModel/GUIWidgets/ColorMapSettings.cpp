// The colour maps' shared settings, stored and reported when they change.
#include "Mirren/DataModel/GUIWidgets/ColorMapSettings.h"

#include <cmath>

namespace Mirren::DataModel::GUIWidgets
{

// The HSV copies are built from the RGB members, which are declared earlier and so already hold
// their defaults.
CColorMapSettings::CColorMapSettings() : low(ColorToHSV(lowColor)), high(ColorToHSV(highColor)) {}

void CColorMapSettings::SetLowColor(const Core::CColor& color)
{
    const Core::CColor opaque{color.red, color.green, color.blue};
    if (opaque == lowColor)
        return;
    lowColor = opaque;
    // The HSV copy is refreshed before the event, so a listener that redraws at once gets the new
    // gradient from GetColorAt.
    low = ColorToHSV(opaque);
    settingsChanged.Notify();
}

void CColorMapSettings::SetHighColor(const Core::CColor& color)
{
    const Core::CColor opaque{color.red, color.green, color.blue};
    if (opaque == highColor)
        return;
    highColor = opaque;
    high = ColorToHSV(opaque);
    settingsChanged.Notify();
}

void CColorMapSettings::SetAntiAlias(bool antiAliased)
{
    if (antiAliased == isAntiAliased)
        return;
    isAntiAliased = antiAliased;
    settingsChanged.Notify();
}

void CColorMapSettings::SetSampleRate(float rate)
{
    // NaN equals nothing, itself included, so the equality test alone would let it through and
    // store it.
    if (rate == sampleRate || std::isnan(rate))
        return;
    sampleRate = rate;
    settingsChanged.Notify();
}

} // namespace Mirren::DataModel::GUIWidgets
