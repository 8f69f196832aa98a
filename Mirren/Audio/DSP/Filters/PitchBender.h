// The pitch bender effect: a pitch shift swept by a "Position" control between a low and a high
// shift, run at four times the rate, the shifted signal fading out while the shift rests at 0.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"
#include "Mirren/Audio/DSP/Algorithm/PitchShiftVoices.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Position" (0 to 100 %), "Lo Shift" and "Hi Shift" (±24 st, the shifts at either
// end of the position), "Mix", "Lookahead" (5 to 80 ms, the tap spacing) and "Mode"
// ("Fast;Regular;Smooth"). One voice serves every channel. Calls follow IFilter; one thread at a
// time.
class CPitchBender : public CBaseCoreDSPFilter
{
public:
    explicit CPitchBender(int32_t channelsCount);
    CPitchBender(const CPitchBender& other) = default;
    CPitchBender& operator=(const CPitchBender&) = delete;
    ~CPitchBender() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CPitchBender(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // For tests: the voice and how far the shifted signal has faded out (1 is gone).
    [[nodiscard]] const Algorithm::CSharedPitchShiftVoice& GetVoice() const noexcept
    {
        return voice;
    }
    [[nodiscard]] double GetBypassAmount() const noexcept { return bypassAmount; }

protected:
    // Not RT: work area, one history per processed channel for the longest lookahead at four
    // times the rate, the two oversampling stages; the fade starts again from the shifted signal.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: histories and oversampling memories cleared; the fade keeps its state.
    void ResetState() noexcept override;
    // RT: once a sample rate is known, a set of all six values: "Mode" acts at once (resetting
    // the channels when the tap count changes), the rest becomes the working values.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings as the frame arithmetic uses them, or their per-sample increments.
    struct Values
    {
        double position = 0.0;         // fraction
        double lowShift = 0.0;         // semitones
        double highShift = 0.0;        // semitones
        double mix = 0.0;              // fraction
        double lookaheadSamples = 0.0; // input samples
        double mode = 0.0;             // never stepped
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    // RT: the window length from record 0.
    void Update() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* frame) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Update(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    Algorithm::COversampler oversampler;
    Algorithm::CSharedPitchShiftVoice voice;
    // The smoothed indicator that the shift rests at 0, and its one-pole coefficient: a
    // difference shrinks tenfold every 50 ms.
    double bypassAmount = 0.0;
    double bypassSmoothing = 0.0;
    // The longest lookahead the histories hold, in input samples.
    double maxLookaheadSamples = 0.0;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Values, kMaxRampOrders + 1> records{};
};

} // namespace Mirren::Audio::DSP::Filters
