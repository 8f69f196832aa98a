// The server thread's work: read frames, act on each message, answer when the sender's version
// asks for it. A peer is never trusted: a frame or a block that breaks the checks ends its
// connection at once.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServerState.h"

#include "Mirren/Audio/DSP/MultiChannelResampler.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkByteStream.h"
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/RemoteStampClock.h"
#include "Mirren/Audio/IO/TCPIO/TransitEstimate.h"
#include "Mirren/Audio/IO/TCPIO/WaitingSender.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/ClockIdentity.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/Thread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <thread>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

constexpr int kMaxEventsPerBlock = 4096;

// Zeroes every sample that is not a normal finite number (NaN, infinities, subnormals) so that
// none reaches the mix.
void ZeroAbnormalSamples(CAudioData& audio)
{
    DSP::IAudioStreams& streams = audio.GetStreams();
    for (int channel = 0; channel < streams.GetCount(); ++channel)
    {
        DSP::IAudioStream& stream = streams.GetAt(channel);
        float* data = stream.GetData();
        if (stream.IsSilent() || data == nullptr)
            continue;
        const int step = std::max(1, stream.GetIncrement());
        for (int index = 0; index < stream.GetSamplesCount(); ++index)
        {
            float& sample = data[static_cast<size_t>(index) * step];
            if (!std::isnormal(sample))
                sample = 0.0f;
        }
    }
}

} // namespace

ThreadedTCPAudioMIDIServer::ThreadedTCPAudioMIDIServer(std::string host, int port,
                                                       double sampleRate)
    : host(std::move(host))
    , port(port)
    , sampleRate(sampleRate)
    , buffer(std::make_unique<CAudioMIDIStreamBuffer>(port))
    , room(std::make_unique<CRoom>(*this))
    , state(std::make_unique<CConnectionState>())
{
    // Fixed stores: a peer's event count is checked against them, never grows them.
    state->midi.Reserve(kMaxEventsPerBlock);
    state->midi.SetGrowthAllowed(false);
    state->scaledMIDI.Reserve(kMaxEventsPerBlock);
    state->scaledMIDI.SetGrowthAllowed(false);
    buffer->SetMIDIActivityDecay(0.1 * sampleRate);
    listener.SetReadTimeout(kConnectionTimeout);
    listener.SetWriteTimeout(kConnectionTimeout);
    listener.SetPendingIdleLimit(kIdleLimit);
    listener.SetPendingLongestWait(kStreamStallLimit);
    listener.SetWaitingRoom(room.get());
    listener.SetConnectionHandler([this](INetworkByteStream& stream)
                                  { return HandleConnection(stream); });
    thread = std::make_unique<System::CThread>(&ThreadedTCPAudioMIDIServer::RunThread, this, false);
}

ThreadedTCPAudioMIDIServer::~ThreadedTCPAudioMIDIServer()
{
    Stop();
    thread->Wait(System::kWaitInfinite);
    resampler.reset();
}

bool ThreadedTCPAudioMIDIServer::Start()
{
    if (isStarted.load())
        return true;
    if (isStopping.load())
        return false;
    // The previous run, if any, has ended: its thread cleared the started flag last.
    thread->Wait(System::kWaitInfinite);
    listener.Restart();
    isStarted.store(true);
    if (!thread->Start(kServerThreadPriority))
    {
        isStarted.store(false);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!listener.IsRunning() && isStarted.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return isStarted.load() && listener.IsRunning();
}

bool ThreadedTCPAudioMIDIServer::RunThread(void* self)
{
    auto& server = *static_cast<ThreadedTCPAudioMIDIServer*>(self);
    const bool result = server.listener.Listen(server.host.c_str(), server.port);
    server.isStarted.store(false);
    return result;
}

void ThreadedTCPAudioMIDIServer::Enable()
{
    {
        std::lock_guard lock(enableMutex);
        isEnabled.store(true);
    }
    enableChanged.notify_all();
}

void ThreadedTCPAudioMIDIServer::Stop()
{
    {
        std::lock_guard lock(enableMutex);
        isStopping.store(true);
    }
    enableChanged.notify_all();
    listener.Stop();
}

CAudioMIDIStreamBuffer* ThreadedTCPAudioMIDIServer::GetActiveStreamBuffer()
{
    return isEnabled.load() && isStarted.load() ? buffer.get() : nullptr;
}

double ThreadedTCPAudioMIDIServer::GetDriftFactor() const
{
    return isDriftCompensated.load() ? driftFactor.load() : 1.0;
}

void ThreadedTCPAudioMIDIServer::SetResamplingQuality(int quality)
{
    resamplingQuality.store(std::clamp(quality, 0, 2));
}

bool ThreadedTCPAudioMIDIServer::WaitForEnable()
{
    std::unique_lock lock(enableMutex);
    enableChanged.wait(lock, [this] { return isEnabled.load() || isStopping.load(); });
    return !isStopping.load();
}

bool ThreadedTCPAudioMIDIServer::HandleConnection(INetworkByteStream& stream)
{
    // A connection made before Enable is held unread; waiting here keeps the thread from
    // spinning on a readable socket.
    if (isStopping.load() || !WaitForEnable())
        return false;
    // Every call serves one whole connection: what an earlier peer said or was told does not
    // carry over to a new one that skips its Connect.
    state->senderVersion = 0;
    state->deliveredServerName.reset();
    state->deliveredLatencyMs = -1.0;
    state->deliveredChannels = -1;
    state->ForgetClock();
    state->hasTakenBus = false;
    state->client.reset();
    state->judge.Clear();
    isSenderClockShared.store(false);
    networkDelayMs.store(-1.0);
    clientDelayMs.store(0.0);
    // Nor does the stamp of an earlier peer: what this one plays is measured from its own.
    buffer->ForgetStamp();
    if (const auto* waited = dynamic_cast<const CWaitingSender*>(listener.GetServedPeer()))
        TakeWaited(*waited);
    try
    {
        std::vector<uint8_t> payload;
        auto lastAudio = std::chrono::steady_clock::now();
        bool hasStreamed = state->judge.HasAudio();
        while (!isStopping.load())
        {
            // A peer that only pings, or says nothing that plays, holds the port from the
            // senders waiting behind it. One that streams audio is waited for through a slow
            // link's stalls, however long its blocks take.
            const auto stallLimit = hasStreamed ? kStreamStallLimit : kIdleLimit;
            if (std::chrono::steady_clock::now() - lastAudio > stallLimit)
                break;
            // Any failure, a timeout or a late frame included, may leave part of a frame unread:
            // the stream is out of step and the connection ends.
            const int retries = hasStreamed ? kStreamReadRetries : 1;
            const auto frameLimit = hasStreamed ? kStreamStallLimit : kFrameTimeLimit;
            if (ReadNetworkFrame(stream, payload, retries, frameLimit) < 0)
                break;
            state->hasDeliveredAudio = false;
            if (!payload.empty() && !HandleMessage(stream, payload))
                break;
            if (state->hasDeliveredAudio)
            {
                lastAudio = std::chrono::steady_clock::now();
                hasStreamed = true;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // A block the checks allow may still find no memory (a host under a memory limit): this
        // peer loses its connection, the server thread lives on for the next one.
    }
    if (state->hasTakenBus)
        buffer->SetConnected(false);
    return false;
}

bool ThreadedTCPAudioMIDIServer::HandleMessage(INetworkByteStream& stream,
                                               const std::vector<uint8_t>& payload)
{
    CConnectionState& connection = *state;
    uint64_t size = payload.size();
    if (!connection.record.ReadBinaryImage(payload.data(), size))
        return true;
    switch (ReadMessageType(connection.record))
    {
    case NetworkMessageType::Connect:
        return HandleConnect(stream);
    case NetworkMessageType::Ping:
        CheckClock();
        TakeTransportRoundTrip(stream);
        if (WriteNetworkFrame(stream, kPingReply, sizeof(kPingReply)) <= 0)
            return false;
        if (connection.hasTakenBus)
            buffer->SetConnected(true);
        return true;
    case NetworkMessageType::Flush:
        // The Ping must follow the Connect reply: a clock claimed later proves nothing.
        connection.connectReplyCount = -1;
        if (connection.hasTakenBus)
            buffer->Flush();
        return true;
    case NetworkMessageType::Stream:
        return HandleStream(stream);
    case NetworkMessageType::Unknown:
        break;
    }
    return true;
}

bool ThreadedTCPAudioMIDIServer::HandleConnect(INetworkByteStream& stream)
{
    CConnectionState& connection = *state;
    const CConnectMessage message = ReadSenderConnect(connection.record);
    if (message.client)
        connection.client = message.client;
    connection.senderVersion = message.version;
    // A connection that holds the bus starts it afresh at its new Connect; any other takes it
    // only with its audio.
    if (connection.hasTakenBus)
        TakeBus();
    connection.ForgetClock();
    isSenderClockShared.store(false);
    const std::string& clock = System::GetPerformanceCounterIdentity();
    if (message.clockIdentity && !clock.empty() && message.clockIdentity->clock == clock)
    {
        connection.isClockClaimed = true;
        connection.isProcessClaimed =
            message.clockIdentity->process == System::GetProcessIdentity();
    }
    const Core::CCharString serverName = buffer->GetServerName();
    const int channels = buffer->GetChannelCount();
    // A record that cannot be built still gets its attempt, as the sender waits for an answer.
    (void)BuildConnectReply(connection.record, serverName.c_str(), channels);
    // The sender reads its clock for the Ping only after this reply reached it.
    connection.connectReplyCount = System::GetSystemPerformanceCounter().GetCount();
    if (!WriteRecord(stream))
        return false;
    connection.deliveredServerName = serverName.c_str();
    connection.deliveredChannels = channels;
    connection.deliveredLatencyMs = -1.0;
    networkDelayMs.store(-1.0);
    externalDelayMs.store(0.0);
    clientDelayMs.store(0.0);
    clockOffsetMs.store(0.0);
    isSynced.store(false);
    connection.resamplerDelaySamples = 0.0;
    return true;
}

void ThreadedTCPAudioMIDIServer::CheckClock()
{
    CConnectionState& connection = *state;
    const int64_t replyCount = connection.connectReplyCount;
    // One check per Connect: the Ping that comes next after it.
    connection.connectReplyCount = -1;
    if (replyCount < 0)
        return;
    const int64_t now = System::GetSystemPerformanceCounter().GetCount();
    connection.transit.SetOwnRoundTrip(static_cast<double>(std::max<int64_t>(now - replyCount, 0)) *
                                       1000.0 / System::kPerformanceCountsPerSecond);
    networkDelayMs.store(connection.transit.GetTransitMs());
    if (!connection.isClockClaimed)
        return;
    const std::optional<int64_t> senderCount = ReadPingClockCount(connection.record);
    // On one clock the sender's reading lies between this side's reply and the Ping's arrival,
    // and, as the sender reads it just before it pings, within one round trip on this machine
    // of the arrival, however long the sender waited before it pinged: a clock apart by more
    // cannot place it there.
    connection.isClockShared = IsClockReadingShown(replyCount, now, senderCount, kClockProofCounts);
    connection.isSameProcess = connection.isClockShared && connection.isProcessClaimed;
    isSenderClockShared.store(connection.isClockShared);
}

void ThreadedTCPAudioMIDIServer::TakeTransportRoundTrip(const INetworkByteStream& stream)
{
    CConnectionState& connection = *state;
    const double roundTripMs = stream.GetLeastRoundTripMs();
    if (roundTripMs < 0.0 || roundTripMs == connection.transit.GetTransportRoundTrip())
        return;
    connection.transit.SetTransportRoundTrip(roundTripMs);
    networkDelayMs.store(connection.transit.GetTransitMs());
}

bool ThreadedTCPAudioMIDIServer::IsDelayUsable(double delayMs) const
{
    // A delay longer than the buffer holds is none the system measures: it would only move the
    // latency off what is heard.
    const double limitMs = sampleRate > 0.0 ? buffer->GetCapacity() * 1000.0 / sampleRate : 0.0;
    return delayMs >= 0.0 && delayMs <= limitMs;
}

bool ThreadedTCPAudioMIDIServer::WriteRecord(INetworkByteStream& stream)
{
    CConnectionState& connection = *state;
    const uint64_t size = connection.record.GetBinaryImageSize();
    if (size == 0 || size > kMaxNetworkFramePayloadBytes)
        return false;
    connection.reply.resize(static_cast<size_t>(size));
    uint64_t written = 0;
    if (!connection.record.WriteBinaryImage(connection.reply.data(), size, written))
        return false;
    return WriteNetworkFrame(stream, connection.reply.data(), static_cast<size_t>(written)) > 0;
}

bool ThreadedTCPAudioMIDIServer::HandleStream(INetworkByteStream& stream)
{
    CConnectionState& connection = *state;
    CNetworkMessageLimits limits;
    limits.maxSamples = buffer->GetCapacity();
    // A block the checks refuse (counts, rates, names, events) means the peer is not a sender
    // of ours, or a broken one.
    if (!ReadStreamMessage(connection.record, limits, connection.message, connection.midi,
                           connection.decodeScratch))
        return false;
    const CStreamMessage& message = connection.message;
    TakeTransportRoundTrip(stream);
    // The Ping must follow the Connect reply: a clock claimed after streaming proves nothing. A
    // sender on another machine may stream before the reply reaches it, and pings once it has:
    // that Ping still measures this side's round trip.
    if (connection.isClockClaimed)
        connection.connectReplyCount = -1;
    if (message.client)
        connection.client = message.client;
    if (message.audio != nullptr && !connection.hasTakenBus)
        TakeBus();
    if (connection.hasTakenBus)
        buffer->SetConnected(true);
    if (message.sendName)
    {
        CStreamReply reply;
        reply.server = buffer->GetServerName().c_str();
        (void)BuildStreamReply(connection.record, reply);
        if (!WriteRecord(stream))
            return false;
        connection.deliveredServerName = reply.server;
    }
    if (connection.hasTakenBus && message.client && buffer->GetClientName() != message.client->c_str())
        buffer->SetClientName(message.client->c_str());
    TakeSenderFields({message.delayMs, message.clientDelayMs, message.externalDelayMs,
                      message.synced, message.clockOffsetMs});
    if (connection.hasTakenBus && message.linkPauseMs)
        TakeLinkPause(*message.linkPauseMs);
    if (message.audio == nullptr)
        return true;
    ZeroAbnormalSamples(*message.audio);
    PushBlock();
    connection.hasDeliveredAudio = true;
    if (message.audio->GetSampleRate() > 0.0)
        connection.judge.Note(std::chrono::steady_clock::now(),
                              static_cast<double>(message.audio->GetSamplesCount()) /
                                  message.audio->GetSampleRate());

    if (connection.senderVersion < 1)
        return true;
    CStreamReply reply;
    const std::string serverName = buffer->GetServerName().c_str();
    if (!connection.deliveredServerName || *connection.deliveredServerName != serverName)
        reply.server = serverName;
    if (connection.senderVersion >= 2 && buffer->IsPlaying() && sampleRate != 0.0)
    {
        const double latencyMs =
            buffer->ComputeLatency(clientDelayMs.load() + std::max(networkDelayMs.load(), 0.0)) *
            1000.0 / sampleRate;
        if (latencyMs != connection.deliveredLatencyMs)
            reply.serverLatencyMs = latencyMs;
    }
    if (connection.senderVersion >= 2 && buffer->GetChannelCount() != connection.deliveredChannels)
        reply.channels = buffer->GetChannelCount();
    if (!reply.server && !reply.serverLatencyMs && !reply.channels)
        return true;
    (void)BuildStreamReply(connection.record, reply);
    if (!WriteRecord(stream))
        return false;
    if (reply.server)
        connection.deliveredServerName = reply.server;
    if (reply.serverLatencyMs)
        connection.deliveredLatencyMs = *reply.serverLatencyMs;
    if (reply.channels)
        connection.deliveredChannels = *reply.channels;
    return true;
}

void ThreadedTCPAudioMIDIServer::PushBlock()
{
    CConnectionState& connection = *state;
    CAudioData& audio = *connection.message.audio;
    const double senderRate = audio.GetSampleRate();
    // The record checks refuse such rates; this keeps the ratio finite whatever they allow.
    if (!(senderRate > 0.0) || !std::isfinite(senderRate))
        return;
    const int samples = static_cast<int>(audio.GetSamplesCount());
    const bool isCompensated = isDriftCompensated.load();
    // Stamps count only on a clock this side shares; host positions only from this process's
    // host at this rate. Any other block is stamped here, on arrival: it left the sender half a
    // round trip ago, as one host block of its own length.
    std::optional<CSenderStamp> stamp;
    if (connection.isClockShared)
        stamp = connection.message.stamp;
    else
        stamp = ArrivalStamp(samples, senderRate);
    buffer->SetLinkWait(connection.isClockShared ? 0 : static_cast<int>(kLongestLinkWaitSeconds * sampleRate));
    // A block that came later than the buffer's target is left out by it (in this side's
    // samples; the stamps of a shared clock measure the delay without it).
    const int lateSamples =
        connection.isClockShared
            ? 0
            : static_cast<int>(std::min(static_cast<double>(connection.lateCounts) * sampleRate /
                                            System::kPerformanceCountsPerSecond,
                                        static_cast<double>(std::numeric_limits<int>::max())));
    if (stamp && (!connection.isSameProcess || senderRate != sampleRate))
        stamp->hostPosition = -1;
    if (!isCompensated && senderRate == sampleRate)
    {
        resampler.reset();
        hasResampler.store(false);
        connection.resamplerDelaySamples = 0.0;
        buffer->SetResamplerDelay(0.0);
        buffer->Push(&audio.GetStreams(), samples, &connection.midi.GetEvents(),
                     stamp ? &*stamp : nullptr, lateSamples);
        return;
    }
    const int quality = resamplingQuality.load();
    if (resampler != nullptr && resampler->GetQuality() != quality)
        resampler.reset();
    double factor = isCompensated ? driftFactor.load() : 1.0;
    if (!std::isfinite(factor) || factor <= 0.0)
        factor = 1.0;
    const double ratio = sampleRate / senderRate * factor;
    if (resampler == nullptr)
    {
        resampler = std::make_unique<DSP::CMultiChannelResampler>(buffer->GetChannelCount(), quality);
        resamplerCreations.fetch_add(1);
        connection.resamplerDelaySamples = std::max(resampler->Prime(ratio), 0.0);
    }
    hasResampler.store(true);
    const int channels = std::min(audio.GetChannelsCount(), buffer->GetChannelCount());
    // Sized from checked counts and never past what the ring holds.
    const double wanted = std::ceil(samples * ratio);
    const int room = static_cast<int>(std::min(wanted, static_cast<double>(buffer->GetCapacity())));
    if (channels <= 0 || room <= 0)
        return;
    CAudioData resampled;
    resampled.SetSampleRate(sampleRate);
    resampled.SetSamplesCount(room);
    resampled.SetChannelsCount(channels);
    for (int channel = 0; channel < channels; ++channel)
        resampled.SetChannel(channel, new float[static_cast<size_t>(room)](), room, 0, 1, true);
    const int produced = resampler->Process(audio.GetStreams(), resampled.GetStreams(), samples, ratio);
    connection.scaledMIDI.Clear();
    for (int index = 0; index < connection.midi.GetCount(); ++index)
    {
        MIDI::CMIDIEvent event = connection.midi.GetEventAt(index);
        event.SetTime(event.GetTime() * ratio + connection.resamplerDelaySamples);
        (void)connection.scaledMIDI.ReceiveEvent(event);
    }
    buffer->SetResamplerDelay(connection.resamplerDelaySamples);
    // The stamp in the samples played here; the resampler's own delay is the buffer's to add.
    if (stamp && !ScaleStamp(*stamp, ratio))
        stamp.reset();
    buffer->Push(&resampled.GetStreams(), produced, &connection.scaledMIDI.GetEvents(),
                 stamp ? &*stamp : nullptr, lateSamples);
}

CSenderStamp ThreadedTCPAudioMIDIServer::ArrivalStamp(int samples, double senderRate)
{
    CConnectionState& connection = *state;
    const auto transitCounts = static_cast<int64_t>(
        std::max(networkDelayMs.load(), 0.0) * System::kPerformanceCountsPerSecond / 1000.0);
    const int64_t now = System::GetSystemPerformanceCounter().GetCount();
    int64_t start = now - transitCounts;
    // The sender's stamp says when its host played the block the packet ends in: placed on
    // this clock, the packet's first sample was played that much earlier than its last block
    // began, and anything it waited on the way beyond the quickest block counts.
    const std::optional<CSenderStamp>& sent = connection.message.stamp;
    int64_t placed = 0;
    connection.lateCounts = 0;
    if (sent && senderRate > 0.0 &&
        connection.remoteClock.Place(
            sent->callCount, now, transitCounts, placed,
            static_cast<int64_t>(samples * static_cast<double>(System::kPerformanceCountsPerSecond) /
                                 senderRate),
            static_cast<int64_t>(std::clamp(static_cast<double>(sent->samplesOfHostBlock), 0.0,
                                            static_cast<double>(samples)) *
                                 static_cast<double>(System::kPerformanceCountsPerSecond) /
                                 senderRate)))
    {
        connection.lateCounts = connection.remoteClock.GetLateCounts();
        // The link grew longer and stays so: the buffer follows it to its new lag.
        if (const int64_t rise = connection.remoteClock.TakeRise(); rise > 0 && sampleRate > 0.0)
            buffer->FollowLongerLink(static_cast<int>(std::min(
                static_cast<double>(rise) * sampleRate / System::kPerformanceCountsPerSecond,
                static_cast<double>(buffer->GetCapacity()))));
        // Quicker blocks: those buffered came that much later than they were judged.
        if (const int64_t fall = connection.remoteClock.TakeFall(); fall > 0 && sampleRate > 0.0)
            buffer->FollowQuickerLink(static_cast<int>(std::min(
                static_cast<double>(fall) * sampleRate / System::kPerformanceCountsPerSecond,
                static_cast<double>(buffer->GetCapacity()))));
        const double before = (samples - sent->samplesOfHostBlock) *
                              static_cast<double>(System::kPerformanceCountsPerSecond) / senderRate;
        start = std::min(start, placed - static_cast<int64_t>(std::max(before, 0.0)));
    }
    return {start, samples, samples, -1};
}

bool ThreadedTCPAudioMIDIServer::ScaleStamp(CSenderStamp& stamp, double ratio)
{
    // In doubles, held to what 32 bits carry: a scaled length never wraps.
    const double length = std::round(stamp.hostBlockLength * ratio);
    const double tail = std::round(stamp.samplesOfHostBlock * ratio);
    constexpr double kLargest = std::numeric_limits<int32_t>::max();
    if (!(length >= 1.0 && length <= kLargest && tail >= 0.0 && tail <= length))
        return false;
    stamp.hostBlockLength = static_cast<int32_t>(length);
    stamp.samplesOfHostBlock = static_cast<int32_t>(tail);
    return true;
}

} // namespace Mirren::Audio::IO::TCPIO
