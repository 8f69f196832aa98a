// The Butterworth low-pass effect's design and product description.
#include "Mirren/Audio/DSP/Filters/ButterworthLowPassFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Selects the low-pass design in the shared Butterworth base, the one design whose cutoff defaults
// to the highest frequency.
CButterworthLowPassFilter::CButterworthLowPassFilter(const Create& create)
    : CButterworthFilter(create, Design::LowPass)
{
}

const IConstFilterProductInfo* CButterworthLowPassFilter::GetProductInfo() const
{
    // Built on the first call and shared by all instances, so the pointer outlives the filter.
    static const CFilterProductInfo info(kEffectVendor, "Butterworth LP Filter", "1.1",
                                         kEffectCopyright, "", kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
