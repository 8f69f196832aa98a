// The settings the colour maps share: the colours at both ends of the gradient, the sample rate
// and the anti-alias flag, each reported on change.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/GUIWidgets/HSVColor.h"

namespace Mirren::DataModel::GUIWidgets
{

// A base of the colour map drawers. The setters notify the settings event when the value changes
// and ask for no redraw: listeners of the event redraw. Alpha of the colours is ignored; a sample
// rate that is not a number is never stored.
class CColorMapSettings
{
public:
    void SetLowColor(const Core::CColor& color);
    void SetHighColor(const Core::CColor& color);
    void SetAntiAlias(bool isAntiAliased);
    void SetSampleRate(float rate);
    [[nodiscard]] bool IsAntiAliased() const { return isAntiAliased; }
    [[nodiscard]] float GetSampleRate() const { return sampleRate; }
    [[nodiscard]] Core::IEventProvider& GetSettingsChangedEvent() { return settingsChanged; }

protected:
    CColorMapSettings();
    CColorMapSettings(const CColorMapSettings&) = delete;
    CColorMapSettings& operator=(const CColorMapSettings&) = delete;
    ~CColorMapSettings() = default;

    // The colour of a fraction from 0 (low colour) to 1 (high colour).
    [[nodiscard]] Core::CColor GetColorAt(double fraction) const
    {
        return GetFractionColor(low, high, fraction);
    }

private:
    Core::CColor lowColor{0, 0, 0};
    Core::CColor highColor{255, 255, 255};
    Core::CEventProvider settingsChanged;
    float sampleRate = 1.0f;
    bool isAntiAliased = false;
    CHSVColor low;
    CHSVColor high{0.0, 0.0, 255.0};
};

} // namespace Mirren::DataModel::GUIWidgets
