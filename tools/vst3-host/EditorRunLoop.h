// The offline host's run loop for a plug-in's editor on Linux: the descriptors and timers the
// view registers, served by a poll of the host's own between its other work.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvex::VST3Host
{

// Lives as long as the host's editor session and is counted, not deleted, by its users. Every
// registered handler is held by one reference until it is unregistered or the loop goes. One
// thread: the host's UI thread registers, unregisters and runs the loop.
class CEditorRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    CEditorRunLoop() = default;
    CEditorRunLoop(const CEditorRunLoop&) = delete;
    CEditorRunLoop& operator=(const CEditorRunLoop&) = delete;
    ~CEditorRunLoop();

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // kInvalidArgument for a null handler or a negative descriptor.
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    // Removes every registration of handler; kInvalidArgument when it has none.
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    // kInvalidArgument for a null handler or a period of 0.
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Waits at most maxWaitMs (0: not at all) for a registered descriptor to become readable or a
    // timer to fall due, then calls, once each, the handlers of the readable descriptors and of
    // the due timers; a handler unregistered by an earlier call of the same pass is not called.
    // Returns the number of handler calls.
    int RunOnce(int maxWaitMs);

    [[nodiscard]] std::size_t GetHandlerCount() const noexcept { return handlers.size(); }
    [[nodiscard]] std::size_t GetTimerCount() const noexcept { return timers.size(); }

private:
    using Clock = std::chrono::steady_clock;
    struct SHandler
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
        std::uint64_t id;
    };
    struct STimer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration period;
        Clock::time_point due;
        std::uint64_t id;
    };

    [[nodiscard]] bool IsRegistered(std::uint64_t id) const noexcept;
    // Milliseconds until the first timer falls due, at most limitMs.
    [[nodiscard]] int WaitLimitMs(int limitMs) const;

    std::vector<SHandler> handlers;
    std::vector<STimer> timers;
    std::uint64_t nextId = 1;
    std::uint32_t refs = 1;
};

} // namespace Corvex::VST3Host
