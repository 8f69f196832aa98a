// Descriptions of model objects: the name, comment and metadata that every value and action of
// the data model carries, and the one event through which a description announces its changes.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"

namespace Mirren::Runtime
{
class IClonableNamedObjectsFactory;
}

namespace Mirren::DataModel
{

class IConstObjectInfo
{
public:
    static constexpr const char* kInterfaceId = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
    // The name under which its run-time type record prints.
    static constexpr const char* kTypeName = "IConstObjectInfo";

    // Never null: "" when no name is set.
    [[nodiscard]] virtual const char* GetName() const = 0;
    // Never null: "" when no comment is set.
    [[nodiscard]] virtual const char* GetComment() const = 0;
    // The description's metadata, or null when it has none.
    [[nodiscard]] virtual const Runtime::IClonableNamedObjectsFactory* GetMetadata() const = 0;
    // Fires, synchronously on the changing thread, after each change of the description.
    // Registering a listener does not change the description, so a constant one hands it out.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual ~IConstObjectInfo() {}
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
    // The text is copied; null unsets it. Notifies on every call, also when the text is the same.
    virtual void SetName(const char* name) = 0;
    virtual void SetComment(const char* comment) = 0;
    // Stores a clone of metadata (nothing for null) and deletes the previous metadata; notifies on
    // every call.
    virtual void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) = 0;
    // Copies name, comment and a clone of the other's metadata, then notifies once. other must
    // not be null.
    virtual void CopyFrom(const IConstObjectInfo* other) = 0;
    virtual ~IObjectInfo() {}
};

// The common part of every description. Not synchronised: a description is built and changed on
// the thread of the model value it describes, and its event fires on that thread.
class CObjectInfo : public virtual IObjectInfo, public virtual IConstObjectInfo
{
public:
    // Texts are copied (null stays unset); metadata, when not null, is cloned and the clone owned.
    explicit CObjectInfo(const char* name = nullptr, const char* comment = nullptr,
                         const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    // Name, comment and a clone of the other's metadata; the event starts without listeners.
    CObjectInfo(const CObjectInfo& other);
    explicit CObjectInfo(const IConstObjectInfo& other);
    CObjectInfo& operator=(const CObjectInfo& other) { return Assign(other); }
    ~CObjectInfo() override;

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    [[nodiscard]] const char* GetComment() const override { return comment.c_str(); }
    [[nodiscard]] const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override
    {
        return metadata.GetObject();
    }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() const override { return changedEvent; }

    void SetName(const char* newName) override;
    void SetComment(const char* newComment) override;
    void SetMetadata(const Runtime::IClonableNamedObjectsFactory* newMetadata) override;
    void CopyFrom(const IConstObjectInfo* other) override;

    // Shares metadata without cloning it: the description does not own it and never deletes it,
    // so whoever passes it (a proxy mirroring another thread's description, typically) keeps it
    // alive until the description is destroyed or given other metadata. Null removes the
    // metadata. Notifies on every call.
    void SetMetadataPointer(const Runtime::IClonableNamedObjectsFactory* sharedMetadata);

    // Takes the other's name and comment (metadata untouched) and notifies once.
    virtual void CopyNameAndComment(const IConstObjectInfo& other);
    // The object part of the other (as CopyFrom); returns this description.
    virtual CObjectInfo& Assign(const CObjectInfo& other);
    // True when name and comment equal the other's, byte for byte; an unset text counts as "".
    // Metadata and everything a derived description adds are not compared.
    [[nodiscard]] virtual bool IsEqual(const IConstObjectInfo& other) const;

protected:
    // Stores a copy of text in stored; null empties it. Passing stored's own text keeps it.
    static void StoreText(Core::CCharString& stored, const char* text);
    // The steps of the copies of derived descriptions, which notify once after all their parts.
    void StoreNameAndComment(const IConstObjectInfo& other);
    // Name, comment and a clone of the other's metadata, without notifying.
    void StoreObjectPart(const IConstObjectInfo& other);
    void NotifyChanged() { changedEvent.Notify(); }

private:
    void StoreMetadataClone(const Runtime::IClonableNamedObjectsFactory* source);

    // Mutable because listeners register through a constant description (see GetChangedEvent).
    mutable Core::CEventProvider changedEvent;
    Core::CCharString name;
    Core::CCharString comment;
    Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> metadata;
};

} // namespace Mirren::DataModel
