// Slope limits from parameter metadata.
#include "Mirren/Audio/Plugin/ParamSlopeLimits.h"

#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <cmath>
#include <optional>

namespace Mirren::Audio::Plugin
{

namespace
{

// The most negative slope allowed, in value units per second.
constexpr char kMetadataMinSlope[] = "min_slope";

} // namespace

CParamSlopeLimits::CParamSlopeLimits(int paramsCount) : rise(paramsCount), fall(paramsCount) {}

void CParamSlopeLimits::Build(const IConstParamInfos& params, double sampleRate)
{
    if (!(sampleRate > 0.0))
        return;
    for (int index = 0; index < rise.GetCount() && index < params.GetCount(); ++index)
    {
        rise.SetAt(index, 0.0);
        fall.SetAt(index, 0.0);
        const auto* metadata = params.GetAt(index).GetMetadata();
        if (metadata == nullptr)
            continue;
        if (const std::optional<double> maxSlope =
                DataModel::ReadMetadataNumber(metadata, DataModel::kMetadataMaxSlope))
        {
            rise.SetAt(index, *maxSlope / sampleRate);
            fall.SetAt(index, *maxSlope / sampleRate);
        }
        // Declared negative; a positive figure is read by its magnitude rather than turned
        // into a negative limit, which the ramps would take as none at all.
        if (const std::optional<double> minSlope =
                DataModel::ReadMetadataNumber(metadata, kMetadataMinSlope))
            fall.SetAt(index, std::fabs(*minSlope) / sampleRate);
    }
}

} // namespace Mirren::Audio::Plugin
