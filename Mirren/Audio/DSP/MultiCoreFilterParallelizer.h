// A parallel group whose branches run as tasks on a worker pool, some after others when the owner
// says one branch depends on another, while the calling thread takes part and then spins for the
// branches workers still run; blocks too short to gain from it, and branches with nothing to do,
// run on the calling thread alone.
#pragma once

#include "Mirren/Audio/DSP/FilterParallelizer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::System
{
class CWorkerThreadsPool;
class CWorkerTasksScheduler;
class ScheduledWorkerTask;
} // namespace Mirren::System

namespace Mirren::Audio::DSP
{

// Every branch has its own output streams and input scratch, so branches running at once share
// nothing they write; the summing and the group output stay on the calling thread, in branch
// order, so the result is the sequential group's sample for sample. Initialize creates one task
// per branch; dependencies are declared after it (ClearBranchDependencies, then
// AddBranchDependency per pair) and stay until cleared or until the sub-filter count changes. The
// pool is borrowed and must outlive the group.
class CMultiCoreFilterParallelizer : public CFilterParallelizer
{
public:
    // One branch's own work state; defined with the group's code.
    class CFilterBranchData;

    // Blocks shorter than this run their branches one after the other on the calling thread:
    // below it, waking workers and finishing their branches costs more than they save. From
    // bench/Mirren/Audio/DSP/ParallelGroupBench (8 branches of 24 biquad sections on two
    // channels, the process-wide pool of 7 workers on 8 processors): multi-core time over
    // sequential time with every block on the pool, crossover / ratio benchmark, with other
    // builds loading the machine and then with less load:
    //   64 samples 1.94 / 1.76 and 1.88 / 1.01,   128 samples 0.94 / 1.15 and 1.04 / 1.14,
    //   256 samples 0.63 / 0.78 and 0.65 / 0.72,  512 samples 0.46 / 0.49 and 0.47 / 0.45,
    //   1024 samples 0.36 / 0.40 and 0.37 / 0.33.
    // At 128 the pool lost in three of the four; from 256 on it won in every run.
    static constexpr int32_t kDefaultMinParallelBlockSamples = 256;

    // A null pool means the process-wide audio pool.
    CMultiCoreFilterParallelizer(int32_t capacity, System::CWorkerThreadsPool* pool);
    // Not RT. Clones the sub-filters, copies the multi-core flag and runs on the same pool; the
    // copy has no tasks or dependencies until its own Initialize.
    CMultiCoreFilterParallelizer(const CMultiCoreFilterParallelizer& other);
    CMultiCoreFilterParallelizer& operator=(const CMultiCoreFilterParallelizer&) = delete;
    // The tasks are withdrawn from the pool before anything they use goes.
    ~CMultiCoreFilterParallelizer() override;

    // RT: written by the owner between blocks; read once per block. False runs the branches one
    // after the other on the calling thread, with the same result.
    void SetMultiCoreEnabled(bool enabled) noexcept
    {
        multiCoreEnabled.store(enabled, std::memory_order_relaxed);
    }
    [[nodiscard]] bool IsMultiCoreEnabled() const noexcept
    {
        return multiCoreEnabled.load(std::memory_order_relaxed);
    }
    // RT (between blocks, from the owner's thread): blocks of fewer samples run on the calling
    // thread even with multi-core enabled; 0 sends every block to the pool. The default is
    // kDefaultMinParallelBlockSamples; a negative count is read as 0. Copied with the group.
    void SetMinParallelBlockSamples(int32_t samples) noexcept
    {
        minParallelBlockSamples = samples > 0 ? samples : 0;
    }
    [[nodiscard]] int32_t GetMinParallelBlockSamples() const noexcept
    {
        return minParallelBlockSamples;
    }

    // RT (between blocks): allocates nothing. Branch after starts only once branch before has
    // finished. False, changing nothing, for an index without a task (before Initialize, the
    // summing index, out of range) or a dependency that would close a cycle.
    bool AddBranchDependency(int32_t before, int32_t after);
    // RT (between blocks): every branch may start at once again.
    void ClearBranchDependencies();

    [[nodiscard]] System::CWorkerThreadsPool* GetWorkerThreadsPool() const noexcept { return pool; }

    [[nodiscard]] IFilter* Clone() const override
    {
        return new CMultiCoreFilterParallelizer(*this);
    }
    // Not RT. A change of the sub-filter count replaces every command, task and branch record
    // (and drops the dependencies); otherwise the tasks and dependencies are kept.
    void Initialize(double newSampleRate, const CFilterInitConfig& config) override;
    // RT: as the group's, on the pool when the block is long enough (see
    // SetMinParallelBlockSamples).
    void Process(const CProcessContext& context) noexcept override;
    // RT: as the group's, on the pool when the block is long enough.
    bool ProcessSilence(const CProcessContext& context) noexcept override;

protected:
    [[nodiscard]] std::unique_ptr<CFilterProcessCommand>
    CreateProcessCommand(int32_t branch) override;
    [[nodiscard]] bool RunBranchCommands() noexcept override;

private:
    void ReplaceBranches();
    // RT, before the block's branches run: whether the branch has audio to make this block
    // (active, not fully bypassed, and on silence still releasing what it produced).
    [[nodiscard]] bool HasWork(int32_t branch) noexcept;
    [[nodiscard]] System::ScheduledWorkerTask* GetTask(int32_t branch) const noexcept;

    System::CWorkerThreadsPool* const pool;
    // Atomic only so that an owner switching it from another thread is not a data race; the
    // block reads it once.
    std::atomic<bool> multiCoreEnabled{true};
    int32_t minParallelBlockSamples = kDefaultMinParallelBlockSamples;
    // The length of the block being processed, which decides where its branches run.
    int32_t blockSamples = 0;
    // Whether the block being processed is the silence variant.
    bool isSilentBlock = false;
    // One per sub-filter index; kept at stable addresses, since commands point into them.
    std::vector<std::unique_ptr<CFilterBranchData>> branchData;
    // Declared last so that it goes first: its tasks run commands that use the branch data.
    std::unique_ptr<System::CWorkerTasksScheduler> scheduler;
};

} // namespace Mirren::Audio::DSP
