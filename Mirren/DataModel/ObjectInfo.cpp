// The common part of every description: texts and metadata, and the event that announces changes.
#include "Mirren/DataModel/ObjectInfo.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <utility>

namespace Mirren::DataModel
{

namespace
{

[[nodiscard]] const Runtime::IClonableNamedObjectsFactory*
CloneOrNull(const Runtime::IClonableNamedObjectsFactory* source)
{
    return source == nullptr ? nullptr : source->Clone();
}

} // namespace

CObjectInfo::CObjectInfo(const char* name, const char* comment,
                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : name(name), comment(comment), metadata(CloneOrNull(metadata), true)
{
}

CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
{
}

CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : name(other.GetName()), comment(other.GetComment()),
      metadata(CloneOrNull(other.GetMetadata()), true)
{
}

CObjectInfo::~CObjectInfo() = default;

void CObjectInfo::SetName(const char* newName)
{
    StoreText(name, newName);
    NotifyChanged();
}

void CObjectInfo::SetComment(const char* newComment)
{
    StoreText(comment, newComment);
    NotifyChanged();
}

void CObjectInfo::SetMetadata(const Runtime::IClonableNamedObjectsFactory* newMetadata)
{
    StoreMetadataClone(newMetadata);
    NotifyChanged();
}

void CObjectInfo::SetMetadataPointer(const Runtime::IClonableNamedObjectsFactory* sharedMetadata)
{
    metadata.Reset(sharedMetadata, false);
    NotifyChanged();
}

void CObjectInfo::CopyFrom(const IConstObjectInfo* other)
{
    StoreObjectPart(*other);
    NotifyChanged();
}

void CObjectInfo::CopyNameAndComment(const IConstObjectInfo& other)
{
    StoreNameAndComment(other);
    NotifyChanged();
}

CObjectInfo& CObjectInfo::Assign(const CObjectInfo& other)
{
    CopyFrom(static_cast<const IConstObjectInfo*>(&other));
    return *this;
}

bool CObjectInfo::IsEqual(const IConstObjectInfo& other) const
{
    return Core::StringEquals(name.c_str(), other.GetName()) &&
           Core::StringEquals(comment.c_str(), other.GetComment());
}

void CObjectInfo::StoreText(Core::CCharString& stored, const char* text)
{
    if (text == stored.c_str())
        return;
    // The copy is made before the stored buffer is released, so a text that lies inside it is
    // still readable while it is copied.
    stored = Core::CCharString(text);
}

void CObjectInfo::StoreNameAndComment(const IConstObjectInfo& other)
{
    StoreText(name, other.GetName());
    StoreText(comment, other.GetComment());
}

void CObjectInfo::StoreObjectPart(const IConstObjectInfo& other)
{
    StoreNameAndComment(other);
    StoreMetadataClone(other.GetMetadata());
}

void CObjectInfo::StoreMetadataClone(const Runtime::IClonableNamedObjectsFactory* source)
{
    // Cloned before the old metadata goes, since source may be the metadata stored here.
    metadata.Reset(CloneOrNull(source), true);
}

} // namespace Mirren::DataModel
