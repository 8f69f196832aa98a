// The base of the built-in gain stages (trim, pan, fader, mute): a base filter that a chain may
// leave uncalled while its parameters hold still, computing its steady action instead.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/GainStage.h"

namespace Mirren::Audio::DSP::Filters
{

// The deriving filter answers GetSteadyAction to the bit of its own Process; calls follow
// IFilter and IGainStage, one thread at a time.
class CGainStageFilter : public CBaseCoreDSPFilter, public IGainStage
{
public:
    // RT: the block counts as heard, as Process counts it.
    void OnSteadyBlock(int32_t samplesCount) noexcept override;
};

} // namespace Mirren::Audio::DSP::Filters
