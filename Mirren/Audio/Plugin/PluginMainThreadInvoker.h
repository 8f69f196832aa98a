// How the plug-in internals reach the thread of their editor without depending on the GUI layer:
// that layer registers a creator of its invoker while the module loads, and the internals ask for
// one through CreatePluginMainThreadInvoker.
#pragma once

#include "Mirren/System/ThreadInvoker.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{

// Built unbound; the editor's first idle run attaches it to the editor's thread, which then
// runs what is posted to it.
class IPluginMainThreadInvoker : public virtual System::IThreadInvoker
{
public:
    // Makes the calling thread the invoker's thread; false when no command can reach it there
    // (the invoker then stays unbound and refuses commands).
    [[nodiscard]] virtual bool AttachToCurrentThread() = 0;
    ~IPluginMainThreadInvoker() override {}
};

// Returns a new invoker owned by the caller, or null when it cannot make one.
using PluginMainThreadInvokerCreator = IPluginMainThreadInvoker* (*)();

namespace Detail
{
// One process-wide slot; an atomic, because plug-ins are created on any thread.
inline std::atomic<PluginMainThreadInvokerCreator> mainThreadInvokerCreator{nullptr};
} // namespace Detail

// Replaces the registered creator; null removes it. Returns the previous one.
inline PluginMainThreadInvokerCreator
SetPluginMainThreadInvokerCreator(PluginMainThreadInvokerCreator creator)
{
    return Detail::mainThreadInvokerCreator.exchange(creator);
}

// A new invoker from the registered creator, owned by the caller; null while none is registered.
[[nodiscard]] inline IPluginMainThreadInvoker* CreatePluginMainThreadInvoker()
{
    const PluginMainThreadInvokerCreator creator = Detail::mainThreadInvokerCreator.load();
    return creator != nullptr ? creator() : nullptr;
}

} // namespace Mirren::Audio::Plugin
