// Waiting for a background worker's runs.
#include "Mirren/Audio/DSP/Filters/WorkerRuns.h"

#include "Mirren/System/WorkerTask.h"

namespace Mirren::Audio::DSP::Filters
{

CWorkerRuns::CRun::CRun(CWorkerRuns& runs) : runs(runs), lock(runs.runMutex) {}

CWorkerRuns::CRun::~CRun()
{
    lock.unlock();
    {
        const std::lock_guard<std::mutex> guard(runs.mutex);
        ++runs.finishedRuns;
    }
    runs.finished.notify_all();
}

void CWorkerRuns::WaitForFreshRun(System::IPoolWorkerTask* worker)
{
    if (worker == nullptr)
        return;
    // The first run may have started before the call; the second cannot have.
    WaitForOneRun(*worker);
    WaitForOneRun(*worker);
}

void CWorkerRuns::WaitForOneRun(System::IPoolWorkerTask& worker)
{
    uint64_t runs = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        runs = finishedRuns;
    }
    static_cast<void>(worker.Trigger());
    static_cast<void>(worker.RunIfPending());
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this, runs] { return finishedRuns > runs; });
}

} // namespace Mirren::Audio::DSP::Filters
