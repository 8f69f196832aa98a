// The objects group: member listeners follow the dictionary's entry events, so that members added
// or removed through the dictionary itself are followed as well as those of AddObject.
#include "Mirren/DataModel/ObjectsGroup.h"

#include "Mirren/Runtime/DynamicObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel
{

CObjectsGroup::CObjectsGroup()
    : onEntryAdded(this, &CObjectsGroup::OnEntryAdded),
      onEntryRemoved(this, &CObjectsGroup::OnEntryRemoved),
      memberValueListener(this, &CObjectsGroup::OnMemberValueChanged),
      memberBeginListener(this, &CObjectsGroup::OnMemberBeginCapture),
      memberEndListener(this, &CObjectsGroup::OnMemberEndCapture)
{
    objects.GetEntryAddedEvent().AddListener(onEntryAdded);
    objects.GetEntryRemovedEvent().AddListener(onEntryRemoved);
}

CObjectsGroup::~CObjectsGroup()
{
    objects.GetEntryAddedEvent().RemoveListener(onEntryAdded);
    objects.GetEntryRemovedEvent().RemoveListener(onEntryRemoved);
    // Members outlive the group: leaving our listeners on them would leave them calling into a
    // destroyed group. The group's own listeners are going away with it, so nobody is told.
    const std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> members(
        objects.CreateIterator());
    if (members == nullptr)
        return;
    for (members->First(); !members->IsDone(); members->Next())
    {
        if (members->GetCurrent() != nullptr)
            static_cast<void>(StopListening(*members->GetCurrent()));
    }
}

bool CObjectsGroup::AddObject(const char* name, Runtime::IDynamicObject* object)
{
    return objects.AddObject(name, object, false);
}

void CObjectsGroup::RemoveObject(const char* name)
{
    objects.RemoveObject(name);
}

void CObjectsGroup::Disconnect()
{
    objects.Clear();
}

void CObjectsGroup::BeginCapture()
{
    ForEachCapturingMember(&Core::ICapture::BeginCapture);
}

void CObjectsGroup::EndCapture()
{
    ForEachCapturingMember(&Core::ICapture::EndCapture);
}

void CObjectsGroup::ForEachCapturingMember(void (Core::ICapture::*gesture)())
{
    // A listener of a member's gesture may add or remove members, which ends any walk of the
    // dictionary: the names are taken first and each member is looked up again when its turn
    // comes, so that a member removed meanwhile is skipped rather than reached after it left.
    std::vector<std::string> names;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> namesIterator(
        objects.CreateNamesIterator());
    if (namesIterator == nullptr)
        return;
    for (namesIterator->First(); !namesIterator->IsDone(); namesIterator->Next())
        names.emplace_back(namesIterator->GetCurrent());
    for (const std::string& name : names)
    {
        auto* const capture =
            Runtime::QueryInterface<Core::ICapture>(objects.GetObject(name.c_str()));
        if (capture != nullptr)
            (capture->*gesture)();
    }
}

void CObjectsGroup::OnEntryAdded(Entry& entry)
{
    if (entry.object == nullptr)
        return;
    auto* const changed = Runtime::QueryInterface<Core::IValueChangedEventProvider>(entry.object);
    if (changed != nullptr)
        changed->GetValueChangedEvent().AddListener(memberValueListener);
    auto* const capture = Runtime::QueryInterface<Core::IConstCapture>(entry.object);
    if (capture == nullptr)
        return;
    capture->GetBeginCaptureEvent().AddListener(memberBeginListener);
    capture->GetEndCaptureEvent().AddListener(memberEndListener);
    // A member that joins in the middle of its gesture counts as if the gesture began now.
    if (capture->IsCaptured())
        OnMemberBeginCapture();
}

void CObjectsGroup::OnEntryRemoved(Entry& entry)
{
    if (entry.object == nullptr)
        return;
    if (StopListening(*entry.object))
        OnMemberEndCapture();
}

bool CObjectsGroup::StopListening(Runtime::IDynamicObject& object)
{
    auto* const changed = Runtime::QueryInterface<Core::IValueChangedEventProvider>(&object);
    if (changed != nullptr)
        changed->GetValueChangedEvent().RemoveListener(memberValueListener);
    auto* const capture = Runtime::QueryInterface<Core::IConstCapture>(&object);
    if (capture == nullptr)
        return false;
    capture->GetBeginCaptureEvent().RemoveListener(memberBeginListener);
    capture->GetEndCaptureEvent().RemoveListener(memberEndListener);
    return capture->IsCaptured();
}

void CObjectsGroup::OnMemberValueChanged()
{
    valueChanged.Notify();
}

void CObjectsGroup::OnMemberBeginCapture()
{
    ++capturedCount;
    if (capturedCount == 1)
        beginCapture.Notify();
}

void CObjectsGroup::OnMemberEndCapture()
{
    // A member that reports the end of a gesture the group never saw begin must not leave the
    // count below zero, or the group's next gesture would never be announced.
    if (capturedCount == 0)
        return;
    --capturedCount;
    if (capturedCount == 0)
        endCapture.Notify();
}

} // namespace Mirren::DataModel
