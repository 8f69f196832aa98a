// Filling, playing and re-buffering of the receive side's stream buffer, with nothing that makes
// the producer and the consumer wait for each other.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/Core/CircularBuffer.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/PerformanceCounter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// A start is delayed by whole blocks of the measured wait, rounding up only past 40 % of one.
constexpr double kLatencyBlockRounding = 0.4;
constexpr double kMillisecondsPerSecond = 1000.0;
// Sample positions stay below 2^60 (six thousand years at 6 MHz); the bits above carry flags.
constexpr int64_t kPositionMask = (int64_t{1} << 60) - 1;
// Read state: the consumer is in Pull and may read every sample from its position on.
constexpr int64_t kReadingFlag = int64_t{1} << 62;
// Pending state: a reset, a flush, a new storage; each drops what was written before it.
constexpr int64_t kResetFlag = int64_t{1} << 60;
constexpr int64_t kFlushFlag = int64_t{1} << 61;
constexpr int64_t kEmptiedFlag = int64_t{1} << 62;
constexpr int64_t kRequestFlags = kResetFlag | kFlushFlag | kEmptiedFlag;
// A stamp from the future by more than half a host block says nothing of this clock's now.
constexpr double kEarliestStampBlocks = -0.5;
// A delay told by the clock alone is read in this many steps per block of this side.
constexpr double kDelayGridPerBlock = 8.0;
// Quarters of the ring a start may fill for a link's pauses.
constexpr int kLargestPauseFill = 3;
// How far from whole blocks the sender's time may run on across a hole: the jitter of its host's
// calls on either side.
constexpr double kHoleBlockTolerance = 0.125;

[[nodiscard]] int64_t PositionOf(int64_t state) noexcept
{
    return state & kPositionMask;
}

} // namespace

struct CAudioMIDIStreamBuffer::CStorage
{
    // An event on its way to the consumer, timed from the start of the block it came with.
    // Both positions grow along the queue, as the blocks were written.
    struct CQueuedEvent
    {
        int64_t blockPosition = 0;
        int64_t blockEnd = 0;
        MIDI::CMIDIEvent event;
    };

    CStorage(int channelsCount, int ringLength, int eventsRoom)
        : channels(channelsCount), length(ringLength), mask(ringLength > 0 ? ringLength - 1 : 0),
          samples(std::make_unique<float[]>(static_cast<size_t>(channelsCount) * ringLength)),
          events(std::make_unique<CQueuedEvent[]>(static_cast<size_t>(eventsRoom))),
          eventRoom(eventsRoom), playable(eventsRoom)
    {
        // Events past the room are dropped: the consumer never grows its store.
        playable.SetGrowthAllowed(false);
    }

    [[nodiscard]] float* GetRing(int channel) noexcept
    {
        return samples.get() + static_cast<size_t>(channel) * length;
    }

    const int channels;
    // Samples per ring: a power of two, 0 without channels.
    const int length;
    const int mask;
    std::unique_ptr<float[]> samples;
    // The MIDI queue: slot = counter modulo the room; the producer counts what it queued, the
    // consumer what it took.
    std::unique_ptr<CQueuedEvent[]> events;
    const int eventRoom;
    std::atomic<uint64_t> eventsQueued{0};
    std::atomic<uint64_t> eventsTaken{0};
    // The consumer's events of the blocks it plays, timed from its read position.
    MIDI::CBufferMIDITarget playable;
};

CAudioMIDIStreamBuffer::CAudioMIDIStreamBuffer(int port)
    : port(port), clientName(kNotConnected), serverName(kNotConnected),
      ownedStorage(std::make_unique<CStorage>(0, 0, 0))
{
    storage.store(ownedStorage.get());
}

CAudioMIDIStreamBuffer::~CAudioMIDIStreamBuffer() = default;

void CAudioMIDIStreamBuffer::Configure(int channels, int requestedCapacity, int eventsCapacity)
{
    const int channelsCount = std::max(channels, 0);
    const int room = std::max(requestedCapacity, 0);
    const int ringLength = channelsCount > 0 ? Core::TCircularBuffer<float>::RoundLength(room) : 0;
    // The events so many samples may carry under the producer's allowance.
    const int eventsSamples = eventsCapacity < 0 ? room : eventsCapacity;
    const int eventsRoom = static_cast<int>(
        std::min<int64_t>(int64_t{eventsSamples} * kMIDIEventsPerSample + kMIDIEventBurst,
                          std::numeric_limits<int>::max()));
    auto replaced = std::make_unique<CStorage>(channelsCount, ringLength, eventsRoom);
    Core::CScopedLock lock(&configureLock);
    storage.store(replaced.get());
    ownedStorage.swap(replaced);
    // A Push or Pull that read the old storage may still run: it ends within its block.
    producerUse.WaitForUse();
    consumerUse.WaitForUse();
    replaced.reset();
    channelCount.store(channelsCount);
    capacity.store(ringLength);
    RequestDiscard(kEmptiedFlag);
}

void CAudioMIDIStreamBuffer::Reset(double rate, DropoutCount dropoutCount) noexcept
{
    pendingSampleRate.store(rate);
    level.store(0.0);
    isDropoutCountKept.store(dropoutCount == DropoutCount::Kept);
    if (dropoutCount == DropoutCount::Cleared)
        dropouts.store(0);
    midiActivity.store(0.0);
    lastPushCount.store(0);
    resamplerDelaySamples.store(0.0);
    linkPauseSamples.store(0);
    linkWaitSamples.store(0);
    fillStartCount.store(-1);
    ForgetStamp();
    RequestDiscard(kResetFlag);
}

void CAudioMIDIStreamBuffer::ForgetStamp() noexcept
{
    const int64_t write = writePosition.load();
    int64_t floor = stampFloor.load();
    while (floor < write && !stampFloor.compare_exchange_weak(floor, write))
    {
    }
}

void CAudioMIDIStreamBuffer::Flush() noexcept
{
    RequestDiscard(kFlushFlag);
}

void CAudioMIDIStreamBuffer::RequestDiscard(int64_t flag) noexcept
{
    // What stops here is no dropout: a late run after it counts one.
    isSilenceCounted.store(false);
    const int64_t write = writePosition.load();
    int64_t state = pendingState.load();
    int64_t next = 0;
    do
    {
        // A reset supersedes a flush requested before it: the remeasure is allowed again.
        const int64_t kept = flag == kResetFlag ? state & kEmptiedFlag : state & kRequestFlags;
        next = std::max(PositionOf(state), write) | kept | flag;
    } while (!pendingState.compare_exchange_weak(state, next));
}

int64_t CAudioMIDIStreamBuffer::GetDiscardedPosition() const noexcept
{
    return std::max(PositionOf(readState.load()), PositionOf(pendingState.load()));
}

bool CAudioMIDIStreamBuffer::MakeRoom(int64_t end, int length) noexcept
{
    while (true)
    {
        // The pending state before the read state: a consumer that claims its position after
        // this read applies at least these requests before it reads a sample.
        const int64_t discarded = PositionOf(pendingState.load());
        int64_t state = readState.load();
        const bool isReading = (state & kReadingFlag) != 0;
        const int64_t floor =
            isReading ? PositionOf(state) : std::max(PositionOf(state), discarded);
        const int64_t needed = end - length;
        if (needed <= floor)
            return true;
        // The consumer may be reading any sample from its position on.
        if (isReading)
            return false;
        // Only the newest samples stay: the oldest are dropped as if read.
        if (readState.compare_exchange_strong(state, needed))
            return true;
    }
}

void CAudioMIDIStreamBuffer::WriteRing(float* ring, int mask, int64_t write,
                                       const DSP::IAudioStream* input, int count, int kept) noexcept
{
    const float* data = input != nullptr ? input->GetData() : nullptr;
    const int available = data != nullptr ? std::min(count, input->GetSamplesCount()) : 0;
    const ptrdiff_t increment = input != nullptr ? input->GetIncrement() : 0;
    // Only the newest samples of a block longer than the ring are written.
    for (int index = count - kept; index < count; ++index)
        ring[(write + index) & mask] = index < available ? data[index * increment] : 0.0f;
}

void CAudioMIDIStreamBuffer::QueueEvents(
    CStorage& current, int64_t write, int count,
    const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) noexcept
{
    // The allowance grows with the samples; a block longer than the burst reserve may still
    // carry one event per sample.
    const int64_t blockAllowance = int64_t{count} * kMIDIEventsPerSample;
    midiAllowance = std::min(midiAllowance + blockAllowance,
                             std::max<int64_t>(kMIDIEventBurst, blockAllowance));
    const int eventCount = events.GetCount();
    uint64_t queued = current.eventsQueued.load(std::memory_order_relaxed);
    int index = 0;
    for (; index < eventCount && midiAllowance > 0; ++index)
    {
        // A full queue drops the rest: the producer never waits for the consumer.
        const uint64_t taken = current.eventsTaken.load(std::memory_order_acquire);
        if (queued - taken >= static_cast<uint64_t>(current.eventRoom))
            break;
        CStorage::CQueuedEvent& slot = current.events[queued % current.eventRoom];
        slot.blockPosition = write;
        slot.blockEnd = write + count;
        slot.event = events.GetAt(index);
        --midiAllowance;
        ++queued;
        current.eventsQueued.store(queued, std::memory_order_release);
    }
    if (index < eventCount)
        droppedMIDIEvents.fetch_add(eventCount - index, std::memory_order_relaxed);
}

void CAudioMIDIStreamBuffer::Push(
    const DSP::IConstAudioStreams* inputs, int count,
    const Containers::IConstVector<MIDI::IConstMIDIEvent>* midi,
    const CSenderStamp* stamp, int lateSamples) noexcept
{
    if (count <= 0)
        return;
    // While the buffer plays, a block that comes before the reader needs it plays at the
    // stream's lag however late it came (a busy sender's): leaving it out would only starve the
    // buffer. Into a stopped one it would start the stream later than the target.
    if (lateSamples > GetLateLimit() && !IsPlaying())
    {
        // It could only play later than the target: left out, as a gap the listener hears once.
        lateBlocks.fetch_add(1);
        if (!isLeavingOutLate && !isSilenceCounted.exchange(true))
            dropouts.fetch_add(1);
        isLeavingOutLate = true;
        return;
    }
    isLeavingOutLate = false;
    CRealTimeUsePass pass(producerUse);
    CStorage& current = *storage.load();
    const int64_t write = writePosition.load();
    const bool isStopped = !isPlayingShared.load() || (pendingState.load() & kRequestFlags) != 0;
    if (isStopped && write <= GetDiscardedPosition())
        fillStartCount.store(System::GetSystemPerformanceCounter().GetCount());
    lastPushCount.store(count);
    // A hole the sender left in its stream, into a buffer that does not play, is silence in the
    // ring: what came before it plays at the lag of what comes after it, as it was sent. No more
    // than a start keeps, nor past what the ring holds with the block. Only whole blocks are a
    // hole: a host held up runs its blocks late by any time, then back to back, which the next
    // blocks would show only once the silence is written; it leaves a seam, taken back when the
    // next block is back on time.
    const int rise = GetSenderRise(stamp, write, count);
    int silence = 0;
    if (isStopped && rise > 0 && rise <= std::min(GetLateLimit(), current.length - count))
    {
        const double blocks = static_cast<double>(rise) / stamp->hostBlockLength;
        if (std::fabs(blocks - std::round(blocks)) <= kHoleBlockTolerance)
            silence = rise;
    }
    const int64_t start = write + silence;
    const int64_t end = start + count;
    if (!MakeRoom(end, current.length))
    {
        // The consumer is reading a full ring: the block is lost, and counted as an overflow.
        isOverrun.store(true);
        return;
    }
    for (int channel = 0; channel < current.channels && silence > 0; ++channel)
        WriteRing(current.GetRing(channel), current.mask, write, nullptr, silence, silence);
    NoteSeam(stamp, start, count, silence > 0 ? 0 : rise);
    const int kept = std::min(count, current.length);
    const int inputCount = inputs != nullptr && isAudioEnabled.load() ? inputs->GetCount() : 0;
    for (int channel = 0; channel < current.channels; ++channel)
    {
        const DSP::IAudioStream* input = nullptr;
        if (channel < inputCount)
            input = &inputs->GetAt(channel);
        else if (inputCount == 1)
            input = &inputs->GetAt(0);
        WriteRing(current.GetRing(channel), current.mask, start, input, count, kept);
    }
    if (midi != nullptr && isMIDIEnabled.load())
        QueueEvents(current, start, count, *midi);
    if (stamp != nullptr)
        PublishStamp(*stamp, end);
    arrivals.Note(end, lateSamples);
    // Publishes the samples and events written above.
    writePosition.store(end);
}

bool CAudioMIDIStreamBuffer::GetSenderSchedule(const CSenderStamp* stamp, int64_t write,
                                               int count, double& schedule,
                                               double& countsPerSample) const noexcept
{
    const double rate = pendingSampleRate.load(std::memory_order_relaxed);
    if (stamp == nullptr || stamp->hostBlockLength <= 0 || stamp->samplesOfHostBlock < 0 ||
        !(rate > 0.0))
        return false;
    countsPerSample = System::kPerformanceCountsPerSecond / rate;
    // It stays put while the blocks follow on, and rises by the time of the samples a hole left
    // out.
    schedule = static_cast<double>(stamp->callCount) -
               static_cast<double>(write + count - stamp->samplesOfHostBlock) * countsPerSample;
    return true;
}

int CAudioMIDIStreamBuffer::GetSenderRise(const CSenderStamp* stamp, int64_t write,
                                          int count) const noexcept
{
    double schedule = 0.0;
    double countsPerSample = 0.0;
    if (!GetSenderSchedule(stamp, write, count, schedule, countsPerSample))
        return -1;
    // A stamp of an earlier stream (before a new connection) says nothing of this one's holes.
    if (!hasSeamSchedule || seamScheduleEnd <= stampFloor.load())
        return -1;
    // A hole rises by whole blocks, give or take the jitter of the two hosts' calls: half a
    // block tells it. A call late by more is taken back at the next block.
    const double rise = (schedule - seamSchedule) / countsPerSample;
    if (!(rise >= stamp->hostBlockLength / 2.0))
        return 0;
    return static_cast<int>(std::min(std::lround(rise), long{std::numeric_limits<int>::max()}));
}

void CAudioMIDIStreamBuffer::NoteSeam(const CSenderStamp* stamp, int64_t write, int count,
                                      int rise) noexcept
{
    double schedule = 0.0;
    double countsPerSample = 0.0;
    // A hole filled with silence leaves the block on the schedule before it.
    if (!GetSenderSchedule(stamp, write, count, schedule, countsPerSample))
    {
        // Without a stamp nothing tells where the next block belongs.
        hasSeamSchedule = false;
        isSeamTentative = false;
        return;
    }
    const double halfBlock = stamp->hostBlockLength / 2.0 * countsPerSample;
    bool isNewSeam = false;
    if (isSeamTentative && schedule - seamScheduleBefore < halfBlock)
    {
        // Back on the schedule before: the block before ran late on the sender's host and this
        // one came back to back. No hole.
        seamPosition.store(seamBefore);
    }
    else if (rise > 0)
    {
        seamBefore = seamPosition.load(std::memory_order_relaxed);
        seamScheduleBefore = seamSchedule;
        seamPosition.store(write);
        isNewSeam = true;
    }
    isSeamTentative = isNewSeam;
    hasSeamSchedule = true;
    seamScheduleEnd = write + count;
    seamSchedule = schedule;
}

void CAudioMIDIStreamBuffer::FollowLongerLink(int riseSamples) noexcept
{
    if (riseSamples <= 0)
        return;
    arrivals.Rebase(riseSamples);
    // A rise small against the store leaves it enough.
    if (riseSamples * 4 >= GetTargetFill())
        isRestartPending.store(true);
}

void CAudioMIDIStreamBuffer::SetLinkPause(int samples) noexcept
{
    const int pause = std::max(samples, 0);
    // When, on the consumer's clock (its latest pull; the system's before any).
    const int64_t pulled = lastPullTime.load(std::memory_order_relaxed);
    if (linkPauseSamples.exchange(pause) != pause)
        pauseToldCount.store(pulled >= 0 ? pulled
                                         : System::GetSystemPerformanceCounter().GetCount());
}

void CAudioMIDIStreamBuffer::FollowQuickerLink(int fallSamples) noexcept
{
    if (fallSamples > 0)
        arrivals.Rebase(-fallSamples);
}

int64_t CAudioMIDIStreamBuffer::ClaimRead() noexcept
{
    int64_t state = readState.load();
    while (!readState.compare_exchange_weak(state, state | kReadingFlag))
    {
    }
    return PositionOf(state);
}

void CAudioMIDIStreamBuffer::ApplyRequests(CStorage& current, int64_t& read) noexcept
{
    const int64_t pending = pendingState.exchange(0);
    if ((pending & kRequestFlags) == 0)
        return;
    if ((pending & kResetFlag) != 0)
        ApplyReset();
    if ((pending & kFlushFlag) != 0)
        isRemeasureBlocked = true;
    isPlaying = false;
    pauseNewsAwaitedSince = -1;
    current.playable.Clear();
    read = std::max(read, PositionOf(pending));
}

void CAudioMIDIStreamBuffer::ApplyReset() noexcept
{
    isRemeasureBlocked = false;
    arrivals.ForgetFirstStart();
    pauseNewsAwaitedSince = -1;
    playTarget = 0;
    effectiveTarget.store(0);
    effectivePause.store(0);
    steadyDelay.Clear();
    pullSchedule.Clear();
    stampSchedule.Clear();
    measuredDelay.store(-1.0, std::memory_order_relaxed);
    terms = CLatencyTerms();
    terms.sampleRate = pendingSampleRate.load();
    PublishLatencyTerms();
    level.store(0.0);
    if (!isDropoutCountKept.load())
        dropouts.store(0);
    midiActivity.store(0.0);
}

void CAudioMIDIStreamBuffer::SkipStaleEvents(CStorage& current, int64_t read) noexcept
{
    // Blocks that ended before the read position were dropped unplayed: a binary search over
    // the block ends passes their events, however many were queued.
    uint64_t first = current.eventsTaken.load(std::memory_order_relaxed);
    uint64_t last = current.eventsQueued.load(std::memory_order_acquire);
    while (first < last)
    {
        const uint64_t middle = first + (last - first) / 2;
        if (current.events[middle % current.eventRoom].blockEnd <= read)
            first = middle + 1;
        else
            last = middle;
    }
    current.eventsTaken.store(first, std::memory_order_release);
}

void CAudioMIDIStreamBuffer::TakeEvents(CStorage& current, int64_t read, int count) noexcept
{
    // Only the blocks that begin within the block being played: the store sorts and shifts no
    // more than their events.
    const uint64_t queued = current.eventsQueued.load(std::memory_order_acquire);
    uint64_t taken = current.eventsTaken.load(std::memory_order_relaxed);
    for (; taken < queued; ++taken)
    {
        const CStorage::CQueuedEvent& slot = current.events[taken % current.eventRoom];
        if (slot.blockPosition >= read + count)
            break;
        const double time = static_cast<double>(slot.blockPosition - read) + slot.event.GetTime();
        // An event before the read position came with samples already dropped or played.
        if (time < 0.0)
            continue;
        MIDI::CMIDIEvent event(slot.event);
        event.SetTime(time);
        if (!current.playable.ReceiveEvent(event))
            droppedMIDIEvents.fetch_add(1, std::memory_order_relaxed);
    }
    current.eventsTaken.store(taken, std::memory_order_release);
}

void CAudioMIDIStreamBuffer::KeepNewest(CStorage& current, int64_t write, int kept,
                                        int64_t& read, int& fill) noexcept
{
    current.playable.Advance(static_cast<double>(write - kept - read));
    read = write - kept;
    fill = kept;
}

void CAudioMIDIStreamBuffer::StartPlaying(CStorage& current, int64_t write, int64_t& read,
                                          int& fill, int target, int kept, int count) noexcept
{
    const int64_t stopCount = System::GetSystemPerformanceCounter().GetCount();
    const int excess = fill - target;
    isPlaying = true;
    isSilenceCounted.store(false);
    lowering.Clear();
    // The read position starts afresh: so does the schedule of the pulls, and the delay heard
    // is measured anew (the delay shown moves at once if it is later). So does the sender's
    // schedule: the blocks it left out while the link stalled (a drop-out's usual cause) put
    // its stamps later against the positions they arrive at, and the earliest of the stamps
    // before the gap would keep the measurement off (beyond what the buffer holds, or that much
    // later) for as many blocks as the schedule keeps.
    pullSchedule.Clear();
    stampSchedule.Clear();
    steadyDelay.ForgetMeasures();
    // Only the newest samples stay: the latency returns to the target after a burst.
    KeepNewest(current, write, kept, read, fill);
    playTarget = target;
    pauseNewsAwaitedSince = -1;
    effectiveTarget.store(target);
    effectivePause.store(std::max(target - GetBlocksTarget(count), 0));
    terms.prefillSamples = std::max(target - count, 0);
    terms.startBlockLength = count;
    if (!isRemeasureBlocked)
    {
        const int64_t startCount = fillStartCount.load();
        const double elapsedMs = startCount < 0 ? 0.0
                                                : static_cast<double>(stopCount - startCount) *
                                                      kMillisecondsPerSecond /
                                                      System::kPerformanceCountsPerSecond;
        terms.measuredWaitMs =
            terms.sampleRate == 0.0
                ? 0.0
                : std::min(elapsedMs - (terms.prefillSamples + excess) / terms.sampleRate *
                                           kMillisecondsPerSecond,
                           count / terms.sampleRate * kMillisecondsPerSecond);
    }
    PublishLatencyTerms();
}

void CAudioMIDIStreamBuffer::WriteOutputs(const CStorage& current, int64_t read, int fill,
                                          DSP::IAudioStreams& outputs, int count,
                                          int splice) noexcept
{
    const int played = std::min(count, fill);
    const int outputCount = outputs.GetCount();
    const int copied = isPlaying && isAudioEnabled.load() && played > 0
                           ? std::min(outputCount, current.channels)
                           : 0;
    for (int index = 0; index < outputCount; ++index)
    {
        DSP::IAudioStream& output = outputs.GetAt(index);
        // A single copied channel feeds every output: a mono sender fills a stereo receiver.
        const int source = index < copied ? index : (copied == 1 ? 0 : -1);
        if (source < 0)
        {
            DSP::ClearAudioStream(output, count);
            continue;
        }
        float* data = output.GetData();
        if (data == nullptr)
            continue;
        const int writable = std::min(count, output.GetSamplesCount());
        const ptrdiff_t increment = output.GetIncrement();
        const float* ring = current.samples.get() + static_cast<size_t>(source) * current.length;
        if (splice > 0)
        {
            // The plan leaves the whole pull and the splice in the fill.
            CStoreLowering::WriteSpliced(ring, current.mask, read, splice,
                                         CStoreLowering::GetFade(count, terms.sampleRate), data,
                                         increment, writable);
            continue;
        }
        for (int sample = 0; sample < writable; ++sample)
            data[sample * increment] =
                sample < played ? ring[(read + sample) & current.mask] : 0.0f;
    }
}

void CAudioMIDIStreamBuffer::PlayEvents(CStorage& current, MIDI::IMIDITarget& midiOutput,
                                        int count) noexcept
{
    const bool isEnabled = isMIDIEnabled.load();
    current.playable.Seek(count);
    const bool hasEvents = current.playable.GetEvents().GetCount() > 0;
    const double decaySamples = midiDecaySamples.load();
    if (isEnabled && hasEvents)
        midiActivity.store(1.0);
    else
        midiActivity.store(
            decaySamples > 0.0 ? std::max(midiActivity.load() - count / decaySamples, 0.0) : 0.0);
    if (isEnabled && hasEvents)
        midiOutput.ReceiveEvents(current.playable.GetEvents());
    current.playable.Seek(-1.0);
}

void CAudioMIDIStreamBuffer::Advance(CStorage& current, int64_t& read, int fill, int count,
                                     bool isUnderflow, bool isOverflow) noexcept
{
    current.playable.Advance(count);
    read += isUnderflow ? fill : count;
    if (isUnderflow || isOverflow)
    {
        isPlaying = false;
        dropouts.fetch_add(1);
        isSilenceCounted.store(true);
        isRemeasureBlocked = true;
    }
}

bool CAudioMIDIStreamBuffer::Pull(DSP::IAudioStreams& outputs, int count,
                                  MIDI::IMIDITarget* midiOutput, int64_t hostPosition,
                                  int64_t callCount) noexcept
{
    if (count <= 0)
        return false;
    const int64_t now =
        callCount >= 0 ? callCount : System::GetSystemPerformanceCounter().GetCount();
    hostCycles.TakePull(now);
    lastPullTime.store(now, std::memory_order_relaxed);
    CRealTimeUsePass pass(consumerUse);
    CStorage& current = *storage.load();
    int64_t read = ClaimRead();
    // Samples the producer dropped unread while this side played are lost audio.
    bool isLost = isOverrun.exchange(false) || read > releasedRead;
    current.playable.Advance(static_cast<double>(read - releasedRead));
    ApplyRequests(current, read);
    isLost = isLost && isPlaying;
    const int64_t write = writePosition.load();
    int fill = static_cast<int>(std::clamp<int64_t>(write - read, 0, current.length));
    const int target = GetStartTarget(count, current.length);
    if (isRestartPending.exchange(false) && (!isPlaying || fill < target))
    {
        // The link grew longer: playback stops with what it holds, as one dropout, until the
        // store is whole again. A buffer the longer path's stall already ran dry waits for the
        // pause of it too.
        if (isPlaying)
        {
            isPlaying = false;
            dropouts.fetch_add(1);
            isSilenceCounted.store(true);
            isRemeasureBlocked = true;
        }
        if (linkPauseSamples.load() > 0)
            pauseNewsAwaitedSince = now;
    }
    // Samples before a hole in the sender's stream would play a hole's length later than those
    // after it, which the ring holds right behind them: a start keeps none of them, and waits for
    // its fill from the hole on.
    if (!isPlaying)
    {
        const int64_t seam = seamPosition.load();
        if (seam > read && seam <= write && write - seam < fill)
            KeepNewest(current, write, static_cast<int>(write - seam), read, fill);
    }
    // A re-start waits for the target's fill less what the newest block already waited beyond
    // the stream's quickest: with that much the newest sample plays at the target's lag. A link
    // that carries part of the stream brings its blocks late and may never bring the whole
    // target in time; what it brought plays in pieces at the route's lag.
    const int startFill = target - arrivals.GetNewestLate(write);
    if (!isPlaying && fill >= std::max(startFill, 1) && current.channels > 0 &&
        !IsAwaitingPauseNews(now))
    {
        // Only what plays at the target's lag stays; with less than two blocks of it the rest is
        // dropped and the buffer fills again.
        const int kept =
            std::min(arrivals.GetPlayableFill(write, target, count, terms.sampleRate), fill);
        // Two blocks, and the link's pause whole: a start with less would drop out at the
        // link's next pause (a route back from a slow stretch on a probing link).
        const int pausePart = std::max(target - GetBlocksTarget(count), 0);
        const int blocks =
            std::min(2 * std::max(count, lastPushCount.load()) + pausePart, target);
        if (kept >= blocks)
            StartPlaying(current, write, read, fill, target, kept, count);
        else
            KeepNewest(current, write, kept, read, fill);
    }
    SkipStaleEvents(current, read);
    // The host's order is learned while the buffer fills too: the first block played after a
    // start measures with it, though the host ran that block late.
    CSenderStamp stamp;
    int64_t stampedEnd = -1;
    const bool hasStamp = ReadStamp(stamp, stampedEnd);
    if (hasStamp)
        LearnHostOrder(stamp, stampedEnd, count);
    if (isPlaying)
    {
        TakeEvents(current, read, count);
        if (hasStamp)
            MeasureDelay(current, stamp, stampedEnd, read, now, count, hostPosition);
    }
    else
    {
        // Filling again: a move of the delay heard that began before goes on meanwhile.
        const auto shown = static_cast<double>(steadyDelay.Wait(count, terms.sampleRate));
        if (shown >= 0.0 && measuredDelay.load(std::memory_order_relaxed) != shown)
            measuredDelay.store(shown, std::memory_order_relaxed);
    }
    const int requested = requestedFill.load();
    const double divisor = requested != 0 ? requested + effectivePause.load() : playTarget;
    level.store(divisor > 0.0 ? fill / divisor : 0.0);
    // A burst beyond the target by as much again as the blocks ask is an overflow; what the
    // link's pause added to the target is no room for it: a burst that leaves the stream later
    // than it started is cut back as soon. What this side owes by its own schedule is no burst:
    // a reader held up on a busy machine catches up with blocks back to back.
    // A sender on another machine may bring more before it overflows: what stays above the
    // target is brought down without a gap.
    const bool isRemote = linkWaitSamples.load(std::memory_order_relaxed) > 0;
    const double overflowFill = std::max(
        playTarget * kOverflowFactor - effectivePause.load() * (kOverflowFactor - 1.0),
        isRemote ? playTarget + kLowerableSeconds * terms.sampleRate : 0.0);
    const int dueFill = fill - static_cast<int>(std::min(GetReaderLateSamples(now, read),
                                                         static_cast<double>(fill)));
    const bool isOverflow = dueFill > overflowFill || isLost;
    const bool isUnderflow = fill < count;
    const int splice = isPlaying && isRemote && !isOverflow && !isUnderflow && current.channels > 0
                           ? PlanSplice(current, read, dueFill, count)
                           : 0;
    WriteOutputs(current, read, fill, outputs, count, splice);
    const bool wasPlaying = isPlaying;
    if (isPlaying && midiOutput != nullptr)
        PlayEvents(current, *midiOutput, count);
    if (isPlaying && current.channels > 0)
        Advance(current, read, fill, count + splice, isUnderflow, isOverflow);
    lastPullPosition = hostPosition;
    lastPullLength = count;
    lastPullCount.store(count, std::memory_order_relaxed);
    isPlayingShared.store(isPlaying);
    releasedRead = read;
    readState.store(read);
    return wasPlaying && !isUnderflow;
}

double CAudioMIDIStreamBuffer::GetReaderLateSamples(int64_t now, int64_t read) const noexcept
{
    if (!isPlaying || pullSchedule.IsEmpty() || terms.sampleRate <= 0.0)
        return 0.0;
    const double countsPerSample = System::kPerformanceCountsPerSecond / terms.sampleRate;
    const double offset = static_cast<double>(now) - static_cast<double>(read) * countsPerSample;
    return std::max((offset - pullSchedule.GetStart()) / countsPerSample, 0.0);
}

int CAudioMIDIStreamBuffer::PlanSplice(CStorage& current, int64_t read, int dueFill,
                                       int count) noexcept
{
    // Beyond the target by more than half the blocks' share of it, or two blocks: what a path
    // that grew shorter or a link's catch-up brings, not the jitter of its blocks.
    const int blocksShare = playTarget - effectivePause.load();
    const int margin = std::max(blocksShare / 2, 2 * std::max(count, lastPushCount.load()));
    const int most = lowering.Plan(dueFill, playTarget, margin, count, terms.sampleRate);
    if (most <= 0)
        return 0;
    // An event in what the splice would leave out, or move, keeps it for a later pull.
    TakeEvents(current, read, count + most);
    current.playable.Seek(count + most);
    const bool hasEvents = current.playable.GetEvents().GetCount() > 0;
    current.playable.Seek(-1.0);
    if (hasEvents)
        return 0;
    const int splice = CStoreLowering::FindSplice(current.samples.get(), current.channels,
                                                  current.mask, read, most, terms.sampleRate);
    lowering.Take(splice);
    loweredSamples.fetch_add(splice, std::memory_order_relaxed);
    return splice;
}

bool CAudioMIDIStreamBuffer::IsAwaitingPauseNews(int64_t now) noexcept
{
    if (pauseNewsAwaitedSince < 0)
        return false;
    const auto toCounts = [](double seconds)
    {
        return static_cast<int64_t>(seconds *
                                    static_cast<double>(System::kPerformanceCountsPerSecond));
    };
    const int64_t told = pauseToldCount.load();
    if ((told >= 0 && told >= pauseNewsAwaitedSince - toCounts(kPauseNewsLeadSeconds)) ||
        now - pauseNewsAwaitedSince >= toCounts(kPauseNewsWaitSeconds))
        pauseNewsAwaitedSince = -1;
    return pauseNewsAwaitedSince >= 0;
}

int CAudioMIDIStreamBuffer::GetLateLimit() const noexcept
{
    const int pull = lastPullCount.load(std::memory_order_relaxed);
    return GetStartTarget(pull > 0 ? pull : lastPushCount.load(), capacity.load());
}

int CAudioMIDIStreamBuffer::GetBlocksTarget(int count) const noexcept
{
    return std::max({requestedFill.load(), count, lastPushCount.load()});
}

int CAudioMIDIStreamBuffer::GetStartTarget(int count, int ringLength) const noexcept
{
    const int blocks = GetBlocksTarget(count);
    const int pause = linkPauseSamples.load();
    if (pause <= 0)
        return blocks;
    // The pause, and beyond it half the fill the blocks ask for against the link's jitter as it
    // recovers (and at least the longest block): the requested fill whole on top would hold the
    // route later than a host compensates on a long link. A start must still leave room for the
    // burst that ends the pause, and a peer's pause never keeps a start from coming.
    const int jitter = std::max({blocks / 2, count, lastPushCount.load()});
    const int64_t room = int64_t{ringLength} * kLargestPauseFill / 4;
    return static_cast<int>(
        std::max<int64_t>(std::min<int64_t>(int64_t{pause} + jitter, room), blocks));
}

void CAudioMIDIStreamBuffer::PublishLatencyTerms() noexcept
{
    // Readers look at the current copy; this side writes the other one, then points them at it.
    const int next = 1 - currentTerms.load(std::memory_order_relaxed);
    CPublishedTerms& copy = publishedTerms[next];
    const uint32_t sequence = copy.sequence.load(std::memory_order_relaxed);
    copy.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    copy.prefillSamples.store(terms.prefillSamples, std::memory_order_relaxed);
    copy.measuredWaitMs.store(terms.measuredWaitMs, std::memory_order_relaxed);
    copy.startBlockLength.store(terms.startBlockLength, std::memory_order_relaxed);
    copy.sampleRate.store(terms.sampleRate, std::memory_order_relaxed);
    copy.sequence.store(sequence + 2, std::memory_order_release);
    currentTerms.store(next, std::memory_order_release);
}

CAudioMIDIStreamBuffer::CLatencyTerms CAudioMIDIStreamBuffer::ReadLatencyTerms() const noexcept
{
    // A retry needs two publications during one read, which only a start or a reset of the
    // consumer makes: a reader never waits for a consumer that stopped half-way.
    while (true)
    {
        const CPublishedTerms& copy = publishedTerms[currentTerms.load(std::memory_order_acquire)];
        const uint32_t before = copy.sequence.load(std::memory_order_acquire);
        CLatencyTerms read;
        read.prefillSamples = copy.prefillSamples.load(std::memory_order_relaxed);
        read.measuredWaitMs = copy.measuredWaitMs.load(std::memory_order_relaxed);
        read.startBlockLength = copy.startBlockLength.load(std::memory_order_relaxed);
        read.sampleRate = copy.sampleRate.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && copy.sequence.load(std::memory_order_relaxed) == before)
            return read;
    }
}

void CAudioMIDIStreamBuffer::PublishStamp(const CSenderStamp& stamp, int64_t end) noexcept
{
    const uint32_t sequence = stampSequence.load(std::memory_order_relaxed);
    stampSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    stampEnd.store(end, std::memory_order_relaxed);
    stampCallCount.store(stamp.callCount, std::memory_order_relaxed);
    stampBlockLength.store(stamp.hostBlockLength, std::memory_order_relaxed);
    stampSamplesOfBlock.store(stamp.samplesOfHostBlock, std::memory_order_relaxed);
    stampHostPosition.store(stamp.hostPosition, std::memory_order_relaxed);
    stampSequence.store(sequence + 2, std::memory_order_release);
}

bool CAudioMIDIStreamBuffer::ReadStamp(CSenderStamp& stamp, int64_t& end) const noexcept
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const uint32_t before = stampSequence.load(std::memory_order_acquire);
        if ((before & 1) != 0)
            continue;
        end = stampEnd.load(std::memory_order_relaxed);
        stamp.callCount = stampCallCount.load(std::memory_order_relaxed);
        stamp.hostBlockLength = stampBlockLength.load(std::memory_order_relaxed);
        stamp.samplesOfHostBlock = stampSamplesOfBlock.load(std::memory_order_relaxed);
        stamp.hostPosition = stampHostPosition.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (stampSequence.load(std::memory_order_relaxed) == before)
            return true;
    }
    return false;
}

void CAudioMIDIStreamBuffer::LearnHostOrder(const CSenderStamp& stamp, int64_t end,
                                            int count) noexcept
{
    // A new stream may come from another sender, which the host may run in the other order.
    const int64_t floor = stampFloor.load();
    if (floor != orderFloor)
    {
        orderFloor = floor;
        hostCycles.ForgetOrder();
    }
    // Only blocks of this side's length come in one host's cycle with its pulls.
    if (end <= floor || stamp.hostBlockLength != count || terms.sampleRate <= 0.0)
        return;
    const double blockCounts =
        count * static_cast<double>(System::kPerformanceCountsPerSecond) / terms.sampleRate;
    hostCycles.Learn(stamp.callCount, blockCounts);
}

// The delay shown follows a stretch's later measurements at once while the schedules it is read
// from still find their earliest blocks.
static_assert(CSteadyDelay::kSettlingMeasures == CScheduleLine::kKept);

void CAudioMIDIStreamBuffer::MeasureDelay(const CStorage& current, const CSenderStamp& stamp,
                                          int64_t end, int64_t read, int64_t now, int count,
                                          int64_t hostPosition) noexcept
{
    // No stamp since the last reset or connection: nothing measured holds any more.
    if (end <= stampFloor.load())
    {
        steadyDelay.Clear();
        stampSchedule.Clear();
        measuredDelay.store(-1.0, std::memory_order_relaxed);
        return;
    }
    const double rate = terms.sampleRate;
    if (stamp.hostBlockLength <= 0 || stamp.samplesOfHostBlock < 0 || rate <= 0.0)
        return;
    const double blockLength = stamp.hostBlockLength;
    const double elapsedSamples = (static_cast<double>(now) - static_cast<double>(stamp.callCount)) /
                                  System::kPerformanceCountsPerSecond * rate;
    if (elapsedSamples < kEarliestStampBlocks * blockLength)
        return;
    // Both sides on their schedules: the stamped block's start was due at the sender's start plus
    // its position, this pull at this side's start plus the read position. What the clock says
    // of the time between them is read from the two schedules, so that a thread of either side
    // held up by a busy machine, and the blocks it then runs back to back, leave it as it is.
    const double countsPerSample = System::kPerformanceCountsPerSecond / rate;
    const double stampedStart = static_cast<double>(end) - stamp.samplesOfHostBlock;
    pullSchedule.Take(static_cast<double>(now) - static_cast<double>(read) * countsPerSample);
    stampSchedule.Take(static_cast<double>(stamp.callCount) - stampedStart * countsPerSample);
    const double scheduledSamples =
        (pullSchedule.GetStart() - stampSchedule.GetStart()) / countsPerSample +
        static_cast<double>(read) - stampedStart;
    // The sender's host has gone on this far since the stamped block began: counted by the pulls
    // since, when its blocks are as long as this side's (they come in one host's cycle) and the
    // order of the two sides in the cycle is known, else by the clock. Counting pulls, not time,
    // keeps a host that ran late and caught up from being counted in time.
    const int64_t counted =
        stamp.hostBlockLength == count ? hostCycles.CountBlocksSince(stamp.callCount) : -1;
    double sinceStamped = scheduledSamples;
    if (counted >= 0)
        sinceStamped = static_cast<double>(counted) * blockLength;
    else if (stamp.hostBlockLength == count)
        sinceStamped = std::round(scheduledSamples / blockLength) * blockLength;
    // In one playing host both sides have the host's positions, which say it exactly: the
    // receiver's must run on by its blocks, and the two must agree with the clock within what
    // the buffer holds (the producer passes positions only from a sender in this process).
    const double maxDelay =
        static_cast<double>(current.length) + count + linkWaitSamples.load(std::memory_order_relaxed);
    const bool isRunning = hostPosition >= 0 && lastPullPosition >= 0 &&
                           hostPosition == lastPullPosition + lastPullLength;
    bool isByPositions = false;
    if (isRunning && stamp.hostPosition >= 0 && hostPosition >= stamp.hostPosition)
    {
        const auto byPositions = static_cast<double>(hostPosition - stamp.hostPosition);
        isByPositions = std::fabs(byPositions - elapsedSamples) <= maxDelay;
        if (isByPositions)
            sinceStamped = byPositions;
    }
    // In doubles: whatever the stamp holds, nothing wraps (positions stay far below 2^53, where
    // doubles are exact).
    double exact = static_cast<double>(end) - stamp.samplesOfHostBlock -
                   static_cast<double>(read) + sinceStamped;
    // Blocks of another length (or rate) than this side's come from another host's cycle: the
    // clock tells the delay, read on a grid of a fraction of this side's block, so that the
    // clock's jitter between pulls seldom moves it.
    const bool isSawing = stamp.hostBlockLength != count && !isByPositions;
    if (isSawing)
    {
        const double grid = std::max(count / kDelayGridPerBlock, 1.0);
        exact = std::round(exact / grid) * grid;
    }
    // A delay beyond what the buffer can hold, and a link the sender lets fall behind, is no
    // delay it plays with.
    if (!(exact >= 0.0 && exact <= maxDelay))
        return;
    const auto delay = static_cast<int64_t>(exact);
    // A re-start after a dropout keeps the delay shown: it moves only when the new one stays
    // more than a block away.
    const auto shown = static_cast<double>(steadyDelay.Take(delay, count, rate, isSawing));
    if (measuredDelay.load(std::memory_order_relaxed) != shown)
        measuredDelay.store(shown, std::memory_order_relaxed);
}

double CAudioMIDIStreamBuffer::ComputeLatency(double extraMs) const noexcept
{
    const double resamplerDelay = std::max(resamplerDelaySamples.load(), 0.0);
    // A reset the consumer has not applied yet has cleared the terms all the same.
    if ((pendingState.load() & kResetFlag) != 0)
        return resamplerDelay;
    const CLatencyTerms current = ReadLatencyTerms();
    // Never more than the buffer holds, the resampler delays and one block takes, whatever the
    // sender said of its delays.
    const double limit = capacity.load() + resamplerDelay + std::max(current.startBlockLength, 0) +
                         linkWaitSamples.load(std::memory_order_relaxed);
    const double measured = measuredDelay.load(std::memory_order_relaxed);
    if (measured >= 0.0)
        return std::min(measured + resamplerDelay, limit);
    double extra = 0.0;
    if (current.startBlockLength != 0 && std::isfinite(extraMs))
    {
        const double waitSamples = std::max(
            (extraMs + current.measuredWaitMs) * current.sampleRate / kMillisecondsPerSecond, 0.0);
        const double blocks =
            std::ceil(waitSamples / current.startBlockLength - kLatencyBlockRounding);
        extra = blocks * current.startBlockLength;
    }
    return std::clamp(current.prefillSamples + resamplerDelay + extra, 0.0, limit);
}

int CAudioMIDIStreamBuffer::GetTargetFill() const noexcept
{
    const int requested = requestedFill.load();
    const bool isReset = (pendingState.load() & kResetFlag) != 0;
    if (requested != 0)
        return requested + (isReset ? 0 : effectivePause.load());
    return isReset ? 0 : effectiveTarget.load();
}

void CAudioMIDIStreamBuffer::SetRequestedFill(int samples) noexcept
{
    requestedFill.store(std::max(samples, 0));
}

int CAudioMIDIStreamBuffer::GetFill() const noexcept
{
    const int64_t buffered = writePosition.load() - GetDiscardedPosition();
    return static_cast<int>(std::clamp<int64_t>(buffered, 0, capacity.load()));
}

bool CAudioMIDIStreamBuffer::IsPlaying() const noexcept
{
    return isPlayingShared.load() && (pendingState.load() & kRequestFlags) == 0;
}

void CAudioMIDIStreamBuffer::SetClientName(const char* name)
{
    Core::CScopedLock lock(&nameLock);
    if (clientName.Differs(name))
        clientName.Assign(name);
}

void CAudioMIDIStreamBuffer::SetServerName(const char* name)
{
    Core::CScopedLock lock(&nameLock);
    if (serverName.Differs(name))
        serverName.Assign(name);
}

Core::CCharString CAudioMIDIStreamBuffer::GetClientName() const
{
    Core::CScopedLock lock(&nameLock);
    return clientName;
}

Core::CCharString CAudioMIDIStreamBuffer::GetServerName() const
{
    Core::CScopedLock lock(&nameLock);
    return serverName;
}

} // namespace Mirren::Audio::IO::TCPIO
