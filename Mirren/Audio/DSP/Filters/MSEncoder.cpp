// The M/S encoder's frame arithmetic.
#include "Mirren/Audio/DSP/Filters/MSEncoder.h"

namespace Mirren::Audio::DSP::Filters
{

void CMSEncoder::ProcessFrame(float* channels) noexcept
{
    const float left = channels[0];
    const float right = channels[1];
    channels[0] = (right + left) * 0.5f;
    // Right minus left: a signal that is the same on both sides has a side of exactly 0.
    channels[1] = (right - left) * 0.5f;
}

} // namespace Mirren::Audio::DSP::Filters
