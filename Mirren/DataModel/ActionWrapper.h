// A member function of any object shown as a model action, so that skins and scripts can run
// operations of engine and GUI objects (a gesture's begin and end, a layout cell's commands) like
// their own actions.
#pragma once

#include "Mirren/Core/EventProviderWrapper.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"

#include <cassert>

namespace Mirren::DataModel::Objects
{

// The action that runs run on target. Its enabled state is target's when an is-enabled getter is
// given (the answer is kept as the stored state), else a flag of its own, initially true. An
// enable setter, when given, receives every change of the state; the enabled-changed event is
// target's (relayed) when an event getter is given, and the action's own otherwise, which fires on
// each change made through SetEnabled unless target has both the event and the setter (target
// then tells of the change itself). The description is an empty CActionInfo.
//
// Execute runs the member once, only while the action is enabled; the execution event fires
// before the outermost run (IsExecuting true) and after it (false), and runs nested in it fire
// nothing of their own.
//
// Ownership: target is not owned and must outlive the action. Threads: the thread of the model
// that holds the action; nothing is locked.
template<typename T>
class TActionWrapper : public virtual IAction
{
public:
    using Run = void (T::*)();
    using EnabledGetter = bool (T::*)() const;
    using EnabledEventGetter = Core::IEventProvider& (T::*)();
    using EnabledSetter = void (T::*)(bool);

    // target and run must not be null; the three others may be.
    TActionWrapper(T* target, Run run, EnabledGetter enabledGetter = nullptr,
                   EnabledEventGetter enabledEventGetter = nullptr,
                   EnabledSetter enabledSetter = nullptr)
        : target(target), run(run), enabledGetter(enabledGetter),
          hasTargetEvent(enabledEventGetter != nullptr), enabledSetter(enabledSetter)
    {
        assert(target != nullptr && run != nullptr);
        if (hasTargetEvent)
            enabledChangedEvent.SetSource(&(target->*enabledEventGetter)());
    }
    TActionWrapper(const TActionWrapper&) = delete;
    TActionWrapper& operator=(const TActionWrapper&) = delete;
    ~TActionWrapper() override = default;

    [[nodiscard]] bool IsEnabled() const override
    {
        if (enabledGetter != nullptr)
            isEnabled = (target->*enabledGetter)();
        return isEnabled;
    }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enabledChangedEvent;
    }
    void SetEnabled(bool enable) override
    {
        if (enable == isEnabled)
            return;
        isEnabled = enable;
        if (enabledSetter != nullptr)
            (target->*enabledSetter)(enable);
        if (enabledSetter == nullptr || !hasTargetEvent)
            enabledChangedEvent.Notify();
    }

    void Execute() override
    {
        if (!IsEnabled())
            return;
        if (++executionDepth == 1)
            executionEvent.Notify();
        (target->*run)();
        if (--executionDepth == 0)
            executionEvent.Notify();
    }
    [[nodiscard]] bool IsExecuting() const override { return executionDepth > 0; }
    [[nodiscard]] Core::IEventProvider& GetExecutionEvent() override { return executionEvent; }
    [[nodiscard]] const IConstActionInfo* GetInfo() const override { return &info; }
    // The description, whose name is the action's label in menus.
    [[nodiscard]] CActionInfo& GetActionInfo() noexcept { return info; }

private:
    T* const target;
    const Run run;
    const EnabledGetter enabledGetter;
    const bool hasTargetEvent;
    const EnabledSetter enabledSetter;
    // The target's last answer when it has a getter; mutable because IsEnabled keeps it.
    mutable bool isEnabled = true;
    int executionDepth = 0;
    // Relays the target's event when it has one; notified by SetEnabled otherwise.
    Core::CEventProviderWrapper enabledChangedEvent;
    Core::CEventProvider executionEvent;
    CActionInfo info;
};

} // namespace Mirren::DataModel::Objects
