// The ids of the values that skin elements expose: the element's id, a dot and the value's
// suffix, and whether the skin refers to one.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// The element's "id" attribute, a dot and suffix; empty when the element has no id or an empty
// one.
[[nodiscard]] Core::CCharString
GetExposedValueId(const Containers::IConstNamedAttributes& attributes, const char* suffix);

// Whether the skin the factory builds refers to id (every id when the factory has no set of
// required ids); an empty id never.
[[nodiscard]] bool IsExposedValueReferred(const CSkinModelFactory& factory,
                                          const Core::CCharString& id);

} // namespace Mirren::AppEngine
