// Actions: model objects that are run rather than set (the commands behind buttons, menu entries
// and scripts), with an enabled state that widgets follow and an event that brackets each run.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/Core/Disconnect.h"

namespace Mirren::DataModel::Objects
{

// The face of an action that observers and the widgets running it use. Execute (from ICommand)
// runs the action's command, only while the action is enabled.
class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
    // Dynamic objects answer this face by the id; stored data and lookups name it, so it never
    // changes.
    static constexpr const char* kInterfaceId = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
    // The printable name of the interface's run-time type record.
    static constexpr const char* kTypeName = "Mirren::DataModel::Objects::IConstAction";

    // True from the start of the outermost run to its end, nested runs included.
    [[nodiscard]] virtual bool IsExecuting() const = 0;
    // Fires when a run begins (IsExecuting already true) and when it ends (IsExecuting already
    // false); runs nested in a run fire nothing of their own.
    [[nodiscard]] virtual Core::IEventProvider& GetExecutionEvent() = 0;
    // The action's description; never null.
    [[nodiscard]] virtual const IConstActionInfo* GetInfo() const = 0;
    virtual ~IConstAction() {}
};

// The face of the action's owner, who can also enable and disable it.
class IAction : public virtual IConstAction, public virtual Core::IEnable
{
public:
    virtual ~IAction() {}
};

// An action that runs a command it was given, and can be cut loose from that command.
class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect
{
public:
    virtual ~IConstActionWrapper() {}
};

// The action over one command: created enabled, idle and with an empty description, which its
// creator then names through the description's writable faces (IObjectInfo, IActionInfo).
// No lock: the action, its command and its events are used on the thread of the action's owner.
// The action must outlive each of its runs; its command may disconnect or replace itself while it
// runs.
class CAction : public virtual IConstActionWrapper
{
public:
    // The action owns command when takeOwnership is set. A null command gives an action that
    // runs nothing until SetCommand gives it one.
    explicit CAction(Core::ICommand* command, bool takeOwnership);
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;
    // Deletes an owned command first, while the events and the description still exist for it.
    ~CAction() override;

    [[nodiscard]] bool IsEnabled() const override;
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override;
    // Notifies the enabled-changed event only when the state changes.
    void SetEnabled(bool isEnabled) override;

    // Runs the command once. A disabled action, or one without command, does nothing and fires
    // nothing. A run started from inside a run (the command or a listener running the action
    // again) calls the command without firing the execution event.
    void Execute() override;
    [[nodiscard]] bool IsExecuting() const override;
    [[nodiscard]] Core::IEventProvider& GetExecutionEvent() override;
    [[nodiscard]] const IConstActionInfo* GetInfo() const override;
    // The same description through its writable faces, for the action's creator.
    [[nodiscard]] IActionInfo& GetWritableInfo();

    // Deletes an owned command and forgets the command: the action stays alive and runs nothing.
    void Disconnect() override;
    // For owners that make the command after the action. An owned previous command is deleted
    // unless it is command itself, whose ownership then simply becomes takeOwnership.
    void SetCommand(Core::ICommand* command, bool takeOwnership);

protected:
    // For actions whose runs end after Execute returns: from inside a run, keeps the action
    // executing once more until the matching ReleaseRun, which fires the end when it is the last.
    void HoldRun() noexcept { ++executionDepth; }
    void ReleaseRun();

private:
    CActionInfo info;
    // Runs in progress, nested ones included.
    int executionDepth = 0;
    Core::CEventProvider executionEvent;
    Core::TOwnership<Core::ICommand> command;
    Core::CEventProvider enabledChangedEvent;
    bool enabled = true;
};

} // namespace Mirren::DataModel::Objects
