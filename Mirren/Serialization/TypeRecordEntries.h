// The entry names of the typed-value record (see CTypeSerializer) that its readers look for.
// They are part of every stored state and preset, so they never change.
#pragma once

namespace Mirren::Serialization
{

// Bool: true when the record holds no value.
inline constexpr char kTypeRecordIsNullEntry[] = "isNull";
// String: the class id under which the value's class is registered in the object factory.
inline constexpr char kTypeRecordTypeEntry[] = "type";
// The object holding the value's own entries, when it is not stored under the name that
// CTypeSerializer::GetContentEntryName derives from the class id.
inline constexpr char kTypeRecordContentEntry[] = "content";

} // namespace Mirren::Serialization
