// Putting model values back to the defaults of their descriptions: the command behind a value's
// or a group's reset action, and the reset of whatever value one dictionary entry shows.
#pragma once

#include "Mirren/Core/Command.h"

namespace Mirren::DataModel
{
class IObjectsGroup;
} // namespace Mirren::DataModel

namespace Mirren::Runtime
{
class IDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::AppEngine
{

// Sets a writable model value (parameter, string, curve, surface, custom property) to what its
// description's GetDefault gives; the value then behaves as for any write (a parameter limits it
// to its range and tells only of a change). Opens no gesture. object is borrowed and must outlive
// the command. Not RT: a write may allocate.
template<class T>
class TResetCommand final : public Core::ICommand
{
public:
    explicit TResetCommand(T* object) : object(object) {}

    void Execute() override { object->SetValue(object->GetInfo().GetDefault()); }

private:
    T* const object;
};

// A group: every member of its dictionary, in the dictionary's order, each as ResetObject does,
// so nested groups are reset to any depth.
template<>
class TResetCommand<DataModel::IObjectsGroup> final : public Core::ICommand
{
public:
    explicit TResetCommand(DataModel::IObjectsGroup* group) : group(group) {}

    void Execute() override;

private:
    DataModel::IObjectsGroup* const group;
};

// Resets the value behind entry: the first of a group, a writable parameter, string, custom
// property, curve or surface that it answers; anything else (read-only values, actions, events,
// views) is left alone. A null entry does nothing.
void ResetObject(Runtime::IDynamicObject* entry);

} // namespace Mirren::AppEngine
