// Small construction steps the skin builder's creators share: handing an object of any type to
// the skin model to delete with it, listening to an event with a member of an object, and a
// command that clears an action a skin widget keeps.
#pragma once

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"

namespace Mirren::DataModel::Objects
{
class IConstAction;
} // namespace Mirren::DataModel::Objects

namespace Mirren::AppEngine
{

// The model keeps object until it is destroyed and then deletes it; what the model answered.
template<typename T>
bool AdoptWithAdapter(ISkinModel& model, T* object)
{
    return model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
}

// A new command running (object->*member)(), added to provider; null, adding nothing, for a null
// object. The caller keeps it to take it off again (RemoveListener with destroy true).
template<typename Owner>
Core::ICommand* AddMemberListener(Core::IEventProvider& provider, Owner* object,
                                  typename Core::TCommand<Owner>::Member member)
{
    if (object == nullptr)
        return nullptr;
    auto* const listener = new Core::TCommand<Owner>(object, member);
    provider.AddListener(listener);
    return listener;
}

// A new command, owned by the caller, that runs (widget->*member)(null) each time it runs: the
// widget (a skin widget) then forgets the action that member gives it.
template<typename Widget>
Core::ICommand* MakeWidgetActionCommand(Widget* widget,
                                        void (Widget::*member)(DataModel::Objects::IConstAction*))
{
    using CActionCommand = Core::TArgCommand<Widget, DataModel::Objects::IConstAction*>;
    return new Core::TArgCommandWrapper<CActionCommand>(widget, member, nullptr);
}

} // namespace Mirren::AppEngine
