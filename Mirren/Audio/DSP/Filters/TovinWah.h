// The wah: every channel through one bell filter whose frequency, bandwidth, peak and output
// gain move together between a low and a high setting as a pedal position goes from 0 to 1. The
// position is set directly, or moved by an envelope follower on the input level or by an
// oscillator pair that can follow the host's beats and be given swing. Publishes the pedal
// position and the filter's response at both ends and where the pedal stands.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Functions/BiquadGain.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/Core/TripleBuffer.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"
#include "Mirren/Math/FunctionsComposition.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters: "In Gain", "Out Gain" (both locked against presets), "Position", "Auto Mode",
// "Depth", "Sensitivity", "Attack", "Release", "Lo Freq", "Lo BW", "Lo Peak", "Lo Gain",
// "Hi Freq", "Hi BW", "Hi Peak", "Hi Gain", "Auto Type", "Rate", "Sync Rate", "Swing", "Sync",
// "Phase". One filter setting shared by every processed channel (the smaller of the input and
// output counts), one follower on their average. Calls follow IFilter; one thread at a time,
// except UpdateOutputObjects, which reads only what the blocks published.
class CTovinWah : public CBaseCoreDSPFilter
{
public:
    // The bell's setting: its coefficients and output gain at the current pedal position, and
    // the two ends it moves between.
    struct WahFilter
    {
        Functions::BiquadCoefficients coefficients{0.0, 0.0, 0.0, 0.0, 0.0};
        double currentGain = 1.0;
        double gainLo = 1.0;
        double gainHi = 1.0;
        double angleLo = 0.1;
        double angleHi = 0.5;
        double bandwidthLo = 0.1;
        double bandwidthHi = 0.5;
        double peakLo = 1.0;
        double peakHi = 1.0;

        // RT: gain, peak, bandwidth and angle each at position (0 the low end, 1 the high end)
        // of their geometric interpolation, and the bell designed from them.
        void SetPedalPosition(double position) noexcept;
    };

    // One channel's filter memories.
    struct Memory
    {
        double x1 = 0.0;
        double x2 = 0.0;
        double y1 = 0.0;
        double y2 = 0.0;
    };

    // The maximum channel count: configurations 1/1 up to channelsCount/channelsCount.
    explicit CTovinWah(int32_t channelsCount = 2);
    // Everything, with its own curves linked and their flags clear.
    CTovinWah(const CTovinWah& other);
    CTovinWah& operator=(const CTovinWah&) = delete;
    ~CTovinWah() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CTovinWah(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // RT: 0 with Auto Mode off; else the follower's fall by 60 dB.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return outputValues;
    }
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }
    // Refreshes the response curves from what the audio thread last published (when the
    // settings changed or Auto Mode moves the pedal); raises the flag of each curve that changed.
    // Runs on the reader's thread while blocks go on.
    void UpdateOutputObjects() override;

    // RT: the pedal position (0 to 1) as the next sample would start from, without moving
    // anything.
    [[nodiscard]] double CurrentPosition() const noexcept;

    // For tests.
    [[nodiscard]] const WahFilter& GetFilter() const noexcept { return filter; }
    [[nodiscard]] const std::vector<Memory>& GetMemories() const noexcept { return memories; }
    [[nodiscard]] const Algorithm::CLFO& GetLFOA() const noexcept { return lfoA; }
    [[nodiscard]] const Algorithm::CLFO& GetLFOB() const noexcept { return lfoB; }
    [[nodiscard]] float GetSwingWeight() const noexcept { return swingWeight; }
    [[nodiscard]] const Algorithm::PeakEnvelopeProc& GetFollower() const noexcept
    {
        return follower;
    }
    [[nodiscard]] const Algorithm::CLFOTempoSync& GetTempoSync() const noexcept
    {
        return tempoSync;
    }
    [[nodiscard]] const Functions::CBiquadGain& GetCurve(int index) const noexcept
    {
        return curves[static_cast<size_t>(index)];
    }

protected:
    // RT: once a sample rate is known, a set of all 22 values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the filter memories empty and the oscillators move on; the follower stays.
    void OnSilence(int32_t samplesCount) noexcept override;
    // RT: "Pedal Position", 0 to 100.
    void UpdateOutputValues() noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: memories, follower, phases and the lock's offsets to 0.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;
    static constexpr int kCurvesCount = 3;
    static constexpr int32_t kTableSize = 4096;

    // The settings in the units the frame arithmetic uses, or their per-sample increments
    // (factors for the gains).
    struct Values
    {
        double inGain = 1.0;
        double outGain = 1.0;
        double position = 0.0; // 0 to 1
        double autoMode = 0.0;
        double depth = 0.0;       // -2 to 2
        double sensitivity = 0.0; // 0 to 5
        double attackSamples = 0.0;
        double releaseSamples = 0.0;
        double loAngle = 0.0; // radians per sample
        double loBandwidth = 0.0;
        double loPeak = 1.0; // linear, square root of the centre gain
        double loGain = 1.0;
        double hiAngle = 0.0;
        double hiBandwidth = 0.0;
        double hiPeak = 1.0;
        double hiGain = 1.0;
        double autoType = 0.0;
        double rate = 0.0; // Hz
        double syncIndex = 0.0;
        double swing = 0.0; // -1 to 1
        double sync = 0.0;
        double phaseOffset = 0.0; // cycles, negative
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    void UpdateModulation() noexcept;
    // RT: when the settings changed or Auto Mode is on, the three curves' sections handed over
    // to the reader's thread.
    void PublishCurves() noexcept;
    void LinkCurves();
    [[nodiscard]] double EnvelopeAmount(double level) const noexcept;
    [[nodiscard]] static double MovePedal(double position, double amount, double depth) noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* frame) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateModulation(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Values, kMaxRampOrders + 1> records{};
    WahFilter filter;
    std::vector<Memory> memories;
    double invSampleRate = 0.0;
    bool autoModeOn = false;
    bool lfoModeOn = false;
    // The settings changed since the last PublishCurves (audio thread only).
    bool curvesChanged = false;
    // The sections of the low end, the pedal and the high end, gains folded in.
    struct ShownCurves
    {
        Functions::BiquadCoefficients low;
        Functions::BiquadCoefficients pedal;
        Functions::BiquadCoefficients high;
    };
    Core::TTripleBuffer<ShownCurves> shownCurves;
    Algorithm::PeakEnvelopeProc follower{1};
    Algorithm::CLFO lfoA{kTableSize};
    Algorithm::CLFO lfoB{kTableSize};
    float swingWeight = 0.0f;
    Algorithm::CLFOTempoSync tempoSync;
    CParamsValues outputValues{1};
    std::array<Functions::CBiquadGain, kCurvesCount> curves{};
    std::array<Math::CFunctionsComposition, kCurvesCount> curvesDb{
        Math::CFunctionsComposition{2, false}, Math::CFunctionsComposition{2, false},
        Math::CFunctionsComposition{2, false}};
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> curvesDirty{kCurvesCount};
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues{kCurvesCount};
};

} // namespace Mirren::Audio::DSP::Filters
