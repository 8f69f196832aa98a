// The server's side of the waiting connections: the room it lends the listener, and what a
// connection that waited brings when it is served. Only a connection's audio takes the bus: a
// peer that connects, pings or names itself and streams nothing leaves the buffer, its name and
// what it shows to the sender playing there.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServerState.h"
#include "Mirren/Audio/IO/TCPIO/WaitingSender.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

bool ThreadedTCPAudioMIDIServer::CRoom::IsOpen() const
{
    return server.isEnabled.load() && !server.isStopping.load();
}

std::unique_ptr<IWaitingPeer> ThreadedTCPAudioMIDIServer::CRoom::Admit()
{
    return std::make_unique<CWaitingSender>(*server.buffer, kClockProofCounts);
}

bool ThreadedTCPAudioMIDIServer::CRoom::IsServedStreaming(Clock::time_point now) const
{
    return server.state->judge.IsStreaming(now);
}

void ThreadedTCPAudioMIDIServer::TakeBus()
{
    CConnectionState& connection = *state;
    connection.hasTakenBus = true;
    if (connection.client && buffer->GetClientName() != connection.client->c_str())
        buffer->SetClientName(connection.client->c_str());
    // A sender that comes back after its link broke starts afresh, but the drop-out the break
    // made stays counted until the musician clears it.
    buffer->Reset(sampleRate, CAudioMIDIStreamBuffer::DropoutCount::Kept);
    buffer->SetConnected(true);
    listener.NoteBusTaken();
}

void ThreadedTCPAudioMIDIServer::TakeWaited(const CWaitingSender& waited)
{
    CConnectionState& connection = *state;
    const CWaitedHandshake& handshake = waited.GetHandshake();
    if (handshake.isConnected)
    {
        connection.senderVersion = handshake.version;
        connection.client = handshake.client;
        connection.isClockClaimed = handshake.isClockClaimed;
        connection.isProcessClaimed = handshake.isProcessClaimed;
        connection.connectReplyCount = handshake.connectReplyCount;
        connection.isClockShared = handshake.isClockShared;
        connection.isSameProcess = handshake.isSameProcess;
        isSenderClockShared.store(connection.isClockShared);
        if (handshake.ownRoundTripMs)
            connection.transit.SetOwnRoundTrip(*handshake.ownRoundTripMs);
        connection.deliveredServerName = handshake.deliveredServerName;
        connection.deliveredChannels = handshake.deliveredChannels;
        connection.deliveredLatencyMs = -1.0;
        externalDelayMs.store(0.0);
        clockOffsetMs.store(0.0);
        isSynced.store(false);
        connection.resamplerDelaySamples = 0.0;
    }
    if (connection.transit.GetTransitMs() >= 0.0)
        networkDelayMs.store(connection.transit.GetTransitMs());
    // What its Streams said, taken as the served connection takes it.
    TakeSenderFields(handshake.fields);
    connection.judge = waited.GetJudge();
    // How late its blocks come counts from the quickest that came while it waited: those it sent
    // meanwhile wait in the socket and are read at once when it is served, each quicker than the
    // one before, and the newest would pass for the link's quickest while the slow start that
    // held them back still drains.
    if (waited.HasStamps() && !connection.isClockShared)
        connection.remoteClock = waited.GetRemoteClock();
    if (!connection.judge.HasAudio())
        return;
    TakeBus();
    if (handshake.linkPauseMs)
        TakeLinkPause(*handshake.linkPauseMs);
}

void ThreadedTCPAudioMIDIServer::TakeSenderFields(const CSenderFields& fields)
{
    CConnectionState& connection = *state;
    // The sender's round trip may only shorten this side's own: alone it proves nothing.
    if (fields.delayMs && IsDelayUsable(*fields.delayMs))
    {
        connection.transit.SetPeerRoundTrip(*fields.delayMs);
        networkDelayMs.store(connection.transit.GetTransitMs());
    }
    // The audio the sender held before sending counts only from a sender shown to be on this
    // machine, which its stamps measure anyway; anyone else's is a claim nothing here checks.
    if (fields.clientDelayMs && connection.isClockShared && IsDelayUsable(*fields.clientDelayMs))
        clientDelayMs.store(*fields.clientDelayMs);
    if (fields.synced)
        isSynced.store(*fields.synced);
    if (fields.externalDelayMs)
        externalDelayMs.store(*fields.externalDelayMs);
    if (fields.clockOffsetMs)
        clockOffsetMs.store(*fields.clockOffsetMs);
}

void ThreadedTCPAudioMIDIServer::TakeLinkPause(double linkPauseMs)
{
    if (sampleRate > 0.0)
        buffer->SetLinkPause(static_cast<int>(std::min(std::ceil(linkPauseMs * sampleRate / 1000.0),
                                                       static_cast<double>(buffer->GetCapacity()))));
}

} // namespace Mirren::Audio::IO::TCPIO
