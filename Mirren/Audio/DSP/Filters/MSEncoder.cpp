// The M/S encoder: its frame arithmetic and product description.
#include "Mirren/Audio/DSP/Filters/MSEncoder.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

CMSEncoder::CMSEncoder()
{
    area.ConstructFilterChannelArrays<float>({2, 2, 0});
}

const IConstFilterProductInfo* CMSEncoder::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "M/S Encoder", "1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

const IProcessInfo* CMSEncoder::GetProcessInfo() const noexcept
{
    static const CIOConfiguration stereo(2, 2, "Stereo");
    static const CProcessInfo info(1, &stereo, 0);
    return &info;
}

void CMSEncoder::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<float>::ProcessFrames(*this, area, context, *this);
}

void CMSEncoder::ProcessFrame(float* channels) noexcept
{
    const float left = channels[0];
    const float right = channels[1];
    channels[0] = (right + left) * 0.5f;
    // Right minus left: a signal that is the same on both sides has a side of exactly 0.
    channels[1] = (right - left) * 0.5f;
}

} // namespace Mirren::Audio::DSP::Filters
