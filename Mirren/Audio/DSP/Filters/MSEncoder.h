// Left and right into mid and side, so that an effect placed after it works on the centre and the
// width of a stereo signal.
#pragma once

#include "Mirren/Audio/DSP/Filters/StereoFrameFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// Turns left (channel 0) and right (channel 1) into mid = (L + R) / 2 and side = (R − L) / 2;
// CMSDecoder undoes it. Placed around another effect, they let it work on mid and side. The
// stereo frame's rules otherwise (see TStereoFrameFilter).
class CMSEncoder final : public TStereoFrameFilter<CMSEncoder>
{
public:
    static constexpr const char* kProductName = "M/S Encoder";

private:
    friend class TFrameLoop<float>;

    // RT: left and right (channels 0 and 1) into mid and side, in single precision.
    void ProcessFrame(float* channels) noexcept;
};

} // namespace Mirren::Audio::DSP::Filters
