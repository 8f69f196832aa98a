// What a trigger costs the audio thread, free and while a worker runs slow work or another thread
// holds the pool's locks, each as a ratio to an uncontended atomic load measured in the same run:
// a trigger that waited for a worker or a lock would show that wait in its ratio.
#include "Mirren/System/WorkerThreadsPool.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/WorkerTask.h"

#include "bench/Support/RatioReport.h"
#include "tests/Mirren/System/WorkerThreadsPoolTestAccess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <string>
#include <thread>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CWorkerThreadsPool;
using Mirren::System::CWorkerThreadsPoolTestAccess;
using Mirren::System::IPoolWorkerTask;

// Long next to a trigger: a trigger that waited for it would be hundreds of times slower.
constexpr auto kSlowWorkTime = std::chrono::microseconds(200);
// A contended trigger within this factor of the free one counts as not waiting.
constexpr double kMaxContendedFactor = 4.0;
// Two workers: one may be held in slow work while the other sleeps.
constexpr int kWorkerCount = 2;
constexpr float kWorkerPriority = Mirren::System::kBackgroundPoolPriority;

const char* const kReference = "AtomicLoad";
const char* const kFree = "TriggerFree";
const char* const kSlowWork = "TriggerWhileSlowWork";
const char* const kLocksHeld = "TriggerWhileLocksHeld";

class CEmptyCommand final : public ICommand
{
public:
    void Execute() override {}
};

// Keeps its worker busy for kSlowWorkTime, as a heavy task would.
class CSlowCommand final : public ICommand
{
public:
    void Execute() override
    {
        const auto end = std::chrono::steady_clock::now() + kSlowWorkTime;
        while (std::chrono::steady_clock::now() < end)
        {
        }
    }
};

enum class EContender
{
    None,
    SlowWork,
    HoldsLocks,
};

// A pool with the measured task, and a contender thread that, for the whole measurement, keeps
// re-triggering a slow task or holds the pool's locks.
class CSetup
{
public:
    explicit CSetup(EContender contending)
    {
        measured.reset(pool.AddTask(&emptyCommand, false));
        slow.reset(pool.AddTask(&slowCommand, false));
        if (contending == EContender::None)
            return;
        std::latch started(1);
        contender = std::thread(
            [this, contending, &started]
            {
                if (contending == EContender::HoldsLocks)
                {
                    CWorkerThreadsPoolTestAccess::LockInternals(pool);
                    started.count_down();
                    while (isRunning.load())
                        std::this_thread::yield();
                    CWorkerThreadsPoolTestAccess::UnlockInternals(pool);
                    return;
                }
                started.count_down();
                while (isRunning.load())
                {
                    static_cast<void>(slow->Trigger());
                    std::this_thread::yield();
                }
            });
        started.wait();
    }
    CSetup(const CSetup&) = delete;
    CSetup& operator=(const CSetup&) = delete;
    ~CSetup()
    {
        isRunning.store(false);
        if (contender.joinable())
            contender.join();
    }

    CWorkerThreadsPool pool{kWorkerCount, kWorkerPriority};
    CEmptyCommand emptyCommand;
    CSlowCommand slowCommand;
    std::unique_ptr<IPoolWorkerTask> measured;
    std::unique_ptr<IPoolWorkerTask> slow;

private:
    std::atomic<bool> isRunning{true};
    std::thread contender;
};

void AtomicLoad(benchmark::State& state)
{
    int target = 0;
    const std::atomic<int*> pointer{&target};
    for (auto _ : state)
        benchmark::DoNotOptimize(pointer.load());
}

// Each trigger is taken back at once, as the audio thread does when no worker got to it first,
// so that every trigger makes the task pending and wakes a worker.
void Trigger(benchmark::State& state, EContender contending)
{
    CSetup setup(contending);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(setup.measured->Trigger());
        benchmark::DoNotOptimize(setup.measured->RunIfPending());
    }
}

BENCHMARK(AtomicLoad)->Name(kReference);
BENCHMARK_CAPTURE(Trigger, free, EContender::None)->Name(kFree);
BENCHMARK_CAPTURE(Trigger, slow, EContender::SlowWork)->Name(kSlowWork);
BENCHMARK_CAPTURE(Trigger, locks, EContender::HoldsLocks)->Name(kLocksHeld);

// The ratio line, then each contended trigger against the free one; false when a contended
// trigger is more than kMaxContendedFactor times the free one.
bool PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double reference = reporter.GetTime(kReference);
    const double free = reporter.GetTime(kFree);
    if (reference <= 0.0 || free <= 0.0)
        return true;
    const double slowWork = reporter.GetTime(kSlowWork);
    const double locksHeld = reporter.GetTime(kLocksHeld);
    std::printf("\nTrigger/atomic-load ratio: free %.1f, contended %.1f (slow work), "
                "%.1f (locks held)\n",
                free / reference, slowWork / reference, locksHeld / reference);
    bool isWithinFactor = true;
    for (const double contended : {slowWork, locksHeld})
    {
        if (contended > 0.0)
            isWithinFactor = isWithinFactor && contended / free <= kMaxContendedFactor;
    }
    std::printf("Contended triggers within %.1f x free: %s\n", kMaxContendedFactor,
                isWithinFactor ? "yes" : "NO");
    return isWithinFactor;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
