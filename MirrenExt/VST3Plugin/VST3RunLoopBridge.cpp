/*
 * Passes descriptor and timer registrations on to the host's run loop by wrapping each one in a
 * small reference-counted forwarder. The host calls the forwarder, which reads its target and
 * calls the handler behind it, or does nothing once the target has been cleared. The bridge keeps
 * one reference per registration in two lists guarded by one mutex, while the callbacks take no
 * lock and rely on the atomic target alone. Unregistering clears the target first, then tells the
 * host, then drops the bridge's reference.
 */
#include "MirrenExt/VST3Plugin/VST3RunLoopBridge.h"

#include <atomic>

namespace MirrenExt::VST3Plugin
{
namespace
{

// The reference counting and interface lookup the host's loop expects of a handler.
template <class Interface>
class TVST3RunLoopForwarder : public Interface
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid))
        {
            addRef();
            *obj = static_cast<Interface*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        // The decremented value is kept in a local, since the member no longer exists after the
        // delete.
        const Steinberg::uint32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~TVST3RunLoopForwarder() = default;

private:
    // Starts at one for the creator, the reference that RegisterForwarder either moves into the
    // list or releases.
    std::atomic<Steinberg::uint32> references{1};
};

} // namespace

// Ties one registered descriptor to its handler. A handler registered for several descriptors has
// one forwarder for each.
class CVST3RunLoopBridge::CEventForwarder final
    : public TVST3RunLoopForwarder<Steinberg::Linux::IEventHandler>
{
public:
    explicit CEventForwarder(Platform::IEventHandler* target) : target(target) {}

    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override
    {
        // Loaded once, so the null check and the call use the same pointer even if another thread
        // clears the target in between.
        Platform::IEventHandler* const current = target.load();
        if (current == nullptr)
            return;
        try
        {
            // The descriptor is passed on so that a handler serving several can tell which one is
            // ready.
            current->OnDescriptorReadable(fd);
        }
        catch (...)
        {
            // The host's loop is no place for our failures; the next readiness calls again.
        }
    }

    // Atomic because the unregistering thread stores null while the host's thread may be loading
    // it.
    std::atomic<Platform::IEventHandler*> target;
};

// The timer counterpart of CEventForwarder, with the same rule that a cleared target turns the
// call into a no-op.
class CVST3RunLoopBridge::CTimerForwarder final
    : public TVST3RunLoopForwarder<Steinberg::Linux::ITimerHandler>
{
public:
    explicit CTimerForwarder(Platform::ITimerHandler* target) : target(target) {}

    void PLUGIN_API onTimer() override
    {
        Platform::ITimerHandler* const current = target.load();
        if (current == nullptr)
            return;
        try
        {
            current->OnTimer();
        }
        catch (...)
        {
            // As for descriptors: the next period calls again.
        }
    }

    std::atomic<Platform::ITimerHandler*> target;
};

CVST3RunLoopBridge::CVST3RunLoopBridge(Steinberg::Linux::IRunLoop& hostLoop) : hostLoop(hostLoop)
{
    hostLoop.addRef();
}

CVST3RunLoopBridge::~CVST3RunLoopBridge()
{
    // Has to precede the release below: unregistering calls into the host's loop, and the bridge's
    // reference may be the last one keeping it alive.
    UnregisterAll();
    hostLoop.release();
}

namespace
{

// Registers a new forwarder to target with the host; on success the list keeps the bridge's
// reference.
template <class Forwarder, class Target, class Register>
bool RegisterForwarder(std::vector<Forwarder*>& list, Target* target, Register&& hostRegister)
{
    auto* const forwarder = new Forwarder(target);
    if (hostRegister(forwarder) != Steinberg::kResultOk)
    {
        // After a refusal nothing enters the list, so the creator's reference is dropped here and
        // the forwarder goes with it unless the host holds one of its own.
        forwarder->release();
        return false;
    }
    list.push_back(forwarder);
    return true;
}

// Silences, unregisters and drops every forwarder of target (all of them for null); true when
// there was one.
template <class Forwarder, class Target, class Unregister>
bool UnregisterForwarders(std::vector<Forwarder*>& list, const Target* target,
                          Unregister&& hostUnregister)
{
    bool found = false;
    for (auto at = list.begin(); at != list.end();)
    {
        Forwarder* const forwarder = *at;
        // Matching is by target, so one call removes all registrations of a handler: with targets
        // A, B, A, unregistering A leaves only B.
        if (target != nullptr && forwarder->target.load() != target)
        {
            ++at;
            continue;
        }
        // Cleared before the host is told, so that a forwarder the host still holds or calls finds
        // no target.
        forwarder->target.store(nullptr);
        hostUnregister(forwarder);
        // Comes after the host's call, because this may delete the forwarder that was just passed
        // to it.
        forwarder->release();
        // erase returns the position after the removed entry, so the loop must not advance again
        // here.
        at = list.erase(at);
        found = true;
    }
    return found;
}

} // namespace

bool CVST3RunLoopBridge::RegisterEventHandler(Platform::IEventHandler* handler, int descriptor)
{
    if (handler == nullptr || descriptor < 0)
        return false;
    // Held across the host's call as well as the list change. The mutex is not recursive, so
    // nothing that runs inside that call may re-enter the bridge on the same thread.
    const std::lock_guard<std::mutex> guard(lock);
    return RegisterForwarder(events, handler, [&](CEventForwarder* forwarder) {
        return hostLoop.registerEventHandler(forwarder, descriptor);
    });
}

bool CVST3RunLoopBridge::UnregisterEventHandler(Platform::IEventHandler* handler)
{
    if (handler == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(lock);
    return UnregisterForwarders(events, handler, [&](CEventForwarder* forwarder) {
        hostLoop.unregisterEventHandler(forwarder);
    });
}

bool CVST3RunLoopBridge::RegisterTimer(Platform::ITimerHandler* handler, std::uint64_t periodMs)
{
    if (handler == nullptr || periodMs == 0)
        return false;
    const std::lock_guard<std::mutex> guard(lock);
    return RegisterForwarder(timers, handler, [&](CTimerForwarder* forwarder) {
        return hostLoop.registerTimer(forwarder, periodMs);
    });
}

bool CVST3RunLoopBridge::UnregisterTimer(Platform::ITimerHandler* handler)
{
    if (handler == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(lock);
    return UnregisterForwarders(timers, handler, [&](CTimerForwarder* forwarder) {
        hostLoop.unregisterTimer(forwarder);
    });
}

void CVST3RunLoopBridge::UnregisterAll()
{
    const std::lock_guard<std::mutex> guard(lock);
    // The null is cast to a typed pointer because the template deduces Target from it, which a
    // bare nullptr would not allow.
    UnregisterForwarders(events, static_cast<const Platform::IEventHandler*>(nullptr),
                         [&](CEventForwarder* forwarder) {
                             hostLoop.unregisterEventHandler(forwarder);
                         });
    UnregisterForwarders(timers, static_cast<const Platform::ITimerHandler*>(nullptr),
                         [&](CTimerForwarder* forwarder) { hostLoop.unregisterTimer(forwarder); });
}

std::size_t CVST3RunLoopBridge::GetRegistrationCount() const
{
    const std::lock_guard<std::mutex> guard(lock);
    // Counts registrations, not handlers: one handler with two timers and a descriptor counts as
    // three.
    return events.size() + timers.size();
}

} // namespace MirrenExt::VST3Plugin
