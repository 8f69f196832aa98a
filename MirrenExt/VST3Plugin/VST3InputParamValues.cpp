// Host values of the input parameters and their conversion to the plug-in's scale.
#include "MirrenExt/VST3Plugin/VST3InputParamValues.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"

#include <algorithm>
#include <cmath>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Mirren::DataModel::Objects::IConstParamInfo;

// Keeps two atomics per parameter, the host's 0..1 value and the plain value derived from it, so
// that readers need no lock. A host value enters through SetNormalized, which limits it, stores it
// and converts it with ToPlain; the constructor goes the other way, from each default through
// ToNormalized. Both conversions interpolate on the position scale, or on the plain scale itself
// for a parameter without a mapper.
double ToPosition(const IConstParamInfo& info, double value)
{
    const auto* mapper = info.GetPositionMapper();
    return mapper != nullptr ? mapper->ValueToPosition(value) : value;
}

double FromPosition(const IConstParamInfo& info, double position)
{
    const auto* mapper = info.GetPositionMapper();
    return mapper != nullptr ? mapper->PositionToValue(position) : position;
}

// Stepped parameters land on whole values, as the host's steps promise.
bool IsStepped(const IConstParamInfo& info)
{
    const auto type = info.GetType();
    return type == Mirren::DataModel::Objects::kParamTypeBoolean ||
           type == Mirren::DataModel::Objects::kParamTypeInteger ||
           type == Mirren::DataModel::Objects::kParamTypeTrigger;
}
} // namespace

// The arrays are sized by count, so count must stay declared before them in the class. A negative
// count from infos becomes 0 and leaves an empty object.
CVST3InputParamValues::CVST3InputParamValues(const IConstParamInfos& infos)
    : infos(infos), count(std::max(infos.GetCount(), 0)),
      plainValues(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(count))),
      normalizedValues(std::make_unique<std::atomic<double>[]>(static_cast<size_t>(count)))
{
    for (int index = 0; index < count; ++index)
    {
        const double value = infos.GetAt(index).GetDefault();
        plainValues[index].store(value);
        normalizedValues[index].store(ToNormalized(index, value));
    }
}

CVST3InputParamValues::~CVST3InputParamValues() = default;

double CVST3InputParamValues::GetAt(int index) const
{
    return index >= 0 && index < count ? plainValues[index].load() : 0.0;
}

double CVST3InputParamValues::GetNormalized(int index) const noexcept
{
    return index >= 0 && index < count ? normalizedValues[index].load() : 0.0;
}

bool CVST3InputParamValues::SetNormalized(int index, double normalized) noexcept
{
    // NaN has to be refused here: std::clamp would hand it through unchanged and it would be
    // stored.
    if (index < 0 || index >= count || std::isnan(normalized))
        return false;
    const double limited = std::clamp(normalized, 0.0, 1.0);
    normalizedValues[index].store(limited);
    // Each store is atomic by itself, the pair is not: a reader in between gets the new normalised
    // value and the old plain one.
    plainValues[index].store(ToPlain(index, limited));
    return true;
}

double CVST3InputParamValues::ToPlain(int index, double normalized) const noexcept
{
    if (index < 0 || index >= count)
        return 0.0;
    const IConstParamInfo& info = infos.GetAt(index);
    const double low = ToPosition(info, info.GetMin());
    const double high = ToPosition(info, info.GetMax());
    // Without a mapper, 0.25 in a range of 20..220 gives 20 + 0.25 * 200 = 70.
    const double value = FromPosition(info, low + std::clamp(normalized, 0.0, 1.0) * (high - low));
    // An integer range of 0..3 at 0.5 gives 1.5, which rounds to 2.
    return IsStepped(info) ? std::round(value) : value;
}

double CVST3InputParamValues::ToNormalized(int index, double plain) const noexcept
{
    if (index < 0 || index >= count)
        return 0.0;
    const IConstParamInfo& info = infos.GetAt(index);
    const double low = ToPosition(info, info.GetMin());
    const double high = ToPosition(info, info.GetMax());
    // When both ends share one position the upper limit is 1, and the return below skips the
    // division by zero.
    const double offset = std::clamp(ToPosition(info, plain) - low, 0.0,
                                     high > low ? high - low : 1.0);
    return high != low ? offset / (high - low) : offset;
}

} // namespace MirrenExt::VST3Plugin
