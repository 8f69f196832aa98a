// The description shared by the colour components of every drawer and canvas.
#include "Mirren/AppEngine/ColorExposure.h"

#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::AppEngine::ColorExposure
{

bool DescribeComponent(CSkinModelFactory& factory,
                       const Containers::IConstNamedAttributes& attributes, const char* name,
                       uint8_t byte, DataModel::Objects::CParamInfo& info)
{
    info.SetName(name);
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetDefault(Core::CColor::ByteToFraction(byte));
    info.SetValueToText(new DataModel::Objects::CParamValueToText("%.2f", false, "{value}"), true);
    return factory.ReadSubParamInfo(info, attributes, name);
}

} // namespace Mirren::AppEngine::ColorExposure
