// Putting model objects back to their descriptions' defaults, and naming the read-only face an
// object answers.
#pragma once

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::DataModel
{

// Sets every writable value face the object answers (parameter, string, curve, surface, custom
// property) to its description's default; for a group, resets every member, nested groups
// included. True for a group (also an empty one), otherwise whether any value was reset.
bool ResetToDefaults(Runtime::IDynamicObject* object);

// The interface id of the first read-only face that the object answers, in the order parameter,
// string, curve, surface, custom property, group; null when it answers none or is null.
[[nodiscard]] const char* GetConstInterfaceId(const Runtime::IDynamicObject* object);

} // namespace Mirren::DataModel
