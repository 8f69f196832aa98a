// The receive side of the TCP stream for the network scopes: a listener on its own thread that
// decodes each block a sender streams, resamples it to the local rate when needed, pushes it into
// the port's stream buffer and answers the sender.
#pragma once

#include "Mirren/Audio/IO/TCPIO/AudioServerInterface.h"
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"
#include "Mirren/Audio/IO/TCPIO/SenderStamp.h"
#include "Mirren/System/PerformanceCounter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Mirren::System
{
class CThread;
}
namespace Mirren::Audio::DSP
{
class CMultiChannelResampler;
}

namespace Mirren::Audio::IO::TCPIO
{

class CAudioMIDIStreamBuffer;
class CWaitingSender;
struct CSenderFields;

// Start, Enable, Stop, the setters and the getters may be called from any thread; the values they
// share with the server thread are atomics. Everything else runs on the server thread.
class ThreadedTCPAudioMIDIServer : public AudioServerInterface
{
public:
    // The server thread's priority on the framework's 0..1 scale.
    static constexpr float kServerThreadPriority = 1.0f;
    static constexpr Platform::Sockets::Timeout kConnectionTimeout = std::chrono::seconds(1);
    // A frame must be whole within this time of its first byte; as each read waits at most
    // kConnectionTimeout, a peer that trickles bytes is closed within the two seconds the read
    // retry allows a single stall. A real block of any size crosses a working link far faster.
    static constexpr std::chrono::milliseconds kFrameTimeLimit{1000};
    // A connection that has delivered no audio for this long (only pings, or nothing) is closed,
    // and so is a waiting one that said nothing for as long, so that the next sender is served.
    // A streaming sender delivers a block every few milliseconds; one whose host stopped
    // reconnects with its next block.
    static constexpr std::chrono::milliseconds kIdleLimit{2000};
    // Once a connection has delivered audio, its link may be slower than the stream: TCP then
    // recovers from the packets a router dropped with waits of a second and more, mid-frame too.
    // Such a connection is closed only when it delivers no frame, and no block, for this long;
    // each read waits kConnectionTimeout, so it is tried again this many times.
    static constexpr std::chrono::milliseconds kStreamStallLimit{8000};
    static constexpr int kStreamReadRetries = 7;
    // A connection that waits while another is served has its handshake answered and its audio
    // judged, unplayed (CWaitingSender); once it streams, it takes the place of a served one
    // that does not (CStreamingJudge), so that a sender back from a dead link, which its sender
    // gave up after a write waited 2 s, is served on its new connection as soon as it streams
    // there. A waiting connection that has not streamed within kIdleLimit is closed, and any
    // after kStreamStallLimit.
    // How long a remote sender's block may have waited on its way and still have its delay
    // measured: a sender lets a link slower than the stream fall behind by its send queue, a
    // round trip and the link's pause before it leaves blocks out.
    static constexpr double kLongestLinkWaitSeconds = 3.0;
    // A sender's clock reading proves a shared clock only when its Ping arrives within this time
    // of it: a round trip on one machine, with room for a busy machine's late wake-up. A clock
    // that differs by more is never taken, however long its owner waited before it pinged.
    static constexpr int64_t kClockProofCounts = System::kPerformanceCountsPerSecond / 200;

    // port 0 listens on a port the system chooses (see GetListeningPort).
    ThreadedTCPAudioMIDIServer(std::string host, int port, double sampleRate);
    ThreadedTCPAudioMIDIServer(const ThreadedTCPAudioMIDIServer&) = delete;
    ThreadedTCPAudioMIDIServer& operator=(const ThreadedTCPAudioMIDIServer&) = delete;
    // Stops the listener through its wake-up, waits for the thread, then lets the sockets close.
    ~ThreadedTCPAudioMIDIServer() override;

    // Not RT: returns once the listener runs (true) or failed to start (false).
    [[nodiscard]] bool Start() override;
    void Enable() override;
    [[nodiscard]] CAudioMIDIStreamBuffer* GetStreamBuffer() override { return buffer.get(); }
    [[nodiscard]] CAudioMIDIStreamBuffer* GetActiveStreamBuffer() override;
    void SetDriftFactor(double factor) override { driftFactor.store(factor); }
    [[nodiscard]] double GetDriftFactor() const override;
    void SetDriftCompensation(bool isCompensated) override { isDriftCompensated.store(isCompensated); }
    void SetResamplingQuality(int quality) override;
    // Half this side's own round trip at the connection (or the sender's, where shorter); -1
    // until measured.
    [[nodiscard]] double GetNetworkDelay() const override { return networkDelayMs.load(); }
    [[nodiscard]] double GetClientDelay() const override { return clientDelayMs.load(); }
    [[nodiscard]] double GetExternalDelay() const override { return externalDelayMs.load(); }
    [[nodiscard]] double GetClockOffset() const override { return clockOffsetMs.load(); }
    [[nodiscard]] bool IsSynced() const override { return isSynced.load(); }
    [[nodiscard]] bool IsPortInUse() const override { return listener.WasPortInUse(); }
    void Stop() override;

    // The port the listener holds; -1 when it does not run.
    [[nodiscard]] int GetListeningPort() const noexcept { return listener.GetPort(); }
    // Connections closed unserved: beyond the few that may wait, or silent while waiting.
    [[nodiscard]] int GetRefusedConnections() const noexcept
    {
        return listener.GetRefusedConnections();
    }
    // Whether the connected sender was shown at its connection to read this side's clock: its
    // stamps are taken (else its blocks are stamped on arrival).
    [[nodiscard]] bool IsSenderClockShared() const noexcept { return isSenderClockShared.load(); }
    // How many resamplers the server has created so far, and whether one is in use.
    [[nodiscard]] int GetResamplerCreations() const noexcept { return resamplerCreations.load(); }
    [[nodiscard]] bool HasResampler() const noexcept { return hasResampler.load(); }

private:
    // What one connection has said and been told, with the server thread's scratch.
    struct CConnectionState;
    // The listener's waiting room: opens once enabled, admits CWaitingSenders, and tells
    // whether the served connection streams.
    class CRoom;

    static bool RunThread(void* self);
    [[nodiscard]] bool HandleConnection(INetworkByteStream& stream);
    // Blocks until enabled or stopped; whether the server is enabled.
    [[nodiscard]] bool WaitForEnable();
    // One message; false when a reply could not be written (or the connection must end).
    [[nodiscard]] bool HandleMessage(INetworkByteStream& stream, const std::vector<uint8_t>& payload);
    [[nodiscard]] bool HandleConnect(INetworkByteStream& stream);
    // The handshake and streams of a connection that waited before it was served.
    void TakeWaited(const CWaitingSender& waited);
    // The connection's audio takes the bus: the buffer starts afresh for it and shows its name.
    void TakeBus();
    // What a sender's Streams told of its delays and timing.
    void TakeSenderFields(const CSenderFields& fields);
    // The pause the sender expects its link to make, for the buffer to hold.
    void TakeLinkPause(double linkPauseMs);
    [[nodiscard]] bool HandleStream(INetworkByteStream& stream);
    void PushBlock();
    // At the first Ping after a Connect: whether the sender's stamps read this side's clock.
    void CheckClock();
    // The round trip the connection's transport measured, where it tells one, for the transit.
    void TakeTransportRoundTrip(const INetworkByteStream& stream);
    // A peer's "dly" or "cdly" the latency may take: not negative, not beyond the buffer.
    [[nodiscard]] bool IsDelayUsable(double delayMs) const;
    // A block of samples from a sender on another clock, arriving now, stamped as one host block
    // of its own length: sent half of this side's round trip ago, or longer ago where the
    // sender's stamps, placed on this clock, tell that it waited on the way.
    [[nodiscard]] CSenderStamp ArrivalStamp(int samples, double senderRate);
    // The stamp in samples of this side's rate; false when it cannot be carried so.
    [[nodiscard]] static bool ScaleStamp(CSenderStamp& stamp, double ratio);
    [[nodiscard]] bool WriteRecord(INetworkByteStream& stream);

    const std::string host;
    const int port;
    const double sampleRate;
    std::unique_ptr<CAudioMIDIStreamBuffer> buffer;
    std::unique_ptr<CRoom> room;
    CLightTCPServer listener;
    std::unique_ptr<System::CThread> thread;

    std::atomic<bool> isStarted{false};
    std::atomic<bool> isStopping{false};
    std::atomic<bool> isEnabled{false};
    std::mutex enableMutex;
    std::condition_variable enableChanged;

    std::atomic<bool> isDriftCompensated{false};
    std::atomic<double> driftFactor{1.0};
    std::atomic<int> resamplingQuality{1};
    std::atomic<double> networkDelayMs{-1.0};
    std::atomic<double> clientDelayMs{0.0};
    std::atomic<double> externalDelayMs{0.0};
    std::atomic<double> clockOffsetMs{0.0};
    std::atomic<bool> isSynced{false};
    std::atomic<int> resamplerCreations{0};
    std::atomic<bool> hasResampler{false};
    std::atomic<bool> isSenderClockShared{false};

    // Server thread only.
    std::unique_ptr<CConnectionState> state;
    std::unique_ptr<DSP::CMultiChannelResampler> resampler;
};

} // namespace Mirren::Audio::IO::TCPIO
