// What the TCP audio and MIDI server holds of the connection it serves, shared by its sources.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/RemoteStampClock.h"
#include "Mirren/Audio/IO/TCPIO/StreamingJudge.h"
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Mirren/Audio/IO/TCPIO/TransitEstimate.h"
#include "Mirren/Audio/IO/TCPIO/WaitingRoom.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

struct ThreadedTCPAudioMIDIServer::CConnectionState
{
    int senderVersion = 0;
    std::optional<std::string> deliveredServerName;
    double deliveredLatencyMs = -1.0;
    int deliveredChannels = -1;

    Serialization::CMemDataObject record;
    std::vector<uint8_t> reply;
    CStreamMessage message;
    MIDI::CBufferMIDITarget midi;
    MIDI::CBufferMIDITarget scaledMIDI;
    std::vector<int32_t> decodeScratch;
    double resamplerDelaySamples = 0.0;
    // Set by a Stream that carried audio.
    bool hasDeliveredAudio = false;
    // Whether the connection's audio has taken the bus: until it has, nothing it says reaches
    // the buffer, and its name waits here.
    bool hasTakenBus = false;
    std::optional<std::string> client;
    // Whether it streams, for the waiting connections that may take its place.
    CStreamingJudge judge;

    // The clock check of this connection: the Connect named this machine's clock (and maybe this
    // process), and the counter as its reply went out, until the next message: only a Ping
    // that comes next decides, and measures this side's round trip.
    bool isClockClaimed = false;
    bool isProcessClaimed = false;
    int64_t connectReplyCount = -1;
    // Shown at the Ping: the sender's stamps read this side's clock; its host positions count
    // in this process's host.
    bool isClockShared = false;
    bool isSameProcess = false;
    // The transit of a block, from the round trips measured at the connection.
    CTransitEstimate transit;
    // A sender on another machine: its stamps placed on this side's clock, and how much later
    // than the quickest of its blocks the last one came (counts; 0 when not known).
    CRemoteStampClock remoteClock;
    int64_t lateCounts = 0;

    // A new connection, or a new Connect on one, starts with no clock shared and no round trip.
    void ForgetClock() noexcept
    {
        isClockClaimed = false;
        isProcessClaimed = false;
        connectReplyCount = -1;
        isClockShared = false;
        isSameProcess = false;
        transit.Clear();
        remoteClock.Clear();
    }
};

class ThreadedTCPAudioMIDIServer::CRoom : public IWaitingRoom
{
public:
    explicit CRoom(ThreadedTCPAudioMIDIServer& server) : server(server) {}

    [[nodiscard]] bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<IWaitingPeer> Admit() override;
    [[nodiscard]] bool IsServedStreaming(Clock::time_point now) const override;

private:
    ThreadedTCPAudioMIDIServer& server;
};

} // namespace Mirren::Audio::IO::TCPIO
