// The mixer at run time: its parameters turned into the state of its sub-filters before each
// block, then transport, latency alignment, the multicore decision and the block itself.
#include "PluginsFilters/NetMixer.h"

#include "Mirren/Audio/DSP/LatencyRevision.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/IO/FileRecorder.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "PluginsFilters/CorvexLatencyFilter.h"
#include "PluginsFilters/MixerLatencyAlignment.h"
#include "PluginsFilters/NetMixerEndpoint.h"
#include "PluginsFilters/NetMixerRetiredValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PluginsFilters
{

namespace
{

using namespace Mirren::Audio::DSP;
using Values = Mirren::Containers::IConstValueVector<double>;

// ApplyControl ends up asking the MIDI map's object for this interface, and the pointer it gets
// back goes to the router as its routing table.
constexpr const char* kRoutingTableId = Mirren::Audio::MIDI::CMIDIRoutingTable::kClassId;
// The three property indexes must stay consecutive: loops run from the first to the last, and
// subtracting the first gives the slot in waitingProperties, so 68, 69 and 70 become 0, 1 and 2.
constexpr int32_t kParamsMapProperty = 68;
constexpr int32_t kMIDIMapProperty = 69;
constexpr int32_t kSelfProperty = 70;
// Send clock modes at or above this are measured by round trip: no receive compensation.
constexpr int32_t kRoundtripClock = 3;
constexpr int32_t kUnalteredClock = 1;
// Bits that combine in busFlags: a bus compensated both ways holds 3.
constexpr int32_t kControlFlagSend = 1;
constexpr int32_t kControlFlagReceive = 2;
// Strip and bus numbers index the arrays of both sides, and synced and busFlags are copied across
// whole, so the two sets of sizes must agree.
static_assert(kAlignedStrips == CNetMixer::kStripsCount &&
              kAlignedBusses == CNetMixer::kNetworkBussesCount);
// Router bus for the clock's events while the master is recording: ApplyMasterClock points the
// thru port at it and FinishBlock sends it to the loopback.
constexpr int32_t kMasterRecordingPort = 17;

// The integer nearest to value, halves away from zero.
[[nodiscard]] int32_t NearestInteger(double value) noexcept
{
    return static_cast<int32_t>(std::lround(value));
}

[[nodiscard]] double ValueAt(const Values& values, int32_t index) noexcept
{
    // An index outside the vector reads as 0.0, so an absent switch counts as off and an absent
    // number as zero, which the callers then clamp where they need a minimum.
    return index >= 0 && index < values.GetCount() ? values.GetAt(index) : 0.0;
}

[[nodiscard]] bool IsOn(const Values& values, int32_t index) noexcept
{
    return ValueAt(values, index) > 0.5;
}

[[nodiscard]] bool IsChanged(const IConstFilterProperties& inputs, int kind, int32_t index) noexcept
{
    // An index past the flags counts as unchanged, so settings that are applied on a change keep
    // their last state.
    const IConstDirtyFlags& flags = inputs.GetDirty(kind);
    return index >= 0 && index < flags.GetCount() && flags.GetAt(index).IsDirty();
}

[[nodiscard]] int32_t StripParam(int32_t strip, int32_t offset) noexcept
{
    // Strip parameters lie in blocks, one strip after another: strip 2 with offset 1 is the first
    // strip parameter plus two whole blocks plus 1.
    return CNetMixer::kFirstStripParam + CNetMixer::kStripParamsCount * strip + offset;
}

[[nodiscard]] int32_t BusParam(int32_t bus, int32_t offset) noexcept
{
    return CNetMixer::kFirstBusParam + CNetMixer::kBusParamsCount * bus + offset;
}

// Whether two values hold the same bits: 0.0 and -0.0 differ, a NaN matches itself. For
// scalars and arrays of scalars, which hold no padding.
template<class T>
[[nodiscard]] bool IsSameBits(const T& a, const T& b) noexcept
{
    // Comparing bits keeps a NaN from looking like a change in every block, which would hand the
    // alignment out again each time.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether two blocks' measures would give the same alignment to the bit.
[[nodiscard]] bool IsSameMeasures(const CLatencyMeasures& a, const CLatencyMeasures& b) noexcept
{
    // A field added to the measures must be compared here too, or AlignLatencies would take a
    // change in it for no change and leave the old delays in place.
    return IsSameBits(a.stripsLatency, b.stripsLatency) &&
           IsSameBits(a.bussesLatency, b.bussesLatency) && a.activeInputs == b.activeInputs &&
           a.activeBusses == b.activeBusses && a.anySynced == b.anySynced && a.synced == b.synced &&
           IsSameBits(a.stripChainLatency, b.stripChainLatency) &&
           IsSameBits(a.sendLatency, b.sendLatency) &&
           IsSameBits(a.receiveLatency, b.receiveLatency) && a.receiverSynced == b.receiverSynced &&
           a.busFlags == b.busFlags && IsSameBits(a.masterChainLatency, b.masterChainLatency) &&
           IsSameBits(a.auxChainLatency, b.auxChainLatency) &&
           IsSameBits(a.clockOffset, b.clockOffset);
}

} // namespace

// Control goes first so that the forced values and the groups' changed marks are in place when the
// base chain takes the same inputs.
void CNetMixer::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    ApplyControl(inputs);
    CFilterChain::UpdateInputs(inputs);
}

// Factor 0 with an offset replaces the branch's own value, while factor 1 with offset 0 lets it
// through. Forcing a mute to 1.0 therefore holds whatever the switch says, and lifting the force
// brings the switch back without its value having been stored anywhere.
void CNetMixer::ForceBranchParam(CMultiCoreFilterParallelizer& group, int32_t branch, int32_t param,
                                 bool force, double value) noexcept
{
    (void)group.SetFilterParamFactorAndOffset(branch, param, force ? 0.0 : 1.0,
                                              force ? value : 0.0);
}

// The order matters: the input count comes before the strip solo and the timing, and the bus count
// before the timing and the bus solo, because those loops run over activeInputs and activeBusses.
// PrepareBlock may run this twice for one block, so each step sets state outright instead of
// adding to it.
void CNetMixer::ApplyControl(const IConstFilterProperties& inputs) noexcept
{
    // Counted even when no value differs: it only makes the next AlignLatencies measure again, and
    // the comparison of measures there decides whether anything is handed out.
    ++controlChanges;
    const Values& values = inputs.GetParamsValues();
    activeInputs = std::clamp(NearestInteger(ValueAt(values, kInputsParam)), 0, kStripsCount);
    stripGroup->SetActiveBranchCount(activeInputs);
    ApplyStripSolo(values);
    // The bus count and its forced switches persist in activeBusses and in the group, so they need
    // work only when the parameter moves. The solo and timing steps around this run on each call,
    // since they depend on many parameters at once.
    if (IsChanged(inputs, kInputKindParams, kBussesParam))
        ApplyBusses(values);
    ApplyTiming(values);
    ApplyBusSolo(values);
    if (IsChanged(inputs, kInputKindParams, kMulticoreParam))
    {
        // The dirty mark is also raised by a new MIDI map, in ReplaceProperty.
        multicore = IsOn(values, kMulticoreParam);
        multicoreDirty = true;
    }
    if (IsChanged(inputs, kInputKindParams, kAuxParam))
        outputGroup->SetActiveBranchCount(NearestInteger(ValueAt(values, kAuxParam)) + 1);
    ApplyProperties(inputs);
    ApplyMasterClock(values);
    ApplyMacros(inputs);
    // The groups hand forced values on only with an input change of their own.
    GetItem(stripGroupItem).paramMappers[0].changed = true;
    GetItem(busGroupItem).paramMappers[0].changed = true;
}

// One soloed strip mutes the active ones that are not soloed. With three inputs and strip 1
// soloed, strips 0 and 2 get a forced mute of 1.0 and strip 1 keeps its own mute switch. A solo on
// a strip beyond activeInputs is not counted, so it cannot silence the ones in use.
void CNetMixer::ApplyStripSolo(const Values& values) noexcept
{
    bool anySolo = false;
    for (int32_t strip = 0; strip < activeInputs; ++strip)
        anySolo |= IsOn(values, StripParam(strip, kStripSoloOffset));
    // This needs the finished anySolo, hence the second pass. It writes unmuted strips as well, so
    // that clearing the last solo gives every active strip its own switch back.
    for (int32_t strip = 0; strip < activeInputs; ++strip)
    {
        const bool muted = anySolo && !IsOn(values, StripParam(strip, kStripSoloOffset));
        ForceBranchParam(*stripGroup, strip, stripChainMuteParam, muted, 1.0);
    }
}

// The parameter counts Self along with the network busses, and Self is branch 0 of the group. A
// value of 3 gives three branches and activeBusses 2, so network busses 0 and 1 sit in branches 1
// and 2.
void CNetMixer::ApplyBusses(const Values& values) noexcept
{
    // The lower bound of 1 keeps the Self branch running even when the parameter is zero or
    // absent.
    const int32_t busses =
        std::clamp(NearestInteger(ValueAt(values, kBussesParam)), 1, kNetworkBussesCount + 1);
    activeBusses = busses - 1;
    busGroup->SetActiveBranchCount(busses);
    // Runs over all network busses, not just the active ones: those just switched off must be
    // silenced, and those switched on again must get their own switches back.
    for (int32_t bus = 0; bus < kNetworkBussesCount; ++bus)
    {
        // Inactive busses neither send nor receive, whatever their switches say.
        const bool silenced = bus >= activeBusses;
        ForceBranchParam(*busGroup, bus + 1, busChainSendParam, silenced, 0.0);
        ForceBranchParam(*busGroup, bus + 1, busChainReceiveParam, silenced, 0.0);
    }
}

// Works out which strips are synced and which way each active bus is compensated. anySynced has to
// be complete before the bus loop, because a single synced strip turns send compensation off for
// all busses.
void CNetMixer::ApplyTiming(const Values& values) noexcept
{
    anySynced = false;
    syncedToOthers = false;
    for (int32_t strip = 0; strip < activeInputs; ++strip)
    {
        synced[static_cast<size_t>(strip)] = IsOn(values, kFirstTimingParam + strip);
        anySynced |= synced[static_cast<size_t>(strip)];
        // Route parameters come in pairs per strip and this reads the second of the pair: strip 0
        // reads offset 1, strip 3 reads offset 7. ApplyAlignment later passes the result to the
        // senders.
        syncedToOthers |= synced[static_cast<size_t>(strip)] &&
                          IsOn(values, kFirstStripRouteParam + 1 + 2 * strip);
    }
    latencyCompensation = IsOn(values, kLatencyCompParam);
    for (int32_t bus = 0; bus < activeBusses; ++bus)
    {
        const int32_t clock = NearestInteger(ValueAt(values, BusParam(bus, kBusSendClockOffset)));
        int32_t flags = 0;
        // With no strip synced, clock 1 or a negative clock gives both flags (3), clocks 0 and 2
        // give receive only (2), and clock 3 or above gives 0. With a strip synced, clock 1 drops
        // to receive only.
        if (!anySynced && (clock == kUnalteredClock || clock < 0))
            flags |= kControlFlagSend;
        if (clock < kRoundtripClock)
            flags |= kControlFlagReceive;
        // The flags are stored without regard to the compensation switch, and the alignment
        // receives them that way; the switch acts only on the values forced into the bus chains
        // below.
        busFlags[static_cast<size_t>(bus)] = flags;
        const bool onSend = latencyCompensation && (flags & kControlFlagSend) != 0;
        const bool onReceive = latencyCompensation && (flags & kControlFlagReceive) != 0;
        // Forced in both cases, on as well as off, so the chain's own value for this parameter
        // never gets through on an active bus.
        ForceBranchParam(*busGroup, bus + 1, busChainSendLatencyParam, true, onSend ? 1.0 : 0.0);
        ForceBranchParam(*busGroup, bus + 1, busChainReceiveLatencyParam, true,
                         onReceive ? 1.0 : 0.0);
    }
}

// Self takes part in the solo like a network bus. With only bus 1 soloed, Self and the other
// active busses are muted; with only Self soloed, all active network busses are.
void CNetMixer::ApplyBusSolo(const Values& values) noexcept
{
    bool anySolo = IsOn(values, kSelfSoloParam);
    for (int32_t bus = 0; bus < activeBusses; ++bus)
        anySolo |= IsOn(values, BusParam(bus, kBusSoloOffset));
    ForceBranchParam(*busGroup, 0, selfChainMuteParam, anySolo && !IsOn(values, kSelfSoloParam),
                     1.0);
    for (int32_t bus = 0; bus < activeBusses; ++bus)
    {
        const bool muted = anySolo && !IsOn(values, BusParam(bus, kBusSoloOffset));
        ForceBranchParam(*busGroup, bus + 1, busChainMuteParam, muted, 1.0);
    }
}

// Waiting values are retried before new ones are offered. Otherwise a new value could take the
// room in the ring first, and the older waiting one would replace it afterwards.
void CNetMixer::ApplyProperties(const IConstFilterProperties& inputs) noexcept
{
    const auto& properties = inputs.GetCustomPropertiesValues();
    RetryWaitingProperties();
    for (int32_t property = kParamsMapProperty; property <= kSelfProperty; ++property)
    {
        const size_t index = static_cast<size_t>(property - kParamsMapProperty);
        // A stale mark stands in for the change flag: the flag belonged to the earlier inputs in
        // which the newer value arrived, and may not be set again.
        const bool isStale = waitingProperties[index].isStale;
        if (!IsChanged(inputs, kInputKindCustomProperties, property) && !isStale)
            continue;
        // An index past the properties offers null, which drops the value held so far.
        OfferProperty(property,
                      property < properties.GetCount() ? properties.GetAt(property) : nullptr);
    }
}

// Takes the value at once if the ring has room, and otherwise parks it with a reference. For
// example, A arrives with the ring full and waits; B arrives and only sets the stale mark; once
// there is room the retry puts A in, and the next pass through ApplyProperties reads B from the
// inputs.
void CNetMixer::OfferProperty(int32_t property, SharedCustomProperty* value) noexcept
{
    CWaitingProperty& waiting =
        waitingProperties[static_cast<size_t>(property - kParamsMapProperty)];
    // The ring is still full (the retry ran first): the value that waits keeps its place, and
    // this newer one is read from the inputs again once that is in.
    if (waiting.isWaiting)
    {
        waiting.isStale = true;
        return;
    }
    // The value offered now is the current one from the inputs, so nothing newer remains to be
    // read.
    waiting.isStale = false;
    if (ReplaceProperty(property, value))
        return;
    // Taking a reference never frees; the value waits for room in the ring.
    if (value != nullptr)
        value->AddRef();
    // Null is a value that can wait too, meaning that the held one is to be dropped, which is why
    // isWaiting is kept apart from the pointer.
    waiting.value = value;
    waiting.isWaiting = true;
}

// Called at the start of each block and again from ApplyProperties. Room appears when
// UpdateOutputObjects empties the ring, which need not coincide with an input change.
void CNetMixer::RetryWaitingProperties() noexcept
{
    static_assert(kSelfProperty - kParamsMapProperty + 1 == kWaitingPropertiesCount);
    for (int32_t property = kParamsMapProperty; property <= kSelfProperty; ++property)
    {
        CWaitingProperty& waiting =
            waitingProperties[static_cast<size_t>(property - kParamsMapProperty)];
        if (!waiting.isWaiting || !ReplaceProperty(property, waiting.value))
            continue;
        // The mixer holds the value through its own reference now: the waiting one is not the
        // last, so dropping it frees nothing.
        if (waiting.value != nullptr)
            waiting.value->Release();
        waiting.value = nullptr;
        waiting.isWaiting = false;
    }
}

// Returns false with nothing changed when the ring is full, so the caller can try again with the
// same value. On success the mixer has added its own reference, and the caller's reference remains
// the caller's to release.
bool CNetMixer::ReplaceProperty(int32_t property, SharedCustomProperty* value) noexcept
{
    // The previous value may go with our reference: it is released off the audio thread, so
    // it needs a place in the ring first. Only this thread retires, so the room stays.
    if (!retiredValues->HasRoom())
        return false;
    // The new value is referenced before the old one is retired, so offering the value already
    // held cannot drop its last reference. The mixer's reference on the old value passes to the
    // ring.
    const auto replace = [this](SharedCustomProperty*& held, SharedCustomProperty* newValue)
    {
        if (newValue != nullptr)
            newValue->AddRef();
        (void)retiredValues->Retire(held);
        held = newValue;
    };
    if (property == kParamsMapProperty)
    {
        replace(paramsMap, value);
    }
    else if (property == kMIDIMapProperty)
    {
        replace(midiMap, value);
        // The table belongs to the object that midiMap now keeps alive. A null map gives a null
        // table, which replaces the previous one in the router. The old map is only in the ring at
        // this point, so its table has not been freed by this call.
        const void* table =
            midiMap != nullptr ? midiMap->Get().GetInterface(kRoutingTableId) : nullptr;
        // The id is the table's class id: the answer is the table itself.
        endpoint->router.SetRoutingTable(
            static_cast<const Mirren::Audio::MIDI::CMIDIRoutingTable*>(table));
        multicoreDirty = true;
    }
    else
    {
        (void)retiredValues->Retire(endpoint->TakeSelf(value));
    }
    return true;
}

// Points the thru port at the right router bus and slot, then gives it to the receive filter of
// the clock's bus alone.
void CNetMixer::ApplyMasterClock(const Values& values) noexcept
{
    masterClock = NearestInteger(ValueAt(values, kMasterClockParam));
    // Network bus b's receive filter runs in the bus chain after Self, ahead of its slots: its
    // events keep that place among equal times when the chains run on several cores.
    Mirren::Audio::MIDI::CMIDIBusWriter& port = endpoint->clockThru;
    // Bus 0 leaves through the MIDI output in FinishBlock, the recording port through the
    // loopback.
    port.SetBus(&endpoint->router, masterRecording ? kMasterRecordingPort : 0);
    port.SetBeforeSlot(kSlotsPerChain * (kSelfChain + 1 + masterClock));
    // Every receive filter is told, so the one that was the clock before loses the port. A clock
    // number that matches no bus leaves them all without it.
    for (int32_t bus = 0; bus < kNetworkBussesCount; ++bus)
    {
        if (receiveFilters[static_cast<size_t>(bus)] != nullptr)
            receiveFilters[static_cast<size_t>(bus)]->SetMIDIThruTarget(
                true, bus == masterClock ? &port : nullptr);
    }
}

void CNetMixer::Process(const CProcessContext& context) noexcept
{
    PrepareBlock(context);
    CFilterChain::Process(context);
    FinishBlock(context);
}

// A silent block needs the same frame as a sounding one: input changes and a recording start still
// have to be noticed, and the router still has to be sent and emptied.
bool CNetMixer::ProcessSilence(const CProcessContext& context) noexcept
{
    PrepareBlock(context);
    const bool produced = CFilterChain::ProcessSilence(context);
    FinishBlock(context);
    return produced;
}

// Each step feeds the next: control sets the counts and the master clock, the transport uses them
// to find clockOffset, and the alignment measures with all of these. This must finish before the
// chain runs, so that the sub-filters work with the new state in this same block.
void CNetMixer::PrepareBlock(const CProcessContext& context) noexcept
{
    RetryWaitingProperties();
    if (context.inputChanges != nullptr)
    {
        // Both sets are applied because each has its own change flags. Where both set a value, the
        // next one wins and stands for the whole block.
        ApplyControl(context.inputChanges->GetCurrent());
        ApplyControl(context.inputChanges->GetNext());
    }
    ReadTransport(context);
    AlignLatencies();
    DecideMulticore();
}

// Runs after the chain, when the chains have written their events. Clearing comes last, so the
// events are sent once and the next block starts with empty busses.
void CNetMixer::FinishBlock(const CProcessContext& context) noexcept
{
    (void)endpoint->router.SendBus(context.midiOutput, 0);
    (void)endpoint->router.SendBus(context.midiLoopback, kMasterRecordingPort);
    endpoint->router.ClearAll();
}

void CNetMixer::StampRecordingTime() noexcept
{
    using namespace Mirren::Audio::DSP::Filters;
    // The offset from UTC was stored by UpdateOutputObjects, so the audio thread does not ask for
    // the time zone. Relaxed order is enough, as the number guards no other data.
    FormatTimeStamp(GetUtcSeconds(), utcOffsetSeconds.load(std::memory_order_relaxed),
                    recordingTimeStamp);
}

// Acts on the block where recording begins: it stamps the recorders' folder and may set a clock
// offset. In every other block clockOffset is 0.0, so a non-zero offset lasts one block and its
// return to zero makes the alignment run again.
void CNetMixer::ReadTransport(const CProcessContext& context) noexcept
{
    clockOffset = 0.0;
    if (context.transport == nullptr)
        return;
    const bool recording = context.transport->IsRecording();
    const bool started = recording && !wasRecording;
    // Stored before the early return, so a recording that goes on counts as started only once and
    // a stop arms the next start.
    wasRecording = recording;
    if (!started)
        return;
    StampRecordingTime();
    for (int32_t chain = 0; chain < kChainsCount; ++chain)
    {
        const bool strip = chain < kSelfChain;
        const bool bus = chain > kSelfChain && chain < kMasterChain;
        // Self, master and aux are never skipped. With two active busses the chains Self + 1 and
        // Self + 2 get the folder, while Self + 3 is passed over.
        if ((strip && chain >= activeInputs) || (bus && chain - kSelfChain > activeBusses))
            continue;
        if (recorders[static_cast<size_t>(chain)] != nullptr)
            recorders[static_cast<size_t>(chain)]->SetSubFolder(recordingTimeStamp);
    }
    if (!context.transport->IsPlaying())
        return;
    double offset = 0.0;
    if (masterClock >= 0 && masterClock <= activeBusses && masterClock < kNetworkBussesCount)
        offset = -receiveFilters[static_cast<size_t>(masterClock)]->GetClockOffsetSamples();
    // A positive offset is dropped at or before project time zero. A receiver offset of -480
    // becomes 480, which turns to 0 at time 0 but stays 480 at time 48000; a negative offset is
    // kept at either time.
    if (offset > 0.0 && context.transport->GetProjectTimeSamples() <= 0)
        offset = 0.0;
    clockOffset = offset;
}

// The cheap test that lets a block skip measuring. A live latency can move without the revision
// moving, so a single live measure rules the shortcut out. The other conditions compare with the
// marks that MeasureLatencies took.
bool CNetMixer::IsAlignmentSteady() const noexcept
{
    return hasAlignedMeasures && hasMeasuredRevision && !isAnyMeasureLive &&
           controlChanges == measuredControlChanges &&
           IsSameBits(clockOffset, measuredClockOffset) &&
           GetLatencyRevision() == measuredRevision &&
           networkLatencyMoves.load(std::memory_order_relaxed) == measuredNetworkMoves;
}

void CNetMixer::AlignLatencies() noexcept
{
    // The measures would be the last ones again, which the alignment handed out follows.
    if (IsAlignmentSteady())
        return;
    CLatencyMeasures measures;
    MeasureLatencies(measures);
    // The alignment follows from the measures alone, and nothing but this function sets what
    // it hands out (the senders' sync flag included): while they stand, the sub-filters hold
    // it already.
    if (hasAlignedMeasures && syncedToOthers == alignedSyncedToOthers &&
        IsSameMeasures(measures, alignedMeasures))
        return;
    alignedMeasures = measures;
    alignedSyncedToOthers = syncedToOthers;
    hasAlignedMeasures = true;
    // The qualifier picks the free function; the bare name would find this method instead.
    ApplyAlignment(PluginsFilters::AlignLatencies(measures));
}

// Asks the filter only after the revision has moved or while its latency is live, and otherwise
// answers from kept. Whether it is live is itself asked only after a move, so a filter that
// changes in this respect must move the revision.
double CNetMixer::ReadLatency(const IFilter& filter, CKeptMixerLatency& kept,
                              bool isRevisionMoved) noexcept
{
    if (isRevisionMoved)
        kept.isLive = filter.HasLiveLatency();
    if (isRevisionMoved || kept.isLive)
        kept.latency = filter.GetLatency();
    return kept.latency;
}

void CNetMixer::MeasureLatencies(CLatencyMeasures& measures) noexcept
{
    // Read before the latencies: a change while they are read moves it once more, and the next
    // block asks again.
    const uint64_t revision = GetLatencyRevision();
    const uint64_t networkMoves = networkLatencyMoves.load(std::memory_order_relaxed);
    const bool isRevisionMoved = !hasMeasuredRevision || revision != measuredRevision;
    // A moved revision also rereads the network values; a network move alone leaves the filters'
    // latencies kept.
    const bool isNetworkMoved = isRevisionMoved || networkMoves != measuredNetworkMoves;
    // These marks are what IsAlignmentSteady compares with, so they are taken on each measurement,
    // even if the measures turn out equal and nothing is applied.
    measuredRevision = revision;
    measuredNetworkMoves = networkMoves;
    measuredControlChanges = controlChanges;
    measuredClockOffset = clockOffset;
    hasMeasuredRevision = true;
    measures.stripsLatency = ReadLatency(*stripGroup, keptStripsLatency, isRevisionMoved);
    measures.bussesLatency = ReadLatency(*busGroup, keptBussesLatency, isRevisionMoved);
    measures.activeInputs = activeInputs;
    measures.activeBusses = activeBusses;
    measures.anySynced = anySynced;
    measures.synced = synced;
    // Every strip is asked when the revision moves, so that one switched on later finds its
    // latency kept.
    for (int32_t strip = 0; strip < kStripsCount; ++strip)
    {
        const size_t index = static_cast<size_t>(strip);
        if (strip >= activeInputs && (!isRevisionMoved || chains[index] == nullptr))
            continue;
        const double latency =
            ReadLatency(*chains[index], keptChainLatencies[index], isRevisionMoved);
        // An inactive strip's latency goes into the kept values only, so it cannot make the
        // measures differ.
        if (strip < activeInputs)
            measures.stripChainLatency[index] = latency;
    }
    // Every bus is read after a move, so that one switched on later finds its values kept.
    for (size_t index = 0; isNetworkMoved && index < keptNetworkLatencies.size(); ++index)
    {
        CKeptNetworkLatency& kept = keptNetworkLatencies[index];
        if (sendFilters[index] != nullptr)
            kept.sendLatency = sendFilters[index]->GetLatencySamples();
        if (receiveFilters[index] != nullptr)
        {
            const auto& receiver = receiveFilters[index]->GetServerLatency();
            kept.receiveLatency = receiver.GetLatency();
            kept.isReceiverSynced = receiver.IsSynced();
        }
    }
    // The measures start afresh on each call, so the active busses are filled in from the kept
    // values even when no filter was read this time.
    for (int32_t bus = 0; bus < activeBusses; ++bus)
    {
        const size_t index = static_cast<size_t>(bus);
        const CKeptNetworkLatency& kept = keptNetworkLatencies[index];
        measures.sendLatency[index] = kept.sendLatency;
        measures.receiveLatency[index] = kept.receiveLatency;
        measures.receiverSynced[index] = kept.isReceiverSynced;
    }
    measures.busFlags = busFlags;
    measures.masterChainLatency =
        ReadLatency(*chains[kMasterChain], keptChainLatencies[kMasterChain], isRevisionMoved);
    measures.auxChainLatency =
        ReadLatency(*chains[kAuxChain], keptChainLatencies[kAuxChain], isRevisionMoved);
    measures.clockOffset = clockOffset;
    bool isLive = keptStripsLatency.isLive || keptBussesLatency.isLive ||
                  keptChainLatencies[kMasterChain].isLive || keptChainLatencies[kAuxChain].isLive;
    // Inactive strips are left out: a live latency in an unused strip would otherwise force a
    // measurement in every block.
    for (int32_t strip = 0; strip < activeInputs; ++strip)
        isLive = isLive || keptChainLatencies[static_cast<size_t>(strip)].isLive;
    isAnyMeasureLive = isLive;
}

// Hands the offsets to the recorders and the delays to the filters, for active strips and busses
// only. One that is switched on later gets its values then, because activeInputs and activeBusses
// are part of the compared measures.
void CNetMixer::ApplyAlignment(const CLatencyAlignment& alignment) noexcept
{
    using Mirren::Audio::DSP::Filters::CFileRecorder;
    for (int32_t strip = 0; strip < activeInputs; ++strip)
    {
        if (CFileRecorder* recorder = recorders[static_cast<size_t>(strip)])
            recorder->SetStartOffset(alignment.stripRecorderOffset[static_cast<size_t>(strip)]);
    }
    selfLatencyFilter->SetDelay(alignment.selfDelay);
    // Self and the network busses share the recorder offsets, one entry more than the bus delays
    // have. With two active busses, entries 0, 1 and 2 go to Self and busses 0 and 1, while the
    // break ends the delays after entries 0 and 1.
    for (int32_t bus = 0; bus <= activeBusses; ++bus)
    {
        if (CFileRecorder* recorder = recorders[static_cast<size_t>(kSelfChain + bus)])
            recorder->SetStartOffset(alignment.busRecorderOffset[static_cast<size_t>(bus)]);
        if (bus == activeBusses)
            break;
        const size_t index = static_cast<size_t>(bus);
        busLatencyFilters[index]->SetDelay(alignment.busDelay[index]);
        sendFilters[index]->SetExternalDelay(alignment.externalDelay);
        sendFilters[index]->SetSynced(syncedToOthers);
    }
    if (CFileRecorder* recorder = recorders[kMasterChain])
        recorder->SetStartOffset(alignment.masterRecorderOffset);
    if (CFileRecorder* recorder = recorders[kAuxChain])
        recorder->SetStartOffset(alignment.auxRecorderOffset);
}

void CNetMixer::Initialize(double newSampleRate, const CFilterInitConfig& config)
{
    CFilterChain::Initialize(newSampleRate, config);
    // Forgetting the revision makes the next block read every latency again, and forgetting the
    // measures makes it apply the alignment even if they come out equal.
    hasMeasuredRevision = false;
    hasAlignedMeasures = false;
}

void CNetMixer::UpdateOutputObjects()
{
    // Outputs are read off the audio thread: where the values it let go of may be freed.
    retiredValues->ReleaseAll();
    // Follows a change of the local time zone or of daylight saving time for the next stamp.
    utcOffsetSeconds.store(Mirren::Audio::DSP::Filters::GetLocalUtcOffsetSeconds(),
                           std::memory_order_relaxed);
    CFilterChain::UpdateOutputObjects();
}

// Publishes the latencies, route states and recording lights after the base chain's own outputs.
void CNetMixer::DispatchOutputUpdate() noexcept
{
    CFilterChain::DispatchOutputUpdate();
    const double sampleRate = GetSampleRate();
    for (int32_t bus = 0; bus < activeBusses; ++bus)
    {
        // Nothing plays late while no sender is heard.
        const auto& receiver = *receiveFilters[static_cast<size_t>(bus)];
        const double latency =
            receiver.IsSenderHeard() ? receiver.GetServerLatency().GetLatency() : 0.0;
        // Samples become milliseconds, capped at one second: at 48000 Hz, 4800 samples show as 100
        // and 96000 as 1000. Without a sample rate the output is 0.
        const double milliseconds =
            sampleRate > 0.0 ? std::min(latency / sampleRate, 1.0) * 1000.0 : 0.0;
        SetOutputParamValue(firstLatencyOutput + bus, milliseconds);
    }
    // Covers inactive busses as well, so a bus that is switched off shows Off and a send latency
    // of 0 instead of its last state.
    for (int32_t bus = 0; bus < kNetworkBussesCount; ++bus)
    {
        const size_t index = static_cast<size_t>(bus);
        const bool isRunning = bus < activeBusses;
        using Mirren::Audio::DSP::Filters::RouteState;
        const auto send = isRunning ? sendFilters[index]->GetRouteState() : RouteState::Off;
        const auto receive = isRunning ? receiveFilters[index]->GetRouteState() : RouteState::Off;
        // Send and receive states alternate: bus 2 writes at offsets 4 and 5.
        SetSecondOutputParamValue(firstRouteStateOutput + 2 * bus, static_cast<double>(send));
        SetSecondOutputParamValue(firstRouteStateOutput + 2 * bus + 1,
                                  static_cast<double>(receive));
        const double sendLatency =
            isRunning && sampleRate > 0.0
                ? std::min(sendFilters[index]->GetLatencySamples() / sampleRate, 1.0) * 1000.0
                : 0.0;
        SetSecondOutputParamValue(firstSendLatencyOutput + bus, sendLatency);
    }
    for (int32_t chain = 0; chain < kChainsCount; ++chain)
    {
        const auto* recorder = recorders[static_cast<size_t>(chain)];
        // A chain without a recorder reports 0.0, the same as one that is not writing.
        SetSecondOutputParamValue(firstRecordingOutput + chain,
                                  recorder != nullptr && recorder->IsWriting() ? 1.0 : 0.0);
    }
}

} // namespace PluginsFilters
