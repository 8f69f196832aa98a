// A model value for timer proxy tests that notes how a proxy takes it up, reads it and lets it go:
// under which hold of the value's lock its capture state, text and description are read and its
// listeners are registered, and whether the listeners go while the proxy's timer is still there.
#pragma once

#include "CaptureProbes.h"
#include "TimerProxySteppedTimer.h"

#include "Mirren/Core/EventProvider.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Testing
{

// Notes each registration by pointer with the depth of lock at that moment, and each removal by
// pointer with the number of timers still registered with timers.
class CNotingEventProvider final : public Core::CEventProvider
{
public:
    CNotingEventProvider(const char* name, std::vector<std::string>& log, const CLockProbe& lock,
                         const CSteppedTimerProvider& timers)
        : name(name), log(log), lock(lock), timers(timers)
    {
    }

    using Core::CEventProvider::AddListener;
    using Core::CEventProvider::RemoveListener;

    void AddListener(Core::ICommand* listener) override
    {
        log.push_back(std::string("add ") + name + ", lock " + std::to_string(lock.GetDepth()));
        Core::CEventProvider::AddListener(listener);
    }

    void RemoveListener(Core::ICommand*& listener, bool destroy) override
    {
        log.push_back(std::string("remove ") + name + ", timers " +
                      std::to_string(timers.GetTimers().size()));
        Core::CEventProvider::RemoveListener(listener, destroy);
    }

private:
    const char* const name;
    std::vector<std::string>& log;
    const CLockProbe& lock;
    const CSteppedTimerProvider& timers;
};

// Source (a model value class) whose three events are noting ones sharing one log, in which a
// read of the capture state, the text or the description also notes the lock's depth. The
// value's own writes notify its own events, not these: the probe only shows how a proxy connects,
// reads and disconnects.
template<typename Source>
class TNotingSource final : public Source
{
    using Info = std::remove_cvref_t<decltype(std::declval<const Source&>().GetInfo())>;

public:
    TNotingSource(const CLockProbe& lock, const CSteppedTimerProvider& timers)
        : lock(lock), valueChanged("value", log, lock, timers),
          beginCapture("begin", log, lock, timers), endCapture("end", log, lock, timers)
    {
    }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override
    {
        log.push_back("capture read, lock " + std::to_string(lock.GetDepth()));
        return Source::IsCaptured();
    }
    [[nodiscard]] const char* GetValueAsText() const override
    {
        log.push_back("text read, lock " + std::to_string(lock.GetDepth()));
        return Source::GetValueAsText();
    }
    [[nodiscard]] const Info& GetInfo() const override
    {
        log.push_back("info read, lock " + std::to_string(lock.GetDepth()));
        return Source::GetInfo();
    }

    [[nodiscard]] const std::vector<std::string>& GetLog() const { return log; }

private:
    const CLockProbe& lock;
    mutable std::vector<std::string> log;
    CNotingEventProvider valueChanged;
    CNotingEventProvider beginCapture;
    CNotingEventProvider endCapture;
};

// What a proxy over a TNotingSource leaves in its log from construction to destruction: the
// capture state read and the listeners registered in one hold of the lock, and the listeners
// removed while the timer is still registered.
inline const std::vector<std::string> kProxyConnectionLog = {
    "capture read, lock 1",   "add begin, lock 1",    "add end, lock 1",        "add value, lock 1",
    "remove begin, timers 1", "remove end, timers 1", "remove value, timers 1",
};

} // namespace Mirren::DataModel::Testing
