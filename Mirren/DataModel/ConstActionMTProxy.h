// An action of another thread, seen and run from this one: a mirror of the action's description,
// enabled state and executing state whose events fire on the proxy's thread, while every call
// on the action itself runs on the action's own thread.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/DataModel/ConstActionProxy.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>

namespace Mirren::DataModel::Objects
{

// The thread proxy of an action. The source's listeners, on the source's thread, only set flags
// and post to the proxy's thread: an execution started or ended elsewhere arrives there as a
// change of the executing state, a change of the enabled state or of the description as an
// Update, which reads the source through a waiting call into the source's thread. The source's
// thread never waits for the proxy's, so two message-loop threads serve each other without
// deadlock. Execute runs the action on its thread and waits for it; the proxy's
// executing-changed event fires at the start and at the end of that run, whatever the action
// itself fires meanwhile.
//
// Without a proxyInvoker (pull mode) nothing is posted: executing changes of other runs are not
// mirrored, and enabled and description changes wait for an explicit Update.
//
// Threads: destruction and every call on the proxy's thread; construction there or on the
// source's thread. The constructor and the destructor connect and disconnect through waiting
// calls into the source's thread. Posted
// work still queued when the proxy is destroyed is cancelled, never run. The mirrored
// description shares the source description's metadata without owning it.
//
// source and both invokers are not owned and must outlive the proxy.
class CConstActionMTProxy : public virtual IConstActionProxy
{
public:
    // source and sourceInvoker must not be null; proxyInvoker may be. A source thread that does
    // not run the connection leaves the proxy unconnected: enabled, idle, with an empty
    // description that never changes.
    CConstActionMTProxy(IConstAction* source, System::IThreadInvoker* proxyInvoker,
                        System::IThreadInvoker* sourceInvoker);
    CConstActionMTProxy(const CConstActionMTProxy&) = delete;
    CConstActionMTProxy& operator=(const CConstActionMTProxy&) = delete;
    ~CConstActionMTProxy() override;

    // True until the source reports a change of its enabled state that an Update has read.
    [[nodiscard]] bool IsEnabled() const override { return enabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }

    // Runs the source on its thread and waits for it, unless the mirror says the action is
    // disabled.
    void Execute() override;
    [[nodiscard]] bool IsExecuting() const override { return executingCount != 0; }
    [[nodiscard]] Core::IEventProvider& GetExecutionEvent() override { return executingChanged; }
    // The mirrored name, comment and metadata; the icon is not mirrored.
    [[nodiscard]] const IConstActionInfo* GetInfo() const override { return &info; }

    // Reads the enabled state and copies the description when the source reported a change,
    // firing enabled-changed (on a change) and the description's changed event (once).
    void Update() override;
    void SetUpdateEnabled(bool isEnabled) override;

private:
    // Source thread.
    void Connect();
    void Disconnect();
    void OnSourceExecutingChanged();
    void OnSourceEnabledChanged();
    void OnSourceInfoChanged();
    void CopyInfo();
    void ReadEnabled();
    void ExecuteSource();
    // Proxy thread.
    void IncrementExecuting();
    void DecrementExecuting();
    // Source thread: asks the proxy's thread for an Update, without waiting.
    void RequestUpdate();
    [[nodiscard]] Core::CEventProvider& GetInfoChangedEvent();

    CActionInfo info;
    Core::TCommand<CConstActionMTProxy> incrementExecutingCommand;
    Core::TCommand<CConstActionMTProxy> decrementExecutingCommand;
    Core::TCommand<IProxyValueUpdate> updateCommand;
    Core::TCommand<CConstActionMTProxy> copyInfoCommand;
    Core::TCommand<CConstActionMTProxy> readEnabledCommand;
    Core::TCommand<CConstActionMTProxy> executeSourceCommand;
    // Created and destroyed on the source's thread.
    Core::ICommand* executingChangedListener = nullptr;
    Core::ICommand* enabledChangedListener = nullptr;
    Core::ICommand* infoChangedListener = nullptr;
    System::IThreadInvoker* const proxyInvoker;
    System::IThreadInvoker* const sourceInvoker;
    IConstAction* const source;
    Core::CEventProvider enabledChanged;
    Core::CEventProvider executingChanged;
    // Proxy thread.
    bool enabled = true;
    int executingCount = 0;
    // Source thread: set while the proxy runs the source, whose own executing events are then
    // not mirrored a second time.
    bool isExecutingFromProxy = false;
    // Guarded by lock.
    bool isUpdateEnabled = true;
    // Set by the source's thread, cleared by the reads that the proxy's thread waits for.
    std::atomic<bool> isInfoPending{false};
    std::atomic<bool> isEnabledPending{false};
    // Written on the source's thread while the proxy's thread waits for it.
    bool sourceEnabled = true;
    bool wasSourceExecuting = false;
    bool isConnected = false;
    System::CCriticalSection lock;
    // Declared last so that it goes first: its destruction cancels what is still posted, and
    // waits for a posted command that runs at that moment, before the members those commands
    // use are gone.
    System::CCancellableThreadInvoker proxyThread;
};

} // namespace Mirren::DataModel::Objects
