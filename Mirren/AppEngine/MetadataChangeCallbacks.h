// A model that follows the changes of the stored metadata of one of its objects: whichever thread
// changes a metadata value, the model's callbacks run on the model's own thread.
#pragma once

namespace Mirren::Core
{
class ICommand;
class IValueChangedEventProvider;
} // namespace Mirren::Core

namespace Mirren::DataModel
{
class IConstObjectInfo;
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

class ISkinModel;

// For every entry of description's metadata that is a stored value (one the metadata hands out as
// Serialization::IValueSerializable), asks the metadata for the entry's value-changed event made
// for target's thread, lets target own it, and attaches each non-null callback to it for
// target's life. Entries that are themselves described by metadata are followed to any depth.
// Nothing at all happens when both callbacks are null or the description has no metadata.
//
// Runs on target's thread. The callbacks are borrowed and must outlive target; target destroys
// the attachments before the events they listen to (see ISkinModel::AddOwnedObject).
// The events borrow the metadata's entries and lock, and target destroys what it owns after its
// own entries: the description must therefore outlive target, so it must not belong to one of
// target's entries (follow the objects of another model or of the plug-in).
void ConnectMetadataChangeCallbacks(ISkinModel& target,
                                    const DataModel::IConstObjectInfo& description,
                                    Core::ICommand* first, Core::ICommand* second);

// Hands provider to target, which deletes it when target is destroyed. The result of
// ISkinModel::AddOwnedObject.
bool AdoptValueChangedEventProvider(ISkinModel& target, Core::IValueChangedEventProvider* provider);

} // namespace Mirren::AppEngine
