// The descriptions and ids shared by the graph drawer values of every drawer class.
#include "Mirren/AppEngine/GraphExposure.h"

#include "Mirren/DataModel/EnumToText.h"

#include <cstdint>
#include <limits>

namespace Mirren::AppEngine::GraphExposure
{
namespace
{

// Builds the parameter descriptions behind the graph drawer values, for the exposure templates to
// call once they know that an id is referred to. The descriptions differ in when the element's
// attributes are read, and that order decides whether the skin or the code has the last word on
// range and default.
constexpr double kGraphLargestCount = std::numeric_limits<int32_t>::max();

} // namespace

DataModel::Objects::CParamInfo DescribeExtraPixels(const char* id, double current)
{
    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id);
    info.SetMin(0.0);
    info.SetMax(kGraphLargestCount);
    info.SetDefault(current);
    info.SetType(DataModel::Objects::kParamTypeInteger);
    return info;
}

bool DescribeChoice(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                    const char* prefix, const char* names, bool isSwitch, double current,
                    DataModel::Objects::CParamInfo& info)
{
    // Read before the range, text and default are set, so those replace whatever the attributes
    // gave for them.
    const bool isRead = factory.ReadSubObjectInfo(info, attributes, prefix);
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetValueToText(new DataModel::Objects::CEnumToText(names, 0, false), true);
    info.SetDefault(current);
    info.SetType(isSwitch ? DataModel::Objects::kParamTypeBoolean
                          : DataModel::Objects::kParamTypeInteger);
    return isRead;
}

bool DescribeCount(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                   const char* prefix, double current, DataModel::Objects::CParamInfo& info)
{
    info.SetMin(0.0);
    info.SetMax(kGraphLargestCount);
    info.SetDefault(current);
    // Read after the range and default, so attributes can narrow them: without any, a count of 8
    // is described as 0 to 2147483647 with default 8.
    const bool isRead = factory.ReadSubParamInfo(info, attributes, prefix);
    info.SetType(DataModel::Objects::kParamTypeInteger);
    return isRead;
}

} // namespace Mirren::AppEngine::GraphExposure
