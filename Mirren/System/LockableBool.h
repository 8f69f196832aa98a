// A flag shared between threads together with the lock that guards it.
#pragma once

#include "Mirren/System/CriticalSection.h"

namespace Mirren::System
{

// A bool and its lock in one object: every read and write of value happens with the lock taken
// (CScopedLock on this object). The class adds no operation of its own. Lock order: a leaf; hold
// it only to read or write the value, never across a call.
class CLockableBool : public CCriticalSection
{
public:
    explicit CLockableBool(bool initialValue) : value(initialValue) {}

    bool value;
};

} // namespace Mirren::System
