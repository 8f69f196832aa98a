// A watcher of one hosted plug-in parameter: the parameter raises its gesture and value events on
// any thread, the audio thread included; the watcher only marks them there (one atomic word, no
// lock, no allocation) and the matching work runs on the thread of its invoker (the GUI thread),
// where every read of the parameter and every reaction runs.
#pragma once

#include "Mirren/Core/Command.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TICaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
} // namespace Mirren::DataModel::Objects

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::Audio::PluginHost
{

using HostedParameter = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

// How a parameter listener takes its events from the first one on (see
// CParameterListener::SetActive and SetPolled).
struct CListenMode
{
    bool isActive = true;
    bool isPolled = false;
};

// Created, detached and deleted on the invoker's thread. Delete it with ReleaseOnInvoker once
// detached, so that work it posted and that is still queued runs before the deletion.
class CParameterListener
{
public:
    // Listens to the parameter's begin-capture, value-changed and end-capture events at once.
    // Without an invoker the work runs on the raising thread.
    CParameterListener(System::IThreadInvoker* invoker, HostedParameter* parameter,
                       CListenMode mode = {});
    CParameterListener(const CParameterListener&) = delete;
    CParameterListener& operator=(const CParameterListener&) = delete;

    // Stops listening and forgets the parameter. Work already posted still runs.
    virtual void Detach();
    virtual ~CParameterListener();

    // An inactive listener drops the events it receives. Read on the raising thread.
    void SetActive(bool isActive) noexcept { active.store(isActive); }
    // A polled listener is delivered by its owner's periodic GUI tick (DeliverPending): events
    // raised off the invoker's thread only mark it. An unpolled one posts its delivery from any
    // thread. Events raised on the invoker's thread post the delivery either way. Set it before
    // the listener can receive events: a listener that must be polled from its first event takes
    // it in its construction mode.
    void SetPolled(bool isPolled) noexcept { polled.store(isPolled); }
    // Invoker's thread: runs the work of the events marked since the last delivery, once per
    // kind and in their order: begin, value, end; an end that closed a gesture delivered open
    // before (or open before a later begin) is run first, and a gesture that began and ended
    // meanwhile ends last.
    void DeliverPending();
    [[nodiscard]] bool IsActive() const noexcept { return active.load(); }
    [[nodiscard]] HostedParameter* GetParameter() const noexcept { return parameter; }
    [[nodiscard]] System::IThreadInvoker* GetInvoker() const noexcept { return invoker; }

    // Deletes the (detached) listener on the invoker's thread, after what is queued there; at
    // once without an invoker or when the invoker refuses the deletion.
    static void ReleaseOnInvoker(std::unique_ptr<CParameterListener> listener);

protected:
    // For a derived listener whose reactions read its own members: registers with nothing until
    // Listen, which the derived constructor calls last, so that an event raised meanwhile on
    // another thread never reaches a listener still being built.
    struct CListenLater
    {
    };
    CParameterListener(System::IThreadInvoker* invoker, HostedParameter* parameter, CListenLater,
                       CListenMode mode = {});
    // Registers with the parameter's three events; once, and not after Detach.
    void Listen();

    // RT: event reactions, on the raising thread: each marks its work while the listener is
    // active (see SetPolled).
    virtual void OnBeginCapture();
    virtual void OnValueChanged();
    virtual void OnEndCapture();
    // The work, on the invoker's thread.
    virtual void BeginCaptureOnInvoker() {}
    virtual void ValueChangedOnInvoker() {}
    virtual void EndCaptureOnInvoker() {}

private:
    void MarkOrRun(std::uint32_t marks, Core::ICommand& work);
    void RunDelivery();

    System::IThreadInvoker* const invoker;
    HostedParameter* parameter;
    bool isListening = false;
    std::atomic<bool> active{true};
    std::atomic<bool> polled{false};
    // The events not delivered yet, the last gesture edge and whether a delivery is queued.
    std::atomic<std::uint32_t> pending{0};
    // Invoker's thread: whether the last delivered gesture edge was a begin.
    bool gestureOpen = false;
    Core::TCommand<CParameterListener> beginCaptureListener;
    Core::TCommand<CParameterListener> valueChangedListener;
    Core::TCommand<CParameterListener> endCaptureListener;
    Core::TCommand<CParameterListener> beginCaptureWork;
    Core::TCommand<CParameterListener> valueChangedWork;
    Core::TCommand<CParameterListener> endCaptureWork;
    Core::TCommand<CParameterListener> deliveryWork;
};

} // namespace Mirren::Audio::PluginHost
