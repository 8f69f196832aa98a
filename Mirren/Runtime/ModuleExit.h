// Exit steps that belong to the module registering them: they run when the process exits, or
// when the module is unloaded before that, whichever comes first.
#pragma once

// The toolchain gives every module a hidden handle of its own under this name (the compiler
// declares it so itself, with C++ linkage, where it registers a static's destructor).
extern void* __dso_handle __attribute__((__visibility__("hidden")));
extern "C" int __cxa_atexit(void (*step)(void*), void* argument, void* module);

namespace Mirren::Runtime
{

namespace ModuleExitDetail
{
// Internal linkage: each module calls its own copy, never one in a module unloaded before it.
static inline void RunStep(void* step)
{
    reinterpret_cast<void (*)()>(step)();
}
} // namespace ModuleExitDetail

// Registers step to run at the exit of the calling module; false when it cannot be registered.
// Unlike std::atexit, the step is tied to the module's handle whatever provides atexit (a
// sanitizer's runtime provides one that ties it to none, so that a step of a module unloaded
// before the exit ran code that was gone).
[[nodiscard]] inline bool AtModuleExit(void (*step)()) noexcept
{
    return __cxa_atexit(&ModuleExitDetail::RunStep, reinterpret_cast<void*>(step),
                        &__dso_handle) == 0;
}

} // namespace Mirren::Runtime
