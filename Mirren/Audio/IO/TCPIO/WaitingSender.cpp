// The waiting connection's exchange: Connect and Ping answered at once, a Stream read with the
// checks of the served connection and only measured; a frame or a block the checks refuse ends
// the connection, and so does an answer the peer leaves unread.
#include "Mirren/Audio/IO/TCPIO/WaitingSender.h"

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"
#include "Mirren/System/ClockIdentity.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Platform/Sockets/Socket.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

// Reads strictly first and falls back to the version alone, so one bad entry does not cost the
// connection its handshake.
CConnectMessage ReadSenderConnect(Serialization::CMemDataObject& record)
{
    CConnectMessage message;
    if (!ReadConnectMessage(record, message))
    {
        // The refused read may have filled part of message, so it starts over from the defaults
        // and takes back only a positive version: v = 3 beside a refused name gives version 3 and
        // no client, while v = -1 leaves the default version.
        message = CConnectMessage();
        int32_t version = 0;
        if (record.ReadInt32("v", version) && version > 0)
            message.version = version;
    }
    return message;
}

bool IsClockReadingShown(int64_t replyCount, int64_t now, std::optional<int64_t> senderCount,
                         int64_t proofCounts)
{
    // The later of the two bounds wins. With a reply at 1000, now at 5000 and proofCounts 500, a
    // reading must lie in 4500 to 5000; with now at 1200 it must lie in 1000 to 1200. Both ends
    // count as inside, and a missing reading shows nothing.
    const int64_t earliest = std::max(replyCount, now - proofCounts);
    return senderCount && *senderCount >= earliest && *senderCount <= now;
}

CWaitingSender::CWaitingSender(const CAudioMIDIStreamBuffer& buffer, int64_t clockProofCounts)
    : buffer(buffer)
    , clockProofCounts(clockProofCounts)
{
    // Room for the events is taken once and growth is then off, so a block cannot enlarge this
    // memory while the connection waits.
    midi.Reserve(kMaxWaitingEvents);
    midi.SetGrowthAllowed(false);
}

bool CWaitingSender::ReadAvailable(int socket)
{
    uint8_t chunk[kNetworkFrameChunkBytes];
    // What exceeds the budget stays in the socket for the next call.
    for (size_t budget = kReadBudgetBytes; budget > 0;)
    {
        size_t got = 0;
        const Platform::Sockets::SocketStatus status = Platform::Sockets::ReadSocket(
            socket, chunk, std::min(sizeof(chunk), budget), Platform::Sockets::Timeout(0), nullptr, got);
        // With a timeout of 0 this means nothing is left to read, so the connection goes on
        // waiting; other failures end it.
        if (status == Platform::Sockets::SocketStatus::TimedOut ||
            status == Platform::Sockets::SocketStatus::Interrupted)
            return true;
        if (status != Platform::Sockets::SocketStatus::Done)
            return false;
        budget -= got;
        for (size_t offset = 0; offset < got;)
        {
            // One chunk may hold several frames or end inside one. Feed reports how much it took,
            // and the assembler keeps an unfinished frame for later reads. Each whole frame is
            // handled before the next Feed, since HandleFrame reads the payload from the
            // assembler.
            size_t taken = 0;
            const auto result = assembler.Feed(chunk + offset, got - offset, taken);
            offset += taken;
            if (result == CNetworkFrameAssembler::Result::Refused)
                return false;
            if (result == CNetworkFrameAssembler::Result::Frame && !HandleFrame(socket))
                return false;
        }
    }
    return true;
}

bool CWaitingSender::HandleFrame(int socket)
{
    const std::vector<uint8_t>& payload = assembler.GetPayload();
    uint64_t size = payload.size();
    // An empty frame, or one that is no readable record, is passed over and the connection stays.
    if (size == 0 || !record.ReadBinaryImage(payload.data(), size))
        return true;
    switch (ReadMessageType(record))
    {
    case NetworkMessageType::Connect:
        return AnswerConnect(socket);
    case NetworkMessageType::Ping:
        return AnswerPing(socket);
    case NetworkMessageType::Flush:
        // With -1 no reply is pending, so a Ping after the Flush is answered but neither measures
        // a round trip nor proves a clock.
        handshake.connectReplyCount = -1;
        return true;
    case NetworkMessageType::Stream:
        // As on a served connection: only a claimed clock's proof ends at the stream.
        if (handshake.isClockClaimed)
            handshake.connectReplyCount = -1;
        return TakeStream();
    case NetworkMessageType::Unknown:
        break;
    }
    return true;
}

bool CWaitingSender::AnswerConnect(int socket)
{
    // Must come before BuildConnectReply, which reuses record for the answer.
    const CConnectMessage connect = ReadSenderConnect(record);
    // A Connect starts the exchange afresh, as on a served connection.
    handshake = CWaitedHandshake();
    // Blocks streamed before this Connect no longer count as streaming; remoteClock and hasStamps
    // are kept.
    judge.Clear();
    handshake.version = connect.version;
    handshake.client = connect.client;
    const std::string& clock = System::GetPerformanceCounterIdentity();
    if (connect.clockIdentity && !clock.empty() && connect.clockIdentity->clock == clock)
    {
        // Only a claim so far: AnswerPing turns it into isClockShared once a clock reading bears
        // it out. The process is compared only when the clocks match.
        handshake.isClockClaimed = true;
        handshake.isProcessClaimed = connect.clockIdentity->process == System::GetProcessIdentity();
    }
    const Core::CCharString serverName = buffer.GetServerName();
    const int channels = buffer.GetChannelCount();
    (void)BuildConnectReply(record, serverName.c_str(), channels);
    const uint64_t replySize = record.GetBinaryImageSize();
    if (replySize == 0 || replySize > kMaxNetworkFramePayloadBytes)
        return false;
    reply.resize(static_cast<size_t>(replySize));
    uint64_t written = 0;
    if (!record.WriteBinaryImage(reply.data(), replySize, written))
        return false;
    // Taken before the write: the sender may read its clock as soon as the reply arrives, and a
    // later count here could make that honest reading look too early.
    handshake.connectReplyCount = System::GetSystemPerformanceCounter().GetCount();
    if (!WriteFrame(socket, reply.data(), static_cast<size_t>(written)))
        return false;
    handshake.isConnected = true;
    handshake.deliveredServerName = serverName.c_str();
    handshake.deliveredChannels = channels;
    return true;
}

bool CWaitingSender::AnswerPing(int socket)
{
    // The count is used up by the first Ping, so later ones are answered without replacing the
    // measured round trip.
    const int64_t replyCount = handshake.connectReplyCount;
    handshake.connectReplyCount = -1;
    if (replyCount >= 0)
    {
        const int64_t now = System::GetSystemPerformanceCounter().GetCount();
        handshake.ownRoundTripMs = static_cast<double>(std::max<int64_t>(now - replyCount, 0)) *
                                   1000.0 / System::kPerformanceCountsPerSecond;
        handshake.isClockShared =
            handshake.isClockClaimed &&
            IsClockReadingShown(replyCount, now, ReadPingClockCount(record), clockProofCounts);
        handshake.isSameProcess = handshake.isClockShared && handshake.isProcessClaimed;
    }
    return WriteFrame(socket, kPingReply, sizeof(kPingReply));
}

bool CWaitingSender::TakeStream()
{
    CNetworkMessageLimits limits;
    // A block longer than the port's buffer holds is refused, which closes the connection.
    limits.maxSamples = buffer.GetCapacity();
    if (!ReadStreamMessage(record, limits, message, midi, decodeScratch))
        return false;
    if (message.client)
        handshake.client = message.client;
    // An entry missing from this Stream leaves the earlier value: a delayMs of 20 stays 20 until
    // another is sent.
    const auto keep = [](auto& kept, const auto& value)
    {
        if (value)
            kept = value;
    };
    keep(handshake.fields.delayMs, message.delayMs);
    keep(handshake.fields.clientDelayMs, message.clientDelayMs);
    keep(handshake.fields.externalDelayMs, message.externalDelayMs);
    keep(handshake.fields.synced, message.synced);
    keep(handshake.fields.clockOffsetMs, message.clockOffsetMs);
    keep(handshake.linkPauseMs, message.linkPauseMs);
    if (message.audio != nullptr && message.audio->GetSampleRate() > 0.0)
    {
        // 480 samples at 48000 Hz make 0.01 s; the rate check above keeps the division valid.
        const double seconds =
            static_cast<double>(message.audio->GetSamplesCount()) / message.audio->GetSampleRate();
        judge.Note(Clock::now(), seconds);
        // Read as it comes, unlike what waits in the socket once the connection is served: a
        // new connection's first blocks cross before its slow start queues the rest.
        int64_t placed = 0;
        if (message.stamp &&
            remoteClock.Place(message.stamp->callCount,
                              System::GetSystemPerformanceCounter().GetCount(), 0, placed,
                              static_cast<int64_t>(seconds * static_cast<double>(
                                                                 System::kPerformanceCountsPerSecond))))
            hasStamps = true;
    }
    // message and midi are reused for the next Stream, so this block's audio and events are
    // dropped unplayed here.
    message.audio.reset();
    midi.Clear();
    return true;
}

bool CWaitingSender::WriteFrame(int socket, const uint8_t* payload, size_t size)
{
    // An answer that does not fit at once is one the peer does not read.
    CSocketByteStream stream(socket, Platform::Sockets::Timeout(0), Platform::Sockets::Timeout(0),
                             nullptr);
    // A failed write makes AnswerConnect or AnswerPing return false, which ReadAvailable passes on
    // to close the connection.
    return WriteNetworkFrame(stream, payload, size) > 0;
}

} // namespace Mirren::Audio::IO::TCPIO
