// The object of an ACTION_TRIGGER element: runs an action each time an event fires, when its
// condition allows, at once or posted to the model's thread, keeping a GUI gesture open around
// the run when one is open.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/DisconnectAndPause.h"

#include <cstdint>
#include <memory>

namespace Mirren::Core
{
class ICapture;
class IEventProvider;
template<class T>
class TIConstValue;
} // namespace Mirren::Core

namespace Mirren::DataModel::Objects
{
class IConstAction;
} // namespace Mirren::DataModel::Objects

namespace Mirren::System
{
class CCancellableThreadInvoker;
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::AppEngine
{

// Lives on the model's thread and takes no lock. A paused trigger remembers that its event fired
// and runs once on resume. Asynchronous runs are posted through an invoker of the trigger's own,
// so that Disconnect and destruction cancel those still pending: none runs on a gone trigger.
class CActionTrigger : public virtual DataModel::IDisconnectAndPause, public virtual Core::ICommand
{
public:
    // Both borrowed, null allowed: the model's invoker and the GUI capture of the host.
    CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* guiCapture);
    CActionTrigger(const CActionTrigger&) = delete;
    CActionTrigger& operator=(const CActionTrigger&) = delete;
    ~CActionTrigger() override;

    // Listens to provider (borrowed, null: none) instead of the previous source.
    void SetEventProvider(Core::IEventProvider* provider);
    void SetAction(DataModel::Objects::IConstAction* newAction) noexcept { action = newAction; }
    // A borrowed value: zero or NaN stops a run.
    void SetCondition(const Core::TIConstValue<double>* value) noexcept { condition = value; }
    void SetAsynchronous(bool isAsync) noexcept { isAsynchronous = isAsync; }

    // The event's listener: checks the condition, opens the capture bracket, runs or posts.
    void Execute() override;
    // Runs the action and closes one capture bracket; nothing but remembering while paused.
    void RunAction();
    // Resuming with an event remembered runs once, with the condition read again.
    void Pause(bool isPaused) override;
    // Stops listening, forgets the action, cancels pending runs and ends every capture the
    // trigger still holds open.
    void Disconnect() override;

    // Capture brackets opened and not yet closed.
    [[nodiscard]] int32_t GetCaptureCount() const noexcept { return captureCount; }

private:
    void EndOneCapture();

    Core::IEventProvider* source = nullptr;
    DataModel::Objects::IConstAction* action = nullptr;
    bool isPaused = false;
    bool isPending = false;
    bool isAsynchronous = false;
    System::IThreadInvoker* invoker;
    const Core::TIConstValue<double>* condition = nullptr;
    Core::ICapture* guiCapture;
    int32_t captureCount = 0;
    // Over invoker; null without one.
    std::unique_ptr<System::CCancellableThreadInvoker> poster;
};

} // namespace Mirren::AppEngine
