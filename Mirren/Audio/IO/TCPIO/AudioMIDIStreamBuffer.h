// The receive side's stream buffer: blocks of audio and MIDI arrive from a network thread or an
// in-process sender and play back one host block at a time after a target fill, with dropouts
// counted and the latency it adds computed.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/TCPIO/BlockArrivals.h"
#include "Mirren/Audio/IO/TCPIO/HostCycles.h"
#include "Mirren/Audio/IO/TCPIO/RealTimeUse.h"
#include "Mirren/Audio/IO/TCPIO/ScheduleLine.h"
#include "Mirren/Audio/IO/TCPIO/SenderStamp.h"
#include "Mirren/Audio/IO/TCPIO/SteadyDelay.h"
#include "Mirren/Audio/IO/TCPIO/StoreLowering.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Mirren::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::IO::TCPIO
{

// A single-producer, single-consumer ring per channel and a queue of MIDI events, over sample
// positions that count from construction. Push runs on the producer's thread (the TCP server
// thread, or the in-process sender's audio thread), Pull on the receive filter's audio thread;
// neither ever waits for the other, nor for any other thread: no lock is shared with them.
//
// The producer appends behind the consumer's read position and, while the consumer is not in
// Pull, drops the oldest samples to keep the newest capacity; during a Pull it never touches the
// samples the consumer may read, and a block that does not fit then is dropped (the consumer
// counts it as an overflow). Reset, Flush and Configure may come from any thread: they stop
// playback through a request the consumer applies at its next Pull, and what any reader sees at
// once (fill, playing, level, dropouts, MIDI activity) already follows them. Configure replaces
// the storage and waits, off the audio threads, until neither side still uses the old one. The
// names have a lock of their own, which no audio thread takes.
class CAudioMIDIStreamBuffer
{
public:
    static constexpr const char* kNotConnected = "[NOT CONNECTED]";
    // A fill above this many times the target is an overflow (of the target less what a link's
    // pause added to it, which is added once). A sender on another machine (SetLinkWait) may
    // bring up to kLowerableSeconds beyond the target before it overflows: a fill that stays
    // above the target by more than the link's jitter for a while (a path that grew shorter, a
    // link that caught up in a burst) is brought down to it without a gap (CStoreLowering).
    static constexpr double kOverflowFactor = 2.0;
    static constexpr double kLowerableSeconds = 0.5;
    // The events a producer may queue: one per sample pushed, far above any instrument or
    // controller stream (48,000 a second at 48 kHz), with a reserve of kMIDIEventBurst for a
    // block that carries many at once (a short block with chords on every channel). A sender
    // that sends more loses the excess, which is counted; so the events of any stretch of
    // samples, and the work of a Pull on them, stay in proportion to its length.
    static constexpr int kMIDIEventsPerSample = 1;
    static constexpr int kMIDIEventBurst = 1024;

    // Both names "[NOT CONNECTED]", no channels, audio and MIDI enabled.
    explicit CAudioMIDIStreamBuffer(int port);
    CAudioMIDIStreamBuffer(const CAudioMIDIStreamBuffer&) = delete;
    CAudioMIDIStreamBuffer& operator=(const CAudioMIDIStreamBuffer&) = delete;
    ~CAudioMIDIStreamBuffer();

    [[nodiscard]] int GetPort() const noexcept { return port; }

    // Not RT: channels rings of capacity samples rounded up to a power of two (1 gives 2),
    // zeroed, and room for the MIDI events of eventsCapacity samples (kMIDIEventsPerSample each,
    // and the burst reserve; below 0: of capacity samples). Negative values read as 0. What was
    // buffered is dropped and playback stops. Waits until a Push or Pull in progress has ended.
    void Configure(int channels, int capacity, int eventsCapacity = -1);
    // Whether a Reset clears the dropouts counted so far, or keeps them: a new connection of the
    // same route keeps them, so that the count still shows the drop-out its old one ended in.
    enum class DropoutCount
    {
        Cleared,
        Kept,
    };
    // RT: a fresh stopped state for a new connection at sampleRate: counters (the dropouts as
    // asked), fill, level, latency terms and MIDI activity at 0, stored MIDI events dropped.
    // Names are kept. The in-process filters call it from their audio threads, so it allocates
    // nothing.
    void Reset(double sampleRate, DropoutCount dropoutCount = DropoutCount::Cleared) noexcept;
    // RT: empties the buffer and stops playback until the target fill is reached again; the
    // wait measured at the last start is kept.
    void Flush() noexcept;
    // RT, any thread: the stamps pushed so far say nothing of what is pushed next (a new
    // connection); what they measured goes at the consumer's next Pull. Reset does it too.
    void ForgetStamp() noexcept;

    // RT: appends count samples of each input (missing channels: copies of a single input, or
    // zeros; no inputs or audio disabled: zeros) and the events (times from the block start),
    // which play after what is already buffered. Past the capacity only the newest samples are
    // kept. Events beyond the producer's allowance (kMIDIEventsPerSample, kMIDIEventBurst) or
    // the queue's room are dropped and counted. inputs, midi and stamp may be null; a stamp
    // lets the consumer measure the delay it plays with (see ComputeLatency).
    //
    // lateSamples is how much later the block came than the quickest of its stream (a remote
    // sender's, measured on arrival; 0 when not known). A block later than the fill a start waits
    // for (GetLateLimit), pushed while the buffer does not play, could only start it later than
    // its target: it is left out, and each run of such blocks counts one dropout, unless the
    // silence it falls in was counted already (an underflow's). While the buffer plays, every
    // block plays at the stream's lag, however late it came.
    void Push(const DSP::IConstAudioStreams* inputs, int count,
              const Containers::IConstVector<MIDI::IConstMIDIEvent>* midi,
              const CSenderStamp* stamp = nullptr, int lateSamples = 0) noexcept;
    // RT, producer: the stream's blocks come riseSamples later from now on than the lateness
    // pushed so far counts from (a path that grew longer and stays so): the blocks buffered count
    // their lateness from the new reference too, and a buffer that plays stops, counted as one
    // dropout, keeping what it holds, until it holds the target again: so that it plays on at
    // the new lag with the store the link needs, rather than with what the longer path left.
    // A rise below a quarter of the target leaves the store enough: playback goes on. On a link
    // that pauses (SetLinkPause), whose pause grows with its round trip, the re-start after such
    // a stop also waits for the sender to tell the pause of the longer path (one told up to
    // kPauseNewsLeadSeconds before the stop counts), at most kPauseNewsWaitSeconds: a start with
    // the shorter path's store would drop out at the link's next pause, a second drop-out. A
    // buffer already stopped (run dry by the longer path's stall) waits for that pause as well.
    void FollowLongerLink(int riseSamples) noexcept;
    static constexpr double kPauseNewsWaitSeconds = 2.5;
    static constexpr double kPauseNewsLeadSeconds = 1.5;
    // RT, producer: the stream's lateness counts from a reference fallSamples quicker than the
    // blocks pushed so far were judged by (quicker blocks came: a queue that drains in a burst):
    // those blocks count that much later, so that a start keeps only what plays in time.
    void FollowQuickerLink(int fallSamples) noexcept;
    // RT: the lateness beyond which a pushed block is left out: the fill a start waits for, with
    // blocks of the last push's and the last pull's lengths.
    [[nodiscard]] int GetLateLimit() const noexcept;
    // Blocks left out as late since construction.
    [[nodiscard]] int64_t GetLateBlocks() const noexcept { return lateBlocks.load(); }
    // Samples left out since construction to bring an excess down to the target without a gap:
    // the fill a drift measurement sees lacks them.
    [[nodiscard]] int64_t GetLoweredSamples() const noexcept { return loweredSamples.load(); }
    // RT: writes count samples into every output (what is buffered, then zeros) and hands the
    // block's events to midiOutput (may be null). Its work on events is bounded by the events of
    // the blocks being played, never by how many are queued behind them. A start keeps only the
    // newest samples that play at the first start's lag or sooner, by when each block came and how
    // much later than the newest block at the first start (a stopped buffer that fills from a few
    // blocks in time over a long while, or across a gap, holds samples that would play far later);
    // when that is less than two blocks and the link's pause (SetLinkPause) it drops the rest and
    // waits for the target again. Nor does a start keep samples from before the newest hole its
    // stamps show in the sender's stream: they would play that much later than the rest. So a
    // re-start plays no later than a start on time. Where a remote sender's store stands above the
    // target for a while, a pull leaves a few samples out where the sound continues best, until it
    // is back at the target (no gap). True when the block was played from the buffer in full; false
    // while filling, for count below 1, and for a block cut short by an underflow (counted as a
    // dropout). hostPosition is the host's sample position at the start of the block while its
    // transport plays, -1 otherwise (see CSenderStamp). callCount is when the host's call for the
    // block began, on the system's performance counter (-1: now).
    bool Pull(DSP::IAudioStreams& outputs, int count, MIDI::IMIDITarget* midiOutput,
              int64_t hostPosition = -1, int64_t callCount = -1) noexcept;

    // RT: the latency the buffer adds, in samples. While it plays a stream whose blocks carry
    // stamps (which the producer pushes only when the sender shares this side's clock), it is
    // the delay it plays with: how far the sender's host has gone on since the sample now
    // playing (by the host positions when both sides run in one playing host, else in host
    // blocks from the pulls when the blocks are as long as this side's, else by the clock in
    // this side's blocks), held steady (CSteadyDelay: it moves only when the delay heard moves
    // by more than a block and stays moved, across re-starts after dropouts too, until a reset),
    // plus the resampler delay. Otherwise, for extraMs of delay the caller adds on its side:
    // whole blocks of the measured wait plus the prefill and the resampler delay. Never more
    // than the capacity, the resampler delay, the block length of the start and the link's
    // wait (SetLinkWait) together; a stamp that would give more is ignored.
    [[nodiscard]] double ComputeLatency(double extraMs) const noexcept;
    // RT: the measured delay of the stamps as shown (without the resampler delay), -1 while there
    // is none.
    [[nodiscard]] double GetMeasuredDelay() const noexcept { return measuredDelay.load(); }
    // RT: the requested fill when set, with what the link's pause added at the last start; else
    // the target of the last start.
    [[nodiscard]] int GetTargetFill() const noexcept;
    // Samples; 0 lets the block lengths decide.
    void SetRequestedFill(int samples) noexcept;
    // RT: the longest pause the link is expected to make in the stream (a TCP sender's probe of
    // its round trip, which holds its data back for a while and then sends it in a burst), in
    // samples: each start fills the pause and half the fill the requested one and the block
    // lengths ask for beyond it (at least the longest block), or that whole fill where it is
    // more, so that such a pause plays from the buffer instead of running it dry. At most three
    // quarters of the capacity are filled before a start, whatever the pause. A start not yet
    // made (a buffer filling) waits for the new target at once; one already made keeps its fill
    // and the lag it plays with until the next one. A reset forgets the pause.
    void SetLinkPause(int samples) noexcept;
    [[nodiscard]] int GetLinkPause() const noexcept { return linkPauseSamples.load(); }
    // RT: how long, in samples, a block may have waited on its way before it was pushed beyond
    // what the ring holds, and still be measured: a sender on another machine, whose stamps are
    // placed on this side's clock, lets a link slower than the stream fall behind by seconds,
    // and a block so late plays with that delay. 0 (a reset's) for stamps of this side's clock,
    // which tell the delay within the ring.
    void SetLinkWait(int samples) noexcept { linkWaitSamples.store(std::max(samples, 0)); }
    // Samples the producer's resampler delays its output by.
    void SetResamplerDelay(double samples) noexcept { resamplerDelaySamples.store(samples); }
    [[nodiscard]] double GetResamplerDelay() const noexcept { return resamplerDelaySamples.load(); }
    // Samples over which the MIDI activity falls from 1 to 0.
    void SetMIDIActivityDecay(double samples) noexcept { midiDecaySamples.store(samples); }

    void SetAudioEnabled(bool isEnabled) noexcept { isAudioEnabled.store(isEnabled); }
    void SetMIDIEnabled(bool isEnabled) noexcept { isMIDIEnabled.store(isEnabled); }

    // Fill over target (0 when no target), for the receive filter's meter.
    [[nodiscard]] double GetLevel() const noexcept { return level.load(); }
    [[nodiscard]] int GetDropouts() const noexcept { return dropouts.load(); }
    // RT: the receive filter's "Dropouts Reset".
    void ResetDropouts() noexcept { dropouts.store(0); }
    // 1 when the last block played events, falling to 0 over the decay length.
    [[nodiscard]] double GetMIDIActivity() const noexcept { return midiActivity.load(); }
    // Events refused since construction: past the producer's allowance or the store's room.
    [[nodiscard]] int64_t GetDroppedMIDIEvents() const noexcept { return droppedMIDIEvents.load(); }

    [[nodiscard]] int GetChannelCount() const noexcept { return channelCount.load(); }
    [[nodiscard]] int GetCapacity() const noexcept { return capacity.load(); }
    // Samples buffered; exact while neither side runs.
    [[nodiscard]] int GetFill() const noexcept;
    [[nodiscard]] bool IsPlaying() const noexcept;

    // Assign only when the text differs.
    void SetClientName(const char* name);
    void SetServerName(const char* name);
    [[nodiscard]] Core::CCharString GetClientName() const;
    [[nodiscard]] Core::CCharString GetServerName() const;

    void SetConnected(bool connected) noexcept { isConnected.store(connected); }
    [[nodiscard]] bool IsConnected() const noexcept { return isConnected.load(); }

    // Which sides of the in-process scope hold the buffer; read and written only under the
    // registry's lock.
    bool isSenderAttached = false;
    bool isReceiverAttached = false;

private:
    // The rings, the MIDI queue and the consumer's event store of one Configure.
    struct CStorage;

    // What ComputeLatency needs, set by the consumer when playback starts and on a reset.
    struct CLatencyTerms
    {
        int prefillSamples = 0;
        double measuredWaitMs = 0.0;
        int startBlockLength = 0;
        double sampleRate = 0.0;
    };
    // One published copy of the terms; the consumer writes the copy readers are not pointed at.
    struct CPublishedTerms
    {
        // Odd while the consumer writes this copy.
        std::atomic<uint32_t> sequence{0};
        std::atomic<int> prefillSamples{0};
        std::atomic<double> measuredWaitMs{0.0};
        std::atomic<int> startBlockLength{0};
        std::atomic<double> sampleRate{0.0};
    };

    // Either side or any thread: records a request flag and that every sample written so far
    // is dropped.
    void RequestDiscard(int64_t flag) noexcept;
    // The position before which samples are gone, as far as any reader can tell.
    [[nodiscard]] int64_t GetDiscardedPosition() const noexcept;

    // Producer.
    [[nodiscard]] bool MakeRoom(int64_t end, int length) noexcept;
    void WriteRing(float* ring, int mask, int64_t write, const DSP::IAudioStream* input, int count,
                   int kept) noexcept;
    void QueueEvents(CStorage& storage, int64_t write, int count,
                     const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) noexcept;

    // Consumer.
    [[nodiscard]] int64_t ClaimRead() noexcept;
    void ApplyRequests(CStorage& storage, int64_t& read) noexcept;
    void ApplyReset() noexcept;
    void SkipStaleEvents(CStorage& storage, int64_t read) noexcept;
    void TakeEvents(CStorage& storage, int64_t read, int count) noexcept;
    // Drops all but the newest kept samples before write.
    void KeepNewest(CStorage& storage, int64_t write, int kept, int64_t& read, int& fill) noexcept;
    void StartPlaying(CStorage& storage, int64_t write, int64_t& read, int& fill, int target,
                      int kept, int count) noexcept;
    // A splice leaves that many samples out after the block's start (see CStoreLowering).
    void WriteOutputs(const CStorage& storage, int64_t read, int fill, DSP::IAudioStreams& outputs,
                      int count, int splice) noexcept;
    void PlayEvents(CStorage& storage, MIDI::IMIDITarget& midiOutput, int count) noexcept;
    void Advance(CStorage& storage, int64_t& read, int fill, int count, bool isUnderflow,
                 bool isOverflow) noexcept;
    void PublishLatencyTerms() noexcept;
    // Producer: the newest stamp, for the block ending at end.
    void PublishStamp(const CSenderStamp& stamp, int64_t end) noexcept;
    // Producer: when the sender's stream would have begun had every sample come, by the block of
    // count samples with its stamp written at write, on the system's performance counter, and the
    // counts of a sample; false without a usable stamp (null) or rate.
    [[nodiscard]] bool GetSenderSchedule(const CSenderStamp* stamp, int64_t write, int count,
                                         double& schedule, double& countsPerSample) const noexcept;
    // Producer: how many samples of the sender's time the block of count samples, with its stamp
    // (null: none), written at write, runs on beyond the block before it: 0 where it follows on
    // (within half a host block), -1 where nothing tells.
    [[nodiscard]] int GetSenderRise(const CSenderStamp* stamp, int64_t write,
                                    int count) const noexcept;
    // Producer: the block written at write noted, with the rise before it that no silence
    // filled: a rise is a seam (see seamPosition).
    void NoteSeam(const CSenderStamp* stamp, int64_t write, int count, int rise) noexcept;
    // Consumer: the newest stamp and the position after its block; false while the producer
    // writes it (it is left for the next block, as neither side waits for the other).
    [[nodiscard]] bool ReadStamp(CSenderStamp& stamp, int64_t& end) const noexcept;
    // Consumer: what a stamp of the stream since the last floor says of the order in which the
    // host runs the two sides, for pulls of count samples; a new floor forgets the order.
    void LearnHostOrder(const CSenderStamp& stamp, int64_t end, int count) noexcept;
    // Consumer: the delay of the sample at read from the newest stamp, which ends its block at
    // end, handed to the steady delay; now is the performance counter at this Pull, count its
    // length.
    void MeasureDelay(const CStorage& current, const CSenderStamp& stamp, int64_t end, int64_t read,
                      int64_t now, int count, int64_t hostPosition) noexcept;
    [[nodiscard]] CLatencyTerms ReadLatencyTerms() const noexcept;
    // Consumer: how many samples this pull of count leaves out to bring a lasting excess of a
    // sender on another machine down to the target (0: none), from the due fill; never where
    // they hold MIDI events.
    [[nodiscard]] int PlanSplice(CStorage& storage, int64_t read, int dueFill, int count) noexcept;
    // RT, consumer: how many samples this side's pulls run behind their own schedule at now (a
    // reader held up, to catch up with blocks back to back); 0 while nothing plays or the
    // schedule is not known.
    [[nodiscard]] double GetReaderLateSamples(int64_t now, int64_t read) const noexcept;
    // Consumer: whether a re-start after a longer link still waits for the sender's pause of it
    // at now.
    [[nodiscard]] bool IsAwaitingPauseNews(int64_t now) noexcept;
    // The fill the requested one and the block lengths ask for, with pulls of count samples.
    [[nodiscard]] int GetBlocksTarget(int count) const noexcept;
    // With the link's pause: the fill a start waits for, from a ring of ringLength.
    [[nodiscard]] int GetStartTarget(int count, int ringLength) const noexcept;

    const int port;
    mutable System::CCriticalSection nameLock;
    Core::CCharString clientName;
    Core::CCharString serverName;

    // Replaced by Configure only, which waits for both uses before it frees the old one.
    std::unique_ptr<CStorage> ownedStorage;
    std::atomic<CStorage*> storage{nullptr};
    System::CCriticalSection configureLock;
    CRealTimeUse producerUse;
    CRealTimeUse consumerUse;
    std::atomic<int> channelCount{0};
    std::atomic<int> capacity{0};

    // The producer's: the position after the last sample written.
    std::atomic<int64_t> writePosition{0};
    // The consumer's read position, with a flag while it is in Pull; the producer moves it on
    // only while the flag is clear, to drop the oldest samples.
    std::atomic<int64_t> readState{0};
    // Requests of Reset, Flush and Configure not yet applied by the consumer, with the position
    // before which they drop samples.
    std::atomic<int64_t> pendingState{0};
    std::atomic<double> pendingSampleRate{0.0};
    // The producer dropped a block while the consumer was reading.
    std::atomic<bool> isOverrun{false};
    // Performance counter at the first push into an empty, stopped buffer; -1 when none.
    std::atomic<int64_t> fillStartCount{-1};
    std::atomic<int> lastPushCount{0};
    // The consumer's last pull length, for the producer's late limit.
    std::atomic<int> lastPullCount{0};
    // When the newest pushed blocks came and how late, for what a start keeps.
    CBlockArrivals arrivals;
    // The producer's run of late blocks.
    bool isLeavingOutLate = false;
    // The silence since playback last stopped was counted as a dropout already.
    std::atomic<bool> isSilenceCounted{false};
    // A stop asked by FollowLongerLink, for the consumer's next Pull.
    std::atomic<bool> isRestartPending{false};
    // When the link's pause was last told a new figure, on the pulls' clock (-1: never), and
    // when the latest pull began.
    std::atomic<int64_t> pauseToldCount{-1};
    std::atomic<int64_t> lastPullTime{-1};
    std::atomic<int64_t> lateBlocks{0};
    // The producer's: events it may still queue; grows with the samples it pushes.
    int64_t midiAllowance = kMIDIEventBurst;
    std::atomic<int64_t> droppedMIDIEvents{0};
    std::atomic<double> resamplerDelaySamples{0.0};
    std::atomic<double> midiDecaySamples{0.0};
    // The newest stamp and the position after the block it came with; odd sequence while the
    // producer writes them.
    std::atomic<uint32_t> stampSequence{0};
    std::atomic<int64_t> stampEnd{-1};
    std::atomic<int64_t> stampCallCount{0};
    std::atomic<int32_t> stampBlockLength{0};
    std::atomic<int32_t> stampSamplesOfBlock{0};
    std::atomic<int64_t> stampHostPosition{-1};
    // Stamps of blocks ending at or before this position belong to an earlier stream.
    std::atomic<int64_t> stampFloor{0};
    // The newest position where the sender's time, by the stamps, ran on by half a host block or
    // more beyond the samples written since the block before (a block the sender left out, or one
    // left out here): the samples before it belong a hole's length earlier than the ring
    // plays them, so a start keeps none of them. The producer's: the sender's schedule of the
    // last stamped block (its first sample's due time less its position), and a seam it noted
    // last with what stood before, taken back when the next block is on that schedule again (a
    // host call that ran late, the next one back to back).
    std::atomic<int64_t> seamPosition{0};
    bool hasSeamSchedule = false;
    double seamSchedule = 0.0;
    int64_t seamScheduleEnd = 0;
    bool isSeamTentative = false;
    double seamScheduleBefore = 0.0;
    int64_t seamBefore = 0;

    // The consumer's own; the atomics publish what other threads read.
    int64_t releasedRead = 0;
    bool isPlaying = false;
    bool isRemeasureBlocked = false;
    int playTarget = 0;
    // Since when a re-start after a longer link waits for the sender's pause of it (-1: it does
    // not).
    int64_t pauseNewsAwaitedSince = -1;
    // What a lasting excess over the target still leaves out, since the last start.
    CStoreLowering lowering;
    std::atomic<int64_t> loweredSamples{0};
    CLatencyTerms terms;
    std::atomic<bool> isPlayingShared{false};
    std::atomic<int> effectiveTarget{0};
    // What the link's pause added to the target of the last start.
    std::atomic<int> effectivePause{0};
    CPublishedTerms publishedTerms[2];
    std::atomic<int> currentTerms{0};
    // The delay shown since the last reset, published as measuredDelay (-1 without one).
    CSteadyDelay steadyDelay;
    // The schedules of this side's pulls and of the sender's stamped blocks (both since playing
    // last started), through which the clock tells the delay.
    CScheduleLine pullSchedule;
    CScheduleLine stampSchedule;
    // When the pulls began, and which side the host runs first, learned from the stamps since
    // the floor last seen.
    CHostCycles hostCycles;
    int64_t orderFloor = 0;
    // The host position and length of the previous pull, to tell a playing host's positions.
    int64_t lastPullPosition = -1;
    int lastPullLength = 0;
    std::atomic<double> measuredDelay{-1.0};

    std::atomic<int> requestedFill{0};
    std::atomic<int> linkPauseSamples{0};
    std::atomic<int> linkWaitSamples{0};
    std::atomic<bool> isAudioEnabled{true};
    std::atomic<bool> isMIDIEnabled{true};
    std::atomic<double> level{0.0};
    std::atomic<int> dropouts{0};
    // Whether the reset requested last keeps the dropouts.
    std::atomic<bool> isDropoutCountKept{false};
    std::atomic<double> midiActivity{0.0};
    std::atomic<bool> isConnected{false};
};

} // namespace Mirren::Audio::IO::TCPIO
