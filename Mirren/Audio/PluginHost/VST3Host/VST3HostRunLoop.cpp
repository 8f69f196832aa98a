// A hosted view's descriptors and timers carried to the GUI thread's run loop: one bridge per
// registration, holding the plug-in's handler.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostRunLoop.h"

#include "Platform/RunLoop.h"

#include <algorithm>

namespace Mirren::Audio::VST3Host
{

// Carries a plug-in's descriptor and timer handlers to the platform's run loop. Each registration
// gets a bridge object that holds one reference to the plug-in's handler and forwards the loop's
// callback to it. The loop is given a plain pointer to the bridge while the lists here own it, so
// a bridge has to be unregistered from the loop before it is destroyed. One mutex covers both
// lists and the matching calls into the loop, which keeps the two in step when threads register
// and unregister at once.
class CVST3HostRunLoop::CEventBridge final : public Platform::IEventHandler
{
public:
    explicit CEventBridge(Steinberg::Linux::IEventHandler* handler) : handler(handler)
    {
        handler->addRef();
    }
    ~CEventBridge() override { handler->release(); }
    void OnDescriptorReadable(int descriptor) override { handler->onFDIsSet(descriptor); }

    Steinberg::Linux::IEventHandler* const handler;
};

// The timer counterpart of the event bridge: its lifetime is the span for which the plug-in's
// timer handler is kept referenced.
class CVST3HostRunLoop::CTimerBridge final : public Platform::ITimerHandler
{
public:
    explicit CTimerBridge(Steinberg::Linux::ITimerHandler* handler) : handler(handler)
    {
        handler->addRef();
    }
    ~CTimerBridge() override { handler->release(); }
    void OnTimer() override { handler->onTimer(); }

    Steinberg::Linux::ITimerHandler* const handler;
};

namespace
{

// Unregisters and drops every bridge of handler (all of them for null); true when there was one.
template<class TBridge, class THandler, class TUnregister>
bool RemoveBridges(std::vector<std::unique_ptr<TBridge>>& bridges, const THandler* handler,
                   TUnregister unregister)
{
    // Moves the bridges to keep to the front in their old order and leaves those to drop at the
    // end. A null handler keeps none. A handler registered for two descriptors has two bridges,
    // and both go in one call.
    const auto first = std::stable_partition(bridges.begin(), bridges.end(), [&](const auto& b) {
        return handler != nullptr && b->handler != handler;
    });
    const bool isFound = first != bridges.end();
    // The loop must forget each bridge before the erase below destroys it and releases the
    // plug-in's handler.
    for (auto bridge = first; bridge != bridges.end(); ++bridge)
        unregister(bridge->get());
    bridges.erase(first, bridges.end());
    return isFound;
}

} // namespace

CVST3HostRunLoop::CVST3HostRunLoop(Platform::IRunLoop& loop) : loop(loop) {}

CVST3HostRunLoop::~CVST3HostRunLoop()
{
    // The loop outlives this object, so a bridge still registered here would leave it with a
    // dangling pointer. After an earlier call both lists are empty and this does nothing.
    UnregisterAll();
}

Steinberg::tresult PLUGIN_API CVST3HostRunLoop::registerEventHandler(
    Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return Steinberg::kInvalidArgument;
    // Declared before the guard, so if the loop refuses, the mutex is unlocked first and the
    // bridge then releases the handler outside the lock.
    auto bridge = std::make_unique<CEventBridge>(handler);
    const std::lock_guard<std::mutex> guard(lock);
    if (!loop.RegisterEventHandler(bridge.get(), fd))
        return Steinberg::kResultFalse;
    // Still under the lock that covered the loop's registration, so another thread cannot look for
    // this handler between the two steps and miss it.
    events.push_back(std::move(bridge));
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3HostRunLoop::unregisterEventHandler(
    Steinberg::Linux::IEventHandler* handler)
{
    if (handler == nullptr)
        return Steinberg::kInvalidArgument;
    const std::lock_guard<std::mutex> guard(lock);
    const bool isFound = RemoveBridges(events, handler, [this](CEventBridge* bridge) {
        loop.UnregisterEventHandler(bridge);
    });
    return isFound ? Steinberg::kResultOk : Steinberg::kInvalidArgument;
}

Steinberg::tresult PLUGIN_API CVST3HostRunLoop::registerTimer(
    Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return Steinberg::kInvalidArgument;
    auto bridge = std::make_unique<CTimerBridge>(handler);
    // As with descriptors, the guard comes after the bridge, and registering with the loop and
    // storing the bridge form one locked step.
    const std::lock_guard<std::mutex> guard(lock);
    if (!loop.RegisterTimer(bridge.get(), milliseconds))
        return Steinberg::kResultFalse;
    timers.push_back(std::move(bridge));
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3HostRunLoop::unregisterTimer(
    Steinberg::Linux::ITimerHandler* handler)
{
    if (handler == nullptr)
        return Steinberg::kInvalidArgument;
    const std::lock_guard<std::mutex> guard(lock);
    const bool isFound = RemoveBridges(timers, handler, [this](CTimerBridge* bridge) {
        loop.UnregisterTimer(bridge);
    });
    return isFound ? Steinberg::kResultOk : Steinberg::kInvalidArgument;
}

void CVST3HostRunLoop::UnregisterAll()
{
    const std::lock_guard<std::mutex> guard(lock);
    // The cast gives the template a handler type to deduce, which a bare nullptr would not. Null
    // selects every bridge.
    RemoveBridges(events, static_cast<Steinberg::Linux::IEventHandler*>(nullptr),
                  [this](CEventBridge* bridge) { loop.UnregisterEventHandler(bridge); });
    RemoveBridges(timers, static_cast<Steinberg::Linux::ITimerHandler*>(nullptr),
                  [this](CTimerBridge* bridge) { loop.UnregisterTimer(bridge); });
}

} // namespace Mirren::Audio::VST3Host
