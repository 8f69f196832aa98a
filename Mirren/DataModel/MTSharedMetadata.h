// The metadata of a description: named model values (whether the object is saved, locked,
// read-only...) and factories that tell the rest of the system how to treat the object, readable
// and writable from any thread.
#pragma once

#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include <memory>

namespace Mirren::DataModel::Objects
{

class CMTCaptureParam;
class CMTCaptureString;
class IConstParamInfo;
class IConstStringInfo;
class CNamedObjectsFactoryAggregate;

// Makes the factory that serves one request for an entry: it hands out, as a new object owned by
// the caller, a proxy of the named entry of entries whose every call runs through invoker (so,
// here, under the metadata's lock). The factory borrows both and lives only for the request.
using MetadataProxyFactoryMaker = std::unique_ptr<Runtime::INamedObjectsFactory> (*)(
    const Runtime::IConstDynamicObjectsDictionary& entries, System::IThreadInvoker& invoker);

// The maker of every metadata set unless it is given another: a CNamedObjectsMTProxyFactory
// over entries and invoker.
[[nodiscard]] std::unique_ptr<Runtime::INamedObjectsFactory>
MakeEntryProxyFactory(const Runtime::IConstDynamicObjectsDictionary& entries,
                      System::IThreadInvoker& invoker);

// Entries are multi-threaded model values (parameters, strings, curves, surfaces, custom
// properties) that share the metadata's lock. A writable entry is written into the object's
// ".meta" record and read back from it; a read-only entry keeps the value its creator gave it.
//
// Building (the key setters, AddParam, AddString, AddObjectsFactory) takes no lock and happens on
// one thread before the metadata is handed to a description, which keeps a Clone. From then on
// entries are neither added nor removed, and any thread may read and write them through
// CreateObject.
class CMTSharedMetadata final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // Starts empty. makeProxyFactory serves the requests that no added factory serves; without
    // it (null) only added factories make objects.
    explicit CMTSharedMetadata(MetadataProxyFactoryMaker makeProxyFactory = &MakeEntryProxyFactory);
    CMTSharedMetadata(const CMTSharedMetadata&) = delete;
    CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
    ~CMTSharedMetadata() override;

    // The added factories are asked first, so a factory that makes a name hides the entry of
    // that name; then a proxy of the entry is made, when one exists for interfaceId. extra is
    // handed on unchanged: for the entry proxies, the invoker of the caller's thread (an
    // IThreadInvoker* converted to void*), where their events fire; null (pull mode) brings a
    // proxy up to date on each read. Null when neither makes the object.
    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override;
    // The added factories are asked first, then the entry proxies' factory; the first that
    // knows interfaceId deletes the object.
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override;
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override;
    // The entry names, then the names the added factories know; null when there is nothing to
    // walk at all.
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override;
    // The same entries (kind, writability, description and current value) and clones of the
    // factories, made under this metadata's lock; the copy's values change independently.
    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override;

    // Appends a clone of factory (the caller keeps its own); null is ignored.
    void AddObjectsFactory(const Runtime::IClonableNamedObjectsFactory* factory);

    // The well-known keys. Each adds one entry; a key that is present already stays as it was.
    // "locked", read-only, on: the object keeps its value when a preset is loaded.
    void SetLocked();
    // "locked", writable (a user may toggle it, and it is saved with the object outside its lock
    // context), starting at isLocked.
    void SetLockedDefault(bool isLocked);
    // "lock_context": the ";"-separated contexts in which "locked" applies. Writable by default;
    // a read-only one is never part of a ".meta" record, so streams do not carry it.
    void SetLockContext(const char* contexts, bool isWritable = true);
    // "persistence_context", read-only: the contexts in which the object is saved and loaded; a
    // leading "-" lists the contexts excluded.
    void SetPersistenceContext(const char* contexts);
    // "persistent", read-only: false means the object is never saved.
    void SetPersistent(bool isPersistent);
    // "read_only", read-only, on: the object is not editable.
    void SetReadOnly();
    // "is_reference", read-only, on: the object may be copied by reference.
    void SetIsReference();
    // "max_slope", read-only: a real from 0 to maxSlope, at maxSlope.
    void SetMaxSlope(double maxSlope);
    // Not persistent, read-only and a reference, then "self_plugin", read-only, on: the object
    // is private to the plug-in.
    void SetSelfPlugin();

    // A read-only parameter entry described by a copy of info, at its default. The new value,
    // owned by the metadata; null when name is null, empty or taken, or info is null.
    CMTCaptureParam* AddParam(const char* name, const IConstParamInfo* info);
    // A writable string entry, likewise.
    CMTCaptureString* AddString(const char* name, const IConstStringInfo* info);

private:
    // Adds an entry of the kind of TCapture (a multi-threaded capture class) described by a
    // copy of info, at its default, over its writable or its read-only face. The new value, or
    // null when the dictionary refuses the name.
    template<class TCapture, class TInfo>
    TCapture* AddEntry(const char* name, const TInfo& info, bool isWritable);
    // Adds to this metadata a copy of source's entry: same kind, writability, description and
    // value. False when source is no entry of that kind (of any kind, for CopyEntry).
    template<class TCapture>
    bool CopyEntryOfKind(const char* name, const Runtime::IDynamicObject& source);
    bool CopyEntry(const char* name, const Runtime::IDynamicObject& source);

    [[nodiscard]] std::unique_ptr<Runtime::INamedObjectsFactory> MakeProxyFactory() const;

    // Not changed by the queries: the const ones lock it and hand it to the proxies they make.
    mutable System::CMutexThreadInvoker invoker;
    Runtime::CDynamicObjectsDictionary entries;
    std::unique_ptr<CNamedObjectsFactoryAggregate> aggregate;
    const MetadataProxyFactoryMaker makeProxyFactory;
};

} // namespace Mirren::DataModel::Objects
