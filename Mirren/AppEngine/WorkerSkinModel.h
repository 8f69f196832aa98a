// A skin model that runs on a thread of its own: the objects of a worker model file live there
// (timers, formulas, links, scripts), and the skin's own model reaches the ones the worker exposes
// through thread proxies.
#pragma once

#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/System/MessageLoop.h"

namespace Mirren::AppEngine
{

// Made, filled, started, enabled, disconnected and destroyed by the thread of the model that
// holds it (usually the GUI thread), which owns it as a connection. The model runs on the loop's
// thread once enabled: its timer provider and invoker are the loop's. While the loop idles
// (before Enable), the creator fills the model directly.
class CWorkerSkinModel : public virtual Core::IDisconnect
{
public:
    // The loop is built stopped, the model empty and disabled.
    CWorkerSkinModel();
    CWorkerSkinModel(const CWorkerSkinModel&) = delete;
    CWorkerSkinModel& operator=(const CWorkerSkinModel&) = delete;
    // Stops the loop (waiting for its thread unless called on it), then destroys the model on
    // the calling thread: nothing of the model runs on the loop's thread any more.
    ~CWorkerSkinModel() override;

    // Starts the loop's thread with the default priority. False when it runs already or could
    // not be started.
    [[nodiscard]] bool Start();
    // Asks the loop to enable the model and returns at once.
    void Enable();
    // Disables the model on the loop's thread and returns once that has run; from a command
    // running on the loop's thread the model is disabled at once. Nothing when the loop does not
    // run.
    void Disconnect() override;

    [[nodiscard]] CSkinModel& GetModel() noexcept { return model; }

private:
    void EnableModel();
    void DisableModel();

    System::CMessageLoop loop;
    CSkinModel model;
    Core::TCommand<CWorkerSkinModel> enableCommand;
    Core::TCommand<CWorkerSkinModel> disableCommand;
};

} // namespace Mirren::AppEngine
