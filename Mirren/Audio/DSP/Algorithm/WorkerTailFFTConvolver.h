// The two-stage convolver with its far tail stage run as a task of a worker pool, so that the
// audio thread pays only for the head and near tail stages.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/TwoStageFFTConvolver.h"

#include <memory>

namespace Mirren::System
{
class CWorkerThreadsPool;
class IWaitablePoolWorkerTask;
} // namespace Mirren::System

namespace Mirren::Audio::DSP::Algorithm
{

// Each completed tail block triggers one run of the far tail stage on the pool; the next tail
// block, one tail block of audio later, needs that run's results. When no worker has claimed the
// run by then, the audio thread runs it itself; when a worker is still running it, the audio
// thread spins until it ends and never sleeps. Init, Reset, ClearState, CopyFrom and destruction
// finish a running tail block first the same way. One audio thread drives the engine.
class CWorkerTailFFTConvolver : public fftconvolver::TwoStageFFTConvolver
{
public:
    // Not RT: registers the far tail task with pool, which must outlive this engine.
    explicit CWorkerTailFFTConvolver(System::CWorkerThreadsPool& pool);
    // Not RT: waits for a running tail block, then withdraws the task.
    ~CWorkerTailFFTConvolver() override;

protected:
    void StartTailProcessing() noexcept override;
    void WaitForTailProcessing() noexcept override;

private:
    // On a worker, or on the audio thread when it takes the run back.
    void RunTailBlock();

    std::unique_ptr<System::IWaitablePoolWorkerTask> tailTask;
    // Set by the audio thread when it triggers a run, cleared when it has waited for it.
    bool isTailRunning = false;
};

} // namespace Mirren::Audio::DSP::Algorithm
