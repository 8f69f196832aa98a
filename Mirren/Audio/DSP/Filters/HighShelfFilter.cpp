// The high shelf's product description.
#include "Mirren/Audio/DSP/Filters/HighShelfFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Hands out the high shelf's identity from one function-local static, built on the first call and
// shared by every instance and clone, so callers must not delete it.
const IConstFilterProductInfo* CHighShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "High Shelf Filter", "1.0",
                                         kEffectCopyright, "", kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
