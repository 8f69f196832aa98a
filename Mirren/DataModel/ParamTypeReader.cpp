// Parameter type words of skin elements.
#include "Mirren/DataModel/ParamTypeReader.h"

#include "Mirren/Containers/NamedAttributes.h"

#include <cstring>

namespace Mirren::DataModel::Objects
{

// Tests for a missing attribute before strcmp, which must not get null. Unknown words are not
// reported, so "real" yields a real type only when the caller passes that type as the default.
ParamType ReadParamType(const Containers::IConstNamedAttributes& attributes, const char* name,
                        ParamType defaultType)
{
    const char* const word = attributes.GetValue(name);
    if (word == nullptr)
        return defaultType;
    if (std::strcmp(word, "boolean") == 0)
        return kParamTypeBoolean;
    if (std::strcmp(word, "integer") == 0 || std::strcmp(word, "enumeration") == 0)
        return kParamTypeInteger;
    return defaultType;
}

} // namespace Mirren::DataModel::Objects
