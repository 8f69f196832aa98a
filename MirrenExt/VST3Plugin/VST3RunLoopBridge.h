// The GUI thread's run loop handed over to a Linux host: every descriptor and timer the window
// system registers becomes a handler of the host's run loop, so that the host's loop drives the
// plug-in's editor and nothing of ours waits on the host's UI thread.
#pragma once

#include "Platform/RunLoop.h"

#include "pluginterfaces/gui/iplugview.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace MirrenExt::VST3Plugin
{

// Holds one reference to the host's loop for its lifetime. Each registration is a reference
// counted handler of the host's loop that forwards to ours until it is unregistered; the host
// may keep it longer, it then does nothing. Any thread may register and unregister; the host
// calls the handlers on its UI thread, and no exception leaves them.
class CVST3RunLoopBridge final : public Platform::IRunLoop
{
public:
    explicit CVST3RunLoopBridge(Steinberg::Linux::IRunLoop& hostLoop);
    CVST3RunLoopBridge(const CVST3RunLoopBridge&) = delete;
    CVST3RunLoopBridge& operator=(const CVST3RunLoopBridge&) = delete;
    // Unregisters what is still registered.
    ~CVST3RunLoopBridge() override;

    // False for a null handler, a negative descriptor, or when the host's loop refuses it.
    bool RegisterEventHandler(Platform::IEventHandler* handler, int descriptor) override;
    bool UnregisterEventHandler(Platform::IEventHandler* handler) override;
    // False for a null handler, a period of 0, or when the host's loop refuses it.
    bool RegisterTimer(Platform::ITimerHandler* handler, std::uint64_t periodMs) override;
    bool UnregisterTimer(Platform::ITimerHandler* handler) override;

    // Takes every registration of this bridge back from the host's loop.
    void UnregisterAll();
    // Registrations now held with the host's loop.
    [[nodiscard]] std::size_t GetRegistrationCount() const;

    class CEventForwarder;
    class CTimerForwarder;

private:
    Steinberg::Linux::IRunLoop& hostLoop;
    mutable std::mutex lock;
    std::vector<CEventForwarder*> events;
    std::vector<CTimerForwarder*> timers;
};

} // namespace MirrenExt::VST3Plugin
