// The feedback comb filter effect: each channel recirculated through a delay of one period of a
// frequency, which rings at that frequency's harmonics.
#pragma once

#include "Mirren/Audio/DSP/Filters/BaseCombFilter.h"
#include "Mirren/Audio/DSP/Functions/CombFilterIIRGain.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Freq" (Hz) and "Feedback" (-100 to 100 %, the loop gain g):
// y[n] = x[n] + g · y[n − (fs / Freq + 1)], the fractional delay read by linear interpolation;
// the loop is one sample longer than the target delay. At ±100 % the ringing does not decay. The
// tail reported is the delay, so processing stops on silence once one delay of silence has
// passed, ringing or not. Calls follow IFilter; one thread at a time, except
// UpdateOutputObjects (see CBaseCombFilter).
class CCombFilterIIR : public CBaseCombFilter
{
public:
    explicit CCombFilterIIR(const Config& config);
    // For Clone: the copy's curves are its own.
    CCombFilterIIR(const CCombFilterIIR& other);
    ~CCombFilterIIR() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CCombFilterIIR(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // Copies dry, wet, loop gain, target delay and the sample period into the gain curve and
    // raises both curve flags, only when one of them (the sample period aside) differs from what
    // the curve shows.
    void UpdateOutputObjects() override;

    [[nodiscard]] double GetFeedback() const noexcept { return feedback; }

protected:
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ApplyAmount(double amount) noexcept override;
    double FilterSample(Core::TCircularBuffer<double>& line, double x) noexcept override;
    [[nodiscard]] double GetShownFeedback() const noexcept override { return feedback; }

private:
    double feedback = 0.0;
    Functions::CCombFilterIIRGain response;
};

} // namespace Mirren::Audio::DSP::Filters
