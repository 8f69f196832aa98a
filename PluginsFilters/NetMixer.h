// The product's core filter: input strips, the Self strip and the network busses, summed into
// the master and aux outputs, with latency alignment between peers and per-strip recording.
#pragma once

#include "Mirren/Audio/DSP/FilterChain.h"
#include "PluginsFilters/MixerLatencyAlignment.h"
#include "PluginsFilters/PluginSlotList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP
{
class CMultiCoreFilterParallelizer;
class CHostedPluginSlot;
namespace Filters
{
class CFileRecorder;
class CNetworkClientFilter;
class CNetworkServerFilter;
class INetworkServerLatency;
} // namespace Filters
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::MIDI
{
class CMIDIRouter;
}

namespace Mirren::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace PluginsFilters
{

class CCorvexLatencyFilter;
class CNetMixerEndpoint;
class CNetMixerRetiredValues;

// One serial chain of three parallel groups: eight input strips, the Self strip with seven
// network busses, and the master and aux outputs; its parameters, strings and properties come in
// the fixed order the host, presets and skins bind to (see the index constants). Built once, in
// the constructor; never rebuilt. The audio thread runs UpdateInputs, Process, ProcessSilence
// and the output update; the host reads output objects from its own thread
// (UpdateOutputObjects). Not copyable: the slot list, router and network filters are tied to
// this instance.
class CNetMixer : public Mirren::Audio::DSP::CFilterChain, private IPluginSlotList
{
public:
    static constexpr int32_t kStripsCount = 8;
    static constexpr int32_t kNetworkBussesCount = 7;
    // Chains numbered for MIDI buses, recorders and slots: strips, Self, busses, master, aux.
    static constexpr int32_t kChainsCount = 18;
    static constexpr int32_t kSelfChain = 8;
    static constexpr int32_t kMasterChain = 16;
    static constexpr int32_t kAuxChain = 17;
    // The recording time stamp's buffer: "%Y-%m-%d %H-%M-%S" and its NUL.
    static constexpr int32_t kTimeStampCapacity = 20;
    static constexpr int32_t kSlotsPerChain = 4;
    static constexpr int32_t kMacroControlsCount = 40;

    // Mixer parameter indices that the summers and the run-time control rely on.
    static constexpr int32_t kSpilloverParam = 0;
    static constexpr int32_t kMulticoreParam = 1;
    static constexpr int32_t kInputsParam = 2;
    static constexpr int32_t kFirstStripParam = 3;
    static constexpr int32_t kStripParamsCount = 14;
    static constexpr int32_t kSelfSoloParam = 124;
    static constexpr int32_t kBussesParam = 127;
    static constexpr int32_t kFirstBusParam = 128;
    static constexpr int32_t kBusParamsCount = 23;
    static constexpr int32_t kFirstControlParam = 297;
    static constexpr int32_t kAuxParam = 337;
    static constexpr int32_t kFirstStripRouteParam = 347;
    static constexpr int32_t kFirstBusRouteParam = 363;
    static constexpr int32_t kMasterClockParam = 379;
    static constexpr int32_t kLatencyCompParam = 380;
    static constexpr int32_t kFirstTimingParam = 381;
    static constexpr int32_t kParamsCount = 389;
    // Offsets inside a strip's and a bus's rows.
    static constexpr int32_t kStripSoloOffset = 12;
    static constexpr int32_t kBusSendOffset = 1;
    static constexpr int32_t kBusReceiveOffset = 5;
    static constexpr int32_t kBusSendClockOffset = 11;
    static constexpr int32_t kBusSoloOffset = 21;
    // Second output group (what skins show as private outputs): after the meters and limiters,
    // each network bus's receive read-outs, bus b's at kFirstBusReadoutOutput +
    // kBusReadoutsCount * (b - 1): "Buffer Level", "Drop Outs", "Drift", "MIDI Activity",
    // "uPnP Status", "Network Latency", named with the bus prefix.
    static constexpr int32_t kFirstBusReadoutOutput = 74;
    static constexpr int32_t kBusReadoutsCount = 6;
    // Then, last, how far each network bus's routes have come, bus b's sending side at
    // kFirstRouteStateOutput + 2 * (b - 1) and its receiving side after it ("B1 Send State",
    // "B1 Receive State"): 0 off, 1 trying, 2 connected, 3 a fault the user must mend. A bus
    // that does not run shows 0.
    static constexpr int32_t kFirstRouteStateOutput =
        kFirstBusReadoutOutput + kNetworkBussesCount * kBusReadoutsCount;
    // Then each network bus's send latency, bus b's at kFirstSendLatencyOutput + b - 1 ("B1 Send
    // Latency"): how late the receiver plays what the bus sends, in milliseconds as the receiver
    // reports it (0 to 1000); 0 while the bus does not send, does not run or has no receiver.
    static constexpr int32_t kFirstSendLatencyOutput =
        kFirstRouteStateOutput + 2 * kNetworkBussesCount;
    // Then, per chain (strips, Self, busses, master, aux, by chain index), whether its recorder
    // writes a take right now, at kFirstRecordingOutput + chain ("IN1 Recording" ... "Self
    // Recording", "B1 Recording" ..., "Master Recording", "Aux Recording"): 1 from the opening
    // of the take's file to its closing, 0 otherwise, and always for a chain without recorder.
    static constexpr int32_t kFirstRecordingOutput = kFirstSendLatencyOutput + kNetworkBussesCount;

    // Not RT: builds every sub-filter. masterRecording adds a recorder that follows the host's
    // recording to the master; inputChannels host channels feed the strips; every bus is
    // channelsPerBus wide.
    CNetMixer(bool masterRecording, int32_t inputChannels, int32_t channelsPerBus);
    CNetMixer(const CNetMixer&) = delete;
    CNetMixer& operator=(const CNetMixer&) = delete;
    // Stops the network busses' servers and senders before anything else goes.
    ~CNetMixer() override;

    // Not copyable (see the class comment): null.
    [[nodiscard]] Mirren::Audio::DSP::IFilter* Clone() const override { return nullptr; }

    // RT: the run-time control of the sub-filters, then the chain's own update.
    void UpdateInputs(const Mirren::Audio::DSP::IConstFilterProperties& inputs) noexcept override;
    // RT: control for the block's changes, transport, latency alignment and the multicore
    // decision, then the chain; the router's MIDI goes to the context's targets.
    void Process(const Mirren::Audio::DSP::CProcessContext& context) noexcept override;
    bool ProcessSilence(const Mirren::Audio::DSP::CProcessContext& context) noexcept override;
    // RT: the chain's output update, then the busses' latency read-outs, on the thread that
    // processes, so that they are written where the plug-in core reads the outputs.
    void DispatchOutputUpdate() noexcept override;
    // Releases the property values replaced on the audio thread, then the chain's outputs.
    void UpdateOutputObjects() override;
    // Not RT: the chain's set-up, after which the next block aligns the latencies anew (a new
    // rate may have shortened the latency filters' delays).
    void Initialize(double newSampleRate,
                    const Mirren::Audio::DSP::CFilterInitConfig& config) override;
    // RT: what the sub-filter's own current configuration writes.
    [[nodiscard]] int32_t GetSubFilterOutputCount(int32_t index) noexcept override;

    // For inspection (tests, the plug-in): borrowed parts of the chain.
    [[nodiscard]] Mirren::Audio::DSP::CMultiCoreFilterParallelizer* GetStripGroup() const
    {
        return stripGroup;
    }
    [[nodiscard]] Mirren::Audio::DSP::CMultiCoreFilterParallelizer* GetBusGroup() const
    {
        return busGroup;
    }
    [[nodiscard]] Mirren::Audio::DSP::CMultiCoreFilterParallelizer* GetOutputGroup() const
    {
        return outputGroup;
    }
    // bus 0 to 6; null outside.
    [[nodiscard]] Mirren::Audio::DSP::Filters::CNetworkClientFilter*
    GetSendFilter(int32_t bus) const;
    [[nodiscard]] Mirren::Audio::DSP::Filters::CNetworkServerFilter*
    GetReceiveFilter(int32_t bus) const;
    // bus 0 to 6, or -1 for the Self strip's; null outside.
    [[nodiscard]] CCorvexLatencyFilter* GetLatencyFilter(int32_t bus) const;
    // chain 0 to 17; null when that chain has no recorder.
    [[nodiscard]] Mirren::Audio::DSP::Filters::CFileRecorder* GetRecorder(int32_t chain) const;
    [[nodiscard]] Mirren::Audio::MIDI::CMIDIRouter& GetMIDIRouter() const;
    // The slot-list entries: every slot in building order, the MIDI endpoint at 68 (null).
    [[nodiscard]] const std::vector<Mirren::Audio::DSP::CHostedPluginSlot*>& GetSlotList() const
    {
        return slotList;
    }
    // The sub-folder name given to the recorders when the host last started recording (the
    // construction time before that); written by the audio thread.
    [[nodiscard]] const char* GetRecordingTimeStamp() const { return recordingTimeStamp; }
    [[nodiscard]] double GetClockOffset() const noexcept { return clockOffset; }
    [[nodiscard]] bool IsSyncedToOthers() const noexcept { return syncedToOthers; }
    [[nodiscard]] int32_t GetActiveInputsCount() const noexcept { return activeInputs; }
    [[nodiscard]] int32_t GetActiveBussesCount() const noexcept { return activeBusses; }
    // The per-bus compensation flags: bit 0 on send, bit 1 on receive.
    [[nodiscard]] int32_t GetBusFlags(int32_t bus) const noexcept
    {
        return busFlags[static_cast<size_t>(bus)];
    }
    // Where the run-time control reaches inside the chains: the strip and bus chains' switches.
    [[nodiscard]] int32_t GetStripMuteParam() const noexcept { return stripChainMuteParam; }
    [[nodiscard]] int32_t GetSelfMuteParam() const noexcept { return selfChainMuteParam; }
    [[nodiscard]] int32_t GetBusMuteParam() const noexcept { return busChainMuteParam; }
    [[nodiscard]] int32_t GetBusSendParam() const noexcept { return busChainSendParam; }
    [[nodiscard]] int32_t GetBusReceiveParam() const noexcept { return busChainReceiveParam; }
    [[nodiscard]] int32_t GetBusSendLatencyParam() const noexcept
    {
        return busChainSendLatencyParam;
    }
    [[nodiscard]] int32_t GetBusReceiveLatencyParam() const noexcept
    {
        return busChainReceiveLatencyParam;
    }
    // The slot-list index of the MIDI endpoint.
    static constexpr int32_t kEndpointSlotIndex = 68;

private:
    struct CBuildContext;

    // IPluginSlotList: the slot chains append their slots while the mixer is built.
    [[nodiscard]] int32_t GetSlotsCount() const override
    {
        return static_cast<int32_t>(slotList.size());
    }
    void AppendSlot(Mirren::Audio::DSP::CHostedPluginSlot& slot) override;

    // Building (NetMixerBuild.cpp).
    void BuildConfigurations(int32_t inputChannels, int32_t channelsPerBus);
    void BuildStripGroup(CBuildContext& build);
    void BuildBusGroup(CBuildContext& build);
    void BuildSelfChain(CBuildContext& build);
    void BuildBusChain(CBuildContext& build, int32_t bus);
    void BuildOutputGroup(CBuildContext& build);
    void BuildMixerEntries(CBuildContext& build);
    [[nodiscard]] Mirren::Audio::DSP::IFilter* CreateSlotChain();
    // Sub-filter item's input follows mixer parameter source, which may not be published yet.
    void LinkByIndex(int32_t item, int32_t input, int32_t source);
    [[nodiscard]] Mirren::Audio::DSP::IFilter* CreateRecorder(CBuildContext& build, int32_t chain);

    // Run-time control (NetMixerControl.cpp).
    void ApplyControl(const Mirren::Audio::DSP::IConstFilterProperties& inputs) noexcept;
    void ApplyStripSolo(const Mirren::Containers::IConstValueVector<double>& values) noexcept;
    void ApplyBusses(const Mirren::Containers::IConstValueVector<double>& values) noexcept;
    void ApplyTiming(const Mirren::Containers::IConstValueVector<double>& values) noexcept;
    void ApplyBusSolo(const Mirren::Containers::IConstValueVector<double>& values) noexcept;
    void ApplyProperties(const Mirren::Audio::DSP::IConstFilterProperties& inputs) noexcept;
    // RT: the mixer's own property values (the maps and Self), replaced as CWaitingProperty
    // says; ReplaceProperty takes a reference of its own and answers whether it replaced.
    void OfferProperty(int32_t property, Mirren::Audio::DSP::SharedCustomProperty* value) noexcept;
    void RetryWaitingProperties() noexcept;
    [[nodiscard]] bool ReplaceProperty(int32_t property,
                                       Mirren::Audio::DSP::SharedCustomProperty* value) noexcept;
    void ApplyMasterClock(const Mirren::Containers::IConstValueVector<double>& values) noexcept;
    // RT: the macro controls that changed move their hosted parameters (NetMixerMacros.cpp).
    void ApplyMacros(const Mirren::Audio::DSP::IConstFilterProperties& inputs) noexcept;
    void ForceBranchParam(Mirren::Audio::DSP::CMultiCoreFilterParallelizer& group, int32_t branch,
                          int32_t param, bool force, double value) noexcept;
    // Steps around the chain's own block: control for the block's changes, transport, latency
    // alignment and the multicore decision before; the router's MIDI after.
    void PrepareBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept;
    void FinishBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept;
    void ReadTransport(const Mirren::Audio::DSP::CProcessContext& context) noexcept;
    // RT: the recording time stamp becomes the current local time, by the offset last read.
    void StampRecordingTime() noexcept;
    // RT: the block's latency measures; the alignment is worked out and handed to the
    // sub-filters only when they differ from those it was last handed out for.
    void AlignLatencies() noexcept;
    // RT: whether nothing the measures come from can have moved since they were last taken: no
    // set-up, control change, move of the latency revision or of the network filters' values,
    // live latency or new clock offset. The sub-filters then hold their alignment already.
    [[nodiscard]] bool IsAlignmentSteady() const noexcept;
    void MeasureLatencies(CLatencyMeasures& measures) noexcept;
    void ApplyAlignment(const CLatencyAlignment& alignment) noexcept;
    // RT: when the switch or the routes changed, the groups' dependencies are declared again,
    // in the room their schedulers reserved when the branches were made.
    void DecideMulticore() noexcept;

    // Cached indices inside the chains (the mixer-level ones are the constants above).
    int32_t stripChainMuteParam = -1;
    int32_t selfChainMuteParam = -1;
    int32_t busChainSendParam = -1;
    int32_t busChainReceiveParam = -1;
    int32_t busChainSendLatencyParam = -1;
    int32_t busChainReceiveLatencyParam = -1;
    int32_t busChainMuteParam = -1;
    int32_t stripGroupItem = -1;
    int32_t busGroupItem = -1;
    int32_t outputGroupItem = -1;
    // A fixed buffer: the audio thread writes the stamp when the host starts recording.
    char recordingTimeStamp[kTimeStampCapacity] = {};
    // The local time's offset from UTC, read off the audio thread (at construction and where the
    // outputs are read), so that the audio thread formats the stamp without the C library's time
    // zone lock.
    std::atomic<int64_t> utcOffsetSeconds{0};
    // The macro and MIDI maps in force (references held).
    Mirren::Audio::DSP::SharedCustomProperty* paramsMap = nullptr;
    Mirren::Audio::DSP::SharedCustomProperty* midiMap = nullptr;
    // Replaced maps and Self values, released when the outputs are read.
    std::unique_ptr<CNetMixerRetiredValues> retiredValues;
    // A property change that found the ring full: its value waits with a reference of its own
    // and goes in at the start of a later block, so that nothing is freed on the audio thread
    // and no change is lost. A further change while one waits marks it stale: the newest value
    // is read from the next inputs once the waiting one is in.
    struct CWaitingProperty
    {
        Mirren::Audio::DSP::SharedCustomProperty* value = nullptr;
        bool isWaiting = false;
        bool isStale = false;
    };
    // The params map, the MIDI map and Self, in property order.
    static constexpr size_t kWaitingPropertiesCount = 3;
    // Every hosted slot, in building order, with the endpoint's null entry at 68.
    std::vector<Mirren::Audio::DSP::CHostedPluginSlot*> slotList;
    // The Self plug-in's connections and the router of the 18 chains' MIDI buses.
    std::unique_ptr<CNetMixerEndpoint> endpoint;
    bool multicore = false;
    // The groups, owned by the chain.
    Mirren::Audio::DSP::CMultiCoreFilterParallelizer* stripGroup = nullptr;
    Mirren::Audio::DSP::CMultiCoreFilterParallelizer* busGroup = nullptr;
    Mirren::Audio::DSP::CMultiCoreFilterParallelizer* outputGroup = nullptr;
    // Sub-filters the control reaches directly, owned by their chains.
    std::array<Mirren::Audio::DSP::Filters::CNetworkServerFilter*, kNetworkBussesCount>
        receiveFilters{};
    std::array<Mirren::Audio::DSP::Filters::CNetworkClientFilter*, kNetworkBussesCount>
        sendFilters{};
    std::array<CCorvexLatencyFilter*, kNetworkBussesCount> busLatencyFilters{};
    CCorvexLatencyFilter* selfLatencyFilter = nullptr;
    std::array<Mirren::Audio::DSP::Filters::CFileRecorder*, kChainsCount> recorders{};
    std::array<Mirren::Audio::DSP::CFilterChain*, kChainsCount> chains{};
    // Run-time state.
    std::array<bool, kStripsCount> synced{};
    int32_t masterClock = -1;
    bool masterRecording = false;
    bool latencyCompensation = false;
    bool anySynced = false;
    bool syncedToOthers = false;
    int32_t activeInputs = 0;
    int32_t activeBusses = 0;
    std::array<int32_t, kNetworkBussesCount> busFlags{};
    // A chain's or group's latency as a block last asked it, and whether it is live. Asked
    // again when the latency revision moved (which every change of a steady latency and of
    // liveness moves), and at every block while live.
    struct CKeptMixerLatency
    {
        double latency = 0.0;
        bool isLive = true;
    };
    // RT: filter's latency, asked again as CKeptMixerLatency says.
    [[nodiscard]] static double ReadLatency(const Mirren::Audio::DSP::IFilter& filter,
                                            CKeptMixerLatency& kept, bool isRevisionMoved) noexcept;
    std::array<CKeptMixerLatency, kChainsCount> keptChainLatencies{};
    CKeptMixerLatency keptStripsLatency;
    CKeptMixerLatency keptBussesLatency;
    struct CKeptNetworkLatency
    {
        double sendLatency = 0.0;
        double receiveLatency = 0.0;
        bool isReceiverSynced = false;
    };
    std::array<CKeptNetworkLatency, kNetworkBussesCount> keptNetworkLatencies{};
    // The measures the sub-filters' alignment was last worked out from; none before the first
    // block after a set-up (hasAlignedMeasures, below).
    CLatencyMeasures alignedMeasures;
    bool alignedSyncedToOthers = false;
    // Latency read-outs: the first own output index.
    int32_t firstLatencyOutput = -1;
    // Route states: the first own second-group output index.
    int32_t firstRouteStateOutput = -1;
    // Send latencies: the first own second-group output index.
    int32_t firstSendLatencyOutput = -1;
    // Recording states: the first own second-group output index.
    int32_t firstRecordingOutput = -1;

    // What every block reads and writes at the mixer's level before its chain, together in two
    // cache lines: with many instances, each block finds the mixer's state out of the caches.
    alignas(64) std::array<CWaitingProperty, kWaitingPropertiesCount> waitingProperties{};
    // Transport and recording names.
    bool wasRecording = false;
    // The multicore switch or the routes changed since the groups were last decided.
    bool multicoreDirty = true;
    bool hasAlignedMeasures = false;
    bool hasMeasuredRevision = false;
    // Whether a chain or group the last measures read has a live latency, asked at every block.
    bool isAnyMeasureLive = true;
    double clockOffset = 0.0;
    // What the last measures were taken at, read together by IsAlignmentSteady at every block.
    double measuredClockOffset = 0.0;
    uint64_t measuredRevision = 0;
    uint64_t measuredNetworkMoves = 0;
    uint64_t measuredControlChanges = 0;
    // Raised by every ApplyControl, which alone sets the strips', busses' and timing values
    // the measures take.
    uint64_t controlChanges = 0;
    // Raised by the busses' send and receive filters whenever a latency or a receiver's synced
    // flag they report moves (on the audio thread and the groups' workers); their values, kept
    // for every bus, are read again only after a move or a move of the latency revision.
    std::atomic<uint64_t> networkLatencyMoves{0};
};

} // namespace PluginsFilters
