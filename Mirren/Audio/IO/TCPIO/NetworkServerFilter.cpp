// The receive filter: descriptions, parameter handling and the audio side. The control command
// that starts and stops the server and the gateway mapping is in NetworkServerFilterControl.cpp.
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/AudioServerInterface.h"
#include "Mirren/Audio/IO/TCPIO/UPnPPortMapping.h"
#include "Mirren/Audio/IO/TCPIO/WatchedValue.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ParamValueToTextWithOffCeiling.h"
#include "Mirren/DataModel/ParamValueToTextWithOffThreshold.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/DeferredCall.h"
#include "Mirren/System/MutexEnd.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

enum EParam
{
    kReceive,
    kScope,
    kPort,
    kBuffer,
    kResampling,
    kDriftComp,
    kDropoutsReset,
    kUPnPRedirect,
    kLatencyComp,
    kMIDIThru,
    kParamsCount
};

enum EOutput
{
    kBufferLevelOutput,
    kDropOutsOutput,
    kDriftOutput,
    kMIDIActivityOutput,
    kUPnPStatusOutput,
    kNetworkLatencyOutput,
};

constexpr const char* kVendor = "Halvern Audio";
constexpr const char* kCopyright = "(c) 2026 Halvern Audio";
// The category code of audio effects.
constexpr int kCategory = 13;
constexpr int kReceivingFromCapacity = 256;
constexpr int kExternalAddressCapacity = 64;
// "Drop Outs" shows "100+" from here on.
constexpr int kMaxShownDropouts = 101;
constexpr double kMaxShownLevelPercent = 200.0;
constexpr double kMaxShownDriftPpm = 1000.0;
// The smoothed level falls to a tenth of a step in this many seconds.
constexpr double kLevelSmoothingSeconds = 0.5;
constexpr int kMinMIDIThruEvents = 4096;

[[nodiscard]] DataModel::Objects::IParamValueToText* Format(const char* printfFormat)
{
    return new DataModel::Objects::CParamValueToText(printfFormat, false, "{value}");
}

// A signed whole number ("+3", "-3") whose zero carries no sign: a drift that rounds to nothing
// reads "0", never "-0" or "+0".
class CSignedWholeText final : public DataModel::Objects::CParamValueToText
{
public:
    CSignedWholeText() : CParamValueToText("%+.0f", false, "{value}") {}
    CSignedWholeText(const CSignedWholeText& other) : CParamValueToText(other) {}

    void ValueToText(double value, char** text) const override
    {
        if (std::fabs(value) < 0.5)
            zero.ValueToText(0.0, text);
        else
            CParamValueToText::ValueToText(value, text);
    }
    [[nodiscard]] DataModel::Objects::IParamValueToText* Clone() const override
    {
        return new CSignedWholeText(*this);
    }

private:
    DataModel::Objects::CParamValueToText zero{"%.0f", false, "{value}"};
};

[[nodiscard]] DataModel::Objects::IParamValueToText* Words(const char* list)
{
    return new DataModel::Objects::CEnumToText(list, 0, false);
}

[[nodiscard]] bool IsFlagged(const IConstDirtyFlags& dirty, int index) noexcept
{
    return index < dirty.GetCount() && dirty.GetAt(index).IsDirty();
}

} // namespace

CNetworkServerFilter::CNetworkServerFilter(int32_t channelsCount, const char* upnpDescription)
    : processInfo(CreateWithConfigurations(channelsCount)),
      upnpDescription(upnpDescription != nullptr ? upnpDescription : ""),
      controlCommand(this, &CNetworkServerFilter::UpdateServer),
      controlStart(std::make_unique<System::CDeferredCall>(startCommand))
{
    DescribeInputsAndOutputs();
    InitializeOutputs();
}

CNetworkServerFilter::CNetworkServerFilter(const CNetworkServerFilter& other)
    : CBaseCoreDSPFilter(other), processInfo(other.processInfo),
      upnpDescription(other.upnpDescription),
      controlCommand(this, &CNetworkServerFilter::UpdateServer),
      controlStart(std::make_unique<System::CDeferredCall>(startCommand)),
      serverFactory(other.serverFactory), upnpDiscovery(other.upnpDiscovery),
      upnpLeaseSeconds(other.upnpLeaseSeconds), requestedFill(other.requestedFill),
      isDriftCompensated(other.isDriftCompensated),
      isLatencyCompensated(other.isLatencyCompensated), isMIDIThru(other.isMIDIThru)
{
    InitializeOutputs();
    // The base class's copy carries the liveness over.
    isLatencyLiveShown = HasLiveLatency();
    UpdateLatencyLiveness();
}

CNetworkServerFilter::~CNetworkServerFilter()
{
    controlStart.reset();
    StopControl();
    DestroyServerAndMapping();
    background.RunPendingItems();
    // The start's lock is taken before the background pool's, the configuration's inside a run
    // of the control task: a filter made later at this address must not inherit either order.
    System::AnnounceMutexEnd(&controlStartLock);
    System::AnnounceMutexEnd(&controlConfigLock);
}

void CNetworkServerFilter::DescribeInputsAndOutputs()
{
    using namespace DataModel::Objects;
    tail = -1;
    inputStrings.Add(CStringInfo("Nickname", "", "anonymous"));
    const char* const onOff = "Off;On";
    inputParams.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Receive", "", "", Words(onOff)));
    inputParams.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 0.0, "Rcv Scope", "", "",
                               Words("Application;Local Machine;Network")));
    inputParams.Add(
        CParamInfo(kParamTypeInteger, 0.0, 65535.0, 8080.0, "Rcv Port", "", "", Format("%.0f")));
    inputParams.Add(
        CParamInfo(kParamTypeReal, 0.0, 20480.0, 0.0, "Rcv Buffer", "", "",
                   new CParamValueToTextWithOffThreshold(0.0, "%.0f", "none", false, "{value}")));
    inputParams.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 0.0, "Resampling", "", "",
                               Words("Fast;Medium;Best")));
    inputParams.Add(
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Drift Comp", "", "", Words(onOff)));
    inputParams.Add(CParamInfo(kParamTypeTrigger, 0.0, 1.0, 0.0, "Dropouts Reset", "",
                               "Resets the Dropouts count memory when value changes"));
    inputParams.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "uPnP Redirect", "",
                               "Redirect ports automatically using the uPnP IG protocol (to "
                               "receive connections from the Internet)",
                               Words(onOff)));
    inputParams.Add(
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Latency Comp", "", "", Words(onOff)));
    inputParams.Add(
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "MIDI Thru", "", "", Words(onOff)));

    CParamInfos outputs;
    outputs.Add(
        CParamInfo(kParamTypeReal, 0.0, 200.0, 0.0, "Buffer Level", "%", "", Format("%.0f")));
    outputs.Add(
        CParamInfo(kParamTypeInteger, 0.0, 101.0, 0.0, "Drop Outs", "", "",
                   new CParamValueToTextWithOffCeiling(101.0, "%.0f", "100+", false, "{value}")));
    outputs.Add(CParamInfo(kParamTypeReal, -1000.0, 1000.0, 0.0, "Drift", "ppm", "",
                           new CSignedWholeText()));
    outputs.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "MIDI Activity", "", "",
                           Words("Inactive;Active")));
    outputs.Add(CParamInfo(kParamTypeInteger, 0.0, 3.0, 0.0, "uPnP Status", "", "",
                           Words("Disabled;Connecting...;Success;Error")));
    outputs.Add(CParamInfo(
        kParamTypeReal, -1.0, 1000.0, 0.0, "Network Latency", "ms", "",
        new CParamValueToTextWithOffThreshold(-0.1, "%.1f", "\u2014", false, "{value}")));
    SetOutputParamsInfo(outputs);
    outputStrings.Add(CStringInfo("Receiving From", "", ""));
    outputStrings.Add(CStringInfo("External IP", "", ""));
}

void CNetworkServerFilter::InitializeOutputs()
{
    outputTexts.receivingFrom.Reserve(kReceivingFromCapacity);
    outputTexts.externalAddress.Reserve(kExternalAddressCapacity);
    upnpAddress.reserve(kExternalAddressCapacity);
    outputValues.SetAt(kNetworkLatencyOutput, -1.0);
}

const IConstFilterProductInfo* CNetworkServerFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kVendor, "NetReceive Filter", "0.2", kCopyright,
                                         "Network Receive", kCategory);
    return &info;
}

void CNetworkServerFilter::OnInitialize(const CFilterInitConfig& config, bool changed)
{
    CBaseCoreDSPFilter::OnInitialize(config, changed);
    {
        const std::lock_guard<std::mutex> lock(controlConfigLock);
        controlConfig = {sampleRate, outputChannels, maxBlockSize};
    }
    if (!changed)
        return;
    const std::lock_guard<std::mutex> lock(controlStartLock);
    StopControl();
    DestroyServerAndMapping();
    driftFactor = 1.0;
    drift = 0.0;
    driftEstimate.Clear();
    smoothedLevel = 0.0;
    networkDelayMs = -1.0;
    StoreLatency(0.0);
    externalDelayMs.store(0.0);
    StoreSynced(false);
    clockOffsetMs.store(0.0);
    UpdateLatencyLiveness();
    midiThruBuffer.Reserve(std::max(maxBlockSize, kMinMIDIThruEvents));
    // The audio thread fills it: events beyond the room are dropped, never allocated for.
    midiThruBuffer.SetGrowthAllowed(false);
    background.RunPendingItems();
    background.Setup(1, 1, 1);
    background.PropagateInfo(*this);
    handOver.ResizeFor(*this);
    handOver.Forget();
    isHandOverIdle = handOver.IsIdle();
    isBackgroundSetUp = true;
    // "Receive" was on before this set-up: the control command comes back at once.
    if (isReceiveWanted.load())
        EnsureControl();
}

void CNetworkServerFilter::EnsureControl()
{
    background.EnsureWorker(&controlCommand, System::CWorkerThreadsPool::GetBackgroundInstance());
    controlTask.store(background.GetWorker());
}

void CNetworkServerFilter::StartControl()
{
    {
        const std::lock_guard<std::mutex> lock(controlStartLock);
        // A set-up that has not run yet makes the start itself.
        if (!isReceiveWanted.load() || !isBackgroundSetUp || controlTask.load() != nullptr)
            return;
        EnsureControl();
    }
    TriggerControl();
}

void CNetworkServerFilter::StopControl()
{
    controlTask.store(nullptr);
    background.ReleaseWorker();
}

void CNetworkServerFilter::ResetState() noexcept
{
    // Applied by the next block, which alone uses the server without a lock.
    isFlushPending.store(true);
}

void CNetworkServerFilter::ReadParameters(const IConstFilterProperties& inputs) noexcept
{
    const auto& values = inputs.GetParamsValues();
    const IConstDirtyFlags& dirty = inputs.GetDirty(kInputKindParams);
    if (values.GetCount() < kParamsCount)
        return;
    if (IsFlagged(dirty, kBuffer))
    {
        const int fill = static_cast<int>(std::lround(values.GetAt(kBuffer)));
        if (fill != requestedFill)
        {
            requestedFill = fill;
            isBufferResetPending.store(true);
        }
    }
    if (IsFlagged(dirty, kDriftComp))
    {
        const bool isCompensated = values.GetAt(kDriftComp) > 0.5;
        if (isCompensated != isDriftCompensated)
        {
            isDriftCompensated = isCompensated;
            driftEstimate.Restart();
        }
    }
    // A trigger: any new value, whichever it is, clears the count.
    if (IsFlagged(dirty, kDropoutsReset))
    {
        dropouts = 0;
        isDropoutsResetPending.store(true);
    }
    isLatencyCompensated = values.GetAt(kLatencyComp) > 0.5;
    isMIDIThru = values.GetAt(kMIDIThru) > 0.5;
    isReceiveWanted.store(values.GetAt(kReceive) > 0.5);
    if (isReceiveWanted.load() && controlTask.load() == nullptr)
        controlStart->Request();
    UpdateLatencyLiveness();
}

void CNetworkServerFilter::StoreLatency(double samples) noexcept
{
    StoreWatched(latencySamples, samples, latencyWatch);
}

void CNetworkServerFilter::StoreSynced(bool isSyncedNow) noexcept
{
    if (isSynced.load(std::memory_order_relaxed) == isSyncedNow)
        return;
    isSynced.store(isSyncedNow);
    if (latencyWatch != nullptr)
        latencyWatch->fetch_add(1, std::memory_order_relaxed);
}

void CNetworkServerFilter::ShowLatencyLiveness(bool isLive) noexcept
{
    isLatencyLiveShown = isLive;
    SetLiveLatency(isLive);
}

bool CNetworkServerFilter::ForwardInputs(const IConstFilterProperties& inputs) noexcept
{
    if (!HasChanges(inputs))
        return false;
    ReadParameters(inputs);
    const bool isForwarded = handOver.Forward(background, inputs);
    isHandOverIdle = handOver.IsIdle();
    return isForwarded;
}

void CNetworkServerFilter::TriggerControl() noexcept
{
    if (System::IPoolWorkerTask* worker = controlTask.load())
        worker->Trigger();
}

void CNetworkServerFilter::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    if (sampleRate == 0.0)
        return;
    if (ForwardInputs(inputs))
        TriggerControl();
}

int32_t CNetworkServerFilter::GetLiveLatency() const noexcept
{
    if (!isLatencyCompensated || isSynced.load())
        return 0;
    // Rounded half away from zero; the latency is never negative.
    return static_cast<int32_t>(std::lround(std::max(latencySamples.load(), 0.0)));
}

double CNetworkServerFilter::GetClockOffsetSamples() const noexcept
{
    return clockOffsetMs.load() * 0.001 * sampleRate;
}

void CNetworkServerFilter::StopServer()
{
    Core::CScopedLock lock(&serverLock);
    if (server != nullptr)
        server->Stop();
}

void CNetworkServerFilter::SetMIDIThruTarget(bool enable, MIDI::IMIDITarget* target) noexcept
{
    isMixerMIDIThru = enable;
    mixerMIDITarget = target;
}

void CNetworkServerFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    bool changed = false;
    if (!isHandOverIdle)
    {
        changed = handOver.ForwardHeld(background);
        isHandOverIdle = handOver.IsIdle();
    }
    if (context.inputChanges != nullptr)
    {
        changed = ForwardInputs(context.inputChanges->GetCurrent()) || changed;
        changed = ForwardInputs(context.inputChanges->GetNext()) || changed;
    }
    const int32_t count = context.samplesCount;
    const bool isServed = audioServer.load() != nullptr;
    const bool isThruWanted =
        isMIDIThru && context.midiInput != nullptr && context.midiInput->GetCount() > 0;
    // Only a server or MIDI going through needs the target: a block at rest leaves it unread.
    MIDI::IMIDITarget* target = nullptr;
    if (isServed || isThruWanted)
        target = isMixerMIDIThru ? mixerMIDITarget : context.midiOutput;
    MIDI::IMIDITarget* pullTarget = target;
    const bool isThruActive = isThruWanted && target != nullptr;
    if (isThruActive)
    {
        static_cast<void>(midiThruBuffer.ReceiveEvents(*context.midiInput));
        pullTarget = &midiThruBuffer;
    }
    dropouts = 0;
    midiActivity = 0.0;
    networkDelayMs = -1.0;
    isSenderHeard = false;
    bool isPlaying = false;
    if (!isServed)
        RestWithoutServer();
    else
        isPlaying = PullFromServer(context, pullTarget, changed);
    UpdateLatencyLiveness();
    // The gateway mapping's lease is renewed by the worker while blocks come.
    if (changed || IsMappingRenewalDue())
        TriggerControl();
    if (isThruActive)
    {
        if (isPlaying)
        {
            midiThruBuffer.Seek(-1.0);
            static_cast<void>(target->ReceiveEvents(midiThruBuffer.GetEvents()));
        }
        midiThruBuffer.Clear();
    }
    if (!isPlaying && context.outputs != nullptr)
        ClearAudioStreams(*context.outputs, count);
}

void CNetworkServerFilter::RestWithoutServer() noexcept
{
    smoothedLevel = 0.0;
    // Written only when they change: an ordered store or an exchange locks the bus at every
    // block, and a filter at rest has neither a latency to withdraw nor a buffer to flush.
    StoreLatency(0.0);
    if (isFlushPending.load(std::memory_order_relaxed))
        static_cast<void>(isFlushPending.exchange(false));
}

bool CNetworkServerFilter::PullFromServer(const CProcessContext& context,
                                          MIDI::IMIDITarget* pullTarget, bool& changed) noexcept
{
    IO::TCPIO::CRealTimeUsePass pass(audioServerUse);
    // Read again inside the use: the server may have gone since the caller looked.
    IO::TCPIO::AudioServerInterface* const active = audioServer.load();
    IO::TCPIO::CAudioMIDIStreamBuffer* buffer =
        active != nullptr ? active->GetActiveStreamBuffer() : nullptr;
    // A reset of the filter flushes only the buffer playing at the time.
    const bool isFlushWanted = isFlushPending.exchange(false);
    if (buffer == nullptr)
    {
        // A block pulled from a buffer stores its own latency at its end.
        StoreLatency(0.0);
        smoothedLevel = 0.0;
        // The control command retries a start that failed.
        changed = changed || active != nullptr;
        return false;
    }
    if (isFlushWanted)
        buffer->Flush();
    return PullBlock(*active, *buffer, context, pullTarget);
}

bool CNetworkServerFilter::PullBlock(IO::TCPIO::AudioServerInterface& activeServer,
                                     IO::TCPIO::CAudioMIDIStreamBuffer& buffer,
                                     const CProcessContext& context,
                                     MIDI::IMIDITarget* midiTarget) noexcept
{
    const int32_t count = context.samplesCount;
    if (isBufferResetPending.exchange(false))
    {
        buffer.SetRequestedFill(requestedFill);
        ClearDriftEstimate(activeServer);
        buffer.Reset(sampleRate);
    }
    bool isPlaying = false;
    const int64_t loweredSamples = buffer.GetLoweredSamples();
    if (context.outputs != nullptr)
    {
        // The buffer plays the block that overflows it before it stops: a counted dropout
        // makes the block silent all the same.
        const int dropoutsBefore = buffer.GetDropouts();
        // The host's position tells the buffer how far the sender's host, when it is this
        // host, has gone on since what it plays.
        const int64_t hostPosition = context.transport != nullptr && context.transport->IsPlaying()
                                         ? context.transport->GetProjectTimeSamples()
                                         : -1;
        isPlaying = buffer.Pull(*context.outputs, count, midiTarget, hostPosition,
                                context.callCount) &&
                    buffer.GetDropouts() == dropoutsBefore;
    }
    midiActivity = buffer.GetMIDIActivity();
    if (sampleRate != 0.0)
        MeasureDrift(activeServer, buffer, count, isPlaying, loweredSamples);
    else
        smoothedLevel = 0.0;
    if (isDropoutsResetPending.exchange(false))
        buffer.ResetDropouts();
    dropouts = buffer.GetDropouts();
    // The buffer outlives its sender: what the sender last measured stays with the server, and
    // is shown only while one is connected. The latency still counts it.
    const double serverDelayMs = activeServer.GetNetworkDelay();
    isSenderHeard = buffer.IsConnected();
    networkDelayMs = isSenderHeard ? serverDelayMs : -1.0;
    const double clientDelayMs =
        activeServer.GetClientDelay() + (serverDelayMs > 0.0 ? serverDelayMs : 0.0);
    StoreLatency(buffer.ComputeLatency(clientDelayMs));
    externalDelayMs.store(activeServer.GetExternalDelay());
    clockOffsetMs.store(activeServer.GetClockOffset());
    StoreSynced(activeServer.IsSynced());
    return isPlaying;
}

void CNetworkServerFilter::ClearDriftEstimate(
    IO::TCPIO::AudioServerInterface& activeServer) noexcept
{
    driftEstimate.Clear();
    drift = 0.0;
    driftFactor = 1.0;
    activeServer.SetDriftFactor(driftFactor);
}

void CNetworkServerFilter::MeasureDrift(IO::TCPIO::AudioServerInterface& activeServer,
                                        const IO::TCPIO::CAudioMIDIStreamBuffer& buffer,
                                        int32_t samplesCount, bool isPlaying,
                                        int64_t loweredSamples) noexcept
{
    const double blocksPerSecond = sampleRate / std::max(samplesCount, 1);
    const double level = buffer.GetLevel();
    const double fastCoefficient =
        std::exp(std::log(10.0) / (-kLevelSmoothingSeconds * blocksPerSecond));
    smoothedLevel = (smoothedLevel - level) * fastCoefficient + level;
    if (!isPlaying)
    {
        ClearDriftEstimate(activeServer);
        return;
    }
    // The fill the level shows, with what the buffer left out before it to bring an excess
    // down, and what the resampler took away from it by the factor it applied; a move of a
    // quarter of the target or two blocks at once is a jump, not drift.
    const double target = buffer.GetTargetFill();
    const double correction = isDriftCompensated ? 1.0 - activeServer.GetDriftFactor() : 0.0;
    driftEstimate.TakePull(level * target + static_cast<double>(loweredSamples), samplesCount,
                           sampleRate, std::max(target * 0.25, 2.0 * samplesCount), correction);
    drift = driftEstimate.GetDrift();
    if (driftFactor != 1.0 - drift)
    {
        driftFactor = 1.0 - drift;
        activeServer.SetDriftFactor(driftFactor);
    }
}

void CNetworkServerFilter::UpdateOutputValues() noexcept
{
    outputValues.SetAt(kBufferLevelOutput,
                       std::min(std::round(smoothedLevel * 100.0), kMaxShownLevelPercent));
    outputValues.SetAt(kDropOutsOutput, std::min(dropouts, kMaxShownDropouts));
    outputValues.SetAt(kDriftOutput,
                       std::clamp(std::round(drift * 1e6), -kMaxShownDriftPpm, kMaxShownDriftPpm));
    outputValues.SetAt(kMIDIActivityOutput, midiActivity);
    outputValues.SetAt(kUPnPStatusOutput, upnpStatus.load());
    outputValues.SetAt(kNetworkLatencyOutput, networkDelayMs);
}

void CNetworkServerFilter::UpdateOutputObjects()
{
    {
        Core::CScopedLock lock(&serverLock);
        IO::TCPIO::CAudioMIDIStreamBuffer* buffer =
            server != nullptr ? server->GetActiveStreamBuffer() : nullptr;
        const bool isConnected = buffer != nullptr && buffer->IsConnected();
        const bool isPortInUse = !isConnected && server != nullptr && server->IsPortInUse();
        const Core::CCharString name = isConnected   ? buffer->GetClientName()
                                       : isPortInUse ? kPortInUse
                                                     : kNotConnected;
        RouteState state = RouteState::Off;
        if (isReceiveApplied.load())
            state = isConnected   ? RouteState::Connected
                    : isPortInUse ? RouteState::Fault
                                  : RouteState::Trying;
        routeState.store(state);
        if (std::strcmp(outputTexts.receivingFrom.c_str(), name.c_str()) != 0)
        {
            outputTexts.receivingFrom = name;
            textsDirty.GetAt(0).SetDirty();
        }
    }
    // The address is only a display: a mapping in progress is not waited for.
    if (!upnpLock.TryLock())
        return;
    if (std::strcmp(outputTexts.externalAddress.c_str(), upnpAddress.c_str()) != 0)
    {
        outputTexts.externalAddress = upnpAddress.c_str();
        textsDirty.GetAt(1).SetDirty();
    }
    upnpLock.Unlock();
}

bool CNetworkServerFilter::CLatencyView::IsReceiving() const noexcept
{
    return owner.isReceiveApplied.load();
}

double CNetworkServerFilter::CLatencyView::GetLatency() const noexcept
{
    return owner.latencySamples.load();
}

double CNetworkServerFilter::CLatencyView::GetExternalDelay() const noexcept
{
    return owner.externalDelayMs.load() * 0.001 * owner.sampleRate;
}

bool CNetworkServerFilter::CLatencyView::IsSynced() const noexcept
{
    return owner.isSynced.load();
}

} // namespace Mirren::Audio::DSP::Filters
