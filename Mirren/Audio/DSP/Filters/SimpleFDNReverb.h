// The reverb: a feedback delay network of 4 to 32 lines mixed by a Hadamard matrix, each line
// fed back through its decay gain, an optional high-cut and low-cut and a slow modulation of its
// length; every channel reaches the lines through a pre-delay and four early reflections.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Core/CircularBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Density", "Pre-Delay", "Length", "Reflectivity", "Lo-Cut", "Hi-Cut", "Dry",
// "Wet", "Spillover". "Length" is the 60 dB decay time; at 60.01 s and above the network does
// not decay. All rings are sized for 32 lines when the filter is initialised, so a change of
// "Density" (which empties the network) allocates nothing. Calls follow IFilter; one thread at
// a time.
class CSimpleFDNReverb : public CBaseCoreDSPFilter
{
public:
    static constexpr int32_t kMaxLines = 32;
    static constexpr int32_t kTapsCount = 4;

    // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
    explicit CSimpleFDNReverb(int32_t channelsCount);
    // For Clone: rings with their content, filter memories, oscillator phase and settings.
    CSimpleFDNReverb(const CSimpleFDNReverb& other) = default;
    CSimpleFDNReverb& operator=(const CSimpleFDNReverb&) = delete;
    ~CSimpleFDNReverb() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleFDNReverb(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] bool HasBypassSpillover() const noexcept override { return isSpillover; }

    // For tests: the lines in use, a line's length in samples and feedback gain (0 outside),
    // the filters' coefficients, an early reflection's delay and gain, and the rings' capacity.
    [[nodiscard]] int32_t GetLinesCount() const noexcept { return linesCount; }
    [[nodiscard]] double GetLineLength(int32_t line) const noexcept;
    [[nodiscard]] double GetLineGain(int32_t line) const noexcept;
    [[nodiscard]] bool IsHighCutEnabled() const noexcept { return highCut.isEnabled; }
    [[nodiscard]] bool IsLowCutEnabled() const noexcept { return lowCut.isEnabled; }
    // High cut: a, where b0 = b1 = (1 − a) / 2; low cut: m, where c = (m + 1) / 2.
    [[nodiscard]] double GetHighCutPole() const noexcept { return highCut.pole; }
    [[nodiscard]] double GetLowCutPole() const noexcept { return lowCut.pole; }
    [[nodiscard]] int32_t GetTapDelay(int32_t tap) const noexcept;
    [[nodiscard]] double GetTapGain(int32_t tap) const noexcept;
    [[nodiscard]] int32_t GetLineCapacity() const noexcept;

protected:
    // RT: once a sample rate is known, a set of all nine values becomes the settings; a new
    // line count empties the network.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // Not RT: the work area and every ring, for 32 lines.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: every ring, filter memory and accumulator to zero; the modulation to its start.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings in the units the frame uses, or their per-sample increments.
    struct Values
    {
        double density = 0.0;
        double preDelaySamples = 0.0;
        double lengthSamples = 0.0;
        double reflectivity = 0.0;
        double lowCutRadians = 0.0;
        double highCutRadians = 0.0;
        double dry = 0.0;
        double wet = 0.0;
    };

    // A one-pole filter's switch and pole, and the memories each line keeps of it.
    struct OnePole
    {
        bool isEnabled = false;
        double pole = 0.0;
    };
    struct OnePoleMemory
    {
        double input = 0.0;
        double output = 0.0;
    };

    struct Line
    {
        Core::TCircularBuffer<double> ring;
        double gain = 0.0;
        double lengthSamples = 0.0;
        OnePoleMemory highCut;
        OnePoleMemory lowCut;
    };

    struct Tap
    {
        Core::TCircularBuffer<double> ring;
        int32_t delaySamples = 0;
        double gain = 0.0;
    };

    struct ChannelPreDelay
    {
        Core::TCircularBuffer<double> ring;
        double previous = 0.0;
        double accumulator = 0.0;
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    void Update() noexcept;
    void UpdateLines(const Values& values) noexcept;
    void UpdateFilters(const Values& values) noexcept;
    void UpdateTail(const Containers::IConstValueVector<double>& values) noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Update(); }

    void FeedEarlyReflections(const double* channels) noexcept;
    void ReadLines(double modulation) noexcept;
    void DelayAccumulators() noexcept;
    void WriteLines() noexcept;

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::array<Values, kMaxRampOrders + 1> records{};
    std::array<Tap, kTapsCount> taps;
    std::vector<ChannelPreDelay> preDelays;
    std::vector<Line> lines;
    std::array<double, kMaxLines> lineOutputs{};
    Algorithm::CLFO modulation;
    OnePole highCut;
    OnePole lowCut;
    int32_t linesCount = 0;
    int32_t preDelayWhole = 0;
    double preDelayFraction = 0.0;
    double dryGain = 0.0;
    double wetGain = 0.0;
    bool isSpillover = false;
};

} // namespace Mirren::Audio::DSP::Filters
