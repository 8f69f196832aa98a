// Model objects that group named model objects (a channel strip's controls, a panel's values),
// seen through the faces that the dynamic-object builder and the model state walk use.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

namespace Mirren::DataModel
{

// The read-only face of a group: its description, its members, a change event and the gesture
// state.
class IConstObjectsGroup : public virtual Core::IValueChangedEventProvider,
                           public virtual Core::IConstCapture
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";
    // The name under which its run-time type record prints.
    static constexpr const char* kTypeName = "IConstObjectsGroup";

    [[nodiscard]] virtual const IConstObjectInfo& GetInfo() const = 0;
    // The member objects by name, to be read only; nested groups are members too.
    [[nodiscard]] virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() const = 0;
    virtual ~IConstObjectsGroup() {}
};

class IObjectsGroup : public virtual IConstObjectsGroup, public virtual Core::ICapture
{
public:
    static constexpr const char* kInterfaceId = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";
    static constexpr const char* kTypeName = "IObjectsGroup";

    // The member objects by name, owned by the group; nested groups are members too.
    [[nodiscard]] virtual Runtime::IDynamicObjectsDictionary& GetObjectsDictionary() = 0;
    virtual ~IObjectsGroup() {}
};

// Existing model objects gathered under names and made to behave as one object: the group's
// value-changed event fires once per change of any member, the group counts as captured while any
// member is captured, and a gesture begun on the group is begun on every member that accepts one.
//
// Members are borrowed, never owned: a member must leave the group (RemoveObject, Disconnect, or
// the group's destruction) before it is destroyed. A member may belong to several groups, and a
// group may be a member of another. Like its members, the group belongs to one thread; its
// events fire synchronously on the thread that changes a member, and nothing locks.
class CObjectsGroup : public virtual IObjectsGroup, public virtual Core::IDisconnect
{
public:
    // An empty group with a description without name, comment or metadata.
    CObjectsGroup();
    CObjectsGroup(const CObjectsGroup&) = delete;
    CObjectsGroup& operator=(const CObjectsGroup&) = delete;
    // Stops listening to the members that are still in the group, without notifying the group's
    // listeners: members outlive their groups.
    ~CObjectsGroup() override;

    // Adds object under name without taking it. False, with nothing changed, when name is null,
    // empty or taken, or object is null.
    [[nodiscard]] bool AddObject(const char* name, Runtime::IDynamicObject* object);
    // Removes the member of that name (nothing when there is none); the object is not deleted.
    void RemoveObject(const char* name);
    // Removes every member, each announced as by RemoveObject.
    void Disconnect() override;

    [[nodiscard]] const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override
    {
        return objects;
    }
    // Entries added or removed here are members as with AddObject and RemoveObject; an entry
    // added with ownership is deleted with the dictionary's rules.
    [[nodiscard]] Runtime::IDynamicObjectsDictionary& GetObjects() { return objects; }
    [[nodiscard]] Runtime::IDynamicObjectsDictionary& GetObjectsDictionary() override
    {
        return objects;
    }

    [[nodiscard]] const IConstObjectInfo& GetInfo() const override { return info; }
    // The owner names and describes the group through this.
    [[nodiscard]] IObjectInfo& GetInfo() { return info; }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return capturedCount > 0; }

    // Begins, or ends, a gesture on every member that accepts one, in the dictionary's order.
    // The group's own events follow from the members' as they come.
    void BeginCapture() override;
    void EndCapture() override;

private:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

    void OnEntryAdded(Entry& entry);
    void OnEntryRemoved(Entry& entry);
    // Unregisters the member listeners from object; true when object was captured.
    bool StopListening(Runtime::IDynamicObject& object);
    void OnMemberValueChanged();
    void OnMemberBeginCapture();
    void OnMemberEndCapture();
    // Runs the member's begin or end of a gesture on every member that accepts one.
    void ForEachCapturingMember(void (Core::ICapture::*gesture)());

    CObjectInfo info;
    Runtime::CDynamicObjectsDictionary objects;
    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
    Core::TArgCommand<CObjectsGroup, Entry&> onEntryAdded;
    Core::TArgCommand<CObjectsGroup, Entry&> onEntryRemoved;
    Core::TCommand<CObjectsGroup> memberValueListener;
    Core::TCommand<CObjectsGroup> memberBeginListener;
    Core::TCommand<CObjectsGroup> memberEndListener;
    // The members captured right now.
    int capturedCount = 0;
};

} // namespace Mirren::DataModel
