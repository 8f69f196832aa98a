// Filters whose block, while their parameters hold still, only scales or silences channels: a
// chain computes adjacent ones in one pass per channel instead of calling each of them.
#pragma once

#include <cstdint>
#include <span>

namespace Mirren::Audio::DSP
{

// What a gain stage does to the streams it is handed in a block without input changes.
struct CGainStageAction
{
    enum EKind : int32_t
    {
        // Every stream stays as it is, its silent flag included (the stage's unity copy).
        kPass,
        // Each of the first channelsCount streams, through its writable address, becomes
        // FlushDenormal(float(double(sample) x factor)); the rest stay as they are. A float
        // factor widened to double gives the float product to the bit, since the product of two
        // floats is exact in double.
        kScale,
        // Every stream is cleared as ClearAudioStream clears it.
        kSilence,
    };
    EKind kind = kPass;
    int32_t channelsCount = 0;
};

// Implemented, besides IFilter, by filters without latency, tail or MIDI, with as many outputs
// as inputs, that always honour their bypass and whose block without input changes is one of
// the actions above, in place. The owner of such a filter may then leave Process uncalled for
// that block and compute the action itself.
class IGainStage
{
public:
    // RT: the action of a block without input changes in the stage's present state; factors
    // receives one factor per channel for kScale. False when such a block must go through
    // Process (factors too short, or a layout the action does not describe).
    [[nodiscard]] virtual bool GetSteadyAction(CGainStageAction& action,
                                               std::span<double> factors) const noexcept = 0;
    // RT: what Process notes of a block besides its samples, for a block of samplesCount whose
    // samples the owner computed from GetSteadyAction.
    virtual void OnSteadyBlock(int32_t samplesCount) noexcept = 0;
    virtual ~IGainStage() {}
};

} // namespace Mirren::Audio::DSP
