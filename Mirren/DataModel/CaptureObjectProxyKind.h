// What a proxy of a model value needs to know about the kind of value it mirrors: the value type,
// the description, how the mirror holds and compares values, and how a description is copied.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Value.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/CaptureObject.h"

#include <type_traits>

namespace Mirren::DataModel
{

template<typename R>
struct TCaptureObjectProxyKind;

// R is the read-only model value interface of one kind.
template<typename T, typename IConstInfo>
struct TCaptureObjectProxyKind<TIConstCaptureObject<T, IConstInfo>>
{
    using Value = T;
    using ConstInfo = IConstInfo;
    using Equals = typename TCaptureKind<IConstInfo>::Equals;
    // A number is copied, a text copied into the mirror's own bytes, and a curve, surface or
    // property value cloned, so that nothing the proxy's clients hold can be changed or deleted
    // by the source's thread. The mirror's own event is never listened to.
    using Mirror = Core::TValue<T, Core::CEventProvider, Equals>;

    // Whether the kind's equality compares what two values hold. Curves and surfaces compare by
    // identity, so the clone a source makes of a written curve never equals the written one;
    // their sources store what they are given, so a written curve needs no reading back.
    static constexpr bool kIsComparedByValue =
        !std::is_reference_v<T> || std::is_same_v<T, const Objects::IDynamicPropertyValue&>;

    // Copies the source's description into the mirror without notifying anybody beyond the
    // mirror's own changed event: the caller switches that event off around the copy.
    template<typename CInfo>
    static void CopyDescription(CInfo& mirror, const IConstInfo& source)
    {
        // The custom-property description copies from a reference; the others from a pointer.
        if constexpr (requires { mirror.CopyFrom(source); })
            mirror.CopyFrom(source);
        else
            mirror.CopyFrom(&source);
    }
};

} // namespace Mirren::DataModel
