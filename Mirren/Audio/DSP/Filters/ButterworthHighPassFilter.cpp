// The Butterworth high-pass effect's design and product description.
#include "Mirren/Audio/DSP/Filters/ButterworthHighPassFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Selects the high-pass design in the shared Butterworth base, which then offers the order as
// "Slope" and does all processing.
CButterworthHighPassFilter::CButterworthHighPassFilter(const Create& create)
    : CButterworthFilter(create, Design::HighPass)
{
}

const IConstFilterProductInfo* CButterworthHighPassFilter::GetProductInfo() const
{
    // Built on the first call and shared by all instances, so the pointer outlives the filter.
    static const CFilterProductInfo info(kEffectVendor, "Butterworth HP Filter", "1.1",
                                         kEffectCopyright, "", kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
