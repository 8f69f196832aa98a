// A host's run loop as a Linux VST3 host offers it to a plug-in's view: it keeps a reference to
// every handler while it is registered, as hosts do, and the test fires descriptors and timers.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{

// Stands in for the run loop of a Linux host, so that a test decides when descriptors and timers
// fire. A successful registration adds a reference to the handler and stores it; unregistering
// removes its entries and releases one reference for each, and the destructor releases what is
// left. The object's own count is kept only for tests to read, and reaching zero deletes nothing.
// Nothing is locked, so registering and firing belong on one thread.
class CRecordingHostRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    CRecordingHostRunLoop() = default;
    CRecordingHostRunLoop(const CRecordingHostRunLoop&) = delete;
    CRecordingHostRunLoop& operator=(const CRecordingHostRunLoop&) = delete;
    virtual ~CRecordingHostRunLoop()
    {
        for (auto& entry : events)
            entry.first->release();
        for (auto& entry : timers)
            entry.first->release();
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            // The caller receives a reference of its own and has to release it.
            addRef();
            *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Lives on the test's stack: counted, never deleted.
    Steinberg::uint32 PLUGIN_API addRef() override { return static_cast<Steinberg::uint32>(++refs); }
    Steinberg::uint32 PLUGIN_API release() override
    {
        return static_cast<Steinberg::uint32>(--refs);
    }

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        // A refused registration takes no reference, so the caller has nothing to undo.
        if (refusesRegistrations || handler == nullptr)
            return Steinberg::kResultFalse;
        handler->addRef();
        events.emplace_back(handler, fd);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(
        Steinberg::Linux::IEventHandler* handler) override
    {
        // Releases while it filters, once for each matching entry: a handler registered for
        // descriptors 5 and 7 holds two references and loses both in this one call.
        const auto end = std::remove_if(events.begin(), events.end(), [&](auto& entry) {
            if (entry.first != handler)
                return false;
            entry.first->release();
            return true;
        });
        // Worked out before the erase, which invalidates the iterator.
        const bool found = end != events.end();
        events.erase(end, events.end());
        return found ? Steinberg::kResultOk : Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval periodMs) override
    {
        if (refusesRegistrations || handler == nullptr)
            return Steinberg::kResultFalse;
        handler->addRef();
        timers.emplace_back(handler, periodMs);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        // As with the event handlers, every timer of this handler goes, whatever its period.
        const auto end = std::remove_if(timers.begin(), timers.end(), [&](auto& entry) {
            if (entry.first != handler)
                return false;
            entry.first->release();
            return true;
        });
        const bool found = end != timers.end();
        timers.erase(end, timers.end());
        return found ? Steinberg::kResultOk : Steinberg::kInvalidArgument;
    }

    // Calls every handler registered for fd, as the host's loop does when it is readable.
    void FireDescriptor(int fd)
    {
        // Loops over a copy, since a handler may register or unregister during its call and so
        // change the list.
        const auto now = events;
        for (const auto& entry : now)
            if (entry.second == fd)
                entry.first->onFDIsSet(fd);
    }
    // Calls every registered timer once and ignores its period, so tests need not wait.
    void FireTimers()
    {
        const auto now = timers;
        for (const auto& entry : now)
            entry.first->onTimer();
    }

    // Starts at 1 for the test's own hold; a higher value means that someone still keeps a
    // reference.
    int refs = 1;
    // Set by a test to play a host that turns down both kinds of registration.
    bool refusesRegistrations = false;
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> events;
    std::vector<std::pair<Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval>>
        timers;
};

} // namespace MirrenExt::VST3Plugin::Testing
