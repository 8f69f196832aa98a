// Following the stored metadata of a model object on the model's thread.
#include "Mirren/AppEngine/MetadataChangeCallbacks.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/CoreUtilities/CallbackHelper.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <memory>

namespace Mirren::AppEngine
{
namespace
{

// Whether the metadata entry is a stored value. The object asked for only answers that question.
[[nodiscard]] bool IsStoredEntry(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    // The cast relies on the id passed to CreateObject naming the same interface, so the two must
    // change together. The same pairing holds for the two requests in ConnectEntry.
    const std::unique_ptr<Serialization::IValueSerializable> serializable(
        static_cast<Serialization::IValueSerializable*>(
            metadata.CreateObject(name, Serialization::IValueSerializable::kInterfaceId, nullptr)));
    return serializable != nullptr;
}

void AttachCallback(ISkinModel& target, Core::IValueChangedEventProvider& provider,
                    Core::ICommand* callback)
{
    // Accepting null here lets ConnectEntry pass both callbacks unchecked: with only first set,
    // target receives the provider and one helper.
    if (callback == nullptr)
        return;
    auto helper = std::make_unique<CoreUtilities::CCallbackHelper>(&provider.GetValueChangedEvent(),
                                                                   callback);
    target.AddOwnedObject(
        new CoreUtilities::TDestroyAdapter<CoreUtilities::CCallbackHelper>(helper.release()));
}

// The provider goes to target before the helpers that listen to it, so that target, which
// destroys what it took last first, detaches them while the provider still exists.
void ConnectEntry(ISkinModel& target, const Runtime::INamedObjectsFactory& metadata,
                  const char* name, Core::ICommand* first, Core::ICommand* second)
{
    void* const targetInvoker = static_cast<void*>(target.GetThreadInvoker());
    // Held as a plain pointer because target takes it over just below. Null means the entry offers
    // no event, and the entry's own description is still looked at.
    auto* const provider = static_cast<Core::IValueChangedEventProvider*>(
        metadata.CreateObject(name, Core::IValueChangedEventProvider::kInterfaceId, targetInvoker));
    if (provider != nullptr)
    {
        AdoptValueChangedEventProvider(target, provider);
        AttachCallback(target, *provider, first);
        AttachCallback(target, *provider, second);
    }
    const std::unique_ptr<const DataModel::IConstObjectInfo> description(
        static_cast<DataModel::IConstObjectInfo*>(
            metadata.CreateObject(name, DataModel::IConstObjectInfo::kInterfaceId, nullptr)));
    // Recurses with the same target and callbacks. If entry "a" is described by metadata holding a
    // stored entry "b", the event of "b" is handed to target after that of "a" and so is destroyed
    // before it. A branch ends where an entry has no description or its description has no
    // metadata.
    if (description != nullptr)
        ConnectMetadataChangeCallbacks(target, *description, first, second);
}

} // namespace

void ConnectMetadataChangeCallbacks(ISkinModel& target,
                                    const DataModel::IConstObjectInfo& description,
                                    Core::ICommand* first, Core::ICommand* second)
{
    const Runtime::IClonableNamedObjectsFactory* const metadata = description.GetMetadata();
    // Without the test of both callbacks, the walk would fill target with providers that nothing
    // listens to.
    if (metadata == nullptr || (first == nullptr && second == nullptr))
        return;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        metadata->CreateNamesIterator());
    if (names == nullptr)
        return;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* const name = names->GetCurrent();
        // An entry that is not a stored value is skipped whole: its own description is not
        // followed either.
        if (IsStoredEntry(*metadata, name))
            ConnectEntry(target, *metadata, name, first, second);
    }
}

bool AdoptValueChangedEventProvider(ISkinModel& target, Core::IValueChangedEventProvider* provider)
{
    // The adapter wraps the provider in an object that target can own, as AttachCallback does for
    // its helpers.
    return target.AddOwnedObject(
        new CoreUtilities::TDestroyAdapter<Core::IValueChangedEventProvider>(provider));
}

} // namespace Mirren::AppEngine
