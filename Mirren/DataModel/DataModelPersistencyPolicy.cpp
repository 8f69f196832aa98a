// The persistence decisions: the "persistent" flag, the persistence and lock contexts of the
// metadata against the stream's "ApplicativeContext".
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using ConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;

constexpr char kContextSeparator = ';';
constexpr char kExcludeMarker = '-';
constexpr char kIncludeMarker = '+';

// The text of the string entry key; none when there is no such entry. A null text reads as "".
[[nodiscard]] std::optional<std::string>
ReadMetadataText(const Runtime::INamedObjectsFactory* metadata, const char* key)
{
    if (metadata == nullptr)
        return std::nullopt;
    const std::unique_ptr<const ConstString> entry(static_cast<const ConstString*>(
        metadata->CreateObject(key, Runtime::TTypeIds<ConstString>::GetInterfaceId(), nullptr)));
    if (entry == nullptr)
        return std::nullopt;
    const char* const text = entry->GetValue();
    return std::string(text == nullptr ? "" : text);
}

// Whether context is one of the whole words of list, or, for a list that starts with "-", none
// of them. An empty list matches nothing; "-" alone excludes nothing.
[[nodiscard]] bool ContextMatches(const char* context, const std::string& list)
{
    if (!list.empty() && list.front() == kExcludeMarker)
        return !Core::ContainsWholeWord(context, list.c_str() + 1, kContextSeparator);
    const bool hasIncludeMarker = !list.empty() && list.front() == kIncludeMarker;
    return Core::ContainsWholeWord(context, list.c_str() + (hasIncludeMarker ? 1 : 0),
                                   kContextSeparator);
}

[[nodiscard]] const char* GetApplicativeContext(const Containers::IConstNamedAttributes* attributes)
{
    if (attributes == nullptr)
        return nullptr;
    return attributes->GetValue(kApplicativeContextAttribute);
}

// A stream that names no context, or metadata that lists none, lets the object through.
[[nodiscard]] bool PersistenceContextMatches(const Containers::IConstNamedAttributes* attributes,
                                             const Runtime::INamedObjectsFactory* metadata)
{
    const char* const context = GetApplicativeContext(attributes);
    if (context == nullptr)
        return true;
    const std::optional<std::string> list = ReadMetadataText(metadata, kMetadataPersistenceContext);
    if (!list.has_value())
        return true;
    return ContextMatches(context, *list);
}

// Whether the stream's context is one in which "locked" applies; never for a stream that names
// no context.
[[nodiscard]] bool LockContextMatches(const Containers::IConstNamedAttributes* attributes,
                                      const Runtime::INamedObjectsFactory* metadata)
{
    const char* const context = GetApplicativeContext(attributes);
    if (context == nullptr)
        return false;
    const std::optional<std::string> list = ReadMetadataText(metadata, kMetadataLockContext);
    return ContextMatches(context, list.value_or(kDefaultLockContext));
}

// Parameters compare as their values do: a NaN equals everything.
[[nodiscard]] bool ParamEquals(double value, double reference)
{
    return std::isnan(value) || value == reference;
}

// The steps that saving and loading share: no metadata lets everything through, "persistent"
// at 0 nothing, and the persistence context decides the rest.
[[nodiscard]] bool PassesPersistence(const Containers::IConstNamedAttributes* attributes,
                                     const Runtime::INamedObjectsFactory& metadata)
{
    const std::optional<double> persistent = ReadMetadataNumber(&metadata, kMetadataPersistent);
    if (persistent.has_value() && ParamEquals(*persistent, 0.0))
        return false;
    return PersistenceContextMatches(attributes, &metadata);
}

} // namespace

const IDataModelPersistencyPolicy& CDataModelPersistencyPolicy::GetInstance()
{
    static const CDataModelPersistencyPolicy instance;
    return instance;
}

bool CDataModelPersistencyPolicy::CanSaveEntry(const Containers::IConstNamedAttributes* attributes,
                                               const Runtime::INamedObjectsFactory* metadata,
                                               const char* entryName) const
{
    if (!Core::StringEquals(entryName, kMetadataLocked))
        return true;
    return !LockContextMatches(attributes, metadata);
}

bool CDataModelPersistencyPolicy::CanLoadEntry(const Containers::IConstNamedAttributes* attributes,
                                               const Runtime::INamedObjectsFactory* metadata,
                                               const char* entryName) const
{
    return CanSaveEntry(attributes, metadata, entryName);
}

bool CDataModelPersistencyPolicy::CanSave(const Containers::IConstNamedAttributes* attributes,
                                          const IConstObjectInfo* description) const
{
    if (description == nullptr || description->GetMetadata() == nullptr)
        return true;
    return PassesPersistence(attributes, *description->GetMetadata());
}

bool CDataModelPersistencyPolicy::CanLoad(const Containers::IConstNamedAttributes* attributes,
                                          const IConstObjectInfo* description) const
{
    if (description == nullptr || description->GetMetadata() == nullptr)
        return true;
    const Runtime::INamedObjectsFactory& metadata = *description->GetMetadata();
    if (!PassesPersistence(attributes, metadata))
        return false;
    const std::optional<double> locked = ReadMetadataNumber(&metadata, kMetadataLocked);
    if (!locked.has_value() || !ParamEquals(*locked, 1.0))
        return true;
    return !LockContextMatches(attributes, &metadata);
}

} // namespace Mirren::DataModel
