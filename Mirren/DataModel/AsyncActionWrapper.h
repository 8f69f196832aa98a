// A member function of an owner shown as a read-only model action that runs later on another
// thread's invoker: the editor's commands that must not run inside the gesture or the model
// notification that started them (presets, undo and redo).
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProviderWrapper.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/System/ThreadInvoker.h"

#include <cassert>

namespace Mirren::DataModel::Objects
{

// Execute counts one pending run (the execution event fires when the first one begins), keeps a
// user gesture that is in progress on capture open with one more capture, and posts the
// completion to the invoker; the completion runs the member, ends the capture it opened and,
// after the last pending run, fires the execution event again. Several executions before the
// invoker runs queue one completion each. When the invoker refuses the completion, the run is
// taken back at once (count and capture), so a gesture is never left open.
//
// The enabled state is the owner's when an is-enabled getter is given, else always true; the
// enabled-changed event relays the owner's event when an event getter is given.
//
// Ownership: owner, invoker and capture are borrowed and must outlive the action (and every
// completion it posted). Threads: executions and completions on one thread at a time (the GUI
// thread here); nothing is locked.
template<typename Owner>
class TConstAsyncActionWrapper : public virtual IConstAction
{
public:
    using Run = void (Owner::*)();
    using EnabledGetter = bool (Owner::*)() const;
    using EnabledEventGetter = Core::IEventProvider& (Owner::*)();

    // owner, run and invoker must not be null; the getters and capture may be.
    TConstAsyncActionWrapper(Owner* owner, Run run, EnabledGetter enabledGetter,
                             EnabledEventGetter enabledEventGetter,
                             System::IThreadInvoker* invoker, Core::ICapture* capture)
        : owner(owner), run(run), enabledGetter(enabledGetter), invoker(invoker),
          capture(capture)
    {
        assert(owner != nullptr && run != nullptr && invoker != nullptr);
        if (enabledEventGetter != nullptr)
            enabledChangedEvent.SetSource(&(owner->*enabledEventGetter)());
    }
    TConstAsyncActionWrapper(const TConstAsyncActionWrapper&) = delete;
    TConstAsyncActionWrapper& operator=(const TConstAsyncActionWrapper&) = delete;
    ~TConstAsyncActionWrapper() override = default;

    [[nodiscard]] bool IsEnabled() const override
    {
        return enabledGetter != nullptr ? (owner->*enabledGetter)() : true;
    }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enabledChangedEvent;
    }

    void Execute() override
    {
        if (++pendingCount == 1)
            executionEvent.Notify();
        const bool isCaptureOpened = capture != nullptr && capture->IsCaptured();
        if (isCaptureOpened)
        {
            ++openedCaptures;
            capture->BeginCapture();
        }
        if (invoker->Post(&completion, false))
            return;
        if (isCaptureOpened)
        {
            --openedCaptures;
            capture->EndCapture();
        }
        if (--pendingCount == 0)
            executionEvent.Notify();
    }
    [[nodiscard]] bool IsExecuting() const override { return pendingCount > 0; }
    [[nodiscard]] Core::IEventProvider& GetExecutionEvent() override { return executionEvent; }
    [[nodiscard]] const IConstActionInfo* GetInfo() const override { return &info; }
    // The description, through which the owner sets the label.
    [[nodiscard]] CActionInfo& GetActionInfo() noexcept { return info; }

private:
    void Complete()
    {
        (owner->*run)();
        if (--pendingCount == 0)
            executionEvent.Notify();
        if (capture != nullptr && openedCaptures > 0)
        {
            --openedCaptures;
            capture->EndCapture();
        }
    }

    CActionInfo info;
    Owner* const owner;
    const Run run;
    const EnabledGetter enabledGetter;
    System::IThreadInvoker* const invoker;
    Core::ICapture* const capture;
    Core::TCommand<TConstAsyncActionWrapper> completion{this, &TConstAsyncActionWrapper::Complete};
    Core::CEventProviderWrapper enabledChangedEvent;
    Core::CEventProvider executionEvent;
    int pendingCount = 0;
    int openedCaptures = 0;
};

} // namespace Mirren::DataModel::Objects
