// The low shelf's product description.
#include "Mirren/Audio/DSP/Filters/LowShelfFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Hands out the low shelf's identity from a function-local static that is built on first use and
// outlives every filter, so the pointer stays valid after a filter is deleted.
const IConstFilterProductInfo* CLowShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Low Shelf Filter", "1.0", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
