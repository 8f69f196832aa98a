// Generic-convention bindings of methods and object-first functions with any number of
// arguments (the library's wrapper header takes at most four).
#pragma once

#include <angelscript.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Mirren::AngelScriptEngine
{

// An argument as the parameter type reads it: a reference parameter from the address the
// library hands over, a value from its slot.
template<typename A>
A GenericArgument(AngelScript::asIScriptGeneric* call, AngelScript::asUINT index)
{
    if constexpr (std::is_reference_v<A>)
        return *static_cast<std::remove_reference_t<A>*>(call->GetArgAddress(index));
    else
        return *static_cast<A*>(call->GetAddressOfArg(index));
}

// Call binds Function in the generic convention: the object, then each argument, and a
// returned pointer (a handle or reference) handed back as an address.
template<auto Function>
struct CGenericCall;

template<typename C, typename R, typename... A, R (C::*Method)(A...)>
struct CGenericCall<Method>
{
    static void Call(AngelScript::asIScriptGeneric* call)
    {
        Invoke(call, std::index_sequence_for<A...>{});
    }
    template<std::size_t... I>
    static void Invoke(AngelScript::asIScriptGeneric* call, std::index_sequence<I...>)
    {
        auto* object = static_cast<C*>(call->GetObject());
        if constexpr (std::is_void_v<R>)
            (object->*Method)(GenericArgument<A>(call, static_cast<AngelScript::asUINT>(I))...);
        else
            call->SetReturnAddress((object->*Method)(
                GenericArgument<A>(call, static_cast<AngelScript::asUINT>(I))...));
    }
};

// A function whose first parameter is the object.
template<typename O, typename R, typename... A, R (*Function)(O*, A...)>
struct CGenericCall<Function>
{
    static void Call(AngelScript::asIScriptGeneric* call)
    {
        Invoke(call, std::index_sequence_for<A...>{});
    }
    template<std::size_t... I>
    static void Invoke(AngelScript::asIScriptGeneric* call, std::index_sequence<I...>)
    {
        auto* object = static_cast<O*>(call->GetObject());
        if constexpr (std::is_void_v<R>)
            Function(object, GenericArgument<A>(call, static_cast<AngelScript::asUINT>(I))...);
        else
            call->SetReturnAddress(
                Function(object, GenericArgument<A>(call, static_cast<AngelScript::asUINT>(I))...));
    }
};

// The generic binding of Function, for registration.
template<auto Function>
AngelScript::asSFuncPtr WrapGeneric()
{
    return asFUNCTION(&CGenericCall<Function>::Call);
}

} // namespace Mirren::AngelScriptEngine
