// The convolver on the audio thread: set-up, the hand-over of inputs to the preparation, the
// swap of engine sets with its crossfade, the parallel per-channel convolution and the outputs.
#include "Mirren/Audio/DSP/Filters/Convolver.h"

#include "Mirren/Audio/DSP/Algorithm/TwoStageFFTConvolver.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace ConvolverLocal
{

// The block size assumed when the host announces none.
constexpr int32_t kDefaultBlockSize = 512;
// A crossfade lasts 1 / 25 s = 40 ms.
constexpr double kCrossfadesPerSecond = 25.0;
// The room of the deferred-deletion list: max(10 per channel, 128) plus a margin.
constexpr int32_t kDeferredItemsPerChannel = 10;
constexpr int32_t kMinDeferredItems = 128;
constexpr int32_t kSpareDeferredItems = 64;

} // namespace ConvolverLocal
} // namespace

CConvolver::CConvolver(int32_t channelsCount) : processInfo(CreateWithConfigurations(channelsCount))
{
    SetInputParamsInfo(GetConvolverParamsInfo());
    inputCustomProperties.CopyFrom(GetConvolverPropertiesInfo());
    secondOutputParams.CopyFrom(GetConvolverOutputParamsInfo());
    SetOutputCurvesInfo(GetConvolverCurvesInfo());
    InitializeOutputs();
}

// The pool pointers are shared, not owned. prepareCommand is left out of the list on purpose: its
// member initialiser binds it to the new object, whereas a copied one would run the job on the
// other filter.
CConvolver::CConvolver(const CConvolver& other)
    : CBaseCoreDSPFilter(other), processInfo(other.processInfo), audioPool(other.audioPool),
      backgroundPool(other.backgroundPool)
{
    InitializeOutputs();
}

CConvolver::~CConvolver()
{
    // No preparation may start or run while the rest goes.
    DeleteTasks();
    // No engine is in two sets at once, because whoever moves one out of pendingSet nulls its
    // slot. That is why each can be deleted here exactly once.
    DeleteEngines(sets[0]);
    DeleteEngines(sets[1]);
    DeleteEngines(pendingSet);
    delete pendingWaveform;
    delete pendingSpectrum;
    for (Math::IFunction* curve : curves)
        delete curve;
    // The background state's destructor runs the deletions still queued.
}

const IConstFilterProductInfo* CConvolver::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Convolver", "1.0", kEffectCopyright, "",
                                         kEffectCategory, "");
    return &info;
}

void CConvolver::SetWorkerPools(System::CWorkerThreadsPool* audio,
                                System::CWorkerThreadsPool* backgroundWorkers)
{
    audioPool = audio;
    backgroundPool = backgroundWorkers;
}

// Index 0 is the waveform and 1 the spectrum, as in the curve table, and the constants 0 and 1 are
// the defaults of that table's value axes. They stand until UpdateOutputObjects swaps in prepared
// curves.
void CConvolver::InitializeOutputs()
{
    curves[0] = new Math::CConstantFunction(0.0);
    curves[1] = new Math::CConstantFunction(1.0);
    // The curves are freed through the curves array, while curvesValues shows the same pointers to
    // readers. Both have to change together.
    for (int index = 0; index < kCurvesCount; ++index)
        curvesValues.GetPointers()[index] = curves[index];
}

// The deferred list stores untyped pointers, and deleting a void pointer would run no destructor.
// Each entry therefore carries a function that restores the type, and this one may only be paired
// with an Engine pointer.
void CConvolver::DeleteEngine(void* engine)
{
    delete static_cast<Engine*>(engine);
}

// The queued pointer must have been an IFunction pointer when it became void, not one to a derived
// class, or the cast back is not valid.
void CConvolver::DeleteCurve(void* curve)
{
    delete static_cast<Math::IFunction*>(curve);
}

// The command tasks hold the addresses of elements of commands, so they have to be gone before
// that vector is assigned again or destroyed.
void CConvolver::DeleteTasks()
{
    background.ReleaseWorker();
    commandTasks.clear();
}

// The slots stay, set to null, so the set keeps its size and its channels count as having no
// response.
void CConvolver::DeleteEngines(EngineSet& engines)
{
    for (Engine*& engine : engines)
    {
        delete engine;
        engine = nullptr;
    }
}

void CConvolver::Initialize(double newSampleRate, const CFilterInitConfig& config)
{
    // Before the base class writes the rate and channel counts: a run in progress finishes
    // first, and none starts until Setup registers the task again.
    DeleteTasks();
    CBaseCoreDSPFilter::Initialize(newSampleRate, config);
}

// Either the prepared engines still fit and are kept, or every set is emptied and the channels
// pass through until the job publishes again. The base class's flag is ignored in favour of a
// comparison with the channel count, rate and block size this filter last used.
void CConvolver::Setup(const CFilterInitConfig& config, bool)
{
    // With the job withdrawn, everything below can write pendingSet, generation and the pending
    // curves without taking the hand-over lock.
    DeleteTasks();
    const auto channels = static_cast<size_t>(std::max({inputChannels, outputChannels, 0}));
    bool isChanged = channels != sets[currentSet].size() || sampleRate != setupRate;
    setupRate = sampleRate;
    const int32_t newBlockSize =
        config.maxBlockSize > 0 ? config.maxBlockSize : ConvolverLocal::kDefaultBlockSize;
    isChanged = isChanged || newBlockSize != blockSize;
    blockSize = newBlockSize;
    EngineSet& oldSet = sets[1 - currentSet];
    // No crossfade survives a set-up, so the engines kept for fading out are not needed any more.
    DeleteEngines(oldSet);
    if (isChanged || handOver.IsHolding() || background.HasPendingChanges())
    {
        // The engines no longer fit (or are about to be replaced): pass through until the new
        // preparation is published.
        DeleteEngines(sets[currentSet]);
        // The engines were deleted just before, since assign merely overwrites the pointers and
        // would leak them. Both sets get the same size, which the swap and the crossfade index by
        // channel.
        sets[0].assign(channels, nullptr);
        sets[1].assign(channels, nullptr);
        delete pendingWaveform;
        delete pendingSpectrum;
        pendingWaveform = nullptr;
        pendingSpectrum = nullptr;
    }
    else if (generation != takenGeneration)
    {
        // A finished preparation that no block has taken yet moves straight into the current set,
        // without a fade. Deleting the replaced engines directly is fine here because this is not
        // the audio thread. Whatever remains in pendingSet is deleted further down.
        EngineSet& current = sets[currentSet];
        for (size_t j = 0; j < std::min(current.size(), pendingSet.size()); ++j)
        {
            delete current[j];
            current[j] = pendingSet[j];
            pendingSet[j] = nullptr;
        }
    }
    // The gain added per sample: at 48000 Hz it is 25 / 48000, about 0.00052, so the gain goes
    // from 0 to 1 in 1920 samples, which is 40 ms. Without a rate the step of 1 completes the fade
    // in one sample.
    crossfadeStep = sampleRate > 0.0
                        ? static_cast<float>(ConvolverLocal::kCrossfadesPerSecond / sampleRate)
                        : 1.0f;
    crossfadeGain = 1.0f;
    isAudioFlowing = false;
    // Equal to the generation reset below, which means that nothing is waiting to be taken.
    takenGeneration = 0;

    // Two streams per channel for the crossfade: 2i receives the old engine's output and 2i + 1
    // the new one's. They are sized here for a full block, and CrossfadeChannels does not ask for
    // more.
    tempStreams.resize(2 * channels);
    for (CDynamicAudioStream& stream : tempStreams)
        stream.SetSamplesCount(blockSize, true);
    commands.assign(2 * channels, CConvolverProcessCommand());
    isCommandPosted.assign(2 * channels, false);
    System::CWorkerThreadsPool* pool =
        audioPool != nullptr ? audioPool : System::CWorkerThreadsPool::GetInstance();
    // Each task keeps the address of its command, so commands must have its final size by now and
    // must not be resized while the tasks exist.
    for (CConvolverProcessCommand& command : commands)
        commandTasks.emplace_back(pool->AddWaitableTask(&command, false));

    DeleteEngines(pendingSet);
    pendingSet.assign(channels, nullptr);
    generation = 0;

    // Runs the queued deletions on this thread, before the list's room is set anew.
    background.RunPendingItems();
    const auto channelItems =
        static_cast<int32_t>(channels) * ConvolverLocal::kDeferredItemsPerChannel;
    // Two channels give max(20, 128) + 64 = 192 entries, sixteen give max(160, 128) + 64 = 224.
    background.ReserveItems(std::max(channelItems, ConvolverLocal::kMinDeferredItems) +
                            ConvolverLocal::kSpareDeferredItems);
    background.PropagateInfo(*this);
    jobInputs.ResizeFor(*this);
    handOver.ResizeFor(*this);
    // Registered last, because from here on the job may run and read the rate, the block size and
    // the slots written above.
    background.EnsureWorker(&prepareCommand,
                            backgroundPool != nullptr
                                ? backgroundPool
                                : System::CWorkerThreadsPool::GetBackgroundInstance());
    UpdateTail();
}

// Clears the signal history of both sets, since the old one is still heard during a crossfade. The
// engines and their responses stay, so no new preparation is needed.
void CConvolver::ResetState() noexcept
{
    for (EngineSet& engines : sets)
    {
        for (Engine* engine : engines)
        {
            if (engine != nullptr)
                engine->ClearState();
        }
    }
}

void CConvolver::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    if (handOver.Forward(background, inputs))
        TriggerPreparation();
}

// Without a registered worker this does nothing.
void CConvolver::TriggerPreparation() noexcept
{
    if (System::IPoolWorkerTask* worker = background.GetWorker())
        static_cast<void>(worker->Trigger());
}

// Exchanges the engine sets when the job has published a newer one. The result does not say
// whether a swap took place but whether engines were queued for deletion, because the caller must
// then trigger the job to free them.
bool CConvolver::TakePendingSet() noexcept
{
    System::CCriticalSection& lock = background.GetCallsLock();
    // A worker publishing right now: the swap waits for a later block.
    if (!lock.TryLock())
        return false;
    const size_t channels = pendingSet.size();
    bool isQueued = false;
    bool isTaken = false;
    // Room for one entry per channel is required up front, so a swap is never left half done. When
    // the list is full the generations still differ, and a later block tries again.
    if (generation != takenGeneration && background.HasItemRoom(static_cast<int32_t>(channels)))
    {
        // Only inequality counts, so several publications between two blocks are taken as one, the
        // newest, and a wrap of the counter does no harm.
        takenGeneration = generation;
        // If set 0 was playing, set 1 becomes current and set 0 the one that fades out. Set 1
        // still holds the engines of the swap before, silent since that fade ended, and it is
        // those that are queued and replaced below.
        currentSet = 1 - currentSet;
        // Gain 0 starts with only the old set audible. If the last block had no samples there is
        // nothing to fade from, and the new set plays at once.
        crossfadeGain = isAudioFlowing ? 0.0f : 1.0f;
        EngineSet& current = sets[currentSet];
        for (size_t j = 0; j < channels && j < current.size(); ++j)
        {
            // EnqueueItem has to stand on the left of the || operator. The other way round, the
            // first success would short-circuit the rest and their engines would be overwritten
            // without being queued.
            if (current[j] != nullptr)
                isQueued =
                    background.EnqueueItem(current[j], &CConvolver::DeleteEngine) || isQueued;
            current[j] = pendingSet[j];
            pendingSet[j] = nullptr;
        }
        isTaken = true;
    }
    lock.Unlock();
    // Done after the unlock to keep the locked stretch short: the tail depends only on the current
    // set, which the job does not publish into.
    if (isTaken)
        UpdateTail();
    return isQueued;
}

// The longest response decides: lengths of 48000 and 24000 samples give a tail of 48000, and a set
// without engines gives 0.
void CConvolver::UpdateTail() noexcept
{
    size_t longest = 0;
    for (const Engine* engine : sets[currentSet])
    {
        if (engine != nullptr)
            longest = std::max(longest, engine->GetIRLength());
    }
    tail = static_cast<int32_t>(longest);
}

// Input changes go to the job first, then a finished set is taken, and only then is the block
// convolved, so a swap falls exactly between two blocks.
void CConvolver::ProcessBlock(const CProcessContext& context) noexcept
{
    const bool isChanged = handOver.ForwardBlock(background, context.inputChanges);
    // During a crossfade a newer set waits until it has ended.
    const bool isQueued = crossfadeGain == 1.0f && TakePendingSet();
    // One trigger serves both reasons, as the same job prepares new inputs and runs the queued
    // deletions.
    if (isChanged || isQueued)
        TriggerPreparation();
    if (context.inputs != nullptr && context.outputs != nullptr)
    {
        if (crossfadeGain == 1.0f)
            ConvolveChannels(context);
        else
            CrossfadeChannels(context);
    }
    // Judged by the sample count, not by the level: silent samples count as flowing, an empty
    // block does not.
    isAudioFlowing = context.samplesCount != 0;
}

// Works in three passes: post, run what is unclaimed, wait for the rest. Every command must be
// filled in before the call, since a worker may start on it as soon as it is triggered.
void CConvolver::RunCommands(int32_t commandsCount, bool isParallel) noexcept
{
    for (int32_t i = 0; i < commandsCount; ++i)
    {
        const CConvolverProcessCommand& command = commands[static_cast<size_t>(i)];
        // A command without an engine, an input or an output has no convolution worth handing to a
        // worker and is executed directly in the next pass.
        const bool isPosted = isParallel && command.convolver != nullptr &&
                              command.input != nullptr && command.output != nullptr;
        // Remembered for the later passes, so that RunIfPending and FinishRun are called only on
        // tasks triggered in this block.
        isCommandPosted[static_cast<size_t>(i)] = isPosted;
        if (isPosted)
            static_cast<void>(commandTasks[static_cast<size_t>(i)]->Trigger());
    }
    // Every channel no worker has claimed yet runs here, in order, before this thread spins for
    // any, so that a busy pool only makes the block sequential.
    for (int32_t i = 0; i < commandsCount; ++i)
    {
        const auto index = static_cast<size_t>(i);
        if (!isCommandPosted[index])
            commands[index].Execute();
        else
            static_cast<void>(commandTasks[index]->RunIfPending());
    }
    // What is left runs on workers: one channel's block each, spun for and never slept on.
    for (int32_t i = 0; i < commandsCount; ++i)
    {
        if (isCommandPosted[static_cast<size_t>(i)])
            static_cast<void>(commandTasks[static_cast<size_t>(i)]->FinishRun());
    }
}

// The normal case: one command per channel writes directly to the output. Setup gives pendingSet
// one slot per channel, even when the slots are null, so its size serves as the channel count.
void CConvolver::ConvolveChannels(const CProcessContext& context) noexcept
{
    const auto channels = static_cast<int32_t>(pendingSet.size());
    const EngineSet& current = sets[currentSet];
    const int inputsCount = context.inputs->GetCount();
    const int outputsCount = context.outputs->GetCount();
    for (int32_t i = 0; i < channels; ++i)
    {
        CConvolverProcessCommand& command = commands[static_cast<size_t>(i)];
        // Missing streams and engines are passed on as null, and RunCommands keeps such commands
        // on this thread.
        command.input = i < inputsCount ? &context.inputs->GetAt(i) : nullptr;
        command.output = i < outputsCount ? &context.outputs->GetAt(i) : nullptr;
        command.convolver = static_cast<size_t>(i) < current.size() ? current[i] : nullptr;
        command.samplesCount = context.samplesCount;
    }
    // A single channel gains nothing from a worker, so it runs directly.
    RunCommands(channels, channels > 1);
}

// Runs both engine sets on the same input into temporary streams and mixes each pair into the
// output. The outputs are written only after all commands have finished, so with in-place buffers
// neither side reads an input that is already overwritten.
void CConvolver::CrossfadeChannels(const CProcessContext& context) noexcept
{
    const auto channels = static_cast<int32_t>(pendingSet.size());
    // The temporary streams hold one announced block; a longer one ends the fade at once.
    if (context.samplesCount > blockSize || channels == 0)
    {
        crossfadeGain = 1.0f;
        ConvolveChannels(context);
        return;
    }
    const EngineSet& current = sets[currentSet];
    const EngineSet& old = sets[1 - currentSet];
    const int inputsCount = context.inputs->GetCount();
    for (int32_t i = 0; i < channels; ++i)
    {
        const IAudioStream* input = i < inputsCount ? &context.inputs->GetAt(i) : nullptr;
        for (int32_t side = 0; side < 2; ++side)
        {
            // Channel 1, for example, uses commands and streams 2 (old) and 3 (current).
            const auto index = static_cast<size_t>(2 * i + side);
            CConvolverProcessCommand& command = commands[index];
            tempStreams[index].SetSamplesCount(context.samplesCount, false);
            const EngineSet& engines = side == 0 ? old : current;
            command.input = input;
            command.output = &tempStreams[index];
            command.convolver = static_cast<size_t>(i) < engines.size() ? engines[i] : nullptr;
            command.samplesCount = context.samplesCount;
        }
    }
    // Parallel even with one channel, since that already makes two convolutions.
    RunCommands(2 * channels, true);
    float reached = crossfadeGain;
    const int outputsCount = context.outputs->GetCount();
    for (int32_t i = 0; i < channels && i < outputsCount; ++i)
    {
        // Every channel fades from the same stored gain.
        reached = crossfadeGain;
        // The gain goes in as the fade's starting point and comes back as the point reached. A
        // block of 512 samples at 48000 Hz advances it by about 0.27, so a whole fade spans four
        // blocks.
        static_cast<void>(CrossfadeAudioStream(
            tempStreams[2 * static_cast<size_t>(i)], tempStreams[2 * static_cast<size_t>(i) + 1],
            context.outputs->GetAt(i), context.samplesCount, reached, crossfadeStep));
    }
    // Stored only after the loop, so that all channels start alike. Without outputs nothing was
    // mixed and the gain would stand still, holding back every later set, so the fade is declared
    // over.
    crossfadeGain = outputsCount > 0 ? reached : 1.0f;
}

// Turns the prepared length from samples into seconds: 96000 samples at 48000 Hz show as 2. The
// length is atomic because the job writes it on another thread.
void CConvolver::UpdateOutputValues() noexcept
{
    const double seconds =
        sampleRate > 0.0 ? preparedLength.load(std::memory_order_acquire) / sampleRate : 0.0;
    lengthValue.SetAt(0, seconds);
}

// If the job holds the lock, the call changes nothing and the pending curves stay for the next
// call.
void CConvolver::UpdateOutputObjects()
{
    System::CCriticalSection& lock = background.GetCallsLock();
    if (!lock.TryLock())
        return;
    bool isReplaced = false;
    Math::IFunction** pending[kCurvesCount] = {&pendingWaveform, &pendingSpectrum};
    for (int index = 0; index < kCurvesCount; ++index)
    {
        // The old curve must be accepted for deletion before its pointer is replaced, otherwise
        // nothing would own it. When the list is full, both the old and the pending curve stay
        // where they are.
        if (*pending[index] == nullptr || !background.HasItemRoom(1) ||
            !background.EnqueueItem(curves[index], &CConvolver::DeleteCurve))
            continue;
        curves[index] = *pending[index];
        *pending[index] = nullptr;
        curvesValues.GetPointers()[index] = curves[index];
        curvesDirty.GetAt(index).SetDirty();
        isReplaced = true;
    }
    lock.Unlock();
    // The replaced curves are freed only when the job runs, so a run is asked for even though no
    // input has changed.
    if (isReplaced)
        TriggerPreparation();
}

void CConvolver::WaitUntilPrepared()
{
    // A change held back because a run had the state locked goes over once that run is done.
    while (handOver.IsHolding() && !handOver.ForwardHeld(background))
        preparationRuns.WaitForFreshRun(background.GetWorker());
    // Needed even if nothing was held back, since a change handed over earlier may still be in
    // preparation.
    preparationRuns.WaitForFreshRun(background.GetWorker());
}

} // namespace Mirren::Audio::DSP::Filters
