// The peak meter of the mixer's strips, busses and outputs: per channel a peak follower with
// attack, hold and release, a slower meter-hold value that falls at a set speed, a maximum and a
// clip memory, published in dB when the owner reads the outputs.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"
#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// With an instant attack and no hold on the peak stage (the mixer's settings), a channel's block is
// measured whole (CPeakBlockFollower, two channels at once where two have contiguous samples): the
// display reads the levels once per refresh, never the levels between. The peak, its maximum and
// the clip flag then equal the per-sample follower's within 1e-4 dB; the hold stage holds and rises
// exactly as per sample, and once it falls it falls towards the level the block ends on instead of
// each sample's, which moves "Peak Hold" by at most the fall of one block (0.16 dB at 15 dB/s and
// 512 samples at 48 kHz). A block in which the hold falls and which holds a level above the lowest
// the fall may have reached may hold again inside the block: that block's hold stage runs sample
// by sample. Other settings, and channels whose samples are not contiguous, run per sample.
// Audio inputs only. Inputs: "Attack", "Hold", "Release", "Meter Hold", "Hold Reset Speed",
// "Clip Reset", "Max Peak Reset". Outputs per channel: "Peak", "Peak Hold", "Peak Max" (dB) and
// "Clipped". Calls follow IFilter; one thread at a time.
class CPeakMeter : public CBaseCoreDSPFilter
{
public:
    struct Config
    {
        int32_t channelCount = 2;
        // Floor of every dB output and of the silence test.
        double minLevel = -60.0;
        // Ceiling of "Peak" and "Peak Hold".
        double maxLevel = 0.0;
        // Ceiling of "Peak Max".
        double maxPeakLevel = 0.0;
        // The outputs are described in the second output group instead of the first.
        bool useSecondOutputGroup = true;
        // Meters only while the block's connection flag is not 0.
        bool connectedOnly = true;
    };

    explicit CPeakMeter(const Config& config);
    // Not RT: the settings, states and outputs of other, in states of its own.
    CPeakMeter(const CPeakMeter& other);
    CPeakMeter& operator=(const CPeakMeter&) = delete;
    ~CPeakMeter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CPeakMeter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // Until the display has fallen from the ceiling to the floor, at most 10 s.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override;
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override;

    // One channel's levels: both stages' states and the maximum, side by side.
    struct CChannelLevels
    {
        Algorithm::PeakEnvelopeState peak;
        Algorithm::PeakEnvelopeState hold;
        double maxValue = 0.0;
    };

    // A stage as the tests read it: its hold length, and the meter's states for it.
    struct CStageView
    {
        const CChannelLevels* levels = nullptr;
        bool isHoldStage = false;
        int32_t holdSamples = 0;

        [[nodiscard]] const Algorithm::PeakEnvelopeState& GetState(int32_t channel) const noexcept
        {
            return isHoldStage ? levels[channel].hold : levels[channel].peak;
        }
    };

    // For tests: the two stages.
    [[nodiscard]] CStageView GetPeakStage() const noexcept
    {
        return {channelLevels, false, peak.holdSamples};
    }
    [[nodiscard]] CStageView GetHoldStage() const noexcept
    {
        return {channelLevels, true, hold.holdSamples};
    }

protected:
    // RT: with a sample rate, a set of all seven values sets both stages; a change of either
    // reset switch, up or down, clears its memory.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the four values of every channel, in dB.
    void UpdateOutputValues() noexcept override;
    // RT: followers and hold counters to 0; clip flags and maxima stay.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    // One channel's block as the measurement reads it: its samples and where its state lives.
    struct CChannelRun
    {
        const float* data = nullptr;
        int32_t increment = 0;
        Algorithm::PeakEnvelopeState* peak = nullptr;
        Algorithm::PeakEnvelopeState* hold = nullptr;
        double* maxValue = nullptr;
    };

    // How a block-wise measure takes a channel's stream.
    enum class EChannelRead : uint8_t
    {
        // Silent at the floor, or without samples.
        kNothing,
        kSilence,
        kContiguous,
        // Samples apart: sample by sample.
        kStrided,
    };

    struct CChannelRead
    {
        EChannelRead kind = EChannelRead::kNothing;
        const float* data = nullptr;
        int32_t increment = 0;
    };

    // RT: every channel with something to measure, the stream's layout read once per block.
    void Measure(const CProcessContext& context) noexcept;
    // RT: Measure for two channels and block-wise stages: each stream asked once, the pair
    // measured at once where both are contiguous.
    void MeasureStereo(const CProcessContext& context) noexcept;
    // RT: how channel's stream is measured this block.
    [[nodiscard]] CChannelRead ReadChannel(const IAudioStream& stream,
                                           int32_t channel) const noexcept;
    // RT: channel's block as read says.
    void MeasureRead(int32_t channel, const CChannelRead& read, int32_t samplesCount) noexcept;
    // RT: one channel's block measured whole; data null for a silent stream.
    void MeasureBlock(int32_t channel, const float* data, int32_t samplesCount) noexcept;
    // RT: two channels' contiguous blocks measured whole at once, each with MeasureBlock's
    // result to the bit.
    void MeasureBlockPair(int32_t first, const float* firstData, int32_t second,
                          const float* secondData, int32_t samplesCount) noexcept;
    // RT: a channel's block-wise levels into its two stages and its maximum; data null for a
    // silent stream.
    void ApplyBlock(int32_t channel, const float* data,
                    const Algorithm::CPeakBlockFollower::CBlockLevels& levels,
                    int32_t samplesCount) noexcept;
    // RT: the hold stage over a block whose peak levels reached levels.maxLevel first at
    // maxIndex; the lowest level it may have passed inside the block (where it stands when it
    // did not fall).
    [[nodiscard]] double HoldBlock(Algorithm::PeakEnvelopeState& state,
                                 const Algorithm::CPeakBlockFollower::CBlockLevels& levels,
                                 int32_t maxIndex, int32_t samplesCount) noexcept;
    // RT: the hold stage over a contiguous block sample by sample, the peak levels followed
    // again from peakLevel, the peak stage's level before the block.
    void HoldSamples(Algorithm::PeakEnvelopeState& state, double peakLevel, const float* data,
                     int32_t samplesCount) const noexcept;
    // RT: one channel's block, sample by sample through both stages.
    void MeasureOne(const CChannelRun& run, int32_t samplesCount) const noexcept;
    // RT: two channels' blocks in one pass, each with MeasureOne's result to the bit.
    void MeasurePair(const CChannelRun& first, const CChannelRun& second,
                     int32_t samplesCount) const noexcept;

    // RT: a level left not finite by a NaN or infinite sample would stay so for good (no sample
    // compares above NaN, infinity never falls): NaN starts again from silence, infinity from the
    // ceiling of "Peak".
    void KeepLevelsFinite() noexcept;

    // Not RT: points channelLevels at ownLevels, or at moreLevels for more than two channels.
    void PointChannelLevels() noexcept;

    // Read by every block (its measure, then its outputs), side by side right after the base's
    // fields, the channels' levels among them: a block of many meters touches four cache lines
    // of each meter and nothing else of it.
    bool connectedOnly;
    // An instant attack and no hold on the peak stage: blocks are measured whole. Set with the
    // stages.
    bool isBlockWise = true;
    bool useSecondOutputGroup;
    // The hold stage's fall over a whole block of blockFallSamples samples, so that a steady
    // block size costs no power per block; -1 after a change of the hold stage.
    int32_t blockFallSamples = -1;
    // minLevel as a linear level: below it a silent stream has nothing left to fall.
    double floorLevel;
    double blockFallFactor = 1.0;
    // channelsCount levels: ownLevels for up to two channels (the mixer's meters), else
    // moreLevels.
    CChannelLevels* channelLevels = nullptr;
    int32_t channelsCount = 0;
    // The hold stage's hold length and fall coefficient, set with the stage.
    int32_t holdSamples = 0;
    double holdFallCoeff = 0.0;
    // The peak stage taken a block at a time, following the peak stage's release.
    Algorithm::CPeakBlockFollower blockPeak;
    std::array<CChannelLevels, 2> ownLevels{};
    double minLevel;
    double maxLevel;
    double maxPeakLevel;
    CParamsValues outputValues;

    // Read when the settings or the configuration change. The stages keep the settings; their
    // own states are not used.
    std::vector<CChannelLevels> moreLevels;
    // maxLevel as a linear level: where an infinite level starts again.
    double ceilingLevel;
    Algorithm::PeakEnvelopeProc peak;
    Algorithm::PeakEnvelopeProc hold;
    bool clipReset = false;
    bool maxPeakReset = false;
    CProcessInfo processInfo;
};

} // namespace Mirren::Audio::DSP::Filters
