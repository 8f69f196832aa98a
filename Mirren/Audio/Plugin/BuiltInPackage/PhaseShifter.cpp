// The phase shifter's order limit and product description.
#include "Mirren/Audio/Plugin/BuiltInPackage/PhaseShifter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace
{

namespace Filters = Mirren::Audio::DSP::Filters;

// Configures the all-pass base class with an order limit of 100 and replaces only its product
// description and its clone.
constexpr int32_t kMaxOrder = 100;

// A free function, since the settings must be ready before the base class is constructed.
[[nodiscard]] Filters::CButterworthAllPassFilter::Create MakeCreate(int32_t channelsCount)
{
    Filters::CButterworthAllPassFilter::Create create;
    create.channelsCount = channelsCount;
    create.maxOrder = kMaxOrder;
    return create;
}

} // namespace

CPhaseShifter::CPhaseShifter(int32_t channelsCount)
    : CButterworthAllPassFilter(MakeCreate(channelsCount))
{
}

const Mirren::Audio::DSP::IConstFilterProductInfo* CPhaseShifter::GetProductInfo() const
{
    // Static, so the returned pointer stays valid after the call and is the same for all
    // instances.
    static const Mirren::Audio::DSP::CFilterProductInfo info(
        Filters::kEffectVendor, "Phase Shifter", "1.0", Filters::kEffectCopyright, "",
        Filters::kEffectCategory, "");
    return &info;
}
