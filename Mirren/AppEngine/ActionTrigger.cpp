// The action trigger: its condition, capture bracket, pause memory and cancellable posted runs.
#include "Mirren/AppEngine/ActionTrigger.h"

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/System/CancellableThreadInvoker.h"

#include <cmath>

namespace Mirren::AppEngine
{

// Handles an event in two stages. Execute filters it by pause state and condition, opens a capture
// bracket if a gesture is open, then calls RunAction directly or posts it. RunAction runs the
// action and closes one bracket, with captureCount carrying the open brackets between the two.
CActionTrigger::CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* guiCapture)
    : invoker(invoker), guiCapture(guiCapture)
{
    if (invoker != nullptr)
        poster = std::make_unique<System::CCancellableThreadInvoker>(invoker);
}

// The invoker goes first: it cancels the runs still pending.
CActionTrigger::~CActionTrigger()
{
    poster.reset();
    SetEventProvider(nullptr);
}

void CActionTrigger::SetEventProvider(Core::IEventProvider* provider)
{
    // The old source is left before the pointer is overwritten, or it would go on calling this
    // trigger.
    if (source != nullptr)
        source->RemoveListener(static_cast<Core::ICommand&>(*this));
    source = provider;
    if (source != nullptr)
        source->AddListener(static_cast<Core::ICommand&>(*this));
}

void CActionTrigger::Execute()
{
    if (isPaused)
    {
        // A flag, not a counter: three events during a pause give one run on resume.
        isPending = true;
        return;
    }
    if (condition != nullptr)
    {
        const double value = condition->GetValue();
        // NaN compares unequal to 0.0, so it needs its own test; 0.5 or -1 lets the run through.
        if (value == 0.0 || std::isnan(value))
            return;
    }
    if (guiCapture != nullptr && guiCapture->IsCaptured())
    {
        ++captureCount;
        guiCapture->BeginCapture();
    }
    if (isAsynchronous && poster != nullptr)
    {
        auto* const run = new Core::TCommand<CActionTrigger>(this, &CActionTrigger::RunAction);
        if (poster->Post(run, true))
            return;
        // A refused post leaves the command with the caller.
        delete run;
        // No run will come to close the bracket opened above, so it is closed here.
        if (guiCapture != nullptr && guiCapture->IsCaptured() && captureCount > 0)
            EndOneCapture();
        return;
    }
    RunAction();
}

void CActionTrigger::RunAction()
{
    // A posted run can arrive after the trigger was paused.
    if (isPaused)
    {
        isPending = true;
        return;
    }
    if (action != nullptr)
        static_cast<Core::ICommand*>(action)->Execute();
    if (guiCapture != nullptr && captureCount > 0)
        EndOneCapture();
}

void CActionTrigger::Pause(bool paused)
{
    if (paused == isPaused)
        return;
    isPaused = paused;
    if (!paused && isPending)
    {
        // Cleared before Execute, so an event remembered during that run is not lost.
        isPending = false;
        Execute();
    }
}

void CActionTrigger::Disconnect()
{
    SetEventProvider(nullptr);
    action = nullptr;
    // Replacing the poster destroys the old one and its pending runs, while the trigger can still
    // post later.
    if (poster != nullptr)
        poster = std::make_unique<System::CCancellableThreadInvoker>(invoker);
    // Cancelled runs can no longer close their brackets: a count of 2 gives two EndCapture calls
    // here.
    while (guiCapture != nullptr && captureCount > 0)
        EndOneCapture();
}

void CActionTrigger::EndOneCapture()
{
    // Callers check guiCapture and a count above zero first.
    --captureCount;
    guiCapture->EndCapture();
}

} // namespace Mirren::AppEngine
