// The built-in one-knob resonant filter: low-pass, high-pass, band-pass or notch, where one
// "Resonance" setting sharpens the filter and sets the gain after it, so that the level stays
// usable across the knob's travel.
#pragma once

#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Type" (0 "LP", 1 "HP", 2 "BP", 3 "Notch"), "Freq" (Hz, default 1000) and
// "Resonance" (0 to 100 %, default 50); all three ramp evenly, the type rounding to the
// nearest mode. The response curves include the output gain, folded in by each design on the
// audio thread (see CBiquadFilter). Calls follow IFilter; one thread at a time, except
// UpdateOutputObjects.
class CSimpleMultiModeFilter : public CBiquadFilter
{
public:
    explicit CSimpleMultiModeFilter(const Create& create);
    // For Clone: also the working values and the output gain.
    CSimpleMultiModeFilter(const CSimpleMultiModeFilter& other) = default;
    ~CSimpleMultiModeFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleMultiModeFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;

    // The factor applied after the section; 1 before the first design.
    [[nodiscard]] double GetOutputGain() const noexcept { return outputGain; }

protected:
    // RT: a complete set, once the sample rate is known, becomes the working values, the
    // section and the output gain.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    void LoadRamps(const IConstVariations& variations) noexcept override;
    void AdvanceRamps(int32_t orders) noexcept override;
    void Design() noexcept override;
    [[nodiscard]] Functions::BiquadCoefficients GetResponseCoefficients() const noexcept override;

private:
    class CFrames;

    // The mode number as received, added (the design rounds it).
    TRampTerms<double> type{0.0, 0.0, 0.0};
    // Radians per sample, added.
    TRampTerms<double> w{0.0, 0.0, 0.0};
    // Resonance as a fraction (0 to 1), added.
    TRampTerms<double> r{0.0, 0.0, 0.0};
    double outputGain = 1.0;
};

} // namespace Mirren::Audio::DSP::Filters
