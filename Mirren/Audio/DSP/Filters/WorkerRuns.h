// A count of a background worker's finished runs, so that a thread that processes no audio
// (a test, an offline render) can wait until everything handed over so far was handled.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Mirren::System
{
class IPoolWorkerTask;
}

namespace Mirren::Audio::DSP::Filters
{

// Every run of the worker holds a CRun for its whole length; WaitForFreshRun may be called
// from any other thread.
class CWorkerRuns
{
public:
    // Serialises the runs, also a run taken back by a waiting thread while a worker still runs
    // the previous one, and counts the run as finished when it ends.
    class CRun
    {
    public:
        explicit CRun(CWorkerRuns& runs);
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;
        ~CRun();

    private:
        CWorkerRuns& runs;
        std::unique_lock<std::mutex> lock;
    };

    // Not RT: triggers the worker and returns once a run that started after the call has
    // finished. A run that no thread has claimed is taken back and run here, so that this also
    // completes on a pool that leaves its tasks to their owners. Nothing for a null worker.
    void WaitForFreshRun(System::IPoolWorkerTask* worker);

    // Not RT: keeps runs out (waiting for one in progress) while the caller reads what they
    // write, as a copy of the owner does. Counts as no run.
    [[nodiscard]] std::unique_lock<std::mutex> HoldRuns()
    {
        return std::unique_lock<std::mutex>(runMutex);
    }

private:
    void WaitForOneRun(System::IPoolWorkerTask& worker);

    std::mutex runMutex;
    std::mutex mutex;
    std::condition_variable finished;
    // Guarded by mutex.
    uint64_t finishedRuns = 0;
};

} // namespace Mirren::Audio::DSP::Filters
