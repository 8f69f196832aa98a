// Whether a model object, or one entry of its metadata, is saved into or loaded from a stream:
// decided from the object's metadata and the stream's "ApplicativeContext" attribute.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::Runtime
{
class INamedObjectsFactory;
}

namespace Mirren::DataModel
{

class IConstObjectInfo;

// attributes is the attribute set of the stream being written or read and may be null; so may
// metadata and description. Serializers that are handed no policy save and load everything.
class IDataModelPersistencyPolicy
{
public:
    // Whether the metadata entry called entryName is written into the object's ".meta" record.
    [[nodiscard]] virtual bool CanSaveEntry(const Containers::IConstNamedAttributes* attributes,
                                            const Runtime::INamedObjectsFactory* metadata,
                                            const char* entryName) const = 0;
    // Whether that entry is read back from the record.
    [[nodiscard]] virtual bool CanLoadEntry(const Containers::IConstNamedAttributes* attributes,
                                            const Runtime::INamedObjectsFactory* metadata,
                                            const char* entryName) const = 0;
    // Whether the value of the object so described is written.
    [[nodiscard]] virtual bool CanSave(const Containers::IConstNamedAttributes* attributes,
                                       const IConstObjectInfo* description) const = 0;
    // Whether the value of the object so described is read back.
    [[nodiscard]] virtual bool CanLoad(const Containers::IConstNamedAttributes* attributes,
                                       const IConstObjectInfo* description) const = 0;
    virtual ~IDataModelPersistencyPolicy() {}
};

// The policy of the whole process. A context list is a text of ";"-separated words; a leading
// "-" makes it the list of excluded contexts, a leading "+" is ignored, and a context matches
// only a whole word ("Pre" is not "Preset").
//
// - "persistent" at 0 (or not a number): never saved or loaded.
// - "persistence_context": saved and loaded only in the contexts it lists; a stream that names
//   no context saves and loads everything.
// - "locked" at 1 (or not a number): not loaded from a stream of the lock context ("Preset", or
//   the list in "lock_context"), so the value survives; saving is unaffected. The entry "locked"
//   itself is neither saved nor loaded in that context and travels in every other one.
//
// Stateless: any thread may use it.
class CDataModelPersistencyPolicy final : public IDataModelPersistencyPolicy
{
public:
    // Made on first use, destroyed at exit.
    [[nodiscard]] static const IDataModelPersistencyPolicy& GetInstance();

    [[nodiscard]] bool CanSaveEntry(const Containers::IConstNamedAttributes* attributes,
                                    const Runtime::INamedObjectsFactory* metadata,
                                    const char* entryName) const override;
    // The same answer as CanSaveEntry.
    [[nodiscard]] bool CanLoadEntry(const Containers::IConstNamedAttributes* attributes,
                                    const Runtime::INamedObjectsFactory* metadata,
                                    const char* entryName) const override;
    [[nodiscard]] bool CanSave(const Containers::IConstNamedAttributes* attributes,
                               const IConstObjectInfo* description) const override;
    [[nodiscard]] bool CanLoad(const Containers::IConstNamedAttributes* attributes,
                               const IConstObjectInfo* description) const override;
};

} // namespace Mirren::DataModel
