// The send filter: descriptions, set-up, parameter handling and the audio side. The sender
// command that talks to the receiver is in NetworkClientFilterSender.cpp.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerLatency.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Audio/IO/TCPIO/WatchedValue.h"
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ParamValueToTextWithOffThreshold.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/DeferredCall.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

enum EParam
{
    kSend,
    kScope,
    kPort,
    kPacket,
    kSendAudio,
    kSendMIDI,
    kCompression,
    kSendClock,
    kLatencyComp,
    kParamsCount
};

enum EClockMode
{
    kClockOff,
    kClockUnaltered,
    kClockAhead,
    kClockRoundtrip,
};

constexpr int kHostnameInput = 1;
// "Network", the last of the scopes.
constexpr int kLastScope = 2;

constexpr const char* kVendor = "Halvern Audio";
constexpr const char* kCopyright = "(c) 2026 Halvern Audio";
// The category code of audio effects.
constexpr int kCategory = 13;
constexpr int kStatusCapacity = 256;
// The queue holds this many blocks of at least kMinQueueBlock samples, whatever the host's block
// length: what the sender may fall behind by on a loaded machine. More than the longest receive
// buffer (20480 samples), so that a delay the receiver covers never costs audio here.
constexpr int kQueueBlocks = 8;
constexpr int kMinQueueBlock = 4096;
// The queue's room for MIDI events per hand-over, in blocks of events as long as the queue's.
constexpr int kQueueEventBlocks = 4;
// The frames the sender remembers to age the link's backlog: seconds of the stream at the
// shortest blocks a host plays, more than the queue and a long round trip together.
constexpr int kBacklogFrames = 4096;

[[nodiscard]] DataModel::Objects::IParamValueToText* Format(const char* printfFormat)
{
    return new DataModel::Objects::CParamValueToText(printfFormat, false, "{value}");
}

[[nodiscard]] DataModel::Objects::IParamValueToText* Words(const char* list)
{
    return new DataModel::Objects::CEnumToText(list, 0, false);
}

} // namespace

CNetworkClientFilter::CNetworkClientFilter(int32_t channelsCount)
    : processInfo(CreateWithInputConfigurations(channelsCount)),
      pool(std::make_unique<System::CWorkerThreadsPool>(1, System::kAudioPoolPriority)),
      senderCommand(this, &CNetworkClientFilter::SendQueuedBlocks),
      senderStart(std::make_unique<System::CDeferredCall>(startCommand)),
      attemptInterrupt(std::make_unique<System::CDeferredCall>(interruptCommand))
{
    Describe();
    backlog.Reserve(kBacklogFrames, System::kPerformanceCountsPerSecond);
    outputText.text.Reserve(kStatusCapacity);
    outputText.text = kNotConnected;
}

CNetworkClientFilter::CNetworkClientFilter(const CNetworkClientFilter& other)
    : CBaseCoreDSPFilter(other), processInfo(other.processInfo),
      pool(std::make_unique<System::CWorkerThreadsPool>(1, System::kAudioPoolPriority)),
      senderCommand(this, &CNetworkClientFilter::SendQueuedBlocks),
      senderStart(std::make_unique<System::CDeferredCall>(startCommand)),
      attemptInterrupt(std::make_unique<System::CDeferredCall>(interruptCommand)),
      packetSize(other.packetSize.load()), isAudioSent(other.isAudioSent),
      isMIDISent(other.isMIDISent), clockMode(other.clockMode),
      isApplicationScope(other.isApplicationScope),
      isLatencyCompensated(other.isLatencyCompensated),
      clockOffsetSamples(other.clockOffsetSamples.load()),
      externalDelaySamples(other.externalDelaySamples.load()), isSynced(other.isSynced.load())
{
    backlog.Reserve(kBacklogFrames, System::kPerformanceCountsPerSecond);
    outputText.text.Reserve(kStatusCapacity);
    outputText.text = kNotConnected;
    UpdateLatencyLiveness();
}

CNetworkClientFilter::~CNetworkClientFilter()
{
    senderStart.reset();
    attemptInterrupt.reset();
    pairedReceiver.store(nullptr);
    StopSender();
    ReleaseConnectionAndBuffer();
    queue.RunPendingItems();
}

void CNetworkClientFilter::Describe()
{
    using namespace DataModel::Objects;
    tail = -1;
    inputStrings.Add(CStringInfo("Nickname", "", "Anonymous"));
    inputStrings.Add(CStringInfo("Hostname", "", "localhost"));
    const char* const onOff = "Off;On";
    inputParams.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Send", "", "", Words(onOff)));
    inputParams.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 0.0, "Send Scope", "", "",
                               Words("Application;Local Machine;Network")));
    inputParams.Add(
        CParamInfo(kParamTypeInteger, 0.0, 65535.0, 8080.0, "Send Port", "", "", Format("%.0f")));
    inputParams.Add(
        CParamInfo(kParamTypeReal, 0.0, 4096.0, 0.0, "Send Packet", "", "",
                   new CParamValueToTextWithOffThreshold(0.0, "%.0f", "auto", false, "{value}")));
    inputParams.Add(
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 1.0, "Send Audio", "", "", Words(onOff)));
    inputParams.Add(
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 1.0, "Send MIDI", "", "", Words(onOff)));
    inputParams.Add(CParamInfo(kParamTypeInteger, 0.0, 5.0, 0.0, "Compression", "", "",
                               Words("None;Lossless;Lossy UHD;Lossy HD;Lossy;Lossiest")));
    inputParams.Add(CParamInfo(kParamTypeInteger, 0.0, 3.0, 0.0, "Send Clock", "", "",
                               Words("Off;Unaltered;Ahead;Roundtrip")));
    inputParams.Add(
        CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Latency Comp", "", "", Words(onOff)));
    outputStrings.Add(CStringInfo("Sending To", "", ""));
}

const IConstFilterProductInfo* CNetworkClientFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kVendor, "NetSend Filter", "0.2", kCopyright,
                                         "Network Send", kCategory);
    return &info;
}

void CNetworkClientFilter::RequestStop() noexcept
{
    isStopping.store(true);
    // A connect or read in progress ends now instead of at its timeout.
    const std::lock_guard<std::mutex> lock(connectionLock);
    if (connection != nullptr)
        connection->Interrupt();
}

void CNetworkClientFilter::InterruptAttempt()
{
    // Asked with a change, but run whenever this thread comes to it: by then the sender may have
    // taken the change and be connecting where it is now wanted. The route taken is read under
    // the lock, after any connection made for it.
    const std::lock_guard<std::mutex> lock(connectionLock);
    if (connection != nullptr && !isConnected.load() && takenRoute.load() != wantedRoute.load())
        connection->Interrupt();
}

uint64_t CNetworkClientFilter::RouteKey(const Containers::IConstValueVector<double>& params,
                                        uint32_t hostChangesCount) noexcept
{
    // The scope as the sender takes it; below "Network" its two bits are never both set, so the
    // key is never kNoRoute.
    const auto scope = static_cast<uint64_t>(
        std::clamp(static_cast<int>(std::lround(params.GetAt(kScope))), 0, kLastScope));
    const auto port =
        static_cast<uint64_t>(static_cast<uint32_t>(std::lround(params.GetAt(kPort))));
    const uint64_t send = params.GetAt(kSend) > 0.5 ? 1 : 0;
    return send | scope << 1 | port << 3 | static_cast<uint64_t>(hostChangesCount) << 35;
}

void CNetworkClientFilter::EnsureSender()
{
    queue.EnsureWorker(&senderCommand, pool.get());
    senderTask.store(queue.GetWorker());
}

void CNetworkClientFilter::StartSender()
{
    {
        const std::lock_guard<std::mutex> lock(senderStartLock);
        // A stop, or a set-up that has not run yet, leaves the start to the next set-up.
        if (!isSendWanted.load() || isStopping.load() || !isQueueSetUp ||
            senderTask.load() != nullptr)
            return;
        EnsureSender();
    }
    TriggerSender();
}

void CNetworkClientFilter::StopSender()
{
    senderTask.store(nullptr);
    RequestStop();
    queue.ReleaseWorker();
}

void CNetworkClientFilter::ReleaseConnectionAndBuffer()
{
    {
        const std::lock_guard<std::mutex> lock(connectionLock);
        connection.reset();
    }
    IO::TCPIO::CAudioMIDIStreamBuffer* buffer = inProcessBuffer;
    {
        Core::CScopedLock lock(&filterLock);
        inProcessBuffer = nullptr;
    }
    audioBuffer.store(nullptr);
    // The registry may delete the buffer: the audio thread must be done with it first.
    audioBufferUse.WaitForUse();
    isNewBuffer.store(false);
    IO::TCPIO::CLocalAppStreamRegistry::GetInstance().ReleaseSender(buffer);
}

void CNetworkClientFilter::OnInitialize(const CFilterInitConfig& config, bool changed)
{
    CBaseCoreDSPFilter::OnInitialize(config, changed);
    passingThrough = false;
    if (!changed)
        return;
    const std::lock_guard<std::mutex> lock(senderStartLock);
    StopSender();
    ReleaseConnectionAndBuffer();
    receiverChannels.store(-1);
    isConnected.store(false);
    isPacketSizeChanged.store(false);
    receiverLatencyMs.store(0.0);
    roundTripMs = 0.0;
    StoreLatency(0.0);
    clockOffsetSamples.store(0.0);
    queuedSamples.store(0);
    UpdateLatencyLiveness();
    // The sender starts from nothing: the first values handed over configure it.
    takenRoute.store(kNoRoute);
    scope = -1;
    port = -1;
    host.clear();
    deliveredNickname.clear();
    senderStatus.clear();
    const int blockLength = std::max(kMinQueueBlock, maxBlockSize);
    queue.RunPendingItems();
    queue.Setup(std::max(inputChannels, 1), blockLength, kQueueBlocks);
    queueSamples = int64_t{kQueueBlocks} * blockLength;
    queue.LimitPendingByCapacity();
    queue.ReserveEvents(kQueueEventBlocks * blockLength);
    queue.PropagateInfo(*this);
    handOver.ResizeFor(*this);
    handOver.Forget();
    midiBuffer.Reserve(blockLength);
    // The audio thread fills it: events beyond the room are dropped, never allocated for.
    midiBuffer.SetGrowthAllowed(false);
    isStopping.store(false);
    isQueueSetUp = true;
    // "Send" was on before this set-up: the sender comes back at once.
    if (isSendWanted.load())
        EnsureSender();
}

void CNetworkClientFilter::ResetState() noexcept
{
    passingThrough = false;
    queue.DiscardPending();
    isFlushRequested.store(true);
    TriggerSender();
}

void CNetworkClientFilter::ReadParameters(const IConstFilterProperties& inputs) noexcept
{
    const auto& values = inputs.GetParamsValues();
    if (values.GetCount() < kParamsCount)
        return;
    const IConstDirtyFlags& dirty = inputs.GetDirty(kInputKindParams);
    if (kPacket < dirty.GetCount() && dirty.GetAt(kPacket).IsDirty())
    {
        const int size = static_cast<int>(std::lround(values.GetAt(kPacket)));
        if (size != packetSize.load())
        {
            packetSize.store(size);
            isPacketSizeChanged.store(true);
        }
    }
    isSendWanted.store(values.GetAt(kSend) > 0.5);
    if (isSendWanted.load() && senderTask.load() == nullptr)
        senderStart->Request();
    const int scope = static_cast<int>(std::lround(values.GetAt(kScope)));
    const IConstDirtyFlags& strings = inputs.GetDirty(kInputKindStrings);
    if (kHostnameInput < strings.GetCount() && strings.GetAt(kHostnameInput).IsDirty())
        hostChanges.store(hostChanges.load() + 1);
    const uint64_t key = RouteKey(values, hostChanges.load());
    if (key != routeKey)
    {
        routeKey = key;
        // Before the change is handed over, so that the sender that takes it finds it wanted.
        wantedRoute.store(key);
        // The sender may be waiting out a lookup or a connect for the old route.
        if (senderTask.load() != nullptr)
            attemptInterrupt->Request();
    }
    isMIDISent = values.GetAt(kSendMIDI) > 0.5;
    isAudioSent = values.GetAt(kSendAudio) > 0.5;
    isMIDISentShared.store(isMIDISent);
    isAudioSentShared.store(isAudioSent);
    const int mode = static_cast<int>(std::lround(values.GetAt(kSendClock)));
    if (mode != clockMode && mode == kClockOff)
    {
        timeCodeGenerator.Reset();
        beatClockGenerator.Reset();
    }
    clockMode = mode;
    isClockSent.store(mode != kClockOff);
    isApplicationScope = scope == 0;
    isLatencyCompensated = values.GetAt(kLatencyComp) > 0.5;
    UpdateLatencyLiveness();
}

void CNetworkClientFilter::StoreLatency(double samples) noexcept
{
    StoreWatched(latencySamples, samples, latencyWatch);
}

void CNetworkClientFilter::UpdateLatencyLiveness() noexcept
{
    // Without "Send" the next block stores no latency; the one stored stays until then.
    SetLiveLatency(isLatencyCompensated && (isSendWanted.load() || latencySamples.load() != 0.0));
}

bool CNetworkClientFilter::ForwardInputs(const IConstFilterProperties& inputs) noexcept
{
    if (!HasChanges(inputs))
        return false;
    passingThrough = false;
    ReadParameters(inputs);
    return handOver.Forward(queue, inputs);
}

void CNetworkClientFilter::TriggerSender() noexcept
{
    if (System::IPoolWorkerTask* worker = senderTask.load())
        worker->Trigger();
}

void CNetworkClientFilter::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    if (sampleRate == 0.0)
        return;
    if (ForwardInputs(inputs))
        TriggerSender();
}

int32_t CNetworkClientFilter::GetLiveLatency() const noexcept
{
    if (!isLatencyCompensated)
        return 0;
    const INetworkServerLatency* receiver = pairedReceiver.load();
    if (receiver != nullptr && receiver->IsReceiving() && receiver->IsSynced())
        return 0;
    return static_cast<int32_t>(std::lround(std::max(latencySamples.load(), 0.0)));
}

void CNetworkClientFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    // When and where the host started this block: the receiver measures its delay from it.
    const int64_t callCount = context.callCount >= 0
                                  ? context.callCount
                                  : System::GetSystemPerformanceCounter().GetCount();
    const int64_t hostPosition = context.transport != nullptr && context.transport->IsPlaying()
                                     ? context.transport->GetProjectTimeSamples()
                                     : -1;
    bool changed = handOver.ForwardHeld(queue);
    if (context.inputChanges != nullptr)
    {
        changed = ForwardInputs(context.inputChanges->GetCurrent()) || changed;
        changed = ForwardInputs(context.inputChanges->GetNext()) || changed;
    }
    // Switched off: nothing to queue, and the sender is woken only to apply changed inputs.
    // A block that sends stores its own latency once it has queued or pushed.
    if (!isSendWanted.load())
    {
        StoreLatency(0.0);
        UpdateLatencyLiveness();
        if (changed)
            TriggerSender();
        // With nothing held back, the same block again would hand nothing over and store the
        // same latency.
        passingThrough = handOver.IsIdle();
        return;
    }
    passingThrough = false;
    bool isDone = false;
    if (isApplicationScope)
    {
        isDone = PushInProcess(context, callCount, hostPosition);
        // No buffer yet: the sender tries to attach one with every block.
        changed = changed || !isDone;
    }
    if (!isDone)
    {
        changed = QueueBlock(context, callCount, hostPosition) || changed;
        // The first block after a handshake starts the count of audio queued before the first
        // Stream.
        if (changed && isArmed.exchange(false))
            queuedSamples.store(0);
    }
    if (changed)
        TriggerSender();
}

bool CNetworkClientFilter::PushInProcess(const CProcessContext& context, int64_t callCount,
                                         int64_t hostPosition) noexcept
{
    IO::TCPIO::CRealTimeUsePass pass(audioBufferUse);
    IO::TCPIO::CAudioMIDIStreamBuffer* buffer = audioBuffer.load();
    if (buffer == nullptr)
        return false;
    if (isNewBuffer.exchange(false))
        buffer->Reset(sampleRate);
    buffer->SetAudioEnabled(isAudioSent);
    buffer->SetMIDIEnabled(isMIDISent);
    const IO::TCPIO::CSenderStamp stamp{callCount, context.samplesCount, context.samplesCount,
                                        hostPosition};
    buffer->Push(context.inputs, context.samplesCount, context.midiInput, &stamp);
    // As over TCP: no receiver on the buffer, no latency.
    StoreLatency(buffer->IsConnected() ? buffer->ComputeLatency(0.0) : 0.0);
    clockOffsetSamples.store(0.0);
    return true;
}

double
CNetworkClientFilter::ComputeClockOffsetSeconds(const CProcessContext& context) const noexcept
{
    if (context.transport == nullptr || clockMode == kClockOff)
        return 0.0;
    double offset = 0.0;
    if (clockMode == kClockAhead || clockMode == kClockRoundtrip)
        offset = receiverLatencyMs.load() * 0.001;
    const INetworkServerLatency* receiver = pairedReceiver.load();
    const bool isPairedReceiving = receiver != nullptr && receiver->IsReceiving();
    if (sampleRate == 0.0)
        return offset;
    if (clockMode == kClockRoundtrip && isPairedReceiving)
        offset += receiver->GetLatency() / sampleRate;
    if (isPairedReceiving)
        offset += receiver->GetExternalDelay() / sampleRate;
    offset -= externalDelaySamples.load() / sampleRate;
    return offset;
}

bool CNetworkClientFilter::QueueBlock(const CProcessContext& context, int64_t callCount,
                                      int64_t hostPosition) noexcept
{
    CProcessContext copy = context;
    const int32_t count = context.samplesCount;
    const double offset = ComputeClockOffsetSeconds(context);
    if (context.transport != nullptr && clockMode != kClockOff)
    {
        timeCodeGenerator.Process(midiBuffer, context.transport, sampleRate, count, offset);
        beatClockGenerator.Process(midiBuffer, context.transport, sampleRate, count, offset);
    }
    if (isMIDISent && context.midiInput != nullptr)
        static_cast<void>(midiBuffer.ReceiveEvents(*context.midiInput));
    midiBuffer.Seek(-1.0);
    copy.midiInput = &midiBuffer.GetEvents();
    queuedSamples.fetch_add(count);
    clockOffsetSamples.store(offset * sampleRate);
    const bool isQueued = queue.PushBlock(copy, callCount, hostPosition);
    midiBuffer.Clear();
    // Nobody plays late what no receiver takes: between a lost connection and the next
    // handshake the latency is 0, as with "Send" off.
    StoreLatency(isConnected.load() ? receiverLatencyMs.load() * 0.001 * sampleRate : 0.0);
    return isQueued;
}

void CNetworkClientFilter::UpdateOutputObjects()
{
    Core::CScopedLock lock(&filterLock);
    Core::CCharString text;
    RouteState state = RouteState::Trying;
    // A status the sender left behind (a set-up or a preset stops it) never outlives "Send".
    if (!isSendWanted.load())
    {
        text = kNotConnected;
        state = RouteState::Off;
    }
    else if (inProcessBuffer != nullptr)
    {
        text = inProcessBuffer->GetServerName();
        if (std::strcmp(text.c_str(), kNotConnected) != 0)
            state = RouteState::Connected;
    }
    else
    {
        text = statusText.c_str();
        if (statusText == kHostNotFound || statusText == kNoHost)
            state = RouteState::Fault;
        else if (isConnected.load())
            state = RouteState::Connected;
    }
    routeState.store(state);
    if (std::strcmp(outputText.text.c_str(), text.c_str()) == 0)
        return;
    outputText.text = text;
    textDirty.GetAt(0).SetDirty();
}

} // namespace Mirren::Audio::DSP::Filters
