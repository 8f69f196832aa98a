// A connection to a receive port that waits while another sender is served: its handshake is
// answered as the served one's would be, and the audio it streams is judged and left unplayed,
// so that a sender back from a broken link shows it streams before it takes the port, and a peer
// that only connects or pings never does. Nothing it says reaches the port's buffer while it
// waits; what it said is taken over by the server when it is served, and so is how quickly its
// blocks came as they arrived (the stamps of a sender on another machine): the quickest of them
// is the connection's, though its blocks are only played later.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkFrameAssembler.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/RemoteStampClock.h"
#include "Mirren/Audio/IO/TCPIO/StreamingJudge.h"
#include "Mirren/Audio/IO/TCPIO/WaitingRoom.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

class CAudioMIDIStreamBuffer;

// A Connect as the server takes it: a version the checks refuse (negative) counts as none, a
// refused name is not taken.
[[nodiscard]] CConnectMessage ReadSenderConnect(Serialization::CMemDataObject& record);

// Whether a sender's clock reading, sent with the Ping that follows the Connect reply, shows
// that it reads this side's clock: it lies between the reply and the Ping's arrival (now), and
// within proofCounts of the arrival, however long the sender waited before it pinged.
[[nodiscard]] bool IsClockReadingShown(int64_t replyCount, int64_t now,
                                       std::optional<int64_t> senderCount, int64_t proofCounts);

// What a sender's Streams tell of its delays and timing.
struct CSenderFields
{
    std::optional<double> delayMs;
    std::optional<double> clientDelayMs;
    std::optional<double> externalDelayMs;
    std::optional<bool> synced;
    std::optional<double> clockOffsetMs;
};

// What a waiting sender's handshake and streams told, for the server to take over.
struct CWaitedHandshake
{
    // Its Connect was answered; the entries below up to the clock are those of the last one.
    bool isConnected = false;
    int32_t version = 0;
    std::optional<std::string> client;
    bool isClockClaimed = false;
    bool isProcessClaimed = false;
    // When the reply went out, until a Ping or another message came after it.
    int64_t connectReplyCount = -1;
    std::optional<double> ownRoundTripMs;
    bool isClockShared = false;
    bool isSameProcess = false;
    std::string deliveredServerName;
    int deliveredChannels = -1;
    // The latest of each entry its Streams carried.
    CSenderFields fields;
    std::optional<double> linkPauseMs;
};

class CWaitingSender : public IWaitingPeer
{
public:
    // Frames longer than this end a waiting connection: far above a sender's largest message.
    static constexpr uint64_t kMaxWaitingPayloadBytes = uint64_t{2} << 20;
    // The most one read takes from the connection before the others are looked at.
    static constexpr size_t kReadBudgetBytes = 64 * 1024;
    // The events a block may carry, as for the served connection.
    static constexpr int kMaxWaitingEvents = 4096;

    // The buffer gives the names and counts the answers tell and the blocks' limits; it is read
    // only, through its thread-safe getters.
    CWaitingSender(const CAudioMIDIStreamBuffer& buffer, int64_t clockProofCounts);

    [[nodiscard]] bool ReadAvailable(int socket) override;
    [[nodiscard]] bool IsStreaming(Clock::time_point now) const override
    {
        return judge.IsStreaming(now);
    }
    [[nodiscard]] std::vector<uint8_t> TakeUnread() override { return assembler.TakePartial(); }

    [[nodiscard]] const CWaitedHandshake& GetHandshake() const noexcept { return handshake; }
    [[nodiscard]] const CStreamingJudge& GetJudge() const noexcept { return judge; }
    // The stamps of the blocks read while waiting, placed as they arrived; whether any was.
    [[nodiscard]] const CRemoteStampClock& GetRemoteClock() const noexcept { return remoteClock; }
    [[nodiscard]] bool HasStamps() const noexcept { return hasStamps; }

private:
    // One whole frame; false when the connection is to be closed.
    [[nodiscard]] bool HandleFrame(int socket);
    [[nodiscard]] bool AnswerConnect(int socket);
    [[nodiscard]] bool AnswerPing(int socket);
    [[nodiscard]] bool TakeStream();
    [[nodiscard]] bool WriteFrame(int socket, const uint8_t* payload, size_t size);

    const CAudioMIDIStreamBuffer& buffer;
    const int64_t clockProofCounts;
    CNetworkFrameAssembler assembler{kMaxWaitingPayloadBytes};
    Serialization::CMemDataObject record;
    std::vector<uint8_t> reply;
    CStreamMessage message;
    MIDI::CBufferMIDITarget midi;
    std::vector<int32_t> decodeScratch;
    CWaitedHandshake handshake;
    CStreamingJudge judge;
    CRemoteStampClock remoteClock;
    bool hasStamps = false;
};

} // namespace Mirren::Audio::IO::TCPIO
