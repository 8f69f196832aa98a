// One file loader of a description's metadata: a named-objects factory with a single entry,
// "<type>_file_loader", that makes a property value loader of a registered class.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

namespace Mirren::AppEngine
{

class CFileLoaderEntry final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // classId names a class registered with the runtime object factory for the property value
    // loader interface.
    CFileLoaderEntry(const char* name, const char* classId);

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override;
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override;
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override;
    // Null: the entry's name is not listed.
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override;
    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override;

private:
    Core::CCharString name;
    Core::CCharString classId;
};

} // namespace Mirren::AppEngine
