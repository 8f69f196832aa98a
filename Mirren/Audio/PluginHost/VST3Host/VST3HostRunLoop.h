// The run loop a hosted VST3 view asks its frame for on Linux: its descriptors and timers become
// registrations with the GUI thread's own run loop, so they run on that thread on either window
// system backend, and all of them go when the view is removed.
#pragma once

#include <base/source/fobject.h>
#include <pluginterfaces/gui/iplugview.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{
class IRunLoop;
} // namespace Platform

namespace Mirren::Audio::VST3Host
{

// Reference counted (starts at 1); owned by the editor adapter and handed to the view on
// request. loop (borrowed) is the GUI thread's and outlives this object. The plug-in's handlers
// are held (one reference each) while registered. Any thread may register and unregister.
class CVST3HostRunLoop final : public Steinberg::FObject, public Steinberg::Linux::IRunLoop
{
public:
    explicit CVST3HostRunLoop(Platform::IRunLoop& loop);
    ~CVST3HostRunLoop() override;

    // kInvalidArgument for a null handler or a negative descriptor; kResultFalse when the GUI
    // thread's loop refuses it.
    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    // kInvalidArgument when the handler has no registration.
    Steinberg::tresult PLUGIN_API unregisterEventHandler(
        Steinberg::Linux::IEventHandler* handler) override;
    // kInvalidArgument for a null handler or a period of 0.
    Steinberg::tresult PLUGIN_API registerTimer(
        Steinberg::Linux::ITimerHandler* handler,
        Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(
        Steinberg::Linux::ITimerHandler* handler) override;

    // Drops every registration; the view is gone.
    void UnregisterAll();

    OBJ_METHODS(CVST3HostRunLoop, Steinberg::FObject)
    DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::Linux::IRunLoop)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    class CEventBridge;
    class CTimerBridge;

    Platform::IRunLoop& loop;
    std::mutex lock;
    std::vector<std::unique_ptr<CEventBridge>> events;
    std::vector<std::unique_ptr<CTimerBridge>> timers;
};

} // namespace Mirren::Audio::VST3Host
