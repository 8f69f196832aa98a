// The M/S decoder's frame arithmetic.
#include "Mirren/Audio/DSP/Filters/MSDecoder.h"

namespace Mirren::Audio::DSP::Filters
{

void CMSDecoder::ProcessFrame(float* channels) noexcept
{
    const float mid = channels[0];
    const float side = channels[1];
    channels[0] = mid - side;
    channels[1] = side + mid;
}

} // namespace Mirren::Audio::DSP::Filters
