// The multi-core group: each branch command runs as a scheduler task on the worker pool, with
// its own streams and input scratch, and the scheduler orders the tasks the owner made dependent;
// short blocks stay on the calling thread.
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"

#include "Mirren/Audio/DSP/FilterProcessCommand.h"
#include "Mirren/System/WorkerTasksScheduler.h"
#include "Mirren/System/WorkerThreadsPool.h"

namespace Mirren::Audio::DSP
{

class CMultiCoreFilterParallelizer::CFilterBranchData
{
public:
    // The branch's aligned outputs, as many as the group's branch streams.
    CDynamicAudioStreams streams;
    // The branch's mapped input changes: branches running at once never share a scratch.
    CFilterPropertiesVariations inputScratch;
    // The scheduler's; null until Initialize adds it.
    System::ScheduledWorkerTask* task = nullptr;
};

CMultiCoreFilterParallelizer::CMultiCoreFilterParallelizer(int32_t capacity,
                                                           System::CWorkerThreadsPool* pool)
    : CFilterParallelizer(capacity),
      pool(pool != nullptr ? pool : System::CWorkerThreadsPool::GetInstance()),
      scheduler(std::make_unique<System::CWorkerTasksScheduler>(this->pool))
{
}

CMultiCoreFilterParallelizer::CMultiCoreFilterParallelizer(
    const CMultiCoreFilterParallelizer& other)
    : IFilter(other), CFilterParallelizer(other), pool(other.pool),
      multiCoreEnabled(other.IsMultiCoreEnabled()),
      minParallelBlockSamples(other.minParallelBlockSamples),
      scheduler(std::make_unique<System::CWorkerTasksScheduler>(other.pool))
{
}

CMultiCoreFilterParallelizer::~CMultiCoreFilterParallelizer()
{
    scheduler.reset();
}

void CMultiCoreFilterParallelizer::ReplaceBranches()
{
    // The old tasks run the old commands over the old records: all go before anything new.
    scheduler = std::make_unique<System::CWorkerTasksScheduler>(pool);
    branchData.clear();
    branchData.reserve(static_cast<size_t>(GetFiltersCount()));
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
        branchData.push_back(std::make_unique<CFilterBranchData>());
}

void CMultiCoreFilterParallelizer::Initialize(double newSampleRate, const CFilterInitConfig& config)
{
    if (static_cast<int32_t>(branchData.size()) != GetFiltersCount())
        ReplaceBranches();
    CFilterParallelizer::Initialize(newSampleRate, config);
    const CDynamicAudioStreams& groupStreams = GetBranchStreams();
    for (int32_t index = 0; index < GetCommandCount(); ++index)
    {
        CFilterProcessCommand* command = GetCommand(index);
        if (command == nullptr)
            continue;
        CFilterBranchData& record = *branchData[static_cast<size_t>(index)];
        if (record.task == nullptr)
            record.task = scheduler->AddTask(command, false);
        // Every Initialize: the change list size may have changed.
        if (const IFilter* filter = GetFilter(index))
            record.inputScratch.Reserve(*filter, config.changeListSize);
        record.streams.SetCount(groupStreams.GetCount(), true);
        for (int channel = 0; channel < groupStreams.GetCount(); ++channel)
        {
            record.streams.GetVector()[channel].SetSamplesCount(
                groupStreams.GetAt(channel).GetSamplesCount(), true);
        }
    }
}

std::unique_ptr<CFilterParallelizer::CFilterProcessCommand>
CMultiCoreFilterParallelizer::CreateProcessCommand(int32_t branch)
{
    CFilterBranchData& record = *branchData[static_cast<size_t>(branch)];
    return std::make_unique<CFilterProcessCommand>(&GetItem(branch), &record.inputScratch,
                                                   &record.streams, true);
}

void CMultiCoreFilterParallelizer::Process(const CProcessContext& context) noexcept
{
    blockSamples = context.samplesCount;
    isSilentBlock = false;
    CFilterParallelizer::Process(context);
}

bool CMultiCoreFilterParallelizer::ProcessSilence(const CProcessContext& context) noexcept
{
    blockSamples = context.samplesCount;
    isSilentBlock = true;
    return CFilterParallelizer::ProcessSilence(context);
}

bool CMultiCoreFilterParallelizer::HasWork(int32_t branch) noexcept
{
    const CFilterProcessCommand* command = GetCommand(branch);
    if (command == nullptr || !command->IsActive() || !IsBranchAudible(branch))
        return false;
    // On silence, a branch whose last block produced nothing has nothing left to release.
    return !isSilentBlock || command->HasProduced();
}

bool CMultiCoreFilterParallelizer::RunBranchCommands() noexcept
{
    if (!IsMultiCoreEnabled() || blockSamples < minParallelBlockSamples)
        return false;
    // Branches without work (inactive, fully bypassed, silent) only pass their changes on: the
    // calling thread does that, and a worker is woken only for branches with audio to make.
    int32_t workingCount = 0;
    for (int32_t index = 0; index < GetCommandCount(); ++index)
    {
        const bool hasWork = HasWork(index);
        System::CWorkerTasksScheduler::SetInline(GetTask(index), !hasWork);
        workingCount += hasWork ? 1 : 0;
    }
    // One branch with work runs as fast on the calling thread, without a wake.
    if (workingCount < 2)
        return false;
    (void)scheduler->Run();
    return true;
}

System::ScheduledWorkerTask* CMultiCoreFilterParallelizer::GetTask(int32_t branch) const noexcept
{
    if (branch < 0 || branch >= static_cast<int32_t>(branchData.size()))
        return nullptr;
    return branchData[static_cast<size_t>(branch)]->task;
}

bool CMultiCoreFilterParallelizer::AddBranchDependency(int32_t before, int32_t after)
{
    System::ScheduledWorkerTask* const first = GetTask(before);
    System::ScheduledWorkerTask* const second = GetTask(after);
    if (first == nullptr || second == nullptr)
        return false;
    return scheduler->AddDependency(first, second);
}

void CMultiCoreFilterParallelizer::ClearBranchDependencies()
{
    scheduler->ClearDependencies();
}

} // namespace Mirren::Audio::DSP
