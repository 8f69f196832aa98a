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
        const Steinberg::uint32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~TVST3RunLoopForwarder() = default;

private:
    std::atomic<Steinberg::uint32> references{1};
};

} // namespace

class CVST3RunLoopBridge::CEventForwarder final
    : public TVST3RunLoopForwarder<Steinberg::Linux::IEventHandler>
{
public:
    explicit CEventForwarder(Platform::IEventHandler* target) : target(target) {}

    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override
    {
        Platform::IEventHandler* const current = target.load();
        if (current == nullptr)
            return;
        try
        {
            current->OnDescriptorReadable(fd);
        }
        catch (...)
        {
            // The host's loop is no place for our failures; the next readiness calls again.
        }
    }

    std::atomic<Platform::IEventHandler*> target;
};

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
    UnregisterAll();
    hostLoop.release();
}

bool CVST3RunLoopBridge::RegisterEventHandler(Platform::IEventHandler* handler, int descriptor)
{
    if (handler == nullptr || descriptor < 0)
        return false;
    auto* const forwarder = new CEventForwarder(handler);
    const std::lock_guard<std::mutex> guard(lock);
    if (hostLoop.registerEventHandler(forwarder, descriptor) != Steinberg::kResultOk)
    {
        forwarder->release();
        return false;
    }
    events.push_back(forwarder);
    return true;
}

bool CVST3RunLoopBridge::UnregisterEventHandler(Platform::IEventHandler* handler)
{
    const std::lock_guard<std::mutex> guard(lock);
    bool found = false;
    for (auto at = events.begin(); at != events.end();)
    {
        CEventForwarder* const forwarder = *at;
        if (forwarder->target.load() != handler)
        {
            ++at;
            continue;
        }
        forwarder->target.store(nullptr);
        hostLoop.unregisterEventHandler(forwarder);
        forwarder->release();
        at = events.erase(at);
        found = true;
    }
    return found;
}

bool CVST3RunLoopBridge::RegisterTimer(Platform::ITimerHandler* handler, std::uint64_t periodMs)
{
    if (handler == nullptr || periodMs == 0)
        return false;
    auto* const forwarder = new CTimerForwarder(handler);
    const std::lock_guard<std::mutex> guard(lock);
    if (hostLoop.registerTimer(forwarder, periodMs) != Steinberg::kResultOk)
    {
        forwarder->release();
        return false;
    }
    timers.push_back(forwarder);
    return true;
}

bool CVST3RunLoopBridge::UnregisterTimer(Platform::ITimerHandler* handler)
{
    const std::lock_guard<std::mutex> guard(lock);
    bool found = false;
    for (auto at = timers.begin(); at != timers.end();)
    {
        CTimerForwarder* const forwarder = *at;
        if (forwarder->target.load() != handler)
        {
            ++at;
            continue;
        }
        forwarder->target.store(nullptr);
        hostLoop.unregisterTimer(forwarder);
        forwarder->release();
        at = timers.erase(at);
        found = true;
    }
    return found;
}

void CVST3RunLoopBridge::UnregisterAll()
{
    const std::lock_guard<std::mutex> guard(lock);
    for (CEventForwarder* const forwarder : events)
    {
        forwarder->target.store(nullptr);
        hostLoop.unregisterEventHandler(forwarder);
        forwarder->release();
    }
    events.clear();
    for (CTimerForwarder* const forwarder : timers)
    {
        forwarder->target.store(nullptr);
        hostLoop.unregisterTimer(forwarder);
        forwarder->release();
    }
    timers.clear();
}

std::size_t CVST3RunLoopBridge::GetRegistrationCount() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return events.size() + timers.size();
}

} // namespace MirrenExt::VST3Plugin
