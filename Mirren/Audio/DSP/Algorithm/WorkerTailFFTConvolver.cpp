// The far tail stage of the two-stage convolver as a waitable worker pool task.
#include "Mirren/Audio/DSP/Algorithm/WorkerTailFFTConvolver.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

namespace Mirren::Audio::DSP::Algorithm
{

CWorkerTailFFTConvolver::CWorkerTailFFTConvolver(System::CWorkerThreadsPool& pool)
{
    tailTask.reset(pool.AddWaitableTask(
        new Core::TCommand<CWorkerTailFFTConvolver>(this, &CWorkerTailFFTConvolver::RunTailBlock),
        true));
}

CWorkerTailFFTConvolver::~CWorkerTailFFTConvolver()
{
    WaitForTailProcessing();
}

void CWorkerTailFFTConvolver::RunTailBlock()
{
    ProcessTailBlock();
}

void CWorkerTailFFTConvolver::StartTailProcessing() noexcept
{
    isTailRunning = true;
    static_cast<void>(tailTask->Trigger());
}

void CWorkerTailFFTConvolver::WaitForTailProcessing() noexcept
{
    if (!isTailRunning)
        return;
    static_cast<void>(tailTask->RunIfPending());
    tailTask->Wait();
    isTailRunning = false;
}

} // namespace Mirren::Audio::DSP::Algorithm
