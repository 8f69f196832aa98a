// Mid and side back into left and right, the inverse of the M/S encoder.
#pragma once

#include "Mirren/Audio/DSP/Filters/StereoFrameFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// Turns mid (channel 0) and side (channel 1) back into left = M − S and right = M + S, the inverse
// of CMSEncoder. The stereo frame's rules otherwise (see TStereoFrameFilter).
class CMSDecoder final : public TStereoFrameFilter<CMSDecoder>
{
public:
    static constexpr const char* kProductName = "M/S Decoder";

private:
    friend class TFrameLoop<float>;

    // RT: mid and side (channels 0 and 1) back into left and right, in single precision.
    void ProcessFrame(float* channels) noexcept;
};

} // namespace Mirren::Audio::DSP::Filters
