// The serial chain: stream plumbing between sub-filters, audible and silent blocks, and the
// chain's latency and tail. The first sub-filter reads the chain's inputs; from the second on,
// every sub-filter works in place on the chain's outputs and the work buffers, so a chain of any
// length needs only the channels that neither the inputs nor the outputs provide.
#include "Mirren/Audio/DSP/FilterChain.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/PassThroughStage.h"

#include <algorithm>
#include <limits>

namespace Mirren::Audio::DSP
{
namespace
{

constexpr int32_t kDefaultWorkBufferSamples = 256;
// The steps count gain-stage runs in 8 bits: a longer chain forms none.
constexpr int32_t kMostItemsWithRuns = std::numeric_limits<int8_t>::max();
// The steps hold channel counts in 16 bits.
constexpr int32_t kMostStepChannels = std::numeric_limits<int16_t>::max();

// The block brings the sub-filters no input changes and no MIDI events.
[[nodiscard]] bool IsQuietBlock(const CProcessContext& context) noexcept
{
    return context.inputChanges == nullptr &&
           (context.midiInput == nullptr || context.midiInput->GetCount() == 0);
}

} // namespace

CFilterChain::CFilterChain(int32_t expectedFilterCount) : CAggregateFilter(expectedFilterCount) {}

CFilterChain::CFilterChain(const CFilterChain& other)
    : IFilter(other), CAggregateFilter(other), channelCount(other.channelCount),
      plannedItems(other.plannedItems), chainInputs(other.chainInputs),
      chainOutputs(other.chainOutputs), workBuffersWithInputs(other.workBuffersWithInputs),
      workBuffersInPlace(other.workBuffersInPlace), outputViewReach(other.outputViewReach),
      firstInputViewReach(other.firstInputViewReach),
      laterInputViewReach(other.laterInputViewReach), firstCarryCount(other.firstCarryCount),
      itemSteps(other.itemSteps), itemPlans(other.itemPlans), workBuffers(other.workBuffers)
{
    // The views are pointed at the first block; they only need their room.
    firstInputView.Reserve(channelCount);
    inputView.Reserve(channelCount);
    outputView.Reserve(channelCount);
    // The gain stages are other's sub-filters: the copy finds its own at Initialize.
    for (CItemPlan& plan : itemPlans)
    {
        plan.gainStage = nullptr;
        plan.passThrough = nullptr;
    }
    for (int32_t index = 0; index < static_cast<int32_t>(itemSteps.size()); ++index)
    {
        CItemStep& step = itemSteps[static_cast<size_t>(index)];
        step.gainRunLength = 0;
        step.gainRun = -1;
        step.isRunStart = false;
        step.mayPassThrough = false;
        step.isPassingKept = false;
        CopyItemRun(index);
    }
}

void CFilterChain::CopyItemRun(int32_t index) noexcept
{
    const CItemRun& run = GetItemRun(index);
    CItemStep& step = itemSteps[static_cast<size_t>(index)];
    step.SetTarget(run.filter, run.bypassManager);
    step.SetLayout(run.layoutInputs, run.layoutOutputs, channelCount);
    if (index == 0)
        firstOutputChannels = run.outputChannels;
}

void CFilterChain::CItemStep::SetTarget(IFilter* filter,
                                        CFilterBypassManager* bypassManager) noexcept
{
    hasBypassManager = filter != nullptr && bypassManager != nullptr;
    if (hasBypassManager)
        target.bypassManager = bypassManager;
    else
        target.filter = filter;
}

void CFilterChain::CItemStep::SetLayout(int32_t inputs, int32_t outputs,
                                        int32_t channelCount) noexcept
{
    const int32_t widest = std::min(channelCount, kMostStepChannels);
    inputCount = static_cast<int16_t>(std::min(inputs, widest));
    outputCount = static_cast<int16_t>(std::min(outputs, widest));
}

void CFilterChain::OnItemRunsRefreshed()
{
    const int32_t count = std::min(static_cast<int32_t>(itemSteps.size()), GetFiltersCount());
    for (int32_t index = 0; index < count; ++index)
    {
        CopyItemRun(index);
        // A switch added since the answer was kept now has its say.
        itemSteps[static_cast<size_t>(index)].isPassingKept = false;
    }
}

CFilterChain::~CFilterChain() = default;

void CFilterChain::GetChainChannels(int32_t& inputs, int32_t& outputs) const noexcept
{
    inputs = chainInputs;
    outputs = chainOutputs;
}

void CFilterChain::Initialize(double newSampleRate, const CFilterInitConfig& config)
{
    CAggregateFilter::Initialize(newSampleRate, config);
    GetOwnLayoutChannels(chainInputs, chainOutputs);
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetChainChannels(inputs, outputs);
    const int32_t widest = GetWidestChannelCount();
    channelCount = widest;
    firstInputView.Reserve(widest);
    inputView.Reserve(widest);
    outputView.Reserve(widest);
    const int32_t samples =
        config.maxBlockSize < 0 ? kDefaultWorkBufferSamples : config.maxBlockSize;
    workBuffers.SetCount(std::max(widest - std::min(inputs, outputs), 0), true);
    for (int index = 0; index < workBuffers.GetCount(); ++index)
        workBuffers.GetVector()[index].SetSamplesCount(samples, true);
    PlanChannels(inputs, outputs);
    PlanGainRuns();
    PlanPassThroughs();
    // The work buffers may have moved, and the reaches changed.
    ForgetViewSources();
    outputProduced = false;
    keptLatency.StartPlan();
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
        keptLatency.AddToPlan(GetFilter(index));
    keptLatency.FinishPlan(GetFiltersCount());
}

void CFilterChain::PlanChannels(int32_t inputs, int32_t outputs)
{
    const int32_t count = GetFiltersCount();
    itemPlans.assign(static_cast<size_t>(count), CItemPlan());
    itemSteps.assign(static_cast<size_t>(count), CItemStep());
    for (int32_t index = 0; index < count; ++index)
        CopyItemRun(index);
    plannedItems = count;
    int32_t later = outputs;
    for (int32_t index = count - 1; index >= 0; --index)
    {
        itemPlans[static_cast<size_t>(index)].carryCount = std::min(later, channelCount);
        const CItemRun& run = GetItemRun(index);
        later = std::max({later, run.layoutInputs, run.layoutOutputs});
    }
    firstCarryCount = count > 0 ? itemPlans[0].carryCount : 0;
    outputViewReach = 0;
    firstInputViewReach = 0;
    laterInputViewReach = 0;
    for (int32_t index = 0; index < count; ++index)
    {
        const CItemRun& run = GetItemRun(index);
        const int32_t carry = itemPlans[static_cast<size_t>(index)].carryCount;
        const int32_t reads = std::max(std::min(run.layoutInputs, channelCount), carry);
        outputViewReach =
            std::max({outputViewReach, std::min(run.layoutOutputs, channelCount), carry});
        int32_t& inputReach = index == 0 ? firstInputViewReach : laterInputViewReach;
        inputReach = std::max(inputReach, reads);
    }
    if (count == 0)
        return;
    // The first sub-filter and what it carries read the inputs' side of the views; everything
    // written or read afterwards lies on the outputs' side.
    const int32_t firstCarry = itemPlans[0].carryCount;
    const int32_t firstReads =
        std::max(std::min(GetItemRun(0).layoutInputs, channelCount), firstCarry);
    const int32_t written =
        std::max(firstCarry, std::min(GetItemRun(0).layoutOutputs, channelCount));
    const int32_t extra = workBuffers.GetCount();
    workBuffersWithInputs = std::clamp(std::max(firstReads - inputs, written - outputs), 0, extra);
    workBuffersInPlace = std::clamp(std::max(firstReads, written) - outputs, 0, extra);
}

void CFilterChain::PlanGainRuns()
{
    // The first sub-filter reads the chain's inputs into its outputs; runs work in place, so
    // they start from the second.
    const int32_t count = GetFiltersCount();
    int32_t following = 0;
    for (int32_t index = count - 1; index >= 1; --index)
    {
        const CItemRun& run = GetItemRun(index);
        auto* stage = dynamic_cast<IGainStage*>(run.filter);
        const bool joins = stage != nullptr && channelCount != 0 && count <= kMostItemsWithRuns &&
                           run.layoutInputs == run.layoutOutputs && run.filter->GetLatency() == 0;
        following = joins ? following + 1 : 0;
        itemPlans[static_cast<size_t>(index)].gainStage = joins ? stage : nullptr;
        itemSteps[static_cast<size_t>(index)].gainRunLength = static_cast<int8_t>(following);
    }
    gainRuns.clear();
    for (int32_t index = 1; index < count; ++index)
    {
        CItemStep& step = itemSteps[static_cast<size_t>(index)];
        if (step.gainRunLength == 0)
            continue;
        step.isRunStart = itemSteps[static_cast<size_t>(index) - 1].gainRunLength == 0;
        if (step.isRunStart)
        {
            gainRuns.emplace_back();
            gainRuns.back().Reserve(step.gainRunLength, channelCount);
        }
        step.gainRun = static_cast<int8_t>(gainRuns.size() - 1);
    }
}

void CFilterChain::PlanPassThroughs()
{
    // The first sub-filter reads the chain's inputs: passing through, it would still have to
    // copy them.
    for (int32_t index = 1; index < GetFiltersCount(); ++index)
    {
        IPassThroughStage* stage = dynamic_cast<IPassThroughStage*>(GetItemRun(index).filter);
        itemPlans[static_cast<size_t>(index)].passThrough = stage;
        itemSteps[static_cast<size_t>(index)].mayPassThrough = stage != nullptr;
    }
}

bool CFilterChain::PassesThrough(int32_t index, const CProcessContext& context,
                                 const IConstFilterPropertiesVariations* mappedChanges) noexcept
{
    using ESteadyPath = CFilterBypassManagerBase::ESteadyPath;
    CItemStep& step = itemSteps[static_cast<size_t>(index)];
    const IPassThroughStage* stage = itemPlans[static_cast<size_t>(index)].passThrough;
    if (stage == nullptr || mappedChanges != nullptr ||
        (context.midiInput != nullptr && context.midiInput->GetCount() != 0))
        return false;
    CFilterBypassManager* manager = step.GetBypassManager();
    // The answer changes only with what reaches the sub-filter, all of it through this chain,
    // which then drops what it kept.
    if (manager == nullptr)
    {
        step.isPassingKept = step.isPassingKept || stage->IsPassingThrough();
        return step.isPassingKept;
    }
    const ESteadyPath path =
        manager == nullptr ? ESteadyPath::kFilterOnly : manager->GetSteadyPath();
    if (path == ESteadyPath::kMixing)
        return false;
    // A resting bypass passes the streams on as they are, whatever the filter would do. An
    // active one would follow a change of the filter's latency into a fade.
    if (path == ESteadyPath::kFilterOnly &&
        (!stage->IsPassingThrough() ||
         (manager != nullptr && GetManagedFilter(index, *manager).GetLatency() != 0)))
        return false;
    if (manager != nullptr)
        manager->NoteSteadyBlock(context.samplesCount);
    return true;
}

const IFilter& CFilterChain::GetManagedFilter(int32_t index,
                                              const CFilterBypassManager& manager) const noexcept
{
    // The manager holds the sub-filter from the aggregate's Initialize on; one added since
    // then is not bound yet.
    const IFilter* filter = manager.GetFilter();
    return filter != nullptr ? *filter : *GetItemRun(index).filter;
}

void CFilterChain::DropKeptAnswers() noexcept
{
    for (CGainStageRun& run : gainRuns)
        run.Clear();
    for (CItemStep& step : itemSteps)
        step.isPassingKept = false;
}

void CFilterChain::OnInputsUpdated(const IConstFilterProperties&) noexcept
{
    DropKeptAnswers();
}

void CFilterChain::Reset() noexcept
{
    CAggregateFilter::Reset();
    DropKeptAnswers();
}

int32_t CFilterChain::GetLatency() const noexcept
{
    if (keptLatency.IsPlannedFor(GetFiltersCount()))
        return keptLatency.Read();
    int32_t sum = 0;
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
    {
        if (const IFilter* filter = GetFilter(index))
            sum += filter->GetLatency();
    }
    return sum;
}

int32_t CFilterChain::GetTailLength() const noexcept
{
    int32_t result = 0;
    int32_t accumulated = 0;
    for (int32_t index = 0; index < GetFiltersCount(); ++index)
    {
        const IFilter* filter = GetFilter(index);
        if (filter == nullptr)
            continue;
        const int32_t tail = filter->GetTailLength();
        if (tail < 0)
            return -1;
        const int32_t sum = tail + accumulated;
        result = std::max(result, sum);
        // A sub-filter without outputs (an analyser) adds nothing to what follows it.
        if (GetItemRun(index).layoutOutputs > 0)
            accumulated = sum;
    }
    return result;
}

int32_t CFilterChain::GetSubFilterOutputCount(int32_t index) noexcept
{
    // The first sub-filter's is asked at every block: it is kept beside the walk's fields.
    if (index == 0 && plannedItems > 0)
        return firstOutputChannels;
    return GetItemRun(index).outputChannels;
}

void CFilterChain::PrepareWorkBuffers(int32_t count, int32_t samplesCount) noexcept
{
    for (int index = 0; index < count; ++index)
    {
        CDynamicAudioStream& buffer = workBuffers.GetVector()[index];
        // Within the capacity set by Initialize for blocks up to the maximum block size. A
        // stream of the block's length is cleared by its silent flag, as ClearAudioStream
        // does; the buffer's own type is final, so the call is direct. A buffer that holds
        // the block's length from the last block keeps it untouched.
        if (buffer.GetSamplesCount() != samplesCount)
            buffer.SetSamplesCount(samplesCount, false);
        buffer.SetSilent(true);
    }
}

int32_t CFilterChain::GetViewReach(int32_t planned) const noexcept
{
    return plannedItems == GetFiltersCount() ? planned : channelCount;
}

void CFilterChain::CViewSource::Note(const IConstAudioStreams& newStreams, int32_t newCount,
                                     int32_t newReach) noexcept
{
    streams = &newStreams;
    // Vectors of another type than a view (a host's buffers) come back every block: their type
    // is compared with the views' only when it changes. A view's revision lies in the object.
    const std::type_info* newType = &typeid(newStreams);
    revision = newType != type || revision != nullptr ? FindViewRevision(newStreams) : nullptr;
    type = newType;
    pointedRevision = revision != nullptr ? *revision : 0;
    count = newCount;
    reach = newReach;
}

void CFilterChain::ForgetViewSources() noexcept
{
    firstInputSource.streams = nullptr;
    inputSource.streams = nullptr;
    outputSource.streams = nullptr;
}

// Inline, as the two below: the walk of every block calls them, and they mostly find the views
// pointed already.
[[gnu::always_inline]] inline void CFilterChain::PointInputViewAt(CConstAudioStreamsView& view,
                                                                  CViewSource& source,
                                                                  const IConstAudioStreams& streams,
                                                                  int32_t count,
                                                                  int32_t reach) noexcept
{
    view.SetCount(channelCount);
    if (source.Holds(streams, count, reach))
        return;
    source.Note(streams, count, reach);
    const int32_t fromStreams = std::min(count, reach);
    for (int32_t channel = 0; channel < fromStreams; ++channel)
        view.SetEntry(channel, streams.GetAt(channel));
    for (int32_t channel = std::max(count, 0); channel < reach; ++channel)
        view.SetEntry(channel, workBuffers.GetVector()[channel - count]);
}

[[gnu::always_inline]] inline void
CFilterChain::PointInputViewAtOutputs(const IConstAudioStreams& streams, int32_t count,
                                      int32_t reach) noexcept
{
    inputView.SetCount(channelCount);
    if (inputSource.Holds(streams, count, reach))
        return;
    inputSource.Note(streams, count, reach);
    // The output view already points at these streams and work buffers as far as it reaches;
    // its entries are taken over instead of asking the streams again.
    const int32_t shared = std::min(reach, GetViewReach(outputViewReach));
    for (int32_t channel = 0; channel < shared; ++channel)
        inputView.SetEntry(channel, outputView.GetEntry(channel));
    const int32_t fromStreams = std::min(count, reach);
    for (int32_t channel = shared; channel < fromStreams; ++channel)
        inputView.SetEntry(channel, streams.GetAt(channel));
    for (int32_t channel = std::max({count, shared, 0}); channel < reach; ++channel)
        inputView.SetEntry(channel, workBuffers.GetVector()[channel - count]);
}

[[gnu::always_inline]] inline void
CFilterChain::PointOutputViewAt(IAudioStreams& streams, int32_t count, int32_t reach) noexcept
{
    outputView.SetCount(channelCount);
    if (outputSource.Holds(streams, count, reach))
        return;
    outputSource.Note(streams, count, reach);
    const int32_t fromStreams = std::min(count, reach);
    for (int32_t channel = 0; channel < fromStreams; ++channel)
        outputView.SetEntry(channel, streams.GetAt(channel));
    for (int32_t channel = std::max(count, 0); channel < reach; ++channel)
        outputView.SetEntry(channel, workBuffers.GetVector()[channel - count]);
}

const IConstFilterPropertiesVariations*
CFilterChain::MapItemChanges(int32_t index, const CProcessContext& context) noexcept
{
    if (context.inputChanges == nullptr)
        return nullptr;
    if (!GetItem(index).MapInputChanges(*context.inputChanges, branchInputScratch))
        return nullptr;
    return &branchInputScratch;
}

// Inline in ProcessItemOrRun, its only caller, which runs it for every working sub-filter of
// every block: what only the first sub-filter needs (CarryUnwritten) stays out of line.
[[gnu::always_inline]] inline void CFilterChain::ProcessItem(int32_t index, CItemStep& step,
                                                             const CProcessContext& context,
                                                             CProcessContext& subContext) noexcept
{
    const IConstFilterPropertiesVariations* changes = MapItemChanges(index, context);
    // From the second sub-filter on the views hand the same streams in and out: a filter that
    // passes through leaves them, and the channels carried beyond its outputs, as they are.
    // Only a planned sub-filter that may pass through is asked (PlanPassThroughs: never the
    // first).
    if (step.mayPassThrough && PassesThrough(index, context, changes))
    {
        if (context.inputChanges != nullptr)
            branchInputScratch.ReleaseValues();
        return;
    }
    // The sub-filter's own block may change its answer.
    if (step.isPassingKept)
        step.isPassingKept = false;
    subContext.inputChanges = changes;
    CConstAudioStreamsView& itemInputs = index == 0 ? firstInputView : inputView;
    if (channelCount != 0)
    {
        itemInputs.SetCount(step.inputCount);
        outputView.SetCount(step.outputCount);
    }
    if (CFilterBypassManager* manager = step.GetBypassManager())
        manager->Process(subContext);
    else if (IFilter* filter = step.GetBareFilter())
        filter->Process(subContext);
    if (context.inputChanges != nullptr)
        branchInputScratch.ReleaseValues();
    if (channelCount == 0)
        return;
    itemInputs.SetCount(channelCount);
    outputView.SetCount(channelCount);
    // Channels the sub-filter does not write carry on what reached it, as far as anything reads
    // them. From the second planned sub-filter on, both views point at the same streams over
    // every channel carried (the later input reach covers each carry, the output reach as
    // well): there is nothing to copy.
    if (index != 0 && index < plannedItems)
        return;
    CarryUnwritten(index, itemInputs, context.samplesCount);
}

void CFilterChain::CarryUnwritten(int32_t index, const CConstAudioStreamsView& itemInputs,
                                  int32_t samplesCount) noexcept
{
    const int32_t carried = GetCarryCount(index);
    for (int32_t channel = std::max(GetSubFilterOutputCount(index), 0); channel < carried;
         ++channel)
    {
        // From the second sub-filter on both views point at the same stream, which then
        // already holds what it carries.
        const IAudioStream& source = itemInputs.GetEntry(channel);
        IAudioStream& target = outputView.GetEntry(channel);
        if (&source != &target)
            CopyAudioStream(source, target, samplesCount);
    }
}

int32_t CFilterChain::GetCarryCount(int32_t index) const noexcept
{
    // A sub-filter added since the last Initialize has no plan yet: everything is carried.
    if (index >= plannedItems)
        return channelCount;
    return index == 0 ? firstCarryCount : itemPlans[static_cast<size_t>(index)].carryCount;
}

// Inline in the walk's loops: a sub-filter that is left alone costs the read of its step.
[[gnu::always_inline]] inline int32_t CFilterChain::ProcessItemOrRun(int32_t index,
                                                                     const CProcessContext& context,
                                                                     CProcessContext& subContext,
                                                                     bool isQuiet) noexcept
{
    if (index >= plannedItems)
    {
        // Added since Initialize: a step of its own making, without runs or kept answers.
        const CItemRun& run = GetItemRun(index);
        CItemStep step;
        step.SetTarget(run.filter, run.bypassManager);
        step.SetLayout(run.layoutInputs, run.layoutOutputs, channelCount);
        ProcessItem(index, step, context, subContext);
        return 1;
    }
    CItemStep& step = itemSteps[static_cast<size_t>(index)];
    if (step.gainRunLength > 0)
    {
        CGainStageRun& run = gainRuns[static_cast<size_t>(step.gainRun)];
        // Input changes and MIDI events go to the sub-filters themselves. Nothing has reached
        // the stages of a whole run kept since their actions were read: the stages and
        // bypasses are left alone, their objects unread.
        if (isQuiet &&
            (step.isRunStart && run.IsKept() ? run.Apply(outputView, context.samplesCount)
                                             : ProcessGainRun(index, context.samplesCount)))
            return step.gainRunLength;
        // The sub-filter's own block changes the state its run's actions were read from.
        run.Clear();
    }
    // A kept pass-through in a block that brings it nothing: its step alone is read.
    if (step.isPassingKept && isQuiet)
        return 1;
    ProcessItem(index, step, context, subContext);
    return 1;
}

bool CFilterChain::ProcessGainRun(int32_t index, int32_t samplesCount) noexcept
{
    const CItemStep& step = itemSteps[static_cast<size_t>(index)];
    CGainStageRun& run = gainRuns[static_cast<size_t>(step.gainRun)];
    const bool isWholeRun = step.isRunStart;
    if (!GatherGainRun(index, run) || !run.Apply(outputView, samplesCount))
        return false;
    NoteGainRunBlock(index, samplesCount);
    // Further blocks would note the same again: a block with samples leaves the stages'
    // bookkeeping where any later one would.
    if (isWholeRun && samplesCount > 0)
        run.Keep();
    return true;
}

bool CFilterChain::GatherGainRun(int32_t index, CGainStageRun& run) noexcept
{
    using ESteadyPath = CFilterBypassManagerBase::ESteadyPath;
    const int32_t end = index + itemSteps[static_cast<size_t>(index)].gainRunLength;
    run.Clear();
    for (int32_t item = index; item < end; ++item)
    {
        const CItemStep& step = itemSteps[static_cast<size_t>(item)];
        const CFilterBypassManager* manager = step.GetBypassManager();
        const ESteadyPath path =
            manager == nullptr ? ESteadyPath::kFilterOnly : manager->GetSteadyPath();
        if (path == ESteadyPath::kMixing)
            return false;
        // A resting bypass passes the streams on as they are.
        if (path == ESteadyPath::kFilterOnly &&
            !run.Add(*itemPlans[static_cast<size_t>(item)].gainStage, step.outputCount))
            return false;
    }
    return true;
}

void CFilterChain::NoteGainRunBlock(int32_t index, int32_t samplesCount) noexcept
{
    const int32_t end = index + itemSteps[static_cast<size_t>(index)].gainRunLength;
    for (int32_t item = index; item < end; ++item)
    {
        CItemStep& step = itemSteps[static_cast<size_t>(item)];
        CFilterBypassManager* manager = step.GetBypassManager();
        const bool ranFilter = manager == nullptr || !manager->IsBypassed();
        if (manager != nullptr)
            manager->NoteSteadyBlock(samplesCount);
        if (step.isPassingKept)
            step.isPassingKept = false;
        if (ranFilter)
            itemPlans[static_cast<size_t>(item)].gainStage->OnSteadyBlock(samplesCount);
    }
}

CProcessContext CFilterChain::MakeSubContext(const CProcessContext& context,
                                             const CConstAudioStreamsView& inputs) noexcept
{
    CProcessContext subContext = context;
    if (channelCount != 0)
    {
        subContext.inputs = &inputs;
        subContext.outputs = &outputView;
    }
    else
    {
        subContext.inputs = context.outputs;
        subContext.outputs = context.outputs;
    }
    return subContext;
}

void CFilterChain::Process(const CProcessContext& context) noexcept
{
    if (GetFiltersCount() == 0 || context.outputs == nullptr)
        return;
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetChainChannels(inputs, outputs);
    PrepareWorkBuffers(context.inputs != nullptr ? workBuffersWithInputs : workBuffersInPlace,
                       context.samplesCount);
    if (channelCount != 0)
    {
        // Without input streams the chain works in place on its outputs.
        const int32_t firstReach = GetViewReach(firstInputViewReach);
        const bool hasInputs = context.inputs != nullptr;
        PointInputViewAt(firstInputView, firstInputSource,
                         hasInputs ? *context.inputs : *context.outputs,
                         hasInputs ? inputs : outputs, firstReach);
        PointOutputViewAt(*context.outputs, outputs, GetViewReach(outputViewReach));
    }
    CProcessContext subContext = MakeSubContext(context, firstInputView);
    const bool isQuiet = IsQuietBlock(context);
    const int32_t count = GetFiltersCount();
    for (int32_t index = 0; index < count;)
    {
        if (index == 1 && channelCount != 0)
        {
            PointInputViewAtOutputs(*context.outputs, outputs, GetViewReach(laterInputViewReach));
            subContext.inputs = &inputView;
        }
        index += ProcessItemOrRun(index, context, subContext, isQuiet);
    }
    outputProduced = true;
}

bool CFilterChain::ProcessSilence(const CProcessContext& context) noexcept
{
    if (!IsProcessingRequired(context))
    {
        SleepThroughBlock(context);
        return outputProduced;
    }
    // The silent phase reaches the sub-filters on its own paths.
    DropKeptAnswers();
    if (context.outputs == nullptr)
        return false;
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetChainChannels(inputs, outputs);
    PrepareWorkBuffers(workBuffersInPlace, context.samplesCount);
    if (channelCount != 0)
    {
        // Only the sub-filters from the second on read the input view here.
        PointInputViewAt(inputView, inputSource, *context.outputs, outputs,
                         GetViewReach(laterInputViewReach));
        PointOutputViewAt(*context.outputs, outputs, GetViewReach(outputViewReach));
    }
    outputProduced = false;
    int32_t index = 0;
    for (bool silentPhase = true; silentPhase && index < GetFiltersCount(); ++index)
    {
        CProcessContext subContext = context;
        subContext.inputChanges = MapItemChanges(index, context);
        const int32_t subOutputs = GetItemRun(index).layoutOutputs;
        if (channelCount != 0)
        {
            outputView.SetCount(std::min(subOutputs, channelCount));
            subContext.outputs = &outputView;
        }
        if (GetItem(index).ProcessSilence(subContext))
        {
            outputProduced = true;
            silentPhase = subOutputs == 0;
        }
        if (channelCount != 0)
            outputView.SetCount(channelCount);
        if (index != 0)
            continue;
        // The first sub-filter decides what the channels it does not write hold: silence, as far
        // as anything reads them.
        IAudioStreams& written = channelCount != 0 ? outputView : *context.outputs;
        const int32_t cleared =
            channelCount != 0 && !itemPlans.empty() ? itemPlans[0].carryCount : written.GetCount();
        for (int channel = std::max(GetSubFilterOutputCount(0), 0); channel < cleared; ++channel)
            ClearAudioStream(written.GetAt(channel), context.samplesCount);
    }
    CProcessContext subContext = MakeSubContext(context, inputView);
    const bool isQuiet = IsQuietBlock(context);
    while (index < GetFiltersCount())
        index += ProcessItemOrRun(index, context, subContext, isQuiet);
    return outputProduced;
}

} // namespace Mirren::Audio::DSP
