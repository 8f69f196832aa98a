// A process-wide table that a module makes on first use and empties when it exits.
#pragma once

#include "Mirren/Runtime/ModuleExit.h"

#include <new>

namespace Mirren::Runtime
{

// The one T of the calling module, made by make(storage) (placement new into storage) on first
// use. It is never destroyed, since threads and static destructors may still reach it while the
// process exits; its Release(), which must leave it valid and empty, runs when the module exits,
// so that a host loading and unloading the module does not lose what it held each time.
// Internal linkage: the table and its exit step are the calling module's own, never shared with
// another module through a symbol the dynamic linker would merge (which would also keep a module
// from unloading).
template<class T, class TMake>
static T& GetModuleTable(TMake make)
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const table = [&]
    {
        T* const made = make(static_cast<void*>(storage));
        static_cast<void>(AtModuleExit([] { table->Release(); }));
        return made;
    }();
    return *table;
}

} // namespace Mirren::Runtime
