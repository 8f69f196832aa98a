// Reading single metadata flags through entries that the metadata makes for the one read.
#include "Mirren/DataModel/MetadataReaders.h"

#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

namespace Mirren::DataModel
{
namespace
{

using ConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using Param = TICaptureObject<double, Objects::IConstParamInfo>;
using ConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;

// Whether the parameter entry key of the description's metadata is on; absentValue when there
// is no such entry.
[[nodiscard]] bool IsFlagOn(const IConstObjectInfo& description, const char* key, bool absentValue)
{
    // The optional keeps an absent entry apart from one that holds 0: absentValue applies to the
    // first and never replaces a stored number.
    const std::optional<double> value = ReadMetadataNumber(description.GetMetadata(), key);
    if (!value.has_value())
        return absentValue;
    // The number is compared, not converted to bool: 0.5 and 1 are on, while 0 and -1 are off,
    // even for a flag whose absentValue is true.
    return *value > 0.0;
}

} // namespace

std::optional<double> ReadMetadataNumber(const Runtime::INamedObjectsFactory* metadata,
                                         const char* key)
{
    if (metadata == nullptr)
        return std::nullopt;
    // The interface id and the cast must name the same type, because the cast itself checks
    // nothing. The unique_ptr owns the entry and releases it on return, after its value has been
    // read.
    const std::unique_ptr<const ConstParam> entry(static_cast<const ConstParam*>(
        metadata->CreateObject(key, Runtime::TTypeIds<ConstParam>::GetInterfaceId(), nullptr)));
    if (entry == nullptr)
        return std::nullopt;
    return entry->GetValue();
}

bool IsPersistent(const IConstObjectInfo* description)
{
    // Saving is the default, so it takes an entry of 0 or less to turn it off.
    return IsFlagOn(*description, kMetadataPersistent, true);
}

bool IsReadOnly(const IConstObjectInfo* description)
{
    return IsFlagOn(*description, kMetadataReadOnly, false);
}

// ModelTypedValueDeSerializer asks this to decide whether a record is read into a copy of the
// current value.
bool IsReferenceObject(const IConstObjectInfo* description)
{
    return IsFlagOn(*description, kMetadataIsReference, false);
}

bool HasPersistencePriority(const Runtime::IDynamicObject* object)
{
    // The flag belongs to the description, so the object is first asked for that interface. No
    // answer means no priority rather than an error.
    const IConstObjectInfo* const description = Runtime::QueryInterface<IConstObjectInfo>(object);
    if (description == nullptr)
        return false;
    return IsFlagOn(*description, kMetadataPersistencePriority, false);
}

Core::CCharString ReadDisplayName(const Objects::IConstParamInfo& description)
{
    if (const Runtime::INamedObjectsFactory* metadata = description.GetMetadata())
    {
        const std::unique_ptr<const ConstString> entry(
            static_cast<const ConstString*>(metadata->CreateObject(
                kMetadataDisplayName, Runtime::TTypeIds<ConstString>::GetInterfaceId(), nullptr)));
        // The test is on the entry, not on its text, so an empty display name still hides the
        // description's name. The result is built while entry is alive, since entry is released at
        // the end of this block.
        if (entry != nullptr)
            return Core::CCharString(entry->GetValue());
    }
    return Core::CCharString(description.GetName());
}

std::unique_ptr<Param> GetLockedEntry(const Runtime::INamedObjectsFactory* metadata)
{
    if (metadata == nullptr)
        return nullptr;
    // This asks for the writable interface, unlike the readers above, and hands the new entry to
    // the caller instead of releasing it here.
    return std::unique_ptr<Param>(static_cast<Param*>(metadata->CreateObject(
        kMetadataLocked, Runtime::TTypeIds<Param>::GetInterfaceId(), nullptr)));
}

} // namespace Mirren::DataModel
