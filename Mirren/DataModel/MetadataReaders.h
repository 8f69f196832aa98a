// The single flags of a description's metadata, read with the defaults that an absent entry
// means: how code asks whether an object is saved, editable, copied by reference, restored
// first, or locked.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CaptureObject.h"

#include <memory>
#include <optional>

namespace Mirren::Runtime
{
class IDynamicObject;
class INamedObjectsFactory;
} // namespace Mirren::Runtime

namespace Mirren::DataModel
{

class IConstObjectInfo;
namespace Objects
{
class IConstParamInfo;
}

// Each reader makes the entry through the metadata as a read-only parameter, reads its value and
// releases it at once; it may run on any thread. A description without metadata has no entry.

// The value of the parameter entry key of metadata; none when metadata is null or makes no such
// entry.
[[nodiscard]] std::optional<double>
ReadMetadataNumber(const Runtime::INamedObjectsFactory* metadata, const char* key);

// "persistent" greater than 0; true when there is no such entry. description must not be null.
[[nodiscard]] bool IsPersistent(const IConstObjectInfo* description);
// "read_only" greater than 0; false when there is no such entry. description must not be null.
[[nodiscard]] bool IsReadOnly(const IConstObjectInfo* description);
// "is_reference" greater than 0; false when there is no such entry. description must not be
// null.
[[nodiscard]] bool IsReferenceObject(const IConstObjectInfo* description);
// "persistence_priority" of the object's description greater than 0; false for a null object,
// one without description, or no such entry.
[[nodiscard]] bool HasPersistencePriority(const Runtime::IDynamicObject* object);

// The text of the string entry "display_name" of the description's metadata (empty when the entry
// is); the description's name (empty for none) when there is no such entry.
[[nodiscard]] Core::CCharString ReadDisplayName(const Objects::IConstParamInfo& description);

// The entry "locked" as a writable parameter (a user interface toggles the lock through it),
// owned by the caller; null for null metadata or when metadata makes no writable "locked".
[[nodiscard]] std::unique_ptr<TICaptureObject<double, Objects::IConstParamInfo>>
GetLockedEntry(const Runtime::INamedObjectsFactory* metadata);

} // namespace Mirren::DataModel
