// Description metadata with at most one entry, "display_name", handed out as a read-only string.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/TypeIds.h"

#include <cstring>

namespace Corvex::Testing
{

// Answers a lookup by name and interface id with a newly allocated string object, or with null
// when the pair does not match. CreateObject leaves that decision to CanCreate, and its result
// goes back through DestroyObject with the same interface id. The only state is the borrowed text
// pointer, which clones share.
class CDisplayNameMetadata final : public Mirren::Runtime::IClonableNamedObjectsFactory
{
public:
    using ConstStringObject = Mirren::DataModel::TIConstCaptureObject<const char*,
        Mirren::DataModel::Objects::IConstStringInfo>;

    // Null: no entry. The text is not copied and must outlive the metadata.
    explicit CDisplayNameMetadata(const char* displayName) : displayName(displayName) {}

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void*) const override
    {
        if (!CanCreate(name, interfaceId))
            return nullptr;
        // Converted to the interface pointer before it becomes void*, because DestroyObject casts
        // the void* back to exactly this type; another base's address could differ.
        ConstStringObject* const entry = new Mirren::DataModel::Objects::CCaptureString(displayName);
        return entry;
    }
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override
    {
        // Only the id is checked, not where the object came from; on a mismatch nothing is deleted
        // and the caller still holds the object.
        if (interfaceId == nullptr ||
            std::strcmp(interfaceId,
                Mirren::Runtime::TTypeIds<ConstStringObject>::GetInterfaceId()) != 0)
            return false;
        delete static_cast<ConstStringObject*>(object);
        return true;
    }
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override
    {
        // The null tests come first because strcmp must not receive null; a null text refuses
        // every request, even for "display_name".
        return displayName != nullptr && name != nullptr && interfaceId != nullptr &&
               std::strcmp(name, "display_name") == 0 &&
               std::strcmp(interfaceId,
                   Mirren::Runtime::TTypeIds<ConstStringObject>::GetInterfaceId()) == 0;
    }
    [[nodiscard]] Mirren::Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override
    {
        // Null even when the entry exists, so it is reachable only by asking for its name.
        return nullptr;
    }
    [[nodiscard]] IClonableNamedObjectsFactory* Clone() const override
    {
        // Copies the pointer, not the characters, so the text must outlive every clone too.
        return new CDisplayNameMetadata(displayName);
    }

private:
    const char* displayName;
};

} // namespace Corvex::Testing
