// The post-build command that starts a worker model: queued by the WORKER_MODEL element, it
// enables the worker's model on the worker's thread once the enclosing model is built and linked.
#pragma once

#include "Mirren/AppEngine/WorkerSkinModel.h"
#include "Mirren/Core/Command.h"

namespace Mirren::AppEngine
{

// Borrows the worker, which the enclosing model owns and which outlives the build.
class CWorkerModelPostBuildCommand final : public Core::TIReturnCommand<bool>
{
public:
    explicit CWorkerModelPostBuildCommand(CWorkerSkinModel* worker) noexcept : worker(worker) {}

    // Asks the worker to enable its model and returns at once; true in every case.
    bool Execute() override
    {
        if (worker != nullptr)
            worker->Enable();
        return true;
    }

private:
    CWorkerSkinModel* worker;
};

} // namespace Mirren::AppEngine
