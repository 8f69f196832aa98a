// The peak limiter of the mixer's master and aux outputs: no output sample exceeds full scale,
// with no look-ahead and no latency.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"
#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <array>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Linked limiting: every channel's envelope takes a rising peak within the sample, and one gain
// from the largest envelope scales every channel, so the image does not move. "Decay Time" (ms)
// is the time the envelope takes to fall by 20 dB; "Knee" (dB) starts a soft knee that far
// below full scale. The output "Attenuation" (dB) reads the gain of the last frame. A block in
// which no envelope reaches the knee passes through without per-frame work, its envelopes
// moved on whole (CPeakBlockFollower): the output is the same to the bit, since a gain is only
// ever computed from an envelope that rose above the knee inside a frame. Calls follow IFilter;
// one thread at a time.
class CBrickwallLimiter : public CBaseCoreDSPFilter
{
public:
    struct Create
    {
        // Inputs = outputs.
        int32_t channelsCount = 1;
        // "Attenuation" in the second output parameter group instead of the first.
        bool secondOutputGroup = false;
    };

    explicit CBrickwallLimiter(const Create& create);
    // For Clone: configuration, settings, envelopes and the last gain.
    CBrickwallLimiter(const CBrickwallLimiter& other) = default;
    CBrickwallLimiter& operator=(const CBrickwallLimiter&) = delete;
    ~CBrickwallLimiter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CBrickwallLimiter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // The time for the envelope to fall by 80 dB.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override;
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override;

    // RT: the attenuation in dB that a gain reads as: 20·log10(gain) from the shared table,
    // held in [-60, 0]; NaN reads -60. The table is built on the first call from any thread.
    [[nodiscard]] static double GainTodB(double gain) noexcept;

protected:
    // RT: both values, once a sample rate is known, become the settings and the envelope's
    // release; earlier sets are ignored.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void UpdateOutputValues() noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The working values, or their per-sample increments for a ramp order.
    struct LimiterSettings
    {
        // Additive.
        double decaySamples = 0.0;
        // A linear amplitude, multiplicative.
        double kneeStart = 1.0;
    };

    // Channels a block below the knee passes whole; wider layouts run frame by frame.
    static constexpr int32_t kMaxBlockChannels = 8;

    // The streams' own addresses of a block that goes channel by channel.
    struct CBlockChannels
    {
        std::array<const float*, kMaxBlockChannels> inputs{};
        std::array<float*, kMaxBlockChannels> outputs{};
    };

    // RT: whether a block without ramps can go through the streams' own addresses: as many
    // inputs as envelopes, at most the block-wise channel count, and HasContiguousChannels.
    [[nodiscard]] bool HasBlockChannels(const CProcessContext& context) const noexcept;
    // RT: for a block without input changes, the streams asked once each, in the frame loop's
    // order (inputs, then outputs through their writable address): channels receives their
    // addresses and the result says whether HasBlockChannels would allow the block; false sends
    // the block through the frame loop.
    [[nodiscard]] bool BindBlockChannels(const CProcessContext& context,
                                         CBlockChannels& channels) const noexcept;
    // RT: for a block HasBlockChannels allows: when every channel's envelope stays below the
    // knee throughout, the envelopes move on and the samples pass unchanged (subnormals
    // flushed, as a frame's output is); false, touching nothing, otherwise.
    [[nodiscard]] bool PassBelowKnee(const CBlockChannels& channels, int32_t samplesCount) noexcept;
    // RT: for a block HasBlockChannels allows: the frames read from and written to the
    // streams directly rather than through the frame loop's slots, to the same bits.
    void LimitFrames(const CBlockChannels& channels, int32_t samplesCount) noexcept;
    // RT: LimitFrames for a fixed channel count, the frame's work inlined.
    template<int32_t kChannels>
    void LimitFixedFrames(const float* const* inputs, float* const* outputs,
                          int32_t samplesCount) noexcept;
    // RT: LimitFixedFrames<2> through Algorithm::LimitLinkedStereo: the same operations on each
    // frame in the same order, so the same bits. For envelopes without a hold, whose hold
    // counters are 0 (as Setup leaves them), and outputs that are their inputs or lie apart from
    // the inputs; false, touching nothing, otherwise.
    [[nodiscard]] bool LimitStereoFrames(const float* const* inputs, float* const* outputs,
                                         int32_t samplesCount) noexcept;
    void ConvertInputs(const Containers::IConstValueVector<double>& values,
                       LimiterSettings& settings) const noexcept;
    void ApplySettings() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { ApplySettings(); }

    CFilterChannelWorkArea area;
    CProcessInfo processInfo;
    // Record 0 holds the working values, record k the increments of ramp order k.
    TRampTerms<LimiterSettings> settingTerms{};
    Algorithm::PeakEnvelopeProc envelope;
    double kneeStart = 1.0;
    double currentGain = 1.0;
    CParamsValues outputValues{1};
    // The envelope a block at a time, for blocks that stay below the knee; last, so that its
    // tables do not stand between the values every frame reads.
    Algorithm::CPeakBlockFollower blockEnvelope;
};

} // namespace Mirren::Audio::DSP::Filters
