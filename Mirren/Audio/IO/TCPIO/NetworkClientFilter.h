// The send filter of a network bus: hands the audio and MIDI of its inputs, with a MIDI clock
// when asked, to one receive filter, straight into the shared buffer in process or through its
// own sender thread over TCP.
#pragma once

#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/InputsHandOver.h"
#include "Mirren/Audio/DSP/PassThroughStage.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/CongestionSwitch.h"
#include "Mirren/Audio/IO/TCPIO/LinkRoundTrip.h"
#include "Mirren/Audio/IO/TCPIO/RealTimeUse.h"
#include "Mirren/Audio/IO/TCPIO/RoundTripPings.h"
#include "Mirren/Audio/IO/TCPIO/RouteState.h"
#include "Mirren/Audio/IO/TCPIO/StreamBacklog.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIClockGenerator.h"
#include "Mirren/Audio/MIDI/MIDITimeCodeGenerator.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/CriticalSection.h"
#include "Platform/Sockets/TransportInfo.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::System
{
class CDeferredCall;
class CWorkerThreadsPool;
class IPoolWorkerTask;
} // namespace Mirren::System

namespace Mirren::Audio::IO::TCPIO
{
class CAudioMIDIStreamBuffer;
class CTCPClientConnection;
} // namespace Mirren::Audio::IO::TCPIO

namespace Mirren::Audio::DSP::Filters
{

class INetworkServerLatency;

// "NetSend Filter". Inputs: "Send", "Send Scope" (Application, Local Machine, Network), "Send
// Port", "Send Packet" (samples per message, 0 for whatever is pending), "Send Audio", "Send
// MIDI", "Compression", "Send Clock" (Off, Unaltered, Ahead, Roundtrip), "Latency Comp" and the
// strings "Nickname" and "Hostname". Output string: "Sending To".
//
// Threads: the audio thread runs the processing calls, the latency query and the mixer's
// setters; the sender command runs on the filter's own one-thread pool, so that the blocks of
// one filter go out in order while several filters send in parallel, at the audio pool's level
// as the receiver's server thread runs, so that the ordinary threads of a busy machine do not
// hold the stream back; the host reads the output string from its own thread. The pool's thread
// starts when "Send" is first on, asked of the process's deferred thread since the audio thread
// may not start one, and stays until the next set-up; while "Send" is off the audio thread
// queues nothing and wakes it only to hand over changed inputs. The audio thread
// takes no lock: the sender hands it the in-process buffer through an atomic, and waits until
// the audio thread has left the buffer before it lets go of it. The filter lock stands only
// between the sender and the host's reads (the in-process buffer's name, the status text); every
// other value the audio thread shares is an atomic.
class CNetworkClientFilter : public CBaseCoreDSPFilter, public IPassThroughStage
{
public:
    static constexpr const char* kNotConnected = "[NOT CONNECTED]";
    static constexpr const char* kConnecting = "[CONNECTING...]";
    // Shown while a receiver takes the connection but does not answer the handshake: it is
    // serving another sender, or it refused this one beyond its waiting connections. It stays
    // through the attempts that follow until one is answered or finds nobody listening.
    static constexpr const char* kReceiverBusy = "[RECEIVER BUSY]";
    // Shown while the host name does not resolve to any address; each attempt asks again, so a
    // name that comes to resolve is reached without a change.
    static constexpr const char* kHostNotFound = "[HOST NOT FOUND]";
    // Shown while "Send" is on over the network with no host name: nothing is tried.
    static constexpr const char* kNoHost = "[NO HOST]";
    // Shown in place of "[CONNECTING...]" while the scope is Local Machine and a host name other
    // than "localhost" is set: the attempts go to this computer, whatever the name says.
    static constexpr const char* kHostIgnored = "[TO HOST IGNORED]";

    // channelsCount: configurations of 1 to that many inputs, no outputs.
    explicit CNetworkClientFilter(int32_t channelsCount);
    // Descriptions, strings and parameters, the external delay, synced flag and clock offset; no
    // connection, no buffer.
    CNetworkClientFilter(const CNetworkClientFilter& other);
    CNetworkClientFilter& operator=(const CNetworkClientFilter&) = delete;
    // Stops the sender (waking a connect or read in progress), then lets go of the connection
    // and the in-process buffer.
    ~CNetworkClientFilter() override;

    [[nodiscard]] IFilter* Clone() const override { return new CNetworkClientFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: changes delivered between blocks.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    // RT: 0 without "Latency Comp" or with a paired receiver that receives in synced timing;
    // otherwise the latency of the last block. Live (it follows the stream and the paired
    // receiver) while "Latency Comp" is on and "Send" is on or the last block had a latency;
    // otherwise 0 until this filter's next call.
    [[nodiscard]] int32_t GetLiveLatency() const noexcept override;
    // RT: the last block found "Send" off and nothing left to hand over to the sender, and no
    // input has changed since: a block touches no stream and wakes nothing.
    [[nodiscard]] bool IsPassingThrough() const noexcept override
    {
        return passingThrough && IsSilenceStateSettled();
    }
    // Copies the receiver's name (in process) or the sender's status into "Sending To";
    // "[NOT CONNECTED]" while "Send" is off.
    void UpdateOutputObjects() override;
    [[nodiscard]] const IConstOutputStringsValues& GetOutputStringsValues() const override
    {
        return outputText;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputStringsDirty() override { return textDirty; }
    // How far the route has come, as of the last UpdateOutputObjects; any thread may read it.
    [[nodiscard]] RouteState GetRouteState() const noexcept { return routeState.load(); }

    // For the mixer. RT: samples the sending side delays the bus by; whether it runs synced.
    void SetExternalDelay(double samples) noexcept { externalDelaySamples.store(samples); }
    void SetSynced(bool isSyncedNow) noexcept { isSynced.store(isSyncedNow); }
    [[nodiscard]] double GetExternalDelay() const noexcept { return externalDelaySamples.load(); }
    [[nodiscard]] bool IsSynced() const noexcept { return isSynced.load(); }
    // RT: the latency of the last block, in samples; 0 while no receiver is connected.
    [[nodiscard]] double GetLatencySamples() const noexcept { return latencySamples.load(); }
    // Not RT, before the blocks: a counter raised whenever GetLatencySamples takes another
    // value, so that a reader keeping it reads it again only after a move; null for none.
    // Borrowed: it outlives the filter's blocks.
    void SetLatencyWatch(std::atomic<uint64_t>* watch) noexcept { latencyWatch = watch; }
    // RT: the offset given to the clock of the last block, in samples.
    [[nodiscard]] double GetClockOffsetSamples() const noexcept
    {
        return clockOffsetSamples.load();
    }
    // Any thread: the blocks the sender left out whole because the link had fallen behind the
    // stream by more than it may (a link slower than the stream), since the filter was made.
    [[nodiscard]] int64_t GetBlocksLeftOut() const noexcept { return blocksLeftOut.load(); }
    // Ends the sender's loop and blocks new network activity until the next set-up.
    void RequestStop() noexcept;
    // The bus's receive filter, borrowed; null when absent.
    void SetPairedReceiver(const INetworkServerLatency* receiver) noexcept
    {
        pairedReceiver.store(receiver);
    }

protected:
    void OnInitialize(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override { return true; }

private:
    // Lets the tests hold the filter lock from another thread, to show that the audio thread
    // never waits for it.
    friend class CNetworkClientFilterTestAccess;

    class COutputText final : public virtual IConstOutputStringsValues
    {
    public:
        [[nodiscard]] int GetCount() const override { return 1; }
        [[nodiscard]] const char* GetAt(int) const override { return text.c_str(); }
        Core::CCharString text;
    };

    void Describe();
    // Not RT, under senderStartLock: the sender's task on its pool, which starts its thread.
    void EnsureSender();
    // On the deferred thread: the sender, once "Send" is on, and a first run for the changes
    // handed over before it.
    void StartSender();
    void StopSender();
    void ReleaseConnectionAndBuffer();
    // On the deferred thread, after a change of where to send: ends an attempt in progress (a
    // name lookup or a connect that may take seconds) so that the sender takes the change at
    // once. A route that is up is left to the sender.
    void InterruptAttempt();

    // Audio side.
    void ReadParameters(const IConstFilterProperties& inputs) noexcept;
    // RT: whether the latency is live, after every change of what it follows here.
    void UpdateLatencyLiveness() noexcept;
    // RT: the latency GetLatencySamples reports, stored and announced to the watch only when it
    // changes.
    void StoreLatency(double samples) noexcept;
    bool ForwardInputs(const IConstFilterProperties& inputs) noexcept;
    void TriggerSender() noexcept;
    // RT: the in-process path; false when no buffer is attached.
    bool PushInProcess(const CProcessContext& context, int64_t callCount,
                       int64_t hostPosition) noexcept;
    // RT: the queued path; whether audio was queued.
    bool QueueBlock(const CProcessContext& context, int64_t callCount,
                    int64_t hostPosition) noexcept;
    [[nodiscard]] double ComputeClockOffsetSeconds(const CProcessContext& context) const noexcept;

    // Sender command (NetworkClientFilterSender.cpp).
    void SendQueuedBlocks();
    void TakeBlock();
    void ReadConfiguration(const IConstFilterProperties& values);
    void ApplyConfiguration();
    // The route a block's inputs point the stream to: "Send", the scope, the port and the count
    // of host name changes, in one word that the threads compare; never kNoRoute.
    static constexpr uint64_t kNoRoute = ~uint64_t{0};
    [[nodiscard]] static uint64_t RouteKey(const Containers::IConstValueVector<double>& params,
                                           uint32_t hostChanges) noexcept;
    void DropConnection();
    void Disconnect();
    void AttachInProcess();
    void ConnectToReceiver();
    // What an attempt shows until a receiver answers.
    [[nodiscard]] const char* GetTryingStatus() const;
    // A frame on the connection's open socket (never a new one); false when none is open or
    // the frame failed.
    [[nodiscard]] bool SendRecord(const Serialization::CMemDataObject& record);
    [[nodiscard]] bool ReceiveRecord(Serialization::CMemDataObject& record, int retries);
    void SendStream();
    // Leaves a probing congestion control once the path's round trip moved well beyond the
    // connection's least (CCongestionSwitch), and says so on the error stream.
    void FollowLongerPath();
    // A Ping to measure the round trip again, when one is due.
    void SendRoundTripPing();
    // The block's audio as the receiver can take it; whether every channel is silent.
    bool PrepareAudio();
    // WavPack bytes of the prepared audio; 0 when it did not encode.
    size_t EncodeAudio(int channels);
    // Whether the block taken, written now, would come too late over the connection (the rule of
    // IO::TCPIO::IsLinkBehind, from the socket's figures); notes the link's progress too.
    [[nodiscard]] bool IsLinkBehind(const CBackgroundProcessingState::CTransferBuffer& taken);
    // Whether the connection is past use: broken, or nothing acknowledged on it for the write
    // timeout. Called after IsLinkBehind, which notes the link's progress.
    [[nodiscard]] bool IsLinkDead();
    void ReadPendingReply();
    // Reads the Connect reply just received into what the receiver told (its name, version and
    // channels), and keeps them as the route's known receiver.
    void TakeConnectReply();
    // The reply to the Connect that went at sentAt, read while the stream ran: the receiver
    // known from before must be the one that answers, and its Ping follows.
    void TakeAwaitedConnectReply(std::chrono::steady_clock::time_point sentAt);
    // The handshake's Ping, with this machine's clock for a receiver on it; false when it did not
    // go.
    [[nodiscard]] bool SendHandshakePing(bool isReceiverLocal);
    void PublishStatus();

    CProcessInfo processInfo;

    // The sender's private pool, then the send queue whose worker task runs on it (the task
    // goes before its pool) and the sender command.
    std::unique_ptr<System::CWorkerThreadsPool> pool;
    CBackgroundProcessingState queue;
    Core::TCommand<CNetworkClientFilter> senderCommand;
    // The audio thread's view of the queue's worker task: null until the sender is started.
    std::atomic<System::IPoolWorkerTask*> senderTask{nullptr};
    // Orders the start on the deferred thread against set-up and destruction, which also change
    // the queue's worker.
    std::mutex senderStartLock;
    bool isQueueSetUp = false;
    Core::TCommand<CNetworkClientFilter> startCommand{this, &CNetworkClientFilter::StartSender};
    // Withdrawn first on destruction, so that no start runs while the filter goes.
    std::unique_ptr<System::CDeferredCall> senderStart;
    Core::TCommand<CNetworkClientFilter> interruptCommand{this,
                                                          &CNetworkClientFilter::InterruptAttempt};
    // Asked by the audio thread when "Send", the scope, the port or the host name changes;
    // withdrawn with senderStart.
    std::unique_ptr<System::CDeferredCall> attemptInterrupt;
    // The audio side's hand-over of changes the state could not take at once.
    CInputsHandOver handOver;

    // Guards the host's reads of inProcessBuffer (written by the sender only) and statusText;
    // never taken on the audio thread.
    mutable System::CCriticalSection filterLock;
    IO::TCPIO::CAudioMIDIStreamBuffer* inProcessBuffer = nullptr;
    std::string statusText;
    // The audio thread's view of the in-process buffer, and whether it must reset it first.
    std::atomic<IO::TCPIO::CAudioMIDIStreamBuffer*> audioBuffer{nullptr};
    std::atomic<bool> isNewBuffer{false};
    IO::TCPIO::CRealTimeUse audioBufferUse;

    // Audio side's copies of the inputs; the sender reads the packet size too, the start "Send".
    std::atomic<int> packetSize{0};
    std::atomic<bool> isSendWanted{false};
    bool isAudioSent = true;
    bool isMIDISent = true;
    int clockMode = 0;
    bool isApplicationScope = true;
    bool isLatencyCompensated = false;
    // Where the audio side last saw the route go (RouteKey): a change ends an attempt for
    // another route.
    uint64_t routeKey = kNoRoute;
    MIDI::CBufferMIDITarget midiBuffer;
    MIDI::CMIDITimeCodeGenerator timeCodeGenerator;
    MIDI::CMIDIClockGenerator beatClockGenerator;

    // Shared between the audio thread and the sender.
    // The route the audio side wants now and the one the sender took last (RouteKey), compared
    // by the interrupt: a change the sender took before the interrupt ran is its attempt's own,
    // and ends nothing. The host name's changes, counted (written) by the audio side; the
    // sender takes the count with each name it reads.
    std::atomic<uint64_t> wantedRoute{kNoRoute};
    std::atomic<uint64_t> takenRoute{kNoRoute};
    std::atomic<uint32_t> hostChanges{0};
    std::atomic<bool> isPacketSizeChanged{false};
    std::atomic<bool> isArmed{false};
    std::atomic<int64_t> queuedSamples{0};
    std::atomic<bool> isStopping{false};
    std::atomic<bool> isFlushRequested{false};
    std::atomic<bool> isConnected{false};
    std::atomic<double> receiverLatencyMs{0.0};
    std::atomic<int> receiverChannels{-1};
    std::atomic<double> latencySamples{0.0};
    std::atomic<uint64_t>* latencyWatch = nullptr;
    // Worked out by every block and dropped by every input change, set-up and reset.
    bool passingThrough = false;
    std::atomic<double> clockOffsetSamples{0.0};
    std::atomic<double> externalDelaySamples{0.0};
    std::atomic<bool> isSynced{false};
    std::atomic<const INetworkServerLatency*> pairedReceiver{nullptr};
    // What the sender reads of the audio side's copies.
    std::atomic<bool> isClockSent{false};
    std::atomic<bool> isMIDISentShared{true};
    std::atomic<bool> isAudioSentShared{true};

    // The sender's own.
    bool isSendOn = false;
    int wantedScope = 0;
    int wantedPort = 0;
    int compression = 0;
    std::string nickname;
    std::string hostnameInput = "localhost";
    uint32_t takenHostChanges = 0;
    int scope = -1;
    int port = -1;
    std::string host;
    std::string deliveredNickname;
    // Replaced by the sender under connectionLock, so that a stop can wake it from any thread.
    std::mutex connectionLock;
    std::unique_ptr<IO::TCPIO::CTCPClientConnection> connection;
    int receiverVersion = 0;
    // What the route's receiver told at its last Connect reply (version 0: none yet, or one that
    // answered otherwise than before). Back from an outage, a connect to a receiver on another
    // machine streams at once with these, a round trip before the new reply comes.
    struct CKnownReceiver
    {
        int version = 0;
        int channels = -1;
    };
    CKnownReceiver knownReceiver;
    // When the Connect went whose reply the stream awaits; none otherwise.
    std::optional<std::chrono::steady_clock::time_point> connectReplyAwaitedSince;
    // The least round trip measured on the connection, and the one the receiver was last told.
    double roundTripMs = 0.0;
    double deliveredRoundTripMs = -1.0;
    IO::TCPIO::CRoundTripPings roundTripPings;
    // The round trip the link has now, which the pause of its TCP's probe follows.
    IO::TCPIO::CLinkRoundTrip linkRoundTrip;
    // The same round trip, never taken back for a block left out: a link that fell behind as a
    // path grew longer (TCP timed out on the acknowledgements it held back, and resent) is still
    // on that path, and a probing window is sized against it.
    IO::TCPIO::CLinkRoundTrip pathRoundTrip;
    // Whether the connection's TCP leaves its probing congestion control for the longer path.
    IO::TCPIO::CCongestionSwitch congestionSwitch;
    // How the connection's TCP paces the stream, read once it is established; the pause it is
    // expected to make now, and the one the receiver was told of (-1: none yet on this
    // connection).
    Platform::Sockets::CTransportPacing pacing;
    double linkPauseMs = 0.0;
    double deliveredLinkPauseMs = -1.0;
    bool isFirstStreamDelivered = false;
    bool lastSynced = false;
    double lastExternalDelayMs = 0.0;
    double lastClockOffsetMs = 0.0;
    int64_t samplesSinceName = 0;
    std::string senderStatus;
    Serialization::CMemDataObject record;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> reply;
    std::vector<uint8_t> encoded;
    CAudioData blockAudio;
    MIDI::CBufferMIDITarget noEvents;
    bool isNicknameChanged = false;
    bool isReconnectDeferred = false;
    // After an attempt a change of route ended: no attempt before this moment, unless the change
    // is taken first. The blocks queued before the change still name the old route, and an
    // attempt for each would wait out its timeouts on it.
    std::chrono::steady_clock::time_point routeChangeAwaitedUntil{};
    // Samples of the block taken last; 0 when there is nothing to send.
    int32_t blockSamples = 0;
    // The frames written on the connection, against which the link's backlog is aged.
    IO::TCPIO::CStreamBacklog backlog;
    // What the send queue holds, in samples (set up with it).
    int64_t queueSamples = 0;
    std::atomic<int64_t> blocksLeftOut{0};

    COutputText outputText;
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> textDirty{1};
    std::atomic<RouteState> routeState{RouteState::Off};
};

} // namespace Mirren::Audio::DSP::Filters
