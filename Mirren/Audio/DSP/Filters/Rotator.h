// The rotator: a rotary loudspeaker. Every processed channel has a rotor, an oscillator pair
// whose value follows the rotor's angle and moves a short delay (the Doppler shift), the level
// (the tremolo) and the cutoff of a low-pass filter (the shading of the sound turned away).
// The rotor turns between a slow and a fast rate, or at rates synced to the host tempo, changes
// speed with its own acceleration and deceleration times, and a brake stops it at its angle,
// which the plug-in state keeps.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Audio/DSP/Filters/RotatorState.h"
#include "Mirren/Core/CircularBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters: see GetRotatorParamsInfo; meters "LFO" and "Angle" in the second output group.
// One rotor per processed channel (the smaller of the input and output counts). The rotors keep
// turning through silence, whose output is 0. Calls follow IFilter on one thread at a time;
// the internal state is captured and applied on that thread too.
class CRotator : public CBaseCoreDSPFilter
{
public:
    struct Config
    {
        // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
        int32_t channelsCount = 2;
    };

    // One rotor: its oscillator pair, the Doppler delay and the low-pass memories.
    struct Channel
    {
        Channel();

        Algorithm::CLFO lfoA;
        Algorithm::CLFO lfoB;
        float warpWeight = 0.0f;
        double dry = 1.0;
        double wet = 0.0;
        Core::TCircularBuffer<double> line;
        double x1 = 0.0;
        double x2 = 0.0;
        double y1 = 0.0;
        double y2 = 0.0;
    };

    explicit CRotator(const Config& config);
    // For Clone: rotors with their phases, lines and memories, speeds, tempo and state.
    CRotator(const CRotator& other) = default;
    CRotator& operator=(const CRotator&) = delete;
    ~CRotator() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CRotator(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return meters;
    }
    // Twice the Doppler depth in use, rounded.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;

    [[nodiscard]] Serialization::ISerializable* GetInternalState() override { return &state; }
    // RT: the braked rotor's place in its cycle, or none while it turns.
    void UpdateInternalState() noexcept override;
    // RT: the loaded place waits for the next block in which the brake is on.
    void ApplyInternalState() noexcept override { pendingPosition = state.GetPosition(); }

    // For tests: the rotors, and the speeds in rotations per second.
    [[nodiscard]] const std::vector<Channel>& GetChannels() const noexcept { return channels; }
    [[nodiscard]] double GetCurrentSpeed() const noexcept { return currentSpeed; }
    [[nodiscard]] double GetTargetSpeed() const noexcept { return targetSpeed; }
    [[nodiscard]] double GetDopplerDepth() const noexcept { return currentDepth; }

protected:
    // RT: once a sample rate is known, a set of all nineteen values becomes the settings; each
    // firing of "Reset LFO" restarts the rotors.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: "LFO" and "Angle" of the first rotor.
    void UpdateOutputValues() noexcept override;
    // Not RT: rotors added or removed, their tables, lines and coefficients.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: rotors to their start, lines and memories empty; speeds on their targets.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override { return true; }

private:
    friend class TFrameLoop<double>;
    static constexpr size_t kFieldsCount = 19;
    using Values = std::array<double, kFieldsCount>;

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    void UpdateModulation() noexcept;
    void StartBlock(const CProcessContext& context) noexcept;
    void StepSpeed() noexcept;
    [[nodiscard]] double ProcessChannel(Channel& channel, double input, float rotor) noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* frame) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateModulation(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Channel> channels;
    std::array<Values, kMaxRampOrders + 1> records{};
    Algorithm::CLFOTempoSync tempoSync;
    double currentDepth = 0.0;
    double targetDepth = 0.0;
    double depthCoefficient = 0.0;
    double currentSpeed = 0.0;
    double targetSpeed = 0.0;
    double accelCoefficient = 1.0;
    double decelCoefficient = 1.0;
    // Samples added to every oscillator read: the pull towards the host's beat.
    double syncCorrection = 0.0;
    double twoMsSamples = 0.0;
    double topCutoff = 1.0;
    bool isInitialised = false;
    bool wasResetFired = false;
    bool isSilentBlock = false;
    CRotatorState state;
    double pendingPosition = CRotatorState::kNoPosition;
    CParamsValues meters{2};
};

} // namespace Mirren::Audio::DSP::Filters
