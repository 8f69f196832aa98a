// The player filter: descriptions, set-up, parameter handling and the audio side. The loading
// routine is in AudioPlayerLoading.cpp.
#include "Mirren/Audio/IO/AudioPlayer.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/IO/AudioPlayerRecord.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

// Indices into the input parameters. The constructor must add them in this same order, because
// ApplyParams and LoadRamps read values by these numbers, and kParamsCount is the least number of
// values both accept.
enum EParam
{
    kTrim,
    kMix,
    kTogglePlay,
    kSync,
    kLoop,
    kPlayFrom,
    kRestartTrigger,
    kParamsCount
};

// The output indices and status values below are tied to the constructor: the indices to the order
// of its outputs, the status values to the order of the texts "No Audio;Loading;Paused;Playing".
constexpr int kStatusOutput = 0;
constexpr int kPlayHeadOutput = 1;
constexpr double kStatusNoAudio = 0.0;
constexpr double kStatusLoading = 1.0;
constexpr double kStatusPaused = 2.0;
constexpr double kStatusPlaying = 3.0;
// "Sync" has three values. The middle one, 1, needs no constant: it is neither of these two, so it
// follows the host's play state but never its position.
constexpr int kSyncNone = 0;
constexpr int kSyncPlayAndPosition = 2;
constexpr int kInfoCapacity = kPlayerInfoCapacity;
// Room for the records replaced between two worker runs.
constexpr int32_t kDeferredItems = 8;
constexpr const char* kNoAudio = "No Audio";

// Only a parameter that is not persistent is given a metadata object; the others pass null.
[[nodiscard]] DataModel::Objects::CParamInfo MakeParam(DataModel::Objects::ParamType type,
                                                       double min, double max, double defaultValue,
                                                       const char* name, const char* unit,
                                                       DataModel::Objects::IParamValueToText* text,
                                                       bool isPersistent = true)
{
    DataModel::Objects::CMTSharedMetadata metadata(nullptr);
    if (!isPersistent)
        metadata.SetPersistent(false);
    return DataModel::Objects::CParamInfo(type, min, max, defaultValue, name, unit, "", text,
                                          nullptr, isPersistent ? nullptr : &metadata);
}

[[nodiscard]] DataModel::Objects::IParamValueToText* Format(const char* printfFormat)
{
    return new DataModel::Objects::CParamValueToText(printfFormat, false, "{value}");
}

// Denormal results are written as 0, as the exponent bits say.
[[nodiscard]] float ToOutputSample(double value) noexcept
{
    // The check comes after narrowing, since a value that is normal as a double can be denormal as
    // a float, for example 1e-40.
    const float sample = static_cast<float>(value);
    return std::fpclassify(sample) == FP_SUBNORMAL ? 0.0f : sample;
}

} // namespace

// Starts with an empty record, so current is never null and the audio code can read its length
// without a check. The strings, parameters and outputs are described before InitializeOutputs
// fills in their values.
CAudioPlayer::CAudioPlayer(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)), loadCommand(this, &CAudioPlayer::Load),
      current(new CLoadedAudio())
{
    using namespace DataModel::Objects;
    inputStrings.Add(CStringInfo("File Path", "", ""));
    inputParams.Add(MakeParam(kParamTypeReal, -20.0, 20.0, 0.0, "Trim", "dB", Format("%+.1f")));
    inputParams.Add(MakeParam(kParamTypeReal, 0.0, 100.0, 100.0, "Mix", "%", Format("%.0f")));
    // The actions "Toggle Play", "Play From" and "Restart Trigger" are marked as not persistent,
    // unlike the settings around them.
    inputParams.Add(
        MakeParam(kParamTypeTrigger, 0.0, 1.0, 0.0, "Toggle Play", "", Format("%.0f"), false));
    inputParams.Add(MakeParam(kParamTypeInteger, 0.0, 2.0, 0.0, "Sync", "",
                              new CEnumToText("No;Playback;Play & Pos.", 0, false)));
    inputParams.Add(MakeParam(kParamTypeBoolean, 0.0, 1.0, 0.0, "Loop", "",
                              new CEnumToText("No;Yes", 0, false)));
    inputParams.Add(
        MakeParam(kParamTypeReal, 0.0, 100.0, 0.0, "Play From", "%", Format("%.0f"), false));
    inputParams.Add(MakeParam(kParamTypeInteger, 0.0, 999.0, 0.0, "Restart Trigger", "",
                              Format("%.0f"), false));
    CParamInfos outputs;
    outputs.Add(MakeParam(kParamTypeInteger, 0.0, 3.0, 0.0, "Status", "",
                          new CEnumToText("No Audio;Loading;Paused;Playing", 0, false)));
    outputs.Add(MakeParam(kParamTypeReal, 0.0, 100.0, 0.0, "Play Head", "%", nullptr));
    SetOutputParamsInfo(outputs);
    outputStrings.Add(CStringInfo("Info", "", kNoAudio));
    const CParamInfo time(kParamTypeReal, 0.0, 1.0, 0.0, "time");
    const CParamInfo value(kParamTypeReal, -1.0, 1.0, 0.0, "value");
    outputCurves.Add(CCurveInfo("Waveform", "", time, value, nullptr));
    InitializeOutputs();
}

// The copy takes over parameters and play state but not the audio: it gets an empty record of its
// own, so two players never share or free the same clip. The position lives in the record and
// therefore is not carried over either.
CAudioPlayer::CAudioPlayer(const CAudioPlayer& other)
    : CBaseCoreDSPFilter(other), processInfo(other.processInfo),
      loadCommand(this, &CAudioPlayer::Load), current(new CLoadedAudio()), isLoop(other.isLoop),
      isPlaying(other.isPlaying), syncMode(other.syncMode), trimGain(other.trimGain),
      mix(other.mix), lastRestartTrigger(other.lastRestartTrigger),
      lastToggleState(other.lastToggleState)
{
    InitializeOutputs();
}

// The worker goes first, as its command calls Load on this object. Running the queued items then
// destroys the replaced records, and what is left are the two records the queue does not hold.
CAudioPlayer::~CAudioPlayer()
{
    background.ReleaseWorker();
    background.RunPendingItems();
    delete pending;
    delete current;
}

// Both constructors need this call. The curve pointer must refer to this object's own waveform,
// and the text gets its full capacity here, ahead of the assignments in UpdateOutputValues.
void CAudioPlayer::InitializeOutputs()
{
    outputTexts.text.Reserve(kInfoCapacity);
    outputTexts.text = kNoAudio;
    curvesValues.GetPointers()[0] = &waveform;
}

// The clean-up function queued with a replaced record. The record must be a CLoadedAudio made with
// new, as the cast is unchecked.
void CAudioPlayer::DestroyRecord(void* record)
{
    delete static_cast<CLoadedAudio*>(record);
}

const IConstFilterProductInfo* CAudioPlayer::GetProductInfo() const
{
    // One description for all players, built on the first call. The caller must not delete it.
    static const CFilterProductInfo info("Halvern Audio", "Audio Player", "1.0",
                                         "(c) 2025-2026 Halvern Audio", "", 12);
    return &info;
}

// Not for the audio thread: it allocates, frees records and replaces the worker. Nothing may
// process a block meanwhile.
void CAudioPlayer::Setup(const CFilterInitConfig& config, bool changed)
{
    // The next ApplyParams only records the trigger states, so values set during set-up do not
    // start or move playback.
    isInitialized = false;
    background.ReleaseWorker();
    // Wide enough for the larger side and never empty. ProcessFrame indexes these buffers without
    // growing them, which is why ProcessBlock and ProcessFrame limit their channel counts to these
    // sizes.
    const size_t channels = static_cast<size_t>(std::max({inputChannels, outputChannels, 1}));
    frameIn.assign(channels, 0.0);
    sourceFrame.assign(channels, 0.0);
    resampledFrame.assign(channels, 0.0f);
    resamplerInputs.assign(channels, nullptr);
    resamplerOutputs.assign(channels, nullptr);
    // At least 1, so that the resampler is offered at least one source frame while any remain.
    blockFrames = std::max(config.maxBlockSize, 1);
    if (changed)
    {
        // The loaded audio was prepared for the old rate and channels: it is loaded again for
        // the new ones rather than lost.
        delete current;
        current = new CLoadedAudio();
        delete pending;
        pending = nullptr;
        isPendingReady.store(false, std::memory_order_relaxed);
        isInfoChanged = true;
        isReloadRequested.store(true, std::memory_order_relaxed);
    }
    // Destroys records still queued from earlier replacements here, before the queue is reserved
    // again and a new worker is set up.
    background.RunPendingItems();
    background.ReserveItems(kDeferredItems);
    background.EnsureWorker(&loadCommand, System::CWorkerThreadsPool::GetBackgroundInstance());
    if (changed)
        OnPathForwarded();
    else if (completedLoads.load(std::memory_order_acquire) <
             requestedLoads.load(std::memory_order_acquire))
        // A path forwarded before: its trigger may have gone with the task released above.
        TriggerWorker();
}

// Parameters are applied before the path, and RefreshLoading comes last so that isLoading already
// counts a path held or forwarded by this very call.
void CAudioPlayer::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    ApplyParams(inputs);
    const IConstDirtyFlags& dirty = inputs.GetDirty(kInputKindStrings);
    if (dirty.GetCount() > 0 && dirty.GetAt(0).IsDirty())
    {
        isInfoChanged = true;
        HoldPath(inputs);
    }
    ForwardPath();
    RefreshLoading();
}

void CAudioPlayer::HoldPath(const IConstFilterProperties& inputs) noexcept
{
    // The text is copied, never shared: a shared text the audio thread kept could be left to it
    // to free once everybody else let go.
    const auto& strings = inputs.GetStringsValues();
    const SharedText* text = strings.GetCount() > 0 ? strings.GetAt(0) : nullptr;
    const char* path = text != nullptr && text->Get() != nullptr ? text->Get() : "";
    // The longest path kept has kMaxPathBytes - 1 bytes, which leaves room for the terminator that
    // the copy below includes.
    const size_t length = strnlen(path, kMaxPathBytes);
    // Too long for the system to open: nothing is loaded, as for a file that cannot be.
    if (length == kMaxPathBytes)
        heldPath[0] = '\0';
    else
        std::memcpy(heldPath.data(), path, length + 1);
    // A newer path replaces one still held: only the newest is ever loaded.
    isPathForwardPending = true;
}

// Hands the held path to the worker without ever waiting, because the audio thread calls this. The
// path and its flag change under the lock; the pending mark is cleared only after that, so a
// refused lock loses nothing.
void CAudioPlayer::ForwardPath() noexcept
{
    if (!isPathForwardPending)
        return;
    System::CCriticalSection& lock = background.GetCallsLock();
    // The worker is taking the previous path: the held one is offered again with the next block.
    if (!lock.TryLock())
        return;
    std::memcpy(requestedPath.data(), heldPath.data(), std::strlen(heldPath.data()) + 1);
    isPathRequested = true;
    lock.Unlock();
    isPathForwardPending = false;
    OnPathForwarded();
}

// The count rises before the trigger, so a run started by it already sees the request. A load is
// outstanding while completedLoads is below requestedLoads, for example 2 of 3.
void CAudioPlayer::OnPathForwarded() noexcept
{
    requestedLoads.fetch_add(1, std::memory_order_release);
    TriggerWorker();
}

// Without a worker, as before the first Setup, nothing is triggered. The request remains counted,
// and Setup triggers for it later.
void CAudioPlayer::TriggerWorker() noexcept
{
    if (System::IPoolWorkerTask* worker = background.GetWorker())
        static_cast<void>(worker->Trigger());
}

// Loading spans three stages: a path still held here, a load not yet completed, and a finished
// record not yet installed. Testing only one of them would let the old clip play on between
// stages.
void CAudioPlayer::RefreshLoading() noexcept
{
    isLoading = isPathForwardPending || isPendingReady.load(std::memory_order_acquire) ||
                completedLoads.load(std::memory_order_acquire) <
                    requestedLoads.load(std::memory_order_relaxed);
}

// Does nothing unless one of the parameters is dirty, so trimGain and mix keep the values the
// ramps gave them.
void CAudioPlayer::ApplyParams(const IConstFilterProperties& inputs) noexcept
{
    const auto& values = inputs.GetParamsValues();
    const IConstDirtyFlags& dirty = inputs.GetDirty(kInputKindParams);
    if (values.GetCount() < kParamsCount || dirty.GetCount() < kParamsCount)
        return;
    bool isChanged = false;
    for (int index = 0; index < kParamsCount; ++index)
        isChanged = isChanged || dirty.GetAt(index).IsDirty();
    if (!isChanged)
        return;
    // Decibels to an amplitude factor: 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
    trimGain = std::pow(10.0, values.GetAt(kTrim) * 0.05);
    mix = values.GetAt(kMix) * 0.01;
    const int32_t newSync = static_cast<int32_t>(std::lround(values.GetAt(kSync)));
    // A new mode makes FollowTransport take the host's position afresh, even if the transport has
    // not jumped.
    if (newSync != syncMode)
        isSynced = false;
    syncMode = newSync;
    const double restart = values.GetAt(kRestartTrigger);
    // A trigger changes state each time it fires: either edge of "Toggle Play" fires it.
    const bool toggleState = values.GetAt(kTogglePlay) > 0.5;
    // The first values after Setup only set the reference states. Otherwise a restart count or
    // toggle state that differs from the stored one would count as a trigger.
    if (isInitialized)
    {
        if (restart != lastRestartTrigger)
        {
            // "Play From" spans the first to the last frame: in a clip of 1001 frames, 50 % is
            // frame 500 and 100 % is frame 1000. Clips of zero or one frame start at 0.
            const int64_t length = current->length;
            current->position = length < 2 ? 0
                                           : static_cast<int64_t>(static_cast<double>(length - 1) *
                                                                  values.GetAt(kPlayFrom) * 0.01);
        }
        // The toggle acts only without sync, since otherwise the host decides. Its state is stored
        // below in every mode, so a change made while synced does not fire later.
        if (syncMode == kSyncNone && toggleState != lastToggleState)
            isPlaying = !isPlaying;
    }
    lastRestartTrigger = restart;
    lastToggleState = toggleState;
    isInitialized = true;
    isLoop = values.GetAt(kLoop) > 0.5;
}

// Without sync, leaving bypass restarts the clip from its beginning and entering bypass stops it.
// A call that does not change the state does nothing, so repeating it cannot rewind the clip.
void CAudioPlayer::SetStateFlag(bool isBypassed) noexcept
{
    const bool wasBypassed = bypassed;
    CBaseCoreDSPFilter::SetStateFlag(isBypassed);
    if (syncMode != kSyncNone || wasBypassed == isBypassed)
        return;
    isPlaying = !isBypassed;
    if (!isBypassed)
        current->position = 0;
}

// Swaps in the record the worker finished. It never waits: when the lock is taken, the ready flag
// stays set and the next call tries again.
void CAudioPlayer::InstallPending() noexcept
{
    if (!isPendingReady.load(std::memory_order_acquire))
        return;
    System::CCriticalSection& lock = background.GetCallsLock();
    if (!lock.TryLock())
        return;
    // The old record must be queued before current is overwritten, or nothing would point to it
    // any more. If the queue refuses it, both records stay as they are, and the trigger below
    // still gives the worker a run.
    if (pending != nullptr && background.EnqueueItem(current, &CAudioPlayer::DestroyRecord))
    {
        current = pending;
        pending = nullptr;
        isPendingReady.store(false, std::memory_order_relaxed);
        // The old position means nothing in the new clip, so it is taken from the transport again.
        isSynced = false;
    }
    lock.Unlock();
    // The replaced record is destroyed on the worker's next run.
    TriggerWorker();
}

void CAudioPlayer::FollowTransport(const ITransportInfo& transport) noexcept
{
    const bool isHostPlaying = transport.IsPlaying();
    // When the host starts, the position is marked as stale; when it stops, the clip just pauses
    // where it is.
    if (syncMode != kSyncNone && isHostPlaying != isPlaying)
    {
        isPlaying = isHostPlaying;
        if (isPlaying)
            isSynced = false;
    }
    const int64_t position = transport.GetProjectTimeSamples();
    CLoadedAudio& audio = *current;
    // Seeks only when the host's position is not the one predicted from the last block, or after a
    // start, a mode change or a new clip. Seeking in every block would disturb the steady advance
    // of ProcessFrame.
    if (syncMode == kSyncPlayAndPosition && !isLoading && audio.length > 0 &&
        (position != expectedTransportPosition || !isSynced))
    {
        // rateRatio is output frames per clip frame, so project position 96000 at a ratio of 2 is
        // clip frame 48000. A ratio of 0 would divide by zero, and the position is then used as it
        // is.
        int64_t target = audio.rateRatio != 0.0
                             ? std::llround(static_cast<double>(position) / audio.rateRatio)
                             : position;
        // With a loop, position 2500 in a clip of 1000 frames becomes 500. Negative positions are
        // left out, as the remainder would stay negative and lose how far off the start is.
        if (isLoop && target >= 0)
            target %= audio.length;
        // A negative target passes this test too: the position then lies before the clip's first
        // frame.
        if (target < audio.length)
            audio.position = target;
        else
        {
            // Past the end there is nothing to play. While the host keeps running, the next block
            // sets isPlaying and clears isSynced above, then arrives here again, so no frame is
            // played until the host moves back into the clip.
            audio.position = 0;
            isPlaying = false;
        }
        isSynced = true;
    }
    expectedTransportPosition = position;
}

void CAudioPlayer::ProcessBlock(const CProcessContext& context) noexcept
{
    // The order matters: a path is offered and a finished record installed before isLoading is
    // worked out, and the channel counts and transport below then refer to the record used for the
    // whole block.
    ForwardPath();
    InstallPending();
    RefreshLoading();
    // The smallest of the output channels, the clip's channels and the buffer sizes, so
    // ProcessFrame can index all three without checks. An empty record gives 0.
    playedChannels = std::min(outputChannels, static_cast<int32_t>(current->channels.size()));
    playedChannels = std::min(playedChannels, static_cast<int32_t>(sourceFrame.size()));
    if (context.transport != nullptr)
        FollowTransport(*context.transport);
    if (context.outputs != nullptr)
    {
        // The block's changes: their start values before the first frame, "Trim" and "Mix"
        // moving sample by sample across it, and their end values after the last frame.
        const IConstFilterPropertiesVariations* changes = context.inputChanges;
        int32_t rampOrders = 0;
        if (changes != nullptr)
        {
            UpdateInputs(changes->GetCurrent());
            rampOrders = LoadRamps(changes->GetVariations(kInputKindParams));
        }
        for (int32_t frame = 0; frame < context.samplesCount; ++frame)
        {
            ProcessFrame(frame, context);
            AdvanceRamps(rampOrders);
        }
        if (changes != nullptr)
            UpdateInputs(changes->GetNext());
    }
    // The prediction for the next block: 512 frames from position 1000 lead to 1512, and any other
    // position counts as a jump. A stopped transport is expected to stay where it is.
    if (context.transport != nullptr && context.transport->IsPlaying())
        expectedTransportPosition += context.samplesCount;
}

// Returns how many orders of change AdvanceRamps has to apply. Too few values in any order give 0,
// and the block then runs without ramps.
int32_t CAudioPlayer::LoadRamps(const IConstVariations& variations) noexcept
{
    const int32_t orders = std::min(variations.GetCount(), kMaxRampOrders);
    for (int32_t order = 0; order < orders; ++order)
    {
        const Containers::IConstValueVector<double>& increments = variations.GetAt(order);
        if (increments.GetCount() < kParamsCount)
            return 0;
        // A decibel step per sample is a factor per sample.
        trimSteps[static_cast<size_t>(order)] = std::pow(10.0, increments.GetAt(kTrim) * 0.05);
        mixSteps[static_cast<size_t>(order)] = increments.GetAt(kMix) * 0.01;
    }
    return orders;
}

// Runs after each frame, so the first frame uses the start values unchanged.
void CAudioPlayer::AdvanceRamps(int32_t orders) noexcept
{
    // The second order changes the step before the step changes the value. For "Mix", a step of
    // 0.010 with a second order of 0.001 adds 0.011 after the first frame and 0.012 after the
    // next.
    if (orders > 1)
    {
        trimSteps[0] *= trimSteps[1];
        mixSteps[0] += mixSteps[1];
    }
    if (orders > 0)
    {
        trimGain *= trimSteps[0];
        mix += mixSteps[0];
    }
}

void CAudioPlayer::ProcessFrame(int32_t frame, const CProcessContext& context) noexcept
{
    const IConstAudioStreams* inputs = context.inputs;
    IAudioStreams& outputs = *context.outputs;
    const int inputsCount = inputs != nullptr ? inputs->GetCount() : 0;
    const int outputsCount = std::min(outputs.GetCount(), static_cast<int>(frameIn.size()));
    // Every input is read before any output is written, so an output that shares its buffer with
    // an input does not spoil another channel's sample. Missing, null or silent inputs count as 0.
    for (int channel = 0; channel < outputsCount; ++channel)
    {
        double sample = 0.0;
        if (channel < inputsCount)
        {
            const IAudioStream& stream = inputs->GetAt(channel);
            const float* data = stream.GetData();
            if (data != nullptr && !stream.IsSilent())
                sample = data[static_cast<int64_t>(frame) * stream.GetIncrement()];
        }
        frameIn[channel] = sample;
    }
    CLoadedAudio& audio = *current;
    // Cleared for each frame, so a clip that is paused, loading or before its start contributes
    // silence.
    std::fill(sourceFrame.begin(), sourceFrame.begin() + playedChannels, 0.0);
    int64_t consumed = 0;
    const bool isAdvancing = isPlaying && !isLoading && audio.length > 0;
    if (isAdvancing && audio.position >= 0 && audio.position < audio.length)
    {
        if (audio.resampler)
        {
            // Offers no more than a whole block would need, and never beyond the clip's end: 512
            // frames at a ratio of 2 need 256 clip frames, but only 100 are offered if 100 remain.
            const int64_t offered =
                std::min(static_cast<int64_t>(std::ceil(blockFrames / audio.rateRatio)),
                         audio.length - audio.position);
            for (int32_t channel = 0; channel < playedChannels; ++channel)
            {
                resamplerInputs[channel] = audio.channels[channel] + audio.position;
                resamplerOutputs[channel] = &resampledFrame[channel];
                // Preset to 0 so that a call that delivers no frame leaves silence, not the
                // previous sample.
                resampledFrame[channel] = 0.0f;
            }
            // Asks for a single output frame. The return value is how far the clip advances, which
            // need not be one frame.
            consumed = audio.resampler->Process(resamplerInputs.data(), resamplerOutputs.data(),
                                                static_cast<int32_t>(offered), 1, audio.rateRatio);
            for (int32_t channel = 0; channel < playedChannels; ++channel)
                sourceFrame[channel] = resampledFrame[channel];
        }
        else
        {
            for (int32_t channel = 0; channel < playedChannels; ++channel)
                sourceFrame[channel] = audio.channels[channel][audio.position];
            consumed = 1;
        }
    }
    for (int channel = 0; channel < outputsCount; ++channel)
    {
        const double in = frameIn[channel];
        // Moves from the input towards the trimmed clip by mix: input 0.4, clip 0.8, gain 1 and
        // mix 0.25 give 0.5. A channel the clip does not have is treated as a silent clip, so a
        // mix of 1 mutes it.
        const double out = channel < playedChannels
                               ? in + mix * (sourceFrame[channel] * trimGain - in)
                               : (1.0 - mix) * in;
        IAudioStream& stream = outputs.GetAt(channel);
        float* data = stream.GetData();
        if (data != nullptr)
            data[static_cast<int64_t>(frame) * stream.GetIncrement()] = ToOutputSample(out);
    }
    if (!isAdvancing)
        return;
    // Before the clip's start the position counts up by one per frame; from 0 on it moves by what
    // was consumed.
    audio.position += audio.position < 0 ? 1 : consumed;
    if (audio.position < audio.length)
        return;
    if (isLoop)
        audio.position = 0;
    else
    {
        // Stays at the end rather than rewinding, so the play head shows 100 %. If playing is
        // switched on again without a new position, the next frame consumes nothing and stops here
        // again.
        audio.position = audio.length;
        isPlaying = false;
    }
}

// Installs a finished record itself, so the status and text can move on even when no block is
// being processed.
void CAudioPlayer::UpdateOutputValues() noexcept
{
    InstallPending();
    RefreshLoading();
    const CLoadedAudio& audio = *current;
    double status = kStatusNoAudio;
    if (isLoading)
        status = kStatusLoading;
    else if (audio.length > 0)
        status = isPlaying ? kStatusPlaying : kStatusPaused;
    outputParams.SetAt(kStatusOutput, status);
    // A one-frame file has its only frame at 0 %.
    const double playHead =
        audio.length > 1 ? std::clamp(static_cast<double>(std::max<int64_t>(audio.position, 0)) *
                                          100.0 / static_cast<double>(audio.length - 1),
                                      0.0, 100.0)
                         : 0.0;
    outputParams.SetAt(kPlayHeadOutput, playHead);
    // While loading, the change stays marked, so the text is brought up to date by the first call
    // after the load and never shows a state in between.
    if (!isInfoChanged || isLoading)
        return;
    isInfoChanged = false;
    const char* info = audio.info.empty() ? kNoAudio : audio.info.c_str();
    // An unchanged text is not marked dirty, for example when one path that cannot be loaded
    // follows another.
    if (std::strcmp(outputTexts.text.c_str(), info) != 0)
    {
        outputTexts.text.Assign(info, false);
        textsDirty.GetAt(0).SetDirty();
    }
}

// In frames of the clip, not of the output: negative before the start, and equal to the length
// once a clip without loop has ended.
int64_t CAudioPlayer::GetPosition() const noexcept
{
    return current->position;
}

// Blocks the caller, so it must never run on the audio thread, and it needs the worker that Setup
// provides. On return the loads are complete, but the new record may still be waiting for
// InstallPending.
void CAudioPlayer::WaitUntilLoaded()
{
    for (;;)
    {
        // The run count is read before the path is offered. A run that ends between the offer and
        // the wait then already differs from it, and the wait returns at once instead of missing
        // the signal.
        uint64_t runs = 0;
        {
            const std::lock_guard<std::mutex> lock(loadedMutex);
            runs = workerRuns;
        }
        // No block is processed meanwhile, so this thread may offer the path itself; a refusal
        // means that a worker run holds the hand-over, and the end of that run wakes us.
        ForwardPath();
        std::unique_lock<std::mutex> lock(loadedMutex);
        if (!isPathForwardPending && completedLoads.load(std::memory_order_acquire) >=
                                         requestedLoads.load(std::memory_order_acquire))
            return;
        // Wakes after any worker run, not just the last one needed, so the loop offers the path
        // and checks the counts again.
        loadedSignal.wait(lock, [this, runs] { return workerRuns != runs; });
    }
}

} // namespace Mirren::Audio::DSP::Filters
