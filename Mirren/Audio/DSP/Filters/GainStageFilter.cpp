// The gain stages' share of the silence bookkeeping for blocks their chain computed.
#include "Mirren/Audio/DSP/Filters/GainStageFilter.h"

namespace Mirren::Audio::DSP::Filters
{

void CGainStageFilter::OnSteadyBlock(int32_t samplesCount) noexcept
{
    silenceCounter = 0;
    silenceMode = false;
    signalSeen = signalSeen || samplesCount > 0;
}

} // namespace Mirren::Audio::DSP::Filters
