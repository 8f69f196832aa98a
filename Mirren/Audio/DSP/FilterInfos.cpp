// Copies of descriptions seen through their read-only interfaces.
#include "Mirren/Audio/DSP/FilterInfos.h"

namespace Mirren::Audio::DSP::FilterInfosDetail
{

using namespace DataModel::Objects;

// Makes the owned duplicates that TFilterInfos stores when it adds or copies descriptions, one
// overload per description kind so that the template's call resolves by interface type.
std::unique_ptr<CParamInfo> CopyInfo(const IConstParamInfo& source)
{
    return std::make_unique<CParamInfo>(source);
}

std::unique_ptr<CStringInfo> CopyInfo(const IConstStringInfo& source)
{
    return std::make_unique<CStringInfo>(&source);
}

std::unique_ptr<CCurveInfo> CopyInfo(const IConstCurveInfo& source)
{
    // Starts from a default object and fills it through CopyFrom; the caller receives it only once
    // it is filled.
    auto copy = std::make_unique<CCurveInfo>();
    copy->CopyFrom(&source);
    return copy;
}

std::unique_ptr<CSurfaceInfo> CopyInfo(const IConstSurfaceInfo& source)
{
    auto copy = std::make_unique<CSurfaceInfo>();
    copy->CopyFrom(&source);
    return copy;
}

std::unique_ptr<CCustomPropertyInfo> CopyInfo(const IConstCustomPropertyInfo& source)
{
    return std::make_unique<CCustomPropertyInfo>(source);
}

} // namespace Mirren::Audio::DSP::FilterInfosDetail
