// The Butterworth all-pass effect's design and product description.
#include "Mirren/Audio/DSP/Filters/ButterworthAllPassFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Selects the all-pass design and its "Amount" parameter in the shared Butterworth base, which
// does all processing.
CButterworthAllPassFilter::CButterworthAllPassFilter(const Create& create)
    : CButterworthFilter(create, Design::AllPass)
{
}

const IConstFilterProductInfo* CButterworthAllPassFilter::GetProductInfo() const
{
    // Built on the first call and shared by all instances, so the pointer outlives the filter.
    static const CFilterProductInfo info(kEffectVendor, "Butterworth AP Filter", "1.1",
                                         kEffectCopyright, "", kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
