// The receive filter of a network bus: plays what one send filter transmits to its port, through
// an in-process meeting or a TCP server, with the drift between the two clocks measured and fed
// back to the server's resampler, and optionally a gateway port mapping.
#pragma once

#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/InputsHandOver.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/IO/TCPIO/DriftEstimate.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerLatency.h"
#include "Mirren/Audio/IO/TCPIO/RealTimeUse.h"
#include "Mirren/Audio/IO/TCPIO/RouteState.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Mirren::System
{
class CDeferredCall;
class IPoolWorkerTask;
} // namespace Mirren::System

namespace Mirren::Audio::IO::TCPIO
{
class AudioServerInterface;
class CAudioMIDIStreamBuffer;
class CUPnPPortMapping;
class IUPnPDiscovery;
} // namespace Mirren::Audio::IO::TCPIO

namespace Mirren::Audio::DSP::Filters
{

// "NetReceive Filter". Inputs: "Receive", "Rcv Scope" (Application, Local Machine, Network),
// "Rcv Port", "Rcv Buffer" (samples, 0 lets the block lengths decide), "Resampling", "Drift
// Comp", "Dropouts Reset", "uPnP Redirect", "Latency Comp", "MIDI Thru" and the string
// "Nickname". Outputs: "Buffer Level", "Drop Outs", "Drift", "MIDI Activity", "uPnP Status",
// "Network Latency" and the strings "Receiving From" and "External IP".
//
// Threads: the audio thread runs the processing calls and the latency queries; the control
// command (server start and stop, the blocking gateway calls) runs on the framework's background
// pool, never two runs at once, registered there when "Receive" is first on (by the process's
// deferred thread, since the audio thread may not register it) and kept until the next set-up,
// so that a filter never switched on adds no thread; the host reads the output strings from its
// own thread. The
// audio thread takes no lock: it reads the server through an atomic, and the command waits until
// the audio thread has left a server before it destroys it. The server lock stands only between
// the command, the host's reads and the mixer's stop; the stream buffer never makes the audio
// thread wait either.
class CNetworkServerFilter : public CBaseCoreDSPFilter
{
public:
    // Makes the server for a scope (0 Application, 1 Local Machine, 2 Network) on host:port.
    using ServerFactory = std::function<std::unique_ptr<IO::TCPIO::AudioServerInterface>(
        int scope, const std::string& host, int port, double sampleRate)>;

    static constexpr const char* kNotConnected = "[NOT CONNECTED]";
    // Shown while "Receive" is on and the port is held by another program or instance: the
    // server tries again with each block and takes the port once it is free.
    static constexpr const char* kPortInUse = "[PORT IN USE]";

    // channelsCount: configurations of 1 in/1 out up to that many; upnpDescription names the
    // gateway mappings (the mixer passes "VX Corvex").
    CNetworkServerFilter(int32_t channelsCount, const char* upnpDescription);
    // Descriptions, strings and parameters; no server, no mapping.
    CNetworkServerFilter(const CNetworkServerFilter& other);
    CNetworkServerFilter& operator=(const CNetworkServerFilter&) = delete;
    // Withdraws the control command, then ends the mapping and the server.
    ~CNetworkServerFilter() override;

    [[nodiscard]] IFilter* Clone() const override { return new CNetworkServerFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: changes delivered between blocks.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    // RT: 0 unless "Latency Comp" is on and the sender is not synced; then the stream's latency.
    // Live (it follows the stream, measured on the network's threads) while "Latency Comp" is
    // on and "Receive" is on or the last block had a latency; otherwise 0 until this filter's
    // next call.
    [[nodiscard]] int32_t GetLiveLatency() const noexcept override;
    // Reads the buffer's client name (or why there is none) and the gateway's address into the
    // output strings.
    void UpdateOutputObjects() override;
    // How far the route has come, as of the last UpdateOutputObjects; any thread may read it.
    [[nodiscard]] RouteState GetRouteState() const noexcept { return routeState.load(); }
    // RT: whether the last block's buffer had a sender connected to it; the measures of a
    // sender that went are not shown.
    [[nodiscard]] bool IsSenderHeard() const noexcept { return isSenderHeard; }

    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override
    {
        return outputValues;
    }
    [[nodiscard]] const IConstOutputStringsValues& GetOutputStringsValues() const override
    {
        return outputTexts;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputStringsDirty() override { return textsDirty; }

    // The view the paired send filter and the mixer read; lives as long as the filter.
    [[nodiscard]] const INetworkServerLatency& GetServerLatency() const noexcept
    {
        return latencyView;
    }
    // RT: the sender's clock offset in samples.
    [[nodiscard]] double GetClockOffsetSamples() const noexcept;
    // Not RT, before the blocks: a counter raised whenever the latency or the synced flag the
    // server latency view reports takes another value, so that a reader keeping them reads them
    // again only after a move; null for none. Borrowed: it outlives the filter's blocks.
    void SetLatencyWatch(std::atomic<uint64_t>* watch) noexcept { latencyWatch = watch; }
    // Asks the current server to end (the mixer's shutdown).
    void StopServer();
    // RT: with enable, MIDI goes to target instead of the block's MIDI output.
    void SetMIDIThruTarget(bool enable, MIDI::IMIDITarget* target) noexcept;

    // Not RT, before Initialize: how servers and gateway searches are made. Tests hand in
    // their own so that nothing binds every interface or searches the network. Null discovery
    // searches the network; an empty factory makes the real servers.
    void SetServerFactory(ServerFactory factory);
    void SetUPnPDiscovery(IO::TCPIO::IUPnPDiscovery* discovery) noexcept
    {
        upnpDiscovery = discovery;
    }
    // Not RT, before Initialize: the lease a gateway mapping asks for, renewed at its half while
    // blocks come; 0 keeps the mapping's own (an hour). Tests shorten it.
    void SetUPnPLeaseSeconds(int seconds) noexcept { upnpLeaseSeconds = seconds; }

    // The address a scope listens on: every interface for "Network", this machine otherwise.
    [[nodiscard]] static const char* GetListenHost(int scope) noexcept;
    // The real server of a scope.
    [[nodiscard]] static std::unique_ptr<IO::TCPIO::AudioServerInterface>
    CreateServer(int scope, const std::string& host, int port, double sampleRate);

protected:
    void OnInitialize(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override { return true; }
    void UpdateOutputValues() noexcept override;

private:
    class CLatencyView final : public INetworkServerLatency
    {
    public:
        explicit CLatencyView(const CNetworkServerFilter& owner) : owner(owner) {}
        [[nodiscard]] bool IsReceiving() const noexcept override;
        [[nodiscard]] double GetLatency() const noexcept override;
        [[nodiscard]] double GetExternalDelay() const noexcept override;
        [[nodiscard]] bool IsSynced() const noexcept override;

    private:
        const CNetworkServerFilter& owner;
    };

    // Output strings with room reserved, so that refreshing them allocates nothing.
    class COutputTexts final : public virtual IConstOutputStringsValues
    {
    public:
        [[nodiscard]] int GetCount() const override { return 2; }
        [[nodiscard]] const char* GetAt(int index) const override
        {
            return index == 0 ? receivingFrom.c_str() : externalAddress.c_str();
        }
        Core::CCharString receivingFrom;
        Core::CCharString externalAddress;
    };

    void DescribeInputsAndOutputs();
    void InitializeOutputs();
    // RT: the audio side's copies of the values flagged in inputs.
    void ReadParameters(const IConstFilterProperties& inputs) noexcept;
    // RT: whether the latency is live, after every change of what it follows here. Inline:
    // every block asks, and the answer seldom changes.
    void UpdateLatencyLiveness() noexcept
    {
        // Without "Receive" a server may still play until the control command ends it: the
        // latency stays live until a block finds none.
        const bool isLive =
            isLatencyCompensated && (isReceiveWanted.load() || latencySamples.load() != 0.0);
        if (isLive != isLatencyLiveShown)
            ShowLatencyLiveness(isLive);
    }
    // RT: tells the base filter a new liveness.
    void ShowLatencyLiveness(bool isLive) noexcept;
    // RT: the latency and the synced flag the view reports, stored and announced to the watch
    // only when they change.
    void StoreLatency(double samples) noexcept;
    void StoreSynced(bool isSyncedNow) noexcept;
    // RT: reads and hands inputs over to the control command; whether it has something new.
    bool ForwardInputs(const IConstFilterProperties& inputs) noexcept;
    void TriggerControl() noexcept;
    // Not RT, under controlStartLock: the control command's task on the background pool.
    void EnsureControl();
    // On the deferred thread: the control command, once "Receive" is on, and a first run.
    void StartControl();
    void StopControl();
    // RT: a block without a server, which it therefore does not enter a use of: no latency and
    // no pending flush are left.
    void RestWithoutServer() noexcept;
    // RT: the block pulled from the active server's buffer within a use of the server; whether
    // it played. changed is set when a server has no buffer, so that the control command
    // retries the start that failed.
    bool PullFromServer(const CProcessContext& context, MIDI::IMIDITarget* pullTarget,
                        bool& changed) noexcept;
    // RT, under the server lock: one block pulled from the active buffer; whether it played.
    bool PullBlock(IO::TCPIO::AudioServerInterface& server,
                   IO::TCPIO::CAudioMIDIStreamBuffer& buffer, const CProcessContext& context,
                   MIDI::IMIDITarget* midiTarget) noexcept;
    // RT: the drift from the level of the pull just made, and what the buffer had left out to
    // bring an excess down before that pull (the level's fill lacks it; that pull's own splice
    // comes after the level).
    void MeasureDrift(IO::TCPIO::AudioServerInterface& server,
                      const IO::TCPIO::CAudioMIDIStreamBuffer& buffer, int32_t samplesCount,
                      bool isPlaying, int64_t loweredSamples) noexcept;
    void ClearDriftEstimate(IO::TCPIO::AudioServerInterface& server) noexcept;
    // Not RT: puts replacement in place of the server and returns the old one once the audio
    // thread has left it, for the caller to destroy outside every lock.
    [[nodiscard]] std::unique_ptr<IO::TCPIO::AudioServerInterface>
    ExchangeServer(std::unique_ptr<IO::TCPIO::AudioServerInterface> replacement);

    // Control command (worker).
    void UpdateServer();
    void ApplyControlValues(const IConstFilterProperties& values);
    void UpdateMapping(int port);
    // Shows the mapping's state (status, address) and when blocks are to wake the worker for
    // its renewal.
    void PublishMapping();
    // RT: whether the mapping's renewal is due; reads the clock only. Inline: every block asks,
    // and without a mapping no renewal is ever due, so the clock (a call out of the process on
    // some machines) is left unread.
    [[nodiscard]] bool IsMappingRenewalDue() const noexcept
    {
        const int64_t renewalTicks = mappingRenewalTicks.load(std::memory_order_relaxed);
        return renewalTicks != INT64_MAX && HasClockReached(renewalTicks);
    }
    // RT: whether the steady clock reads ticks or later.
    [[nodiscard]] static bool HasClockReached(int64_t ticks) noexcept;
    void ReplaceServerIfNeeded(bool isReceiving, int scope, int port, int quality);
    void StartServer();
    void DestroyServerAndMapping();

    CProcessInfo processInfo;
    std::string upnpDescription;
    CLatencyView latencyView{*this};

    CBackgroundProcessingState background;
    Core::TCommand<CNetworkServerFilter> controlCommand;
    // The audio thread's view of the background state's worker task: null until started.
    std::atomic<System::IPoolWorkerTask*> controlTask{nullptr};
    // The set-up values the control command uses. OnInitialize copies them in after the base
    // class wrote its own, which it does while a run may be in progress; each run takes its copy
    // under the lock when it starts and reads nothing else of the set-up.
    struct ControlConfig
    {
        double sampleRate = 0.0;
        int32_t outputChannels = 0;
        int32_t maxBlockSize = 0;
    };
    std::mutex controlConfigLock;
    ControlConfig controlConfig;
    // The running command's copy.
    ControlConfig runConfig;
    // Orders the start on the deferred thread against set-up and destruction, which also change
    // the background state's worker.
    std::mutex controlStartLock;
    bool isBackgroundSetUp = false;
    Core::TCommand<CNetworkServerFilter> startCommand{this, &CNetworkServerFilter::StartControl};
    // Withdrawn first on destruction, so that no start runs while the filter goes.
    std::unique_ptr<System::CDeferredCall> controlStart;
    // The audio side's hand-over of changes the state could not take at once.
    CInputsHandOver handOver;

    // Guards the host's and the mixer's uses of server, which only the control command
    // replaces; never taken on the audio thread.
    System::CCriticalSection serverLock;
    std::unique_ptr<IO::TCPIO::AudioServerInterface> server;
    IO::TCPIO::CRealTimeUse audioServerUse;
    // Guards the external address text.
    System::CCriticalSection upnpLock;
    std::string upnpAddress;
    std::unique_ptr<IO::TCPIO::CUPnPPortMapping> mapping;
    ServerFactory serverFactory;
    IO::TCPIO::IUPnPDiscovery* upnpDiscovery = nullptr;
    int upnpLeaseSeconds = 0;

    // Applied by the control command; only it writes them. The Receive flag and the gateway
    // status are also read elsewhere.
    std::string appliedHost;
    int appliedScope = -1;
    int appliedPort = -1;
    int appliedQuality = -1;
    bool isDriftCompensationApplied = false;
    bool isUPnPWanted = false;
    std::string nickname;
    std::atomic<bool> isReceiveApplied{false};
    std::atomic<RouteState> routeState{RouteState::Off};
    std::atomic<int> upnpStatus{0};

    // The audio side's copies of the inputs.
    int requestedFill = 0;
    bool isDriftCompensated = false;
    // Set by the audio thread and by the command, taken by the audio thread when it has a
    // buffer to apply them to.
    std::atomic<bool> isBufferResetPending{false};
    std::atomic<bool> isDropoutsResetPending{false};

    MIDI::CBufferMIDITarget midiThruBuffer;
    MIDI::IMIDITarget* mixerMIDITarget = nullptr;
    bool isMixerMIDIThru = false;

    // Measurements of the audio thread; the ones other threads read are atomics.
    IO::TCPIO::CDriftEstimate driftEstimate;
    double drift = 0.0;
    double driftFactor = 1.0;
    std::atomic<double> externalDelayMs{0.0};
    std::atomic<double> clockOffsetMs{0.0};
    std::atomic<bool> isSynced{false};
    std::atomic<uint64_t>* latencyWatch = nullptr;

    CParamsValues outputValues{6};
    COutputTexts outputTexts;
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> textsDirty{2};

    // What a block without a server reads and writes here, together in one cache line: with
    // many instances, each block finds the filter's state out of the caches, one line a time.
    // The audio thread's view of the server.
    alignas(64) std::atomic<IO::TCPIO::AudioServerInterface*> audioServer{nullptr};
    // The steady clock's count at which the mapping is to be renewed; the maximum without one.
    std::atomic<int64_t> mappingRenewalTicks{INT64_MAX};
    std::atomic<double> latencySamples{0.0};
    // Measurements of the audio thread.
    double smoothedLevel = 0.0;
    double midiActivity = 0.0;
    double networkDelayMs = -1.0;
    int dropouts = 0;
    bool isSenderHeard = false;
    // The audio side's copies of the inputs; "Receive" is read by the start as well.
    bool isLatencyCompensated = false;
    bool isMIDIThru = false;
    std::atomic<bool> isReceiveWanted{false};
    // A reset of the filter: the next block flushes the buffer.
    std::atomic<bool> isFlushPending{false};
    // What this filter last handed SetLiveLatency, so that an unchanged liveness does not reach
    // into the base class's state.
    bool isLatencyLiveShown = false;
    // The hand-over's IsIdle after its last call, so that a block with nothing held reads no
    // further: only the audio thread and the set-up call it.
    bool isHandOverIdle = true;
};

} // namespace Mirren::Audio::DSP::Filters
