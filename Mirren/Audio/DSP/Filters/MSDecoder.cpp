// The M/S decoder: its frame arithmetic and product description.
#include "Mirren/Audio/DSP/Filters/MSDecoder.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

CMSDecoder::CMSDecoder()
{
    area.ConstructFilterChannelArrays<float>({2, 2, 0});
}

const IConstFilterProductInfo* CMSDecoder::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "M/S Decoder", "1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

const IProcessInfo* CMSDecoder::GetProcessInfo() const noexcept
{
    static const CIOConfiguration stereo(2, 2, "Stereo");
    static const CProcessInfo info(1, &stereo, 0);
    return &info;
}

void CMSDecoder::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<float>::ProcessFrames(*this, area, context, *this);
}

void CMSDecoder::ProcessFrame(float* channels) noexcept
{
    const float mid = channels[0];
    const float side = channels[1];
    channels[0] = mid - side;
    channels[1] = side + mid;
}

} // namespace Mirren::Audio::DSP::Filters
