// Small construction steps the skin builder's creators share: handing an object of any type to
// the skin model to delete with it, and listening to an event with a member of an object.
#pragma once

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"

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

} // namespace Mirren::AppEngine
