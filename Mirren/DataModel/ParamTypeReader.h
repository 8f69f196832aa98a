// The parameter type that a skin element names in an attribute, for parameters that skins and
// links create.
#pragma once

#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::DataModel::Objects
{

// "boolean" gives kParamTypeBoolean; "integer" and "enumeration" give kParamTypeInteger. Any
// other word ("real" and "trigger" included), or no such attribute, gives defaultType. The match
// is exact, case included.
[[nodiscard]] ParamType ReadParamType(const Containers::IConstNamedAttributes& attributes,
                                      const char* name, ParamType defaultType);

} // namespace Mirren::DataModel::Objects
