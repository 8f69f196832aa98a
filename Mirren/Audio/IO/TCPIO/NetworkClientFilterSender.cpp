// The send filter's sender command: keeps the connection to the receiver (or the in-process
// buffer), performs the handshake and sends one "Stream" per queued block, on the filter's own
// one-thread pool.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/ConnectRenewal.h"
#include "Mirren/Audio/IO/TCPIO/LinkBehind.h"
#include "Mirren/Audio/IO/TCPIO/LinkPause.h"
#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/ClockIdentity.h"
#include "Mirren/System/PerformanceCounter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

constexpr int kSendParam = 0;
constexpr int kScopeParam = 1;
constexpr int kPortParam = 2;
constexpr int kCompressionParam = 6;
constexpr int kNicknameString = 0;
constexpr int kHostnameString = 1;
constexpr int kLocalMachineScope = 1;
constexpr int kNetworkScope = 2;
constexpr const char* kLocalHost = "localhost";
constexpr const char* kChannelCountEntry = "chCount";
constexpr const char* kLatencyEntry = "serverLatency";
// Compression 1 is lossless; the lossy ones spread their quality over the rest.
constexpr int kLosslessCompression = 1;
constexpr int kFirstLossyCompression = 2;
constexpr double kLossySteps = 3.0;
constexpr int kVeryHighMode = 3;
// A receiver below this version gets no Ping and no latency; below the next one, no WavPack.
constexpr int kPingVersion = 2;
constexpr int kWavpackVersion = 1;
// A sample at or below this magnitude is silence.
constexpr float kSilenceThreshold = 1e-10f;
constexpr double kMillisecondsPerSecond = 1000.0;
// The receiver is asked for its name every this many seconds of audio (receivers of version 0).
constexpr double kNameRequestSeconds = 2.0;
// How long the sender waits, after an attempt a change of route ended, for the block that
// carries the change before it tries the route it has again.
constexpr std::chrono::seconds kRouteChangeWait{1};

using Clock = std::chrono::steady_clock;

[[nodiscard]] int Round(double value) noexcept
{
    return static_cast<int>(std::lround(value));
}

[[nodiscard]] double ElapsedMs(Clock::time_point start) noexcept
{
    return std::max(std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0.0);
}

[[nodiscard]] std::string ReadText(const IConstFilterProperties& values, int index)
{
    const auto& strings = values.GetStringsValues();
    if (index >= strings.GetCount())
        return "";
    const SharedText* text = strings.GetAt(index);
    return text != nullptr && text->Get() != nullptr ? text->Get() : "";
}

[[nodiscard]] bool IsFlagged(const IConstFilterProperties& values, int kind, int index) noexcept
{
    const IConstDirtyFlags& dirty = values.GetDirty(kind);
    return index < dirty.GetCount() && dirty.GetAt(index).IsDirty();
}

[[nodiscard]] bool IsSilent(const IAudioStream& stream, int samples) noexcept
{
    if (stream.IsSilent() || stream.GetData() == nullptr)
        return true;
    const float* data = stream.GetData();
    const ptrdiff_t increment = stream.GetIncrement();
    for (int index = 0; index < samples; ++index)
        if (std::fabs(data[index * increment]) > kSilenceThreshold)
            return false;
    return true;
}

} // namespace

void CNetworkClientFilter::SendQueuedBlocks()
{
    TakeBlock();
    {
        Core::CScopedLock lock(&filterLock);
        senderStatus = statusText;
    }
    while (!isStopping.load())
    {
        if (isPacketSizeChanged.exchange(false))
            isConnected.store(false);
        const CFilterProperties& values = queue.GetWorkerBuffer().properties;
        const bool isChanged = HasChanges(values);
        const bool isAttached = inProcessBuffer != nullptr;
        if (isChanged)
            ReadConfiguration(values);
        queue.ReleaseWorkerValues();
        queue.FlushTarget();
        queue.RunPendingItems();
        if (isChanged || (scope == 0 && !isAttached))
            ApplyConfiguration();
        if (connection != nullptr)
        {
            // One attempt per block taken while disconnected.
            if (!isConnected.load() && !isStopping.load() && !isReconnectDeferred &&
                blockSamples > 0 && Clock::now() >= routeChangeAwaitedUntil)
                ConnectToReceiver();
            if (isConnected.load() && isFlushRequested.exchange(false))
            {
                if (!IO::TCPIO::BuildFlushMessage(record) || !SendRecord(record))
                    DropConnection();
            }
            if (isConnected.load() && blockSamples > 0)
                SendStream();
            // The handshake Ping's answer is read as soon as it has come, also while blocks wait
            // their turn (the replies to the stream are read once none waits). A receiver that
            // has not answered it within the read timeout is none, as a Ping awaited before the
            // stream would have shown.
            // So is the Connect's, where the stream did not wait for it.
            const bool isHandshakeAwaited =
                roundTripPings.IsHandshakeAwaited() || connectReplyAwaitedSince.has_value();
            if (isConnected.load() && isHandshakeAwaited && connection->HasData())
                ReadPendingReply();
            if (isConnected.load() && connectReplyAwaitedSince &&
                Clock::now() - *connectReplyAwaitedSince > connection->GetReadTimeout())
            {
                // Taken and left unanswered, as a waited-for reply would have shown; the next
                // connect waits for its reply again.
                knownReceiver = {};
                senderStatus = kReceiverBusy;
                DropConnection();
            }
            if (isConnected.load() && roundTripPings.IsHandshakeAwaited() &&
                Clock::now() - roundTripPings.GetLastSent() > connection->GetReadTimeout())
                DropConnection();
        }
        PublishStatus();
        // A dropped connection shows "[NOT CONNECTED]" for the block that dropped it; the next
        // block makes the next attempt.
        if (blockSamples > 0)
            isReconnectDeferred = false;
        TakeBlock();
        if (blockSamples == 0 && !HasChanges(queue.GetWorkerBuffer().properties))
            break;
    }
    queue.ReleaseWorkerValues();
    queue.FlushTarget();
    if (isConnected.load() && connection != nullptr && !isStopping.load() && connection->HasData())
        ReadPendingReply();
}

void CNetworkClientFilter::TakeBlock()
{
    const int size = packetSize.load();
    queue.AcquireSamples(size >= 1 ? size : 0);
    const CBackgroundProcessingState::CTransferBuffer& buffer = queue.GetWorkerBuffer();
    blockSamples = buffer.isTimeOnly ? 0 : buffer.samplesCount;
}

void CNetworkClientFilter::ReadConfiguration(const IConstFilterProperties& values)
{
    const auto& params = values.GetParamsValues();
    compression = Round(params.GetAt(kCompressionParam));
    isSendOn = params.GetAt(kSendParam) > 0.5;
    wantedScope = std::clamp(Round(params.GetAt(kScopeParam)), 0, kNetworkScope);
    wantedPort = Round(params.GetAt(kPortParam));
    if (IsFlagged(values, kInputKindStrings, kHostnameString))
    {
        hostnameInput = ReadText(values, kHostnameString);
        // Counted before the name was handed over: this name's change at least.
        takenHostChanges = hostChanges.load();
    }
    if (IsFlagged(values, kInputKindStrings, kNicknameString))
    {
        // Cut where the receiver would refuse it whole: what is sent is what it shows.
        const std::string text = IO::TCPIO::ClipNetworkName(ReadText(values, kNicknameString));
        isNicknameChanged = isNicknameChanged || text != nickname;
        nickname = text;
    }
    takenRoute.store(RouteKey(params, takenHostChanges));
}

void CNetworkClientFilter::ApplyConfiguration()
{
    const std::string wantedHost = wantedScope == kNetworkScope ? hostnameInput : kLocalHost;
    if (wantedPort != port || wantedHost != host || wantedScope != scope || !isSendOn)
    {
        port = wantedPort;
        host = wantedHost;
        scope = wantedScope;
        ReleaseConnectionAndBuffer();
        isConnected.store(false);
        roundTripMs = 0.0;
        knownReceiver = {};
        receiverLatencyMs.store(0.0);
        receiverChannels.store(-1);
        senderStatus = kNotConnected;
        isReconnectDeferred = true;
        routeChangeAwaitedUntil = {};
    }
    if (isNicknameChanged)
    {
        isNicknameChanged = false;
        // Only this command changes the buffer: no lock is needed to use it here.
        if (inProcessBuffer != nullptr)
            inProcessBuffer->SetClientName(nickname.c_str());
    }
    if (!isSendOn)
        return;
    if (scope == 0)
    {
        AttachInProcess();
        return;
    }
    if (host.empty())
        senderStatus = kNoHost;
    if (connection != nullptr || host.empty())
        return;
    auto created = std::make_unique<IO::TCPIO::CTCPClientConnection>(host, port);
    const bool isNetwork = scope == kNetworkScope;
    created->SetConnectTimeout(std::chrono::seconds(isNetwork ? 5 : 1));
    created->SetReadTimeout(std::chrono::seconds(isNetwork ? 2 : 1));
    created->SetWriteTimeout(std::chrono::seconds(isNetwork ? 2 : 1));
    {
        const std::lock_guard<std::mutex> lock(connectionLock);
        connection = std::move(created);
        // A stop requested meanwhile must reach the new connection too.
        if (isStopping.load())
            connection->Interrupt();
    }
    isConnected.store(false);
}

void CNetworkClientFilter::AttachInProcess()
{
    if (inProcessBuffer != nullptr)
        return;
    IO::TCPIO::CAudioMIDIStreamBuffer* buffer =
        IO::TCPIO::CLocalAppStreamRegistry::GetInstance().AcquireForSender(port);
    if (buffer == nullptr)
        return;
    buffer->Reset(sampleRate);
    buffer->SetClientName(nickname.c_str());
    {
        Core::CScopedLock lock(&filterLock);
        inProcessBuffer = buffer;
    }
    // The flag first: the audio thread resets the buffer at the first block that sees it.
    isNewBuffer.store(true);
    audioBuffer.store(buffer);
}

void CNetworkClientFilter::DropConnection()
{
    isConnected.store(false);
    roundTripPings.Clear();
    connectReplyAwaitedSince.reset();
    // The next receiver reports its own latency; until then there is none.
    receiverLatencyMs.store(0.0);
    connection->Close();
}

bool CNetworkClientFilter::SendRecord(const Serialization::CMemDataObject& message)
{
    // Only on the socket the handshake opened: a new one starts with Connect and Ping, so that
    // the receiver measures it afresh.
    if (!connection->IsOpen())
        return false;
    frame.resize(static_cast<size_t>(message.GetBinaryImageSize()));
    uint64_t written = 0;
    if (!message.WriteBinaryImage(frame.data(), frame.size(), written) ||
        !connection->SendFrame(frame.data(), static_cast<size_t>(written)))
        return false;
    backlog.Add(written + IO::TCPIO::kNetworkFrameHeaderBytes,
                System::GetSystemPerformanceCounter().GetCount());
    return true;
}

bool CNetworkClientFilter::ReceiveRecord(Serialization::CMemDataObject& message, int retries)
{
    if (!connection->IsOpen() || !connection->ReceiveFrame(reply, retries) || reply.empty())
        return false;
    uint64_t size = reply.size();
    // An unreadable record still counts as an answer; the caller reads what it can.
    if (!message.ReadBinaryImage(reply.data(), size))
        message.Clear();
    return true;
}

void CNetworkClientFilter::TakeConnectReply()
{
    IO::TCPIO::CConnectReply answer;
    senderStatus.clear();
    // A channel count the checks refuse counts as unknown; the rest of the reply still counts.
    bool isRead = IO::TCPIO::ReadConnectReply(record, answer);
    if (!isRead && record.RemoveEntry(kChannelCountEntry))
        isRead = IO::TCPIO::ReadConnectReply(record, answer);
    if (isRead)
    {
        senderStatus = answer.server.value_or("");
        receiverVersion = answer.version;
        // A receiver of no channels does not know its count.
        receiverChannels.store(answer.channels >= 1 ? answer.channels : -1);
    }
    else
        receiverVersion = 0;
    knownReceiver = {receiverVersion, receiverChannels.load()};
}

void CNetworkClientFilter::TakeAwaitedConnectReply(Clock::time_point sentAt)
{
    const int streamedVersion = receiverVersion;
    TakeConnectReply();
    // Another receiver now listens on the route (another version): what went was meant for the
    // one before, and the next connect waits for the reply.
    if (receiverVersion != streamedVersion)
    {
        knownReceiver = {};
        DropConnection();
        return;
    }
    // The fresh connection's round trip, as a waited-for reply measures it: its reply was read
    // within a block of its coming.
    roundTripMs = ElapsedMs(sentAt);
    linkRoundTrip.Start(roundTripMs, Clock::now());
    pathRoundTrip.Start(roundTripMs, Clock::now());
    PublishStatus();
    if (!SendHandshakePing(false))
        DropConnection();
}

bool CNetworkClientFilter::SendHandshakePing(bool isReceiverLocal)
{
    // The stream starts at once, its first block a round trip ahead of the Ping's reply: the
    // receiver reads the Ping before it and answers it first, so that the first reply read with
    // the stream is the Ping's (ReadPendingReply), and its round trip is told with a later block
    // where it is shorter than the Connect's. Until then the Connect's, which a receiver that let
    // the connection wait lengthened, stands; the receiver only ever takes a shorter one than its
    // own.
    // The clock as read after the Connect reply came: on the receiver's clock it lies within the
    // round trip.
    std::optional<int64_t> clockCount;
    if (isReceiverLocal)
        clockCount = System::GetSystemPerformanceCounter().GetCount();
    const Clock::time_point start = Clock::now();
    if (!IO::TCPIO::BuildPingMessage(record, clockCount) || !SendRecord(record))
        return false;
    roundTripPings.StartAwaitingHandshake(start);
    return true;
}

void CNetworkClientFilter::ConnectToReceiver()
{
    isArmed.store(false);
    queuedSamples.store(0);
    backlog.Clear();
    samplesSinceName = 0;
    isFirstStreamDelivered = false;
    deliveredRoundTripMs = -1.0;
    roundTripPings.Clear();
    // A connection given up without DropConnection (a new packet size) awaits nothing either.
    connectReplyAwaitedSince.reset();
    receiverVersion = 0;
    receiverChannels.store(-1);
    {
        // An interrupt meant for a change already taken must not end this attempt; a stop must.
        const std::lock_guard<std::mutex> lock(connectionLock);
        if (!isStopping.load())
            connection->ClearInterrupt();
    }
    // A busy receiver or an unknown host keeps its text through the attempts that follow.
    if (senderStatus != kReceiverBusy && senderStatus != kHostNotFound)
    {
        senderStatus = GetTryingStatus();
        PublishStatus();
    }
    bool isReplied = false;
    // Taken and left unanswered: the connection closed or stayed silent before any reply.
    bool isUnanswered = false;
    // The receiver takes this side's stamps only when it reads the same clock (see the Ping).
    // Only a receiver on this machine can: no other is told this machine's boot, this process or
    // its clock, which another could claim as its own against a receiver here.
    const IO::TCPIO::CClockIdentity identity{System::GetPerformanceCounterIdentity(),
                                             System::GetProcessIdentity()};
    // A receiver this sender has reached before is asked again every round trip and a quarter
    // while unanswered: back from an outage, the link is found within that, and an answer comes
    // before the next handshake leaves. A first connect knows no round trip, and leaves its
    // resends to TCP, as does one over a round trip too long for a renewed connect.
    connection->SetConnectRenewal(IO::TCPIO::CConnectRenewal::GetPeriod(roundTripMs));
    const bool isOpen = connection->EnsureConnected();
    const bool isReceiverLocal = isOpen && connection->IsPeerOnThisMachine();
    // A receiver on another machine that answered this route before streams at once, with what
    // it told then: its reply comes a round trip later, while the stream runs, and is read as the
    // handshake Ping's is (TakeAwaitedConnectReply); back from an outage on a long link, the
    // sound returns that round trip sooner. One on this machine is waited for, as its clock's
    // proof reads the reply's arrival, and so is any receiver at a first connect.
    const bool isStreamedAtOnce = !isReceiverLocal && roundTripMs > 0.0 &&
                                  knownReceiver.version >= kPingVersion;
    if (isOpen && IO::TCPIO::BuildConnectMessage(record, nickname.c_str(),
                                                 isReceiverLocal ? &identity : nullptr))
    {
        const Clock::time_point start = Clock::now();
        isUnanswered = true;
        if (SendRecord(record))
        {
            deliveredNickname = nickname;
            if (isStreamedAtOnce)
            {
                isUnanswered = false;
                receiverVersion = knownReceiver.version;
                receiverChannels.store(knownReceiver.channels);
                connectReplyAwaitedSince = start;
                isConnected.store(true);
            }
            else
            {
                isReplied = ReceiveRecord(record, 1);
                isUnanswered = !isReplied && connection->WasLastReceiveUnanswered();
            }
        }
        if (isReplied)
        {
            roundTripMs = ElapsedMs(start);
            TakeConnectReply();
            isConnected.store(true);
        }
    }
    if (isReplied && receiverVersion < kPingVersion)
        receiverLatencyMs.store(0.0);
    else if (isReplied && !SendHandshakePing(isReceiverLocal))
        isConnected.store(false);
    if (isConnected.load())
    {
        pacing = {};
        linkPauseMs = 0.0;
        deliveredLinkPauseMs = -1.0;
        linkRoundTrip.Start(roundTripMs, Clock::now());
        pathRoundTrip.Start(roundTripMs, Clock::now());
        congestionSwitch.Start();
        (void)connection->GetTransportPacing(pacing);
    }
    if (isReplied || connectReplyAwaitedSince)
    {
        // What was queued while connecting is stale: the stream starts with the next block.
        queue.DiscardPending();
        blockSamples = 0;
        isArmed.store(true);
    }
    if (!isConnected.load())
    {
        connection->Close();
        // Nobody listening shows as connecting; a receiver that took the connection and left
        // the handshake unanswered is busy with another sender. One that answered keeps its
        // name until the next attempt. An attempt ended for a change of route says nothing of
        // the old one: the change sets the text.
        if (connection->IsInterrupted())
        {
            if (!isStopping.load())
                routeChangeAwaitedUntil = Clock::now() + kRouteChangeWait;
            return;
        }
        if (!isReplied && connection->WasHostNotFound())
            senderStatus = kHostNotFound;
        else if (!isReplied)
            senderStatus = isUnanswered ? kReceiverBusy : GetTryingStatus();
    }
}

const char* CNetworkClientFilter::GetTryingStatus() const
{
    const bool isHostIgnored = wantedScope == kLocalMachineScope && !hostnameInput.empty() &&
                               hostnameInput != kLocalHost;
    return isHostIgnored ? kHostIgnored : kConnecting;
}

bool CNetworkClientFilter::PrepareAudio()
{
    const CBackgroundProcessingState::CTransferBuffer& buffer = queue.GetWorkerBuffer();
    const int known = receiverChannels.load();
    const int available = buffer.streams.GetCount();
    const int channels = known >= 1 ? std::min(available, known) : available;
    const bool isAudioOn = isAudioSentShared.load();
    blockAudio.SetSampleRate(sampleRate);
    blockAudio.SetSamplesCount(blockSamples);
    blockAudio.SetChannelsCount(channels);
    bool isAllSilent = true;
    for (int channel = 0; channel < channels; ++channel)
    {
        const IAudioStream& stream = buffer.streams.GetAt(channel);
        const bool isSilent = !isAudioOn || IsSilent(stream, blockSamples);
        isAllSilent = isAllSilent && isSilent;
        // A view of the queue's block: nothing is copied.
        blockAudio.SetChannel(channel, const_cast<float*>(stream.GetData()), blockSamples, 0,
                              static_cast<int>(stream.GetIncrement()), false, isSilent);
    }
    return isAllSilent;
}

size_t CNetworkClientFilter::EncodeAudio(int channels)
{
    // A fresh encoder per message: each block is a stream of its own for the receiver.
    WavpackStreamSingleFrameEncoder encoder(channels);
    encoder.SetRate(sampleRate, blockSamples);
    if (compression <= kLosslessCompression)
        encoder.Lossless(kVeryHighMode);
    else
        encoder.Lossy((compression - kFirstLossyCompression) / kLossySteps, kVeryHighMode);
    encoded.resize(encoder.MaxEncodedSize(blockSamples));
    return encoder.Encode(blockAudio, encoded.data(), encoded.size(), blockSamples);
}

void CNetworkClientFilter::SendStream()
{
    IO::TCPIO::CStreamMessageFields fields;
    samplesSinceName += blockSamples;
    if (receiverVersion < kWavpackVersion && samplesSinceName >= kNameRequestSeconds * sampleRate)
    {
        fields.sendName = true;
        samplesSinceName = 0;
    }
    if (nickname != deliveredNickname)
        fields.client = nickname.c_str();
    const double toMs = sampleRate > 0.0 ? kMillisecondsPerSecond / sampleRate : 0.0;
    const double externalDelayMs = externalDelaySamples.load() * toMs;
    const bool synced = isSynced.load();
    const double clockOffsetMs = clockOffsetSamples.load() * toMs;
    const bool isFirst = !isFirstStreamDelivered;
    // The round trip goes with the first block, and again whenever a Ping found a shorter one.
    if (isFirst || roundTripMs < deliveredRoundTripMs)
        fields.delayMs = roundTripMs;
    if (isFirst)
        fields.clientDelayMs = static_cast<double>(queuedSamples.load()) * toMs;
    if (externalDelayMs != lastExternalDelayMs || (isFirst && externalDelayMs != 0.0))
        fields.externalDelayMs = externalDelayMs;
    if (synced != lastSynced || (isFirst && synced))
        fields.synced = synced;
    if (clockOffsetMs != lastClockOffsetMs || (isFirst && clockOffsetMs != 0.0))
        fields.clockOffsetMs = clockOffsetMs;
    const bool isAllSilent = PrepareAudio();
    const int channels = blockAudio.GetChannelsCount();
    if (receiverVersion >= kWavpackVersion && channels > 0 &&
        (compression >= kLosslessCompression || isAllSilent))
    {
        const size_t bytes = EncodeAudio(channels);
        if (bytes > 0)
        {
            fields.wavpack = encoded.data();
            fields.wavpackBytes = bytes;
        }
    }
    if (fields.wavpack == nullptr)
        fields.audio = &blockAudio;
    // The pause is worked out for the stream as plain floats, whatever a block compresses to:
    // a start the receiver made during a quiet stretch still holds the music that follows. It
    // follows the round trip the link has now, as the probe does (a path that grew longer makes
    // every later probe's pause longer), and the receiver is told whenever it moves.
    const double smoothedMs = connection->GetSmoothedRoundTripMs();
    linkRoundTrip.Take(smoothedMs, Clock::now());
    pathRoundTrip.Take(smoothedMs, Clock::now());
    FollowLongerPath();
    linkPauseMs = IO::TCPIO::CLinkPause::ExpectPauseMs(pacing.congestionControl,
                                                       pacing.segmentBytes, linkRoundTrip.GetMs(),
                                                       channels * sizeof(float) * sampleRate);
    if (linkPauseMs != std::max(deliveredLinkPauseMs, 0.0))
        fields.linkPauseMs = linkPauseMs;
    // The host block the packet ends in, so that the receiver can tell how late it plays it.
    const CBackgroundProcessingState::CTransferBuffer& taken = queue.GetWorkerBuffer();
    if (taken.marksCount > 0)
    {
        const auto& mark = taken.marks[static_cast<size_t>(taken.marksCount - 1)];
        fields.stamp = IO::TCPIO::CSenderStamp{mark.callCount, mark.length,
                                               blockSamples - mark.offset, mark.hostPosition};
    }
    MIDI::CBufferMIDITarget& events = queue.GetWorkerBuffer().events;
    if ((isMIDISentShared.load() || isClockSent.load()) && events.GetCount() > 0)
        fields.midi = &events;
    else if (receiverVersion < kWavpackVersion)
        fields.midi = &noEvents;
    if (!IO::TCPIO::BuildStreamMessage(record, fields))
    {
        DropConnection();
        return;
    }
    // A link slower than the stream: the block is left out whole rather than queued behind what
    // the link still owes, which would hold every later block back as long.
    if (IsLinkBehind(taken))
    {
        if (IsLinkDead())
            DropConnection();
        else
        {
            blocksLeftOut.fetch_add(1);
            linkRoundTrip.Hold(Clock::now());
        }
        return;
    }
    if (!SendRecord(record))
    {
        DropConnection();
        return;
    }
    deliveredNickname = nickname;
    isFirstStreamDelivered = true;
    if (fields.delayMs)
        deliveredRoundTripMs = *fields.delayMs;
    if (fields.linkPauseMs)
        deliveredLinkPauseMs = *fields.linkPauseMs;
    lastSynced = synced;
    lastExternalDelayMs = externalDelayMs;
    lastClockOffsetMs = clockOffsetMs;
    SendRoundTripPing();
}

void CNetworkClientFilter::FollowLongerPath()
{
    // A probing TCP on a path that grew well beyond its least round trip runs one that does not
    // probe for the rest of the connection, and the pause worked out for it is none.
    const double leastMs = connection->GetLeastRoundTripMs();
    const IO::TCPIO::CCongestionSwitch::EOutcome outcome = congestionSwitch.Take(
        pacing.congestionControl, pathRoundTrip.GetMs(), leastMs,
        [this](const char* name) { return connection->SetCongestionControl(name); });
    if (outcome == IO::TCPIO::CCongestionSwitch::EOutcome::Switched)
    {
        // Without a pause to allow for, the rule for a link behind counts the path's round trip
        // from now on: blocks left out while TCP resent what the longer path held back took the
        // link's rise back, and with the shorter round trip every block in flight on the longer
        // path would count as behind.
        linkRoundTrip.Start(pathRoundTrip.GetMs(), Clock::now());
        linkRoundTrip.TakeLeast(roundTripMs);
        std::fprintf(stderr,
                     "sender: the path's round trip is %.0f ms, its least %.0f ms: TCP runs %s "
                     "on this connection\n",
                     pathRoundTrip.GetMs(), leastMs, pacing.congestionControl.c_str());
    }
    else if (outcome == IO::TCPIO::CCongestionSwitch::EOutcome::Refused)
        std::fprintf(stderr,
                     "sender: the system lets TCP run neither %s nor %s (%s): it keeps %s\n",
                     IO::TCPIO::CCongestionSwitch::kSteadyControls[0],
                     IO::TCPIO::CCongestionSwitch::kSteadyControls[1], std::strerror(errno),
                     pacing.congestionControl.c_str());
}

void CNetworkClientFilter::SendRoundTripPing()
{
    // Only after a block went: a link that falls behind is asked nothing more.
    const Clock::time_point now = Clock::now();
    if (receiverVersion < kPingVersion || !roundTripPings.IsDue(now))
        return;
    if (!IO::TCPIO::BuildPingMessage(record) || !SendRecord(record))
    {
        DropConnection();
        return;
    }
    roundTripPings.Sent(now);
}

bool CNetworkClientFilter::IsLinkBehind(
    const CBackgroundProcessingState::CTransferBuffer& taken)
{
    IO::TCPIO::CLinkFigures figures;
    figures.owedBytes = connection->GetUnacknowledgedBytes();
    const int64_t now = System::GetSystemPerformanceCounter().GetCount();
    backlog.TakeAcknowledged(figures.owedBytes, now);
    Platform::Sockets::CTransportFlow flow;
    if (connection->GetTransportFlow(flow))
    {
        figures.unsentBytes = std::min<int64_t>(flow.unsentBytes, figures.owedBytes);
        figures.segmentsInFlight = flow.segmentsInFlight;
        figures.segmentBytes = flow.segmentBytes;
    }
    // The round trip is the link's now: a path that grew longer holds every block back that much
    // more, and is no link behind.
    figures.roundTripMs = std::max(linkRoundTrip.GetMs(), roundTripMs);
    figures.linkPauseMs = linkPauseMs;
    figures.receiverLatencyMs = receiverLatencyMs.load();
    figures.queueMs =
        sampleRate > 0.0 ? static_cast<double>(queueSamples) / sampleRate * kMillisecondsPerSecond
                         : 0.0;
    if (taken.marksCount > 0)
        figures.queuedMs = static_cast<double>(std::max<int64_t>(now - taken.marks[0].callCount, 0)) /
                           static_cast<double>(System::kPerformanceCountsPerSecond) *
                           kMillisecondsPerSecond;
    return IO::TCPIO::IsLinkBehind(backlog, figures, now);
}

bool CNetworkClientFilter::IsLinkDead()
{
    if (connection->IsBroken())
        return true;
    // A link that has acknowledged nothing for the write timeout is given up, as a write that
    // waited that long for room gives it up, and as the receiver gives up a connection silent
    // that long: the blocks left out meanwhile wait on nothing, and TCP alone would resend into
    // the link with its timer backed off to seconds, long after the link came back. The next
    // block connects again.
    const int64_t now = System::GetSystemPerformanceCounter().GetCount();
    const double timeoutSeconds =
        std::chrono::duration<double>(connection->GetWriteTimeout()).count();
    return static_cast<double>(backlog.GetUnansweredTime(connection->GetUnacknowledgedBytes(), now)) >
           timeoutSeconds * static_cast<double>(System::kPerformanceCountsPerSecond);
}

void CNetworkClientFilter::ReadPendingReply()
{
    if (!ReceiveRecord(record, 0))
    {
        // A reply cut short or the receiver gone: the socket was closed, and the next block
        // starts a new connection with its handshake.
        if (!connection->IsOpen())
            DropConnection();
        return;
    }
    // The receiver answers the Connect before anything that follows it.
    if (connectReplyAwaitedSince)
    {
        const Clock::time_point sentAt = *connectReplyAwaitedSince;
        connectReplyAwaitedSince.reset();
        TakeAwaitedConnectReply(sentAt);
        return;
    }
    // A Ping's reply: the round trip it measured counts when it is the shortest yet (it only
    // ever adds the blocks this side sent meanwhile, and the time the reply waited to be read).
    const bool isPingReply = IO::TCPIO::IsPingReply(reply.data(), reply.size());
    // The receiver answers the handshake's Ping before anything the stream asks: any other
    // reply first is no receiver's, and the connection goes, as it went before the stream.
    if (!isPingReply && roundTripPings.IsHandshakeAwaited())
    {
        DropConnection();
        return;
    }
    if (isPingReply)
    {
        if (const std::optional<double> measuredMs = roundTripPings.Answered(Clock::now());
            measuredMs && *measuredMs < roundTripMs)
        {
            roundTripMs = *measuredMs;
            linkRoundTrip.TakeLeast(roundTripMs);
            pathRoundTrip.TakeLeast(roundTripMs);
        }
        return;
    }
    IO::TCPIO::CStreamReply answer;
    bool isRead = IO::TCPIO::ReadStreamReply(record, answer);
    // A latency or channel count the checks refuse leaves the last values; the name still
    // counts when it passes.
    if (!isRead)
    {
        const bool hadLatency = record.RemoveEntry(kLatencyEntry);
        const bool hadChannels = record.RemoveEntry(kChannelCountEntry);
        if (hadLatency || hadChannels)
            isRead = IO::TCPIO::ReadStreamReply(record, answer);
    }
    if (!isRead)
        return;
    if (answer.server)
    {
        senderStatus = *answer.server;
        PublishStatus();
    }
    // Only a latency the system could have measured is taken; anything else keeps the last.
    if (answer.serverLatencyMs && receiverVersion >= kPingVersion &&
        std::isfinite(*answer.serverLatencyMs) && *answer.serverLatencyMs >= 0.0 &&
        *answer.serverLatencyMs <= IO::TCPIO::kMaxNetworkMilliseconds)
        receiverLatencyMs.store(*answer.serverLatencyMs);
    if (answer.channels)
        receiverChannels.store(*answer.channels >= 1 ? *answer.channels : -1);
}

void CNetworkClientFilter::PublishStatus()
{
    Core::CScopedLock lock(&filterLock);
    if (statusText != senderStatus)
        statusText = senderStatus;
}

} // namespace Mirren::Audio::DSP::Filters
