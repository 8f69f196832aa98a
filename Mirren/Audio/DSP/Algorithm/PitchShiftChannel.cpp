// The pitch shifter's per-channel history: reset and the end-of-block phase wrap.
#include "Mirren/Audio/DSP/Algorithm/PitchShiftChannel.h"

#include <cmath>

namespace Mirren::Audio::DSP::Algorithm
{

void CPitchShiftChannel::Reset() noexcept
{
    history.Clear();
    readers[0] = history.GetPosition();
    readers[1] = history.GetPosition();
    phase = 0.0;
}

void CPitchShiftChannel::WrapPhase(double length) noexcept
{
    if (length != 0.0)
        phase = std::fmod(phase, length);
}

} // namespace Mirren::Audio::DSP::Algorithm
