// Counted text: an item over a constant char pointer keeps its own copy of the text in a
// CCharString, so the text lives exactly as long as the last reference to it.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/RefCountItem.h"

namespace Mirren::Core
{

template<>
struct TDefaultRefCountHolder<const char*>
{
    using Type = CCharString;
};

template<>
struct TRefCountHolderAccess<const char*, CCharString>
{
    static const char* Get(const CCharString& holder) { return holder.c_str(); }
};

// Text shared between threads; Create copies the text it is given.
using MTRefCountString = MTRefCountItem<const char*>;

// Text shared within one thread; Create copies the text it is given.
using RefCountString = RefCountItem<const char*>;

} // namespace Mirren::Core
