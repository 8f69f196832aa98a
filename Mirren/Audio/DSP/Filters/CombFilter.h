// The feed-forward comb filter effect: each channel plus a copy of itself delayed by one period
// of a frequency, which notches or boosts that frequency's harmonics.
#pragma once

#include "Mirren/Audio/DSP/Filters/BaseCombFilter.h"
#include "Mirren/Audio/DSP/Functions/CombFilterGain.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Freq" (Hz) and "Mix" (-100 to 100 %, the weight of the delayed copy; the dry
// signal stays at full level): y[n] = x[n] + Mix · x[n − fs / Freq], the fractional delay read
// by linear interpolation. Calls follow IFilter; one thread at a time, except
// UpdateOutputObjects (see CBaseCombFilter).
class CCombFilter : public CBaseCombFilter
{
public:
    explicit CCombFilter(const Config& config);
    // For Clone: the copy's curves are its own.
    CCombFilter(const CCombFilter& other);
    ~CCombFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CCombFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // Copies dry, wet, target delay and the sample period into the gain curve and raises both
    // curve flags, only when one of the gains or the delay differs from what the curve shows.
    void UpdateOutputObjects() override;

protected:
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ApplyAmount(double amount) noexcept override;
    double FilterSample(Core::TCircularBuffer<double>& line, double x) noexcept override;

private:
    Functions::CCombFilterGain response;
};

} // namespace Mirren::Audio::DSP::Filters
