// What a snapshot read costs the processing side, free and while a writer holds the group lock
// (idle, or cloning a slow curve), each as a ratio to an uncontended atomic load measured in the
// same run: a read that waited for the lock would show the writer's hold time in its ratio.
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactory.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/System/CriticalSection.h"

#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <string>
#include <thread>

namespace
{

using Mirren::Audio::Plugin::TMTRefCountCaptureObjectFactory;
using Mirren::DataModel::Objects::CCurveInfo;
using Mirren::DataModel::Objects::IConstCurveInfo;
using Mirren::Math::CConstantFunction;
using Mirren::Math::IFunction;

using CCurveFactory =
    TMTRefCountCaptureObjectFactory<const IFunction&, IConstCurveInfo, CCurveInfo>;

// Long next to a read, short enough that a read that waits for it still finishes the run.
constexpr auto kSlowCloneTime = std::chrono::microseconds(200);
// A contended read within this factor of the free one counts as not waiting.
constexpr double kMaxContendedFactor = 4.0;

const char* const kReference = "AtomicLoad";
const char* const kFree = "TakeSnapshotFree";
const char* const kLockHeld = "TakeSnapshotWhileLockHeld";
const char* const kSlowClone = "TakeSnapshotWhileSlowClone";

// A curve whose cloning keeps its thread busy for kSlowCloneTime, as a large curve would.
class CSlowCurve final : public CConstantFunction
{
public:
    using CConstantFunction::CConstantFunction;

    [[nodiscard]] IFunction* Clone() const override
    {
        const auto end = std::chrono::steady_clock::now() + kSlowCloneTime;
        while (std::chrono::steady_clock::now() < end)
        {
        }
        return CConstantFunction::Clone();
    }
};

enum class EWriter
{
    None,
    HoldsLock,
    ClonesSlowly,
};

// A factory with a published slow curve under a group lock, and a writer thread that keeps that
// lock for the whole measurement in the chosen way.
class CSetup
{
public:
    explicit CSetup(EWriter writing)
    {
        factory.SetLock(&groupLock);
        factory.AdoptValue(new CSlowCurve(1.0));
        if (writing == EWriter::None)
            return;
        std::latch started(1);
        writer = std::thread(
            [this, writing, &started]
            {
                if (writing == EWriter::HoldsLock)
                {
                    factory.Lock();
                    started.count_down();
                    while (isRunning.load())
                        std::this_thread::yield();
                    factory.Unlock();
                    return;
                }
                started.count_down();
                while (isRunning.load())
                    delete factory.CreateValue();
            });
        started.wait();
    }
    CSetup(const CSetup&) = delete;
    CSetup& operator=(const CSetup&) = delete;
    ~CSetup()
    {
        isRunning.store(false);
        if (writer.joinable())
            writer.join();
    }

    Mirren::System::CCriticalSection groupLock;
    CCurveFactory factory;

private:
    std::atomic<bool> isRunning{true};
    std::thread writer;
};

void AtomicLoad(benchmark::State& state)
{
    int target = 0;
    const std::atomic<int*> pointer{&target};
    for (auto _ : state)
        benchmark::DoNotOptimize(pointer.load());
}

void TakeSnapshot(benchmark::State& state, EWriter writing)
{
    CSetup setup(writing);
    for (auto _ : state)
    {
        const CCurveFactory::Snapshot snapshot = setup.factory.TakeSnapshot();
        benchmark::DoNotOptimize(snapshot.GetItem());
    }
}

BENCHMARK(AtomicLoad)->Name(kReference);
BENCHMARK_CAPTURE(TakeSnapshot, free, EWriter::None)->Name(kFree);
BENCHMARK_CAPTURE(TakeSnapshot, lock, EWriter::HoldsLock)->Name(kLockHeld);
BENCHMARK_CAPTURE(TakeSnapshot, clone, EWriter::ClonesSlowly)->Name(kSlowClone);

// Ratios to the reference, then the contended ones to the free one; false when a contended read
// is more than kMaxContendedFactor times the free one.
bool PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double reference = reporter.GetTime(kReference);
    const double free = reporter.GetTime(kFree);
    if (reference <= 0.0 || free <= 0.0)
        return true;
    std::printf("\nRatios to %s (%.3f ns):\n", kReference, reference);
    bool isWithinFactor = true;
    for (const char* name : {kFree, kLockHeld, kSlowClone})
    {
        const double time = reporter.GetTime(name);
        if (time <= 0.0)
            continue;
        const double ratio = time / reference;
        const double factor = time / free;
        std::printf("  %-28s %8.2f  (%.2f x free)\n", name, ratio, factor);
        isWithinFactor = isWithinFactor && factor <= kMaxContendedFactor;
    }
    std::printf("Contended reads within %.1f x free: %s\n", kMaxContendedFactor,
                isWithinFactor ? "yes" : "NO");
    return isWithinFactor;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
