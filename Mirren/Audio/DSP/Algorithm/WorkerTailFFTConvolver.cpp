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
    // Never a sleep: a run no worker has claimed yet runs here; one a worker runs is spun for,
    // and it has had a whole tail block of audio time to get ahead.
    static_cast<void>(tailTask->FinishRun());
    isTailRunning = false;
}

} // namespace Mirren::Audio::DSP::Algorithm
