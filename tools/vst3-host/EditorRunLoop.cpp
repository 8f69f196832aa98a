// The editor's run loop: a poll over the registered descriptors, bounded by the next timer.
#include "tools/vst3-host/EditorRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace Corvex::VST3Host
{

namespace
{
// Removes and releases every entry of handler; kInvalidArgument when there was none.
template<class Entries, class Handler>
Steinberg::tresult RemoveEntries(Entries& entries, Handler* handler)
{
    const auto end = std::remove_if(entries.begin(), entries.end(),
                                    [handler](const auto& entry) { return entry.handler == handler; });
    // Nothing matched, so the entries are as they were and no reference is touched.
    if (end == entries.end())
        return Steinberg::kInvalidArgument;
    for (auto entry = end; entry != entries.end(); ++entry)
        entry->handler->release();
    entries.erase(end, entries.end());
    return Steinberg::kResultOk;
}
} // namespace

CEditorRunLoop::~CEditorRunLoop()
{
    for (const SHandler& entry : handlers)
        entry.handler->release();
    for (const STimer& entry : timers)
        entry.handler->release();
}

Steinberg::tresult PLUGIN_API CEditorRunLoop::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API CEditorRunLoop::addRef()
{
    return ++refs;
}

Steinberg::uint32 PLUGIN_API CEditorRunLoop::release()
{
    return refs > 0 ? --refs : 0;
}

Steinberg::tresult PLUGIN_API CEditorRunLoop::registerEventHandler(
    Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return Steinberg::kInvalidArgument;
    handler->addRef();
    // Each registration gets its own id, even for a handler registered twice. Ids come from one
    // counter shared with the timers and are not reused, so RunOnce can tell an old registration
    // from a newer one of the same handler.
    handlers.push_back({handler, fd, nextId++});
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API
CEditorRunLoop::unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
{
    return RemoveEntries(handlers, handler);
}

Steinberg::tresult PLUGIN_API CEditorRunLoop::registerTimer(
    Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return Steinberg::kInvalidArgument;
    handler->addRef();
    const Clock::duration period = std::chrono::milliseconds(milliseconds);
    // The first call is due one full period from now, not at once.
    timers.push_back({handler, period, Clock::now() + period, nextId++});
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CEditorRunLoop::unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
{
    return RemoveEntries(timers, handler);
}

bool CEditorRunLoop::IsRegistered(std::uint64_t id) const noexcept
{
    return std::any_of(handlers.begin(), handlers.end(),
                       [id](const SHandler& entry) { return entry.id == id; }) ||
           std::any_of(timers.begin(), timers.end(),
                       [id](const STimer& entry) { return entry.id == id; });
}

int CEditorRunLoop::WaitLimitMs(int limitMs) const
{
    const Clock::time_point now = Clock::now();
    // A negative limit becomes 0, because poll takes a negative timeout as waiting without end.
    int wait = std::max(limitMs, 0);
    for (const STimer& entry : timers)
    {
        // Rounded up: a timer due in 2.3 ms gives 3. Rounding down would end the poll just before
        // the timer is due and cost an extra pass with nothing to call.
        const auto untilDue =
            std::chrono::ceil<std::chrono::milliseconds>(entry.due - now).count();
        // The upper bound is the shortest wait so far, so the result only shrinks: a limit of 100
        // with timers due in 40 and 70 ms goes 100, 40, 40. An overdue timer gives 0.
        wait = static_cast<int>(std::clamp<long long>(untilDue, 0, wait));
    }
    return wait;
}

// Works in two stages: it first collects the due calls without running any plug-in code, then
// makes them. Handlers may register and unregister while they run, which changes both vectors, so
// nothing in the second stage iterates over those.
int CEditorRunLoop::RunOnce(int maxWaitMs)
{
    // Built in the order of handlers, so that one index serves both; this holds because no handler
    // runs before the calls are collected. With no descriptors the poll simply sleeps until its
    // timeout.
    std::vector<pollfd> polled;
    polled.reserve(handlers.size());
    for (const SHandler& entry : handlers)
        polled.push_back({entry.fd, POLLIN, 0});
    int ready = 0;
    // A signal ends poll early with EINTR; the timeout is then worked out again from the timers'
    // remaining time. Any other error leaves ready negative, which skips the descriptors but still
    // serves the timers.
    do
        ready = poll(polled.data(), polled.size(), WaitLimitMs(maxWaitMs));
    while (ready < 0 && errno == EINTR);
    // The handlers to call, each held while it runs: an earlier call may unregister it.
    struct SCall
    {
        std::uint64_t id;
        // The same object as event or timer, seen through the common base so that either kind can
        // be counted alike.
        Steinberg::FUnknown* held;
        // Exactly one of event and timer is set; a timer's call carries -1 as its descriptor.
        Steinberg::Linux::IEventHandler* event;
        Steinberg::Linux::ITimerHandler* timer;
        Steinberg::Linux::FileDescriptor fd;
    };
    std::vector<SCall> calls;
    // poll reports POLLHUP and POLLERR without being asked; they count as ready so that the
    // handler learns of a closed or failed descriptor.
    for (std::size_t index = 0; ready > 0 && index < polled.size(); ++index)
        if ((polled[index].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            calls.push_back({handlers[index].id, handlers[index].handler, handlers[index].handler,
                             nullptr, handlers[index].fd});
    // Read after the poll, so that timers which fell due during the wait are served in this pass.
    const Clock::time_point now = Clock::now();
    for (STimer& entry : timers)
        if (entry.due <= now)
        {
            // Counted from now, not from the missed moment, so a late loop does not catch up with
            // a burst: a 20 ms timer due at 100 and served at 165 is called once and is next due
            // at 185.
            entry.due = now + entry.period;
            calls.push_back({entry.id, entry.handler, nullptr, entry.handler, -1});
        }
    // All references are taken before the first call, since any handler may unregister a later one
    // and so drop the loop's own reference to it.
    for (const SCall& call : calls)
        call.held->addRef();
    int count = 0;
    for (const SCall& call : calls)
    {
        // Looked up by id, not by handler: one that was unregistered and registered again during
        // this pass has a new id and waits for a later pass.
        if (IsRegistered(call.id))
        {
            if (call.event != nullptr)
                call.event->onFDIsSet(call.fd);
            else
                call.timer->onTimer();
            ++count;
        }
        // Given back whether or not the call was made. It may be the last reference, so the
        // handler must not be used after this.
        call.held->release();
    }
    return count;
}

} // namespace Corvex::VST3Host
