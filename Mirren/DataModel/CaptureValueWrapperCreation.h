// The creation functions of the value wrappers: a new wrapper of a given class over a target,
// described by a copy of a description that its creator prepared.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"

#include <memory>
#include <utility>

namespace Mirren::DataModel
{

namespace Detail
{

// A new wrapper built from arguments, with a copy of info as its description.
template<typename Wrapper, typename... Arguments>
[[nodiscard]] Wrapper* CreateDescribedWrapper(const typename Wrapper::InfoInterface& info,
                                              Arguments&&... arguments)
{
    auto wrapper = std::make_unique<Wrapper>(std::forward<Arguments>(arguments)...);
    wrapper->GetWritableInfo().CopyFrom(&info);
    return wrapper.release();
}

} // namespace Detail

// Each function returns a new wrapper of class Wrapper over target (null reads the description's
// default), described by a copy of info, as the model object interface under which its owner
// registers it: read-only or writable, parameter or string. The caller owns it and destroys it
// through that interface. changedEvent and capture are the target's own, or null for the
// wrapper's own (see TCaptureValueWrapperBase). A plain wrapper's getter and setter must not be
// null; a sub-struct wrapper with a missing member function reads the default and writes nothing.

template<typename Wrapper>
[[nodiscard]] typename Wrapper::ConstObject*
CreateConstCaptureValueWrapper(typename Wrapper::TargetType* target,
                               const typename Wrapper::InfoInterface& info,
                               typename Wrapper::Getter getter, Core::IEventProvider* changedEvent,
                               Core::IConstCapture* capture)
{
    return Detail::CreateDescribedWrapper<Wrapper>(info, target, getter, changedEvent, capture);
}

template<typename Wrapper>
[[nodiscard]] typename Wrapper::Object*
CreateCaptureValueWrapper(typename Wrapper::TargetType* target,
                          const typename Wrapper::InfoInterface& info,
                          typename Wrapper::Getter getter, typename Wrapper::Setter setter,
                          Core::IEventProvider* changedEvent, Core::ICapture* capture)
{
    return Detail::CreateDescribedWrapper<Wrapper>(info, target, getter, setter, changedEvent,
                                                   capture);
}

template<typename Wrapper>
[[nodiscard]] typename Wrapper::ConstObject* CreateConstCaptureValueSubStructWrapper(
    typename Wrapper::TargetType* target, const typename Wrapper::InfoInterface& info,
    typename Wrapper::TargetGetter targetGetter, typename Wrapper::ComponentGetter componentGetter,
    Core::IEventProvider* changedEvent, Core::IConstCapture* capture)
{
    return Detail::CreateDescribedWrapper<Wrapper>(info, target, targetGetter, componentGetter,
                                                   changedEvent, capture);
}

template<typename Wrapper>
[[nodiscard]] typename Wrapper::Object* CreateCaptureValueSubStructWrapper(
    typename Wrapper::TargetType* target, const typename Wrapper::InfoInterface& info,
    typename Wrapper::TargetGetter targetGetter, typename Wrapper::TargetSetter targetSetter,
    typename Wrapper::ComponentGetter componentGetter,
    typename Wrapper::ComponentSetter componentSetter, Core::IEventProvider* changedEvent,
    Core::ICapture* capture)
{
    return Detail::CreateDescribedWrapper<Wrapper>(info, target, targetGetter, targetSetter,
                                                   componentGetter, componentSetter, changedEvent,
                                                   capture);
}

} // namespace Mirren::DataModel
