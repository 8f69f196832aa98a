// Putting one face of an object on a dynamic object under the face's interface id, so that the
// engine, the scripts and the GUI find it by id.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypeIds.h"

#include <type_traits>

namespace Mirren::DataModel
{

// Registers object on target under the interface id of I, in a new holder that deletes object
// with itself only when takeOwnership is set. A null object is registered like any other. False
// when the id is already answered: the new holder is then destroyed at once, and object with it
// when it was handed over.
template<typename I>
bool AddInterface(Runtime::CDynamicObject& target, I* object, bool takeOwnership)
{
    const char* const id = Runtime::TTypeIds<std::remove_cv_t<I>>::GetInterfaceId();
    return target.AddSubObject(new Core::TOwnership<I>(object, takeOwnership), id);
}

} // namespace Mirren::DataModel
