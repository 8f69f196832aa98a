// The hand-over between an audio thread and a worker task. The audio thread only tries the state
// lock: a block that finds the worker copying waits on the audio side for the next block, so the
// audio thread never waits and no block is lost to the lock.
#include "Mirren/Audio/DSP/BackgroundProcessingState.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <new>
#include <utility>

namespace Mirren::Audio::DSP
{
namespace
{

// Buffer room used when the owner gives no block length or count, in samples per channel.
constexpr int32_t kDefaultCapacitySamples = 256;
// The most samples per channel a buffer holds: sizes come from the owners' settings (a network
// block size among them) and must not size an allocation unchecked.
constexpr long long kMaxCapacitySamples = 1 << 24;

// The audio thread's side of the state lock: taken only when free.
class CTriedLock
{
public:
    explicit CTriedLock(System::CCriticalSection& lock) noexcept
        : lock(lock), isOwned(lock.TryLock())
    {
    }
    CTriedLock(const CTriedLock&) = delete;
    CTriedLock& operator=(const CTriedLock&) = delete;
    ~CTriedLock()
    {
        if (isOwned)
            lock.Unlock();
    }
    [[nodiscard]] bool IsOwned() const noexcept { return isOwned; }

private:
    System::CCriticalSection& lock;
    const bool isOwned;
};

// Not RT: room for at least room elements; the elements kept stay as they were.
template<class T>
void ReserveRoom(Core::Array<T>& array, int room)
{
    if (array.GetCapacity() >= room)
        return;
    // Growing the count reserves the room.
    const int count = array.GetSize();
    array.SetCount(room);
    array.SetCount(count);
}

void SetStreamsLength(CDynamicAudioStreams& streams, int32_t samplesCount)
{
    for (int channel = 0; channel < streams.GetCount(); ++channel)
        streams.GetVector()[channel].SetSamplesCount(samplesCount, false);
}

} // namespace

CBackgroundProcessingState::CBackgroundProcessingState()
    : streamViewsVector(streamViews, 0, CAudioStreamsAdapter::kFollowArraySize),
      producerViewsVector(producerViews, 0, CAudioStreamsAdapter::kFollowArraySize)
{
    // Past the room that ReserveEvents made, the audio thread drops events rather than allocate.
    incoming.events.SetGrowthAllowed(false);
    held.events.SetGrowthAllowed(false);
    workerBuffer.events.Seek(-1.0);
}

CBackgroundProcessingState::~CBackgroundProcessingState()
{
    ReleaseWorker();
    workerBuffer.properties.ReleaseValues();
    incoming.properties.ReleaseValues();
    retired.ReleaseAll();
    RunPendingItems();
}

bool CBackgroundProcessingState::PushBlock(const CProcessContext& context, int64_t callCount,
                                           int64_t hostPosition) noexcept
{
    const int32_t blockSamples = context.samplesCount;
    if (context.inputs == nullptr || context.inputs->GetCount() < 1 || blockSamples <= 0)
        return false;
    if (isHeldDiscardRequested.exchange(false, std::memory_order_acq_rel))
        EmptyBuffer(held);
    const long long limit = ComputePendingLimit(blockSamples);
    const CBlockMark mark{0, blockSamples, callCount, hostPosition};
    const int32_t marksCount = callCount >= 0 ? 1 : 0;
    CTriedLock lock(stateLock);
    if (!lock.IsOwned())
    {
        // The worker is copying: the block waits on this side and goes with the next block.
        AppendBlock(held, *context.inputs, blockSamples, context.midiInput, limit, &mark,
                    marksCount);
        return true;
    }
    ApplyDiscardRequest();
    // Elapsed time the worker has not taken is dropped: audio follows it.
    if (incoming.isTimeOnly)
    {
        incoming.samplesCount = 0;
        incoming.isTimeOnly = false;
        incoming.marksCount = 0;
    }
    HandOverHeld(limit);
    AppendBlock(incoming, *context.inputs, blockSamples, context.midiInput, limit, &mark,
                marksCount);
    return true;
}

bool CBackgroundProcessingState::UpdateInputs(const IConstFilterProperties& properties) noexcept
{
    CTriedLock lock(stateLock);
    if (!lock.IsOwned())
        return false;
    if (!HasChanges(properties))
        return false;
    // A value that the merge replaces keeps a reference of the state's until the worker lets it
    // go; without room for them, the merge waits for the worker to take those kept.
    if (!retired.KeepReplaced(incoming.properties, properties))
        return false;
    static_cast<void>(incoming.properties.CopyChangedFrom(properties));
    hasPendingChanges.store(true, std::memory_order_release);
    return true;
}

bool CBackgroundProcessingState::TakeRetiredValues(CRetiredValues& values) noexcept
{
    CTriedLock lock(stateLock);
    return lock.IsOwned() && retired.TakeOver(values);
}

bool CBackgroundProcessingState::SkipSamples(int32_t samplesCount) noexcept
{
    if (samplesCount < 1)
        return false;
    CTriedLock lock(stateLock);
    if (!lock.IsOwned())
        return false;
    ApplyDiscardRequest();
    if (isHeldDiscardRequested.exchange(false, std::memory_order_acq_rel))
        EmptyBuffer(held);
    // Held audio turns into elapsed time with the rest of what is pending.
    const long long elapsed =
        static_cast<long long>(incoming.samplesCount) + held.samplesCount + samplesCount;
    EmptyBuffer(held);
    incoming.samplesCount =
        static_cast<int32_t>(std::min<long long>(elapsed, std::numeric_limits<int32_t>::max()));
    incoming.isTimeOnly = true;
    incoming.marksCount = 0;
    return true;
}

bool CBackgroundProcessingState::RequestReset() noexcept
{
    return !isResetRequested.exchange(true, std::memory_order_acq_rel);
}

void CBackgroundProcessingState::DiscardPending() noexcept
{
    // The held blocks are the audio side's: it empties them at its next block.
    isHeldDiscardRequested.store(true, std::memory_order_release);
    CTriedLock lock(stateLock);
    if (!lock.IsOwned())
    {
        // Applied by the next call that holds the lock, before it adds or takes anything.
        isDiscardRequested.store(true, std::memory_order_release);
        return;
    }
    isDiscardRequested.store(false, std::memory_order_relaxed);
    EmptyBuffer(incoming);
}

bool CBackgroundProcessingState::HasPendingChanges() const noexcept
{
    return hasPendingChanges.load(std::memory_order_acquire);
}

void CBackgroundProcessingState::AcquireSamples(int32_t samplesCount)
{
    TakeAndAcquire(std::max(samplesCount, 0));
    // Outside the lock: a release may free a value.
    retiredTaken.ReleaseAll();
}

void CBackgroundProcessingState::TakeAndAcquire(int32_t samplesCount)
{
    Core::CScopedLock lock(&stateLock);
    // Within the same capacity: the swap of the lists' blocks allocates nothing.
    retired.Swap(retiredTaken);
    ApplyDiscardRequest();
    workerBuffer.properties = incoming.properties;
    // The worker holds the handed-over values now; the audio thread, which overwrites the
    // incoming entries later, must not be the one that drops their last reference.
    incoming.properties.ReleaseValues();
    incoming.properties.ClearDirty();
    hasPendingChanges.store(false, std::memory_order_release);
    workerBuffer.isResetRequested = isResetRequested.exchange(false, std::memory_order_acq_rel);
    workerBuffer.samplesCount = 0;
    workerBuffer.isTimeOnly = false;
    workerBuffer.marksCount = 0;
    workerBuffer.events.Clear();
    SetStreamsLength(workerBuffer.streams, 0);
    if (incoming.samplesCount < samplesCount)
        return;
    if (samplesCount == 0)
        TakeAll();
    else
        TakeLeading(samplesCount);
}

void CBackgroundProcessingState::ReleaseWorkerValues() noexcept
{
    workerBuffer.properties.ReleaseValues();
}

void CBackgroundProcessingState::FlushTarget() noexcept
{
    workerBuffer.properties.ClearDirty();
}

void CBackgroundProcessingState::RunPendingItems()
{
    {
        Core::CScopedLock lock(&callsLock);
        const int count = pendingItems.GetSize();
        runningItems.SetCount(count);
        std::copy_n(pendingItems.GetData(), count, runningItems.GetData());
        pendingItems.SetCount(0);
    }
    // Outside the lock: a call may itself enqueue, or take the state lock.
    for (int index = 0; index < runningItems.GetSize(); ++index)
        runningItems[index].function(runningItems[index].argument);
    runningItems.SetCount(0);
}

bool CBackgroundProcessingState::EnqueueItem(void* argument, ItemFunction function) noexcept
{
    assert(function != nullptr);
    const int index = pendingItems.GetSize();
    try
    {
        pendingItems.SetCount(index + 1);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    pendingItems[index] = {argument, function};
    return true;
}

bool CBackgroundProcessingState::HasItemRoom(int32_t itemsCount) const noexcept
{
    return static_cast<long long>(pendingItems.GetSize()) + itemsCount <=
           pendingItems.GetCapacity();
}

void CBackgroundProcessingState::Setup(int32_t channels, int32_t blockLength, int32_t newBlockCount)
{
    Core::CScopedLock lock(&stateLock);
    blockCount = newBlockCount;
    long long capacity = static_cast<long long>(blockLength) * newBlockCount;
    if (capacity <= 0)
        capacity = kDefaultCapacitySamples;
    const auto capacitySamples = static_cast<int32_t>(std::min(capacity, kMaxCapacitySamples));
    channels = std::max(channels, 0);
    for (CTransferBuffer* buffer : {&incoming, &workerBuffer, &held})
    {
        buffer->streams.SetCount(channels, false);
        for (int channel = 0; channel < channels; ++channel)
            buffer->streams.GetVector()[channel].SetSamplesCount(capacitySamples, true);
        buffer->samplesCount = 0;
        buffer->isTimeOnly = false;
        buffer->events.Clear();
    }
    streamViews.SetCount(channels);
    producerViews.SetCount(channels);
    isHeldDiscardRequested.store(false);
}

void CBackgroundProcessingState::PropagateInfo(const CFilterInputsInfo& inputs)
{
    Core::CScopedLock lock(&stateLock);
    incoming.properties.ResizeFor(inputs);
    workerBuffer.properties.ResizeFor(inputs);
    retired.ReserveFor(incoming.properties);
    retiredTaken.ReserveFor(incoming.properties);
}

void CBackgroundProcessingState::ReserveEvents(int32_t eventsCount)
{
    Core::CScopedLock lock(&stateLock);
    incoming.events.Reserve(eventsCount);
    workerBuffer.events.Reserve(eventsCount);
    held.events.Reserve(eventsCount);
}

void CBackgroundProcessingState::ReserveItems(int32_t itemsCount)
{
    Core::CScopedLock lock(&callsLock);
    ReserveRoom(pendingItems, itemsCount);
    ReserveRoom(runningItems, itemsCount);
}

void CBackgroundProcessingState::LimitPendingByCapacity()
{
    Core::CScopedLock lock(&stateLock);
    isLimitedByCapacity = true;
}

void CBackgroundProcessingState::EnsureWorker(Core::ICommand* command,
                                              System::CWorkerThreadsPool* pool)
{
    if (worker)
        return;
    if (pool == nullptr)
        pool = System::CWorkerThreadsPool::GetInstance();
    worker.reset(pool->AddTask(command, false));
}

void CBackgroundProcessingState::ReleaseWorker()
{
    worker.reset();
}

void CBackgroundProcessingState::ApplyDiscardRequest() noexcept
{
    if (isDiscardRequested.exchange(false, std::memory_order_acq_rel))
        EmptyBuffer(incoming);
}

void CBackgroundProcessingState::EmptyBuffer(CTransferBuffer& buffer) noexcept
{
    buffer.samplesCount = 0;
    // Within the capacity: shortening a stream never reallocates.
    SetStreamsLength(buffer.streams, 0);
    buffer.events.Clear();
    buffer.marksCount = 0;
}

long long CBackgroundProcessingState::ComputePendingLimit(int32_t blockSamples) const noexcept
{
    const long long blocksLimit = static_cast<long long>(blockSamples) * std::max(blockCount, 0);
    // The held buffer is the audio side's own, so its capacity is read without the lock; the
    // three buffers have the same.
    if (held.streams.GetCount() == 0)
        return blocksLimit;
    const long long capacity = held.streams.GetVector()[0].GetCapacity();
    // Without a block count the capacity alone limits: a buffer set up without sizes (256
    // samples) must still take blocks.
    return blockCount > 0 && !isLimitedByCapacity ? std::min(blocksLimit, capacity) : capacity;
}

void CBackgroundProcessingState::AppendBlock(CTransferBuffer& buffer,
                                             const IConstAudioStreams& inputs,
                                             int32_t samplesCount, const IConstMIDIEvents* events,
                                             long long limit, const CBlockMark* marks,
                                             int32_t marksCount) noexcept
{
    long long total = static_cast<long long>(buffer.samplesCount) + samplesCount;
    if (total > limit)
    {
        // The worker fell behind: what it has not taken is older than the capacity allows.
        buffer.samplesCount = 0;
        buffer.events.Clear();
        buffer.marksCount = 0;
        total = std::min<long long>(samplesCount, limit);
    }
    const int32_t offset = buffer.samplesCount;
    for (int32_t index = 0; index < marksCount; ++index)
    {
        CBlockMark mark = marks[index];
        mark.offset += offset;
        AddMark(buffer, mark);
    }
    const auto totalSamples = static_cast<int32_t>(total);
    SetStreamsLength(buffer.streams, totalSamples);
    PointViews(producerViews, buffer.streams, offset, totalSamples - offset);
    CopyAudioStreams(inputs, producerViewsVector, totalSamples - offset);
    if (events != nullptr && buffer.events.GetCapacity() > 0)
    {
        for (int index = 0; index < events->GetCount(); ++index)
        {
            MIDI::CMIDIEvent event(events->GetAt(index));
            event.SetTime(event.GetTime() + offset);
            static_cast<void>(buffer.events.ReceiveEvent(event));
        }
    }
    buffer.samplesCount = totalSamples;
}

void CBackgroundProcessingState::HandOverHeld(long long limit) noexcept
{
    if (held.samplesCount == 0)
        return;
    // The held streams' lengths are the held count: they serve as the block's inputs.
    held.events.Seek(-1.0);
    AppendBlock(incoming, held.streams, held.samplesCount, &held.events.GetEvents(), limit,
                held.marks.data(), held.marksCount);
    EmptyBuffer(held);
}

void CBackgroundProcessingState::AddMark(CTransferBuffer& buffer, const CBlockMark& mark) noexcept
{
    if (buffer.marksCount == kMaxBlockMarks)
    {
        std::copy(buffer.marks.begin() + 1, buffer.marks.end(), buffer.marks.begin());
        --buffer.marksCount;
    }
    buffer.marks[static_cast<size_t>(buffer.marksCount++)] = mark;
}

void CBackgroundProcessingState::TakeAll()
{
    const int32_t samplesCount = incoming.samplesCount;
    CopyIncomingAudio(samplesCount);
    CopyEventsBefore(std::numeric_limits<double>::infinity());
    workerBuffer.marks = incoming.marks;
    workerBuffer.marksCount = incoming.marksCount;
    incoming.marksCount = 0;
    incoming.events.Clear();
    SetStreamsLength(incoming.streams, 0);
    incoming.samplesCount = 0;
}

void CBackgroundProcessingState::TakeLeading(int32_t samplesCount)
{
    CopyIncomingAudio(incoming.samplesCount);
    const int32_t remainder = incoming.samplesCount - samplesCount;
    if (!incoming.isTimeOnly)
    {
        // The worker's copy is the source of the move, so that the incoming streams can be
        // rewritten from their start.
        PointViews(streamViews, workerBuffer.streams, samplesCount, remainder);
        SetStreamsLength(incoming.streams, remainder);
        CopyAudioStreams(streamViewsVector, incoming.streams, remainder);
        SetStreamsLength(workerBuffer.streams, samplesCount);
    }
    workerBuffer.samplesCount = samplesCount;
    CopyEventsBefore(samplesCount);
    incoming.events.Advance(samplesCount);
    incoming.samplesCount = remainder;
    SplitMarks(samplesCount);
}

void CBackgroundProcessingState::SplitMarks(int32_t samplesCount) noexcept
{
    // The worker takes the marks of the blocks that begin in what it takes; a block that goes on
    // past it stays marked before the start of what remains.
    int32_t taken = 0;
    while (taken < incoming.marksCount && incoming.marks[static_cast<size_t>(taken)].offset < samplesCount)
        ++taken;
    std::copy_n(incoming.marks.begin(), taken, workerBuffer.marks.begin());
    workerBuffer.marksCount = taken;
    int32_t kept = 0;
    if (taken > 0)
    {
        const CBlockMark& last = incoming.marks[static_cast<size_t>(taken - 1)];
        if (last.offset + last.length > samplesCount)
            incoming.marks[static_cast<size_t>(kept++)] = last;
    }
    for (int32_t index = taken; index < incoming.marksCount; ++index)
        incoming.marks[static_cast<size_t>(kept++)] = incoming.marks[static_cast<size_t>(index)];
    incoming.marksCount = kept;
    for (int32_t index = 0; index < kept; ++index)
        incoming.marks[static_cast<size_t>(index)].offset -= samplesCount;
}

void CBackgroundProcessingState::CopyIncomingAudio(int32_t samplesCount)
{
    workerBuffer.samplesCount = samplesCount;
    workerBuffer.isTimeOnly = incoming.isTimeOnly;
    // A time-only count may exceed the streams: it carries no audio.
    if (incoming.isTimeOnly)
        return;
    workerBuffer.streams.SetCount(incoming.streams.GetCount(), false);
    SetStreamsLength(workerBuffer.streams, samplesCount);
    CopyAudioStreams(incoming.streams, workerBuffer.streams, samplesCount);
}

void CBackgroundProcessingState::CopyEventsBefore(double time)
{
    incoming.events.SortIfNeeded();
    for (int index = 0; index < incoming.events.GetCount(); ++index)
    {
        const MIDI::CMIDIEvent& event = incoming.events.GetEventAt(index);
        if (event.GetTime() >= time)
            break;
        static_cast<void>(workerBuffer.events.ReceiveEvent(event));
    }
    workerBuffer.events.Seek(-1.0);
}

void CBackgroundProcessingState::PointViews(Core::Array<CAudioStream>& views,
                                            CDynamicAudioStreams& streams, int32_t offset,
                                            int32_t samplesCount) noexcept
{
    const int channels = std::min(streams.GetCount(), views.GetSize());
    for (int channel = 0; channel < channels; ++channel)
        views[channel] = CAudioStream(streams.GetVector()[channel].GetData(), samplesCount, offset);
}

} // namespace Mirren::Audio::DSP
