// The kind of a model object as a text that files and clipboard entries carry, so that a value is
// only read back into an object of the same kind.
#pragma once

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::DataModel
{

// The interface id of the first read-only face the object answers, tried in this order:
// parameter, string, curve, surface, custom property, group of objects. Null for a null object
// or one that answers none. The text is static.
[[nodiscard]] const char* GetObjectDataType(const Runtime::IDynamicObject* object);

} // namespace Mirren::DataModel
