// A branch's block: its mapped input changes, the views through which its filter reads the
// group's inputs and writes the branch's own streams, and the alignment delay run in place.
#include "Mirren/Audio/DSP/FilterProcessCommand.h"

#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/LatencyDelayProcessing.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP
{
namespace
{

// The group rounds every ring up to at least this length, so small latency changes keep the
// delayed signal.
constexpr int32_t kMinimumAlignmentSamples = 512;
// The longest alignment, in time. The rings are sized for it at Initialize; a branch ahead of
// the slowest one by more is delayed by this much only, since the audio thread never grows a
// ring.
constexpr double kMaxAlignmentSeconds = 1.0;

[[nodiscard]] int32_t GetMaxAlignmentSamples(double sampleRate) noexcept
{
    const double samples = std::ceil(std::max(sampleRate, 0.0) * kMaxAlignmentSeconds);
    return static_cast<int32_t>(std::clamp(
        samples, static_cast<double>(kMinimumAlignmentSamples),
        static_cast<double>(Algorithm::CMultiChannelLatencyDelay::kMaxRingLength)));
}

[[nodiscard]] int32_t GetMainChannels(const IFilter* filter)
{
    const IProcessInfo* info = filter == nullptr ? nullptr : filter->GetProcessInfo();
    if (info == nullptr)
        return 0;
    return std::max(info->GetInputsInfo().GetCount(), info->GetOutputsInfo().GetCount());
}

} // namespace

CFilterParallelizer::CFilterProcessCommand::CFilterProcessCommand(
    CFilterItem* item, CFilterPropertiesVariations* inputScratch,
    CDynamicAudioStreams* outputStreams, bool ownsOutputStreams)
    : ownsOutputStreams(ownsOutputStreams), item(item), inputScratch(inputScratch),
      outputStreams(outputStreams)
{
    const int32_t channels = GetMainChannels(item->GetFilter());
    branchInputs.Reserve(channels);
    branchOutputs.Reserve(channels);
}

void CFilterParallelizer::CFilterProcessCommand::Prepare(int32_t channels, int32_t groupOutputs,
                                                         double sampleRate, const CItemRun& itemRun,
                                                         const CBranchBlock& newBlock)
{
    block = &newBlock;
    hasBlock = false;
    run = itemRun;
    filterLatency.Forget();
    outputSamples = -1;
    pointedInputsRevision = 0;
    branchInputs.Reserve(channels);
    branchOutputs.Reserve(channels);
    // Only the outputs the branch writes are delayed: rings for the rest would hold a second
    // of silence each.
    int32_t branchInputCount = 0;
    int32_t branchOutputCount = 0;
    GetFilterChannels(item->GetFilter(), branchInputCount, branchOutputCount);
    alignmentDelay.Setup(kMinimumAlignmentSamples, GetMaxAlignmentSamples(sampleRate),
                         std::max(std::min(groupOutputs, branchOutputCount), 0));
    appliedDelay = -1;
    isAlignmentSettled = false;
    produced = false;
}

const IConstFilterPropertiesVariations*
CFilterParallelizer::CFilterProcessCommand::MapChanges() noexcept
{
    const CProcessContext& context = *block->context;
    if (context.inputChanges == nullptr)
        return nullptr;
    if (!item->MapInputChanges(*context.inputChanges, *inputScratch))
        return nullptr;
    return inputScratch;
}

void CFilterParallelizer::CFilterProcessCommand::Execute() noexcept
{
    if (!hasBlock)
        return;
    const IConstFilterPropertiesVariations* changes = MapChanges();
    if (active)
        ProcessActive(changes);
    else
        PassChangesOnly(changes);
    if (block->context->inputChanges != nullptr)
        inputScratch->ReleaseValues();
}

void CFilterParallelizer::CFilterProcessCommand::PassChangesOnly(
    const IConstFilterPropertiesVariations* changes) noexcept
{
    IFilter* const filter = item->GetFilter();
    if (changes == nullptr || filter == nullptr)
        return;
    // An inactive branch processes no audio but must hold the values it will start from.
    if (HasChanges(changes->GetCurrent()))
        filter->UpdateInputs(changes->GetCurrent());
    if (HasChanges(changes->GetNext()))
        filter->UpdateInputs(changes->GetNext());
}

void CFilterParallelizer::CFilterProcessCommand::PointInputs() noexcept
{
    // The views hold at most the group's widest layout, which includes this branch's.
    const int32_t inputCount = std::min(run.layoutInputs, branchInputs.GetCapacity());
    const IAudioStream* const* blockInputs = block->inputs;
    const int32_t fromGroup =
        blockInputs != nullptr ? std::min(inputCount, block->inputCount) : inputCount;
    if (blockInputs != nullptr && fromGroup <= block->resolvedCount)
    {
        branchInputs.SetCount(inputCount);
        for (int32_t channel = 0; channel < fromGroup; ++channel)
            branchInputs.SetEntry(channel, *blockInputs[channel]);
        for (int32_t channel = std::max(fromGroup, 0); channel < inputCount; ++channel)
            branchInputs.SetEntry(channel, silentInputs.GetAt(channel));
        pointedInputsRevision = block->revision;
        return;
    }
    const IConstAudioStreams& groupInputs = *block->context->inputs;
    branchInputs.SetCount(inputCount);
    for (int32_t channel = 0; channel < inputCount; ++channel)
    {
        if (channel < groupInputs.GetCount())
            branchInputs.SetEntry(channel, groupInputs.GetAt(channel));
        else
            branchInputs.SetEntry(channel, silentInputs.GetAt(channel));
    }
    pointedInputsRevision = 0;
}

void CFilterParallelizer::CFilterProcessCommand::ProcessActive(
    const IConstFilterPropertiesVariations* changes) noexcept
{
    const CProcessContext& context = *block->context;
    const int32_t samplesCount = context.samplesCount;
    // Written only when the count moves: the silent stream lies outside what a block reads.
    if (samplesCount != silentSamples)
    {
        silentInputs.SetSamplesCount(samplesCount);
        silentSamples = samplesCount;
    }
    // The group's inputs at the revision the view was pointed at: the same streams, at the same
    // count (which the revision follows), give the same entries.
    const bool isPointed = block->inputs != nullptr && block->revision == pointedInputsRevision;
    if (context.inputs != nullptr && !isPointed)
        PointInputs();
    // Streams of our own still hold the count given at the last block, and the view still
    // points at them.
    if (!ownsOutputStreams || samplesCount != outputSamples)
        PointOutputs(samplesCount);
    const IFilter* const filter = run.filter;
    const int32_t targetLatency = block->targetLatency;
    const int32_t wantedDelay = filter == nullptr
                                    ? targetLatency
                                    : std::max(targetLatency - filterLatency.Read(*filter), 0);
    if (wantedDelay != appliedDelay)
    {
        // Within the storage sized at Initialize: a change of latency allocates nothing.
        alignmentDelay.SetDelay(wantedDelay);
        appliedDelay = wantedDelay;
        isAlignmentSettled = false;
    }
    CProcessContext branchContext = context;
    branchContext.inputs = context.inputs != nullptr ? &branchInputs : nullptr;
    branchContext.outputs = &branchOutputs;
    branchContext.inputChanges = changes;
    if (context.inputs != nullptr)
    {
        run.Process(branchContext);
        produced = true;
    }
    else
    {
        produced = run.ProcessSilence(branchContext);
    }
    Align();
}

void CFilterParallelizer::CFilterProcessCommand::PointOutputs(int32_t samplesCount) noexcept
{
    const int32_t outputCount =
        std::min({run.layoutOutputs, branchOutputs.GetCapacity(), outputStreams->GetCount()});
    branchOutputs.SetCount(outputCount);
    for (int32_t channel = 0; channel < outputCount; ++channel)
    {
        CDynamicAudioStream& stream = outputStreams->GetVector()[channel];
        // Within the capacity sized at Initialize for blocks up to the maximum block size.
        stream.SetSamplesCount(samplesCount, false);
        branchOutputs.SetEntry(channel, stream);
    }
    outputSamples = samplesCount;
}

void CFilterParallelizer::CFilterProcessCommand::Align() noexcept
{
    // The slowest branch, or one as slow: the delay in place would leave every sample as it is.
    // Settled once, it stays so until the delay is set again or runs.
    if (produced && appliedDelay == 0)
    {
        if (!isAlignmentSettled)
            alignmentDelay.SettleWithoutDelay();
        isAlignmentSettled = true;
        return;
    }
    isAlignmentSettled = false;
    CProcessContext delayContext = *block->context;
    delayContext.inputs = &branchOutputs;
    delayContext.outputs = &branchOutputs;
    delayContext.inputChanges = nullptr;
    if (produced)
        ProcessLatencyDelay(alignmentDelay, delayContext);
    else
        // A delay still releasing what it holds keeps the branch producing.
        produced = ProcessLatencyDelaySilence(alignmentDelay, delayContext);
}

} // namespace Mirren::Audio::DSP
