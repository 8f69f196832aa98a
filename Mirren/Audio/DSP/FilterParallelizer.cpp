// The parallel group's block: branch commands run (here or elsewhere), then, on the calling
// thread and in branch order, each branch's aligned output is added into the sum, which becomes
// the group output. Also the group's latency, tail and spill-over over its branches.
#include "Mirren/Audio/DSP/FilterParallelizer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/BranchesSummer.h"
#include "Mirren/Audio/DSP/EmptyStream.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterProcessCommand.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

// Runs sub-filters side by side on the same input and adds their results, either directly or
// through one designated summing sub-filter. Initialize sizes the work streams and prepares one
// command per branch. Each block then clears the sum, points the commands at the block, executes
// them, adds their outputs in index order and copies the sum out last. Branches may share one set
// of output streams, so each result has to be summed before the next command executes. Silent
// blocks take the same path, with a flag recording whether anything was produced.
constexpr int32_t kDefaultBlockSamples = 256;

void SizeStreams(CDynamicAudioStreams& streams, int32_t count, int32_t samples)
{
    streams.SetCount(count, true);
    for (int index = 0; index < streams.GetCount(); ++index)
        streams.GetVector()[index].SetSamplesCount(samples, true);
}

} // namespace

CFilterParallelizer::CFilterParallelizer(int32_t capacity) : CAggregateFilter(capacity) {}

// Only the configuration is taken over. Commands hold pointers to the items of the group that
// created them, so they are not copied; Initialize builds them for this group.
CFilterParallelizer::CFilterParallelizer(const CFilterParallelizer& other)
    : IFilter(other), CAggregateFilter(other), summingFilterIndex(other.summingFilterIndex),
      workChannelCount(other.workChannelCount), sumChannelCount(other.sumChannelCount),
      activeBranchCount(other.activeBranchCount)
{
}

// The commands go before the items they point into (the aggregate's members).
CFilterParallelizer::~CFilterParallelizer() = default;

// The summing filter lives in the same list as the branches and is told apart only by its index,
// which is why the loops over branches skip that index. A failed add returns a negative index and
// leaves the earlier choice in force.
int32_t CFilterParallelizer::AddSummingFilter(IFilter* filter, bool takeOwnership)
{
    const int32_t index = AddFilter(filter, takeOwnership);
    if (index >= 0)
        summingFilterIndex = index;
    return index;
}

// A negative count means all filters, including ones added later; a stored number does not grow
// with the list. Filters that drop out of the active range are reset, so they hold no old state
// when they are activated again. With 4 filters all active, a count of 2 resets 2 and 3 (except
// the summing filter) and stores 2; a count of 9 resets nothing and stores 4.
void CFilterParallelizer::SetActiveBranchCount(int32_t count) noexcept
{
    if (count < 0)
    {
        activeBranchCount = -1;
        return;
    }
    // Read before activeBranchCount is overwritten, because the loop needs the range that was
    // active until now.
    const int32_t previousEnd = GetActiveEnd();
    for (int32_t index = count; index < previousEnd; ++index)
    {
        if (index == summingFilterIndex)
            continue;
        if (IFilter* filter = GetFilter(index))
            filter->Reset();
    }
    activeBranchCount = std::min(GetFiltersCount(), count);
}

int32_t CFilterParallelizer::GetActiveEnd() const noexcept
{
    return activeBranchCount < 0 ? GetFiltersCount() : activeBranchCount;
}

bool CFilterParallelizer::IsSummingIndexValid() const noexcept
{
    return summingFilterIndex >= 0 && summingFilterIndex < GetFiltersCount();
}

// The marker is a context with a count of -1 and no streams, changes, MIDI or transport. A count
// of -1 with any of these pointers set is not a marker.
bool CFilterParallelizer::IsBlockStartMarker(const CProcessContext& context) noexcept
{
    return context.samplesCount == -1 && context.inputs == nullptr && context.outputs == nullptr &&
           context.inputChanges == nullptr && context.midiInput == nullptr &&
           context.midiOutput == nullptr && context.transport == nullptr;
}

// Null for an index out of range and also for the summing filter's slot, which has no command, so
// callers that walk the indices test the result.
CFilterParallelizer::CFilterProcessCommand*
CFilterParallelizer::GetCommand(int32_t index) const noexcept
{
    if (index < 0 || index >= GetCommandCount())
        return nullptr;
    return commands[static_cast<size_t>(index)].get();
}

std::unique_ptr<CFilterParallelizer::CFilterProcessCommand>
CFilterParallelizer::CreateProcessCommand(int32_t branch)
{
    // Every branch writes the same streams, one after the other.
    return std::make_unique<CFilterProcessCommand>(&GetItem(branch), &branchInputScratch,
                                                   &branchStreams, false);
}

// Without a bypass manager a branch cannot be bypassed and is audible. With one, it stays audible
// until the bypass is complete, so a branch that is still fading is summed.
bool CFilterParallelizer::IsBranchAudible(int32_t branch) noexcept
{
    const CItemRun& run = GetItemRun(branch);
    return run.bypassManager == nullptr || !run.bypassManager->IsFullyBypassed();
}

// Keeps command indices equal to filter indices by leaving the summing filter's entry null instead
// of closing the gap.
void CFilterParallelizer::CreateCommands()
{
    commands.clear();
    commands.resize(static_cast<size_t>(GetFiltersCount()));
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
    {
        if (index != summingFilterIndex)
            commands[static_cast<size_t>(index)] = CreateProcessCommand(index);
    }
}

// Setting sumSamples to -1 makes the next block set the length of every sum stream again. The null
// entries and the raised revision likewise stop branches from relying on input views made before
// the resize.
void CFilterParallelizer::SizeWorkBuffers(int32_t blockLength)
{
    SizeStreams(branchStreams, workChannelCount, blockLength);
    SizeStreams(sumStreams, sumChannelCount, blockLength);
    sumSamples = -1;
    summingInputs.Reserve(workChannelCount);
    blockInputs.assign(static_cast<size_t>(std::max(workChannelCount, 0)), nullptr);
    ++blockInputsRevision;
}

void CFilterParallelizer::Initialize(double newSampleRate, const CFilterInitConfig& config)
{
    // A bypassed branch adds silence, not a second copy of the group's input; set before the
    // managers are initialised, so that they size no dry delay lines.
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
    {
        CFilterItem& item = GetItem(index);
        if (index != summingFilterIndex && item.bypassManager != nullptr)
            item.bypassManager->SetSilentDryPath(true);
    }
    // The aggregate goes first: the channel counts and item runs read below describe the
    // sub-filters as initialised.
    CAggregateFilter::Initialize(newSampleRate, config);
    int32_t groupInputs = 0;
    int32_t groupOutputs = 0;
    GetFilterChannels(this, groupInputs, groupOutputs);
    workChannelCount = GetWidestChannelCount();
    int32_t summingInputCount = 0;
    int32_t summingOutputCount = 0;
    if (IsSummingIndexValid())
        GetFilterChannels(GetFilter(summingFilterIndex), summingInputCount, summingOutputCount);
    // The sum must hold whichever is wider, the group's output or the summing filter's: 2 group
    // outputs and 6 summing outputs give 6 sum channels.
    sumChannelCount = std::max(groupOutputs, summingOutputCount);
    // A negative maxBlockSize means that none was given, and the streams are then sized for 256
    // samples; 0 is taken as it is.
    SizeWorkBuffers(config.maxBlockSize < 0 ? kDefaultBlockSamples : config.maxBlockSize);
    if (GetCommandCount() != GetFiltersCount())
        CreateCommands();
    for (int32_t index = 0; index < GetCommandCount(); ++index)
    {
        if (CFilterProcessCommand* command = GetCommand(index))
            command->Prepare(workChannelCount, groupOutputs, newSampleRate, GetItemRun(index),
                             branchBlock);
    }
    // Has to follow the creation of the commands, since it sizes its arrays from them and asks
    // each one whether it owns its output streams.
    FindBranchesSummer();
    outputProduced = false;
    // The plan covers every branch, active or not, but not the summing filter, whose latency
    // GetLatency adds separately.
    keptLatency.StartPlan();
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
    {
        if (index != summingFilterIndex)
            keptLatency.AddToPlan(GetFilter(index));
    }
    keptLatency.FinishPlan(GetFiltersCount());
}

// Decides whether the summing filter can take all branches in one call. branchesSummer stays null,
// which selects the call per branch, unless every condition below holds and the filter implements
// IBranchesSummer. The two arrays are sized here so that a block only writes into them.
void CFilterParallelizer::FindBranchesSummer()
{
    branchesSummer = nullptr;
    summedCommands.assign(commands.size(), nullptr);
    summedOutputs.assign(commands.size(), nullptr);
    // A bypass switch would fade the sum; branches sharing their streams overwrite each other's
    // outputs before the last one is done.
    if (!IsSummingIndexValid() || GetItemRun(summingFilterIndex).bypassManager != nullptr)
        return;
    for (const std::unique_ptr<CFilterProcessCommand>& command : commands)
    {
        if (command != nullptr && !command->OwnsOutputStreams())
            return;
    }
    branchesSummer = dynamic_cast<IBranchesSummer*>(GetFilter(summingFilterIndex));
}

// Branches run in parallel, so the slowest one counts, and the summing filter comes after them.
// Branches of 64 and 256 samples with a summing filter of 32 give 288.
int32_t CFilterParallelizer::GetLatency() const noexcept
{
    int32_t largest = GetBranchesLatency();
    if (IsSummingIndexValid())
        largest += GetFilter(summingFilterIndex)->GetLatency();
    return largest;
}

// Inactive branches count too, so changing the active count does not move the group's latency. The
// kept plan is used only while it matches the number of filters; otherwise the branches are asked
// one by one.
int32_t CFilterParallelizer::GetBranchesLatency() const noexcept
{
    if (keptLatency.IsPlannedFor(GetFiltersCount()))
        return keptLatency.Read();
    int32_t largest = 0;
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
    {
        const IFilter* filter = GetFilter(index);
        if (index != summingFilterIndex && filter != nullptr)
            largest = std::max(largest, filter->GetLatency());
    }
    return largest;
}

// A negative tail from any active branch or from the summing filter makes the group's tail -1.
// Otherwise the longest branch tail is extended by the summing filter's: 100 and 400 with a
// summing tail of 50 give 450. With no branch tail the summing filter's is left out and the result
// is 0.
int32_t CFilterParallelizer::GetTailLength() const noexcept
{
    const int32_t end = GetActiveEnd();
    int32_t longest = 0;
    for (int32_t index = 0; index < end; ++index)
    {
        const IFilter* filter = GetFilter(index);
        if (index == summingFilterIndex || filter == nullptr)
            continue;
        const int32_t tail = filter->GetTailLength();
        if (tail < 0)
            return -1;
        longest = std::max(longest, tail);
    }
    if (longest <= 0 || !IsSummingIndexValid())
        return longest;
    const int32_t summingTail = GetFilter(summingFilterIndex)->GetTailLength();
    return summingTail < 0 ? -1 : longest + summingTail;
}

bool CFilterParallelizer::HasBypassSpillover() const noexcept
{
    const auto spills = [this](int32_t index)
    {
        // The aggregate hands its items out only for change; nothing is changed here.
        CFilterItem& item = const_cast<CFilterParallelizer*>(this)->GetItem(index);
        if (item.bypassManager != nullptr)
            return item.bypassManager->HasBypassSpillover();
        return item.GetFilter() != nullptr && item.GetFilter()->HasBypassSpillover();
    };
    const int32_t end = GetActiveEnd();
    for (int32_t index = 0; index < end; ++index)
    {
        if (spills(index))
            return true;
    }
    // The loop already asked the summing filter if it lies inside the active range. This covers
    // the case where it sits at or past the end, for example index 3 with 2 active branches, since
    // it still processes the sum.
    return summingFilterIndex >= end && IsSummingIndexValid() && spills(summingFilterIndex);
}

void CFilterParallelizer::Process(const CProcessContext& context) noexcept
{
    // An ordinary block counts as output whatever the branches yield; ProcessBranches changes the
    // flag only for silent blocks.
    outputProduced = true;
    (void)ProcessBranches(context, false);
}

bool CFilterParallelizer::ProcessSilence(const CProcessContext& context) noexcept
{
    if (!IsProcessingRequired(context))
    {
        SleepThroughBlock(context);
        return false;
    }
    // Cleared first because ProcessBranches only ever raises it, once a branch or the summing
    // filter reports output.
    outputProduced = false;
    return ProcessBranches(context, true);
}

// Announces a new round of per-branch calls to the summing filter, through the same method that
// the calls of this block will use. The caller makes sure that the summing index is valid.
void CFilterParallelizer::SendBlockStartMarker(bool silent) noexcept
{
    CProcessContext marker;
    marker.samplesCount = -1;
    // To the summing filter itself: a bypass manager would treat the marker as a block of audio.
    IFilter* const summing = GetFilter(summingFilterIndex);
    if (silent)
        (void)summing->ProcessSilence(marker);
    else
        summing->Process(marker);
}

void CFilterParallelizer::PrepareCommands(const CProcessContext& context) noexcept
{
    // The branches are aligned on what they report now, even after blocks the group slept
    // through: every read asks the live ones.
    const int32_t targetLatency = GetBranchesLatency();
    const int32_t end = GetActiveEnd();
    // A stream whose clearing is deferred clears itself on its first read; branches running at
    // once all read the inputs, so that first read happens here, before any of them starts.
    // The branches point their input views at the streams found here, instead of each asking
    // the group's inputs again.
    int32_t inputCount = 0;
    int32_t resolved = 0;
    if (context.inputs != nullptr)
    {
        inputCount = context.inputs->GetCount();
        // Streams beyond the table are still read once below but get no entry: 6 inputs with a
        // table of 4 resolve 4, and the branches learn both numbers.
        resolved = std::min(inputCount, static_cast<int32_t>(blockInputs.size()));
        if (inputCount != blockInputsCount)
        {
            blockInputsCount = inputCount;
            ++blockInputsRevision;
        }
        for (int channel = 0; channel < inputCount; ++channel)
        {
            const IAudioStream& stream = context.inputs->GetAt(channel);
            (void)stream.GetData();
            if (channel >= resolved)
                continue;
            // The branches point their views again only after the streams changed.
            const IAudioStream*& entry = blockInputs[static_cast<size_t>(channel)];
            if (entry != &stream)
            {
                entry = &stream;
                ++blockInputsRevision;
            }
        }
    }
    branchBlock.context = &context;
    branchBlock.inputs = context.inputs != nullptr ? blockInputs.data() : nullptr;
    branchBlock.resolvedCount = resolved;
    branchBlock.inputCount = inputCount;
    branchBlock.revision = blockInputsRevision;
    branchBlock.targetLatency = targetLatency;
    // Inactive commands are given the block as well, marked as not active.
    for (int32_t index = 0; index < GetCommandCount(); ++index)
    {
        if (CFilterProcessCommand* command = GetCommand(index))
            command->SetBlock(index < end);
    }
}

bool CFilterParallelizer::ProcessBranches(const CProcessContext& context, bool silent) noexcept
{
    // The branch streams get the block's count from the commands that write them.
    const int32_t samplesCount = context.samplesCount;
    // The branches add into these streams, so they must start at zero. Their length is set again
    // only when the block size differs from the last one.
    for (int index = 0; index < sumStreams.GetCount(); ++index)
    {
        CDynamicAudioStream& stream = sumStreams.GetVector()[index];
        if (samplesCount != sumSamples)
            stream.SetSamplesCount(samplesCount, false);
        ClearAudioStream(stream, samplesCount);
    }
    sumSamples = samplesCount;
    // A block without changes for the summing sub-filter can reach it in one call, after the
    // last branch.
    const bool sumsAtOnce = !silent && context.inputChanges == nullptr && branchesSummer != nullptr;
    // The marker has to precede the first summing call. When summing at once it is held back, and
    // sent only if that call is declined.
    if (IsSummingIndexValid() && !sumsAtOnce)
        SendBlockStartMarker(silent);
    PrepareCommands(context);
    // True means that the commands have already executed, inactive ones included. Otherwise each
    // executes in the loops below, right before it is summed, which is what lets branches share
    // one set of output streams.
    const bool ran = RunBranchCommands();
    const int32_t end = std::min(GetActiveEnd(), GetCommandCount());
    int32_t collected = 0;
    for (int32_t index = 0; index < end; ++index)
    {
        CFilterProcessCommand* command = GetCommand(index);
        if (command == nullptr)
            continue;
        if (!ran)
            command->Execute();
        if (sumsAtOnce)
        {
            // Entries are packed without gaps. A bypassed branch keeps its place with null
            // outputs, so the summing filter still sees it as a call.
            summedCommands[static_cast<size_t>(collected)] = command;
            summedOutputs[static_cast<size_t>(collected)] =
                IsBranchAudible(index) ? &command->GetBranchOutputs() : nullptr;
            ++collected;
        }
        else
        {
            SumBranch(index, context, silent);
        }
        // Read after the summing step, because on a silent block the summing filter may replace
        // the command's produced flag with its own result.
        if (silent)
            outputProduced = outputProduced || command->HasProduced();
        // No command keeps a context that ends with this block; the sum reads only what the
        // command produced.
        command->ForgetBlock();
    }
    if (sumsAtOnce)
        SumCollectedBranches(context, collected);
    // Commands past the active end still execute, but nothing of theirs enters the sum.
    for (int32_t index = end; index < GetCommandCount(); ++index)
    {
        CFilterProcessCommand* command = GetCommand(index);
        if (command == nullptr)
            continue;
        if (!ran)
            command->Execute();
        command->ForgetBlock();
    }
    // The group output is written only after every branch has been summed, so a branch never reads
    // input that the sum has already overwritten.
    if (context.outputs != nullptr)
        CopyAudioStreamsAndClearRest(sumStreams, *context.outputs, samplesCount);
    return outputProduced;
}

void CFilterParallelizer::SumBranch(int32_t branch, const CProcessContext& context,
                                    bool silent) noexcept
{
    CFilterProcessCommand& command = *GetCommand(branch);
    const bool audible = IsBranchAudible(branch);
    if (IsSummingIndexValid())
    {
        SumThroughSummingFilter(command, audible, context, silent);
        return;
    }
    // On a silent block a branch that produced nothing is not added, so its streams are not read.
    const bool mixed = audible && (!silent || command.HasProduced());
    const IConstAudioStreams& outputs = command.GetBranchOutputs();
    if (mixed && outputs.GetCount() > 0)
        AddAudioStreams(outputs, sumStreams, context.samplesCount);
}

void CFilterParallelizer::SumCollectedBranches(const CProcessContext& context,
                                               int32_t count) noexcept
{
    const int32_t summingInputCount =
        std::min(GetItemRun(summingFilterIndex).layoutInputs, summingInputs.GetCapacity());
    // A false return means the filter declined the joint call. The branches are then fed one at a
    // time in the same order, with the marker first; this works because each command owns its
    // outputs, which still hold its result.
    if (branchesSummer->SumBranches(summedOutputs.data(), count, summingInputCount, sumStreams,
                                    context.samplesCount))
        return;
    SendBlockStartMarker(false);
    for (int32_t call = 0; call < count; ++call)
    {
        const bool audible = summedOutputs[static_cast<size_t>(call)] != nullptr;
        SumThroughSummingFilter(*summedCommands[static_cast<size_t>(call)], audible, context,
                                false);
    }
}

// Feeds one branch to the summing filter as one call, whose output goes into sumStreams. An
// inaudible branch makes the same call, but into a sink that is thrown away.
void CFilterParallelizer::SumThroughSummingFilter(CFilterProcessCommand& command, bool audible,
                                                  const CProcessContext& context,
                                                  bool silent) noexcept
{
    CFilterItem& summingItem = GetItem(summingFilterIndex);
    const IConstFilterPropertiesVariations* changes = nullptr;
    if (context.inputChanges != nullptr &&
        summingItem.MapInputChanges(*context.inputChanges, branchInputScratch))
        changes = &branchInputScratch;
    // Limited by the room reserved in Initialize. If the summing filter takes 2 inputs and the
    // branch delivers 1, channel 0 is the branch and channel 1 is silence.
    const int32_t summingInputCount =
        std::min(summingItem.layoutInputs, summingInputs.GetCapacity());
    const int32_t samplesCount = context.samplesCount;
    CEmptyStreams silentInputs(summingInputCount, samplesCount);
    const IConstAudioStreams& branchOutputs = command.GetBranchOutputs();
    summingInputs.SetCount(summingInputCount);
    for (int32_t channel = 0; channel < summingInputCount; ++channel)
    {
        if (channel < branchOutputs.GetCount())
            summingInputs.SetEntry(channel, branchOutputs.GetAt(channel));
        else
            summingInputs.SetEntry(channel, silentInputs.GetAt(channel));
    }
    // A bypassed branch still counts as a call, so the summing filter's routing stays in step.
    CEmptyStreams sink(sumChannelCount, samplesCount);
    CProcessContext summingContext = context;
    summingContext.inputs = &summingInputs;
    summingContext.outputs = audible ? static_cast<IAudioStreams*>(&sumStreams) : &sink;
    summingContext.inputChanges = changes;
    // A silent block goes through Process as soon as the branch produced something. Otherwise the
    // summing filter is asked for its own remainder, and its answer becomes the command's flag,
    // which the caller folds into the group's result.
    if (!silent || command.HasProduced())
        summingItem.Process(summingContext);
    else
        command.SetProduced(summingItem.ProcessSilence(summingContext));
    // The scratch is shared with the branch commands and with the next summing call, so its values
    // are released before either maps new changes into it.
    if (context.inputChanges != nullptr)
        branchInputScratch.ReleaseValues();
}

} // namespace Mirren::Audio::DSP
