// A parameter value seen as a position of its travel and back, for the links and connections
// that work on normalized positions.
#pragma once

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"

namespace Mirren::DataModel::Objects
{

// Through the description's position mapper; a description without mapper takes the value as
// its position.
[[nodiscard]] inline double ToPosition(const IConstParamInfo& info, double value)
{
    const IParamPositionMapper* const mapper = info.GetPositionMapper();
    return mapper == nullptr ? value : mapper->ValueToPosition(value);
}

// The way back; a description without mapper takes the position as the value.
[[nodiscard]] inline double ToValue(const IConstParamInfo& info, double position)
{
    const IParamPositionMapper* const mapper = info.GetPositionMapper();
    return mapper == nullptr ? position : mapper->PositionToValue(position);
}

} // namespace Mirren::DataModel::Objects
