// The exchange between a filter's audio thread and the worker task that does part of its work
// off that thread (network send and receive, file recording, analysis, loading new data): blocks,
// MIDI, input changes, reset and time marks travel one way, deferred calls run on the worker.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/RetiredValues.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Core/Array.h"
#include "Mirren/System/CriticalSection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::System
{
class CWorkerThreadsPool;
class IPoolWorkerTask;
} // namespace Mirren::System

namespace Mirren::Audio::DSP
{

struct CProcessContext;

// Embedded by a filter. The audio thread (producer) calls PushBlock, UpdateInputs, SkipSamples,
// RequestReset, DiscardPending and HasPendingChanges, then triggers the worker; the worker task
// (consumer) calls AcquireSamples, reads GetWorkerBuffer, then ReleaseWorkerValues, FlushTarget
// and RunPendingItems. Set-up calls (Setup, PropagateInfo, the reservations, EnsureWorker,
// ReleaseWorker) run while the worker is released.
//
// The audio thread never waits: it only tries the state lock, which the worker holds while it
// copies what is pending. A block that finds the lock busy is held on the audio side and handed
// over, in order, with the next block that finds it free, so a worker that copies, or is
// descheduled while it does, loses no audio. Other producer calls return false without effect
// on a busy lock, except RequestReset and DiscardPending, which are recorded at once and applied
// later.
// The audio side frees nothing either: the shared values it handed over are released by the
// worker, and objects it replaces go to the worker as deferred calls (EnqueueItem).
class CBackgroundProcessingState
{
public:
    // A deferred call: function(argument), run on the worker's side.
    using ItemFunction = void (*)(void* argument);

    // A host block within a transfer buffer: where it begins (before the buffer's start when
    // negative, for a block that began in an earlier buffer), its length, the performance
    // counter when its process call started and the host's sample position there (-1 for none).
    struct CBlockMark
    {
        int32_t offset = 0;
        int32_t length = 0;
        int64_t callCount = 0;
        int64_t hostPosition = -1;
    };
    static constexpr int kMaxBlockMarks = 64;

    // What the audio thread hands over, in the layout of both the incoming buffer and the
    // worker's copy.
    struct CTransferBuffer
    {
        // Samples held, or samples elapsed when time-only.
        int32_t samplesCount = 0;
        CDynamicAudioStreams streams;
        // The count stands for time that passed without audio; the streams then hold nothing
        // for the worker.
        bool isTimeOnly = false;
        // Times counted from the buffer's first sample.
        MIDI::CBufferMIDITarget events;
        CFilterProperties properties;
        // Worker buffer: the request handed over by the last AcquireSamples. The incoming
        // request is kept apart, so that the audio thread sets it without the lock.
        bool isResetRequested = false;
        // The blocks pushed with a call count, in order; past kMaxBlockMarks the oldest go.
        std::array<CBlockMark, kMaxBlockMarks> marks{};
        int32_t marksCount = 0;
    };

    CBackgroundProcessingState();
    CBackgroundProcessingState(const CBackgroundProcessingState&) = delete;
    CBackgroundProcessingState& operator=(const CBackgroundProcessingState&) = delete;
    // Withdraws the worker task, releases the values of both buffers and runs the pending
    // calls, so that deferred releases still happen.
    ~CBackgroundProcessingState();

    // Audio thread (producer).

    // RT: appends the block's input audio (channels beyond the block's inputs take its last
    // input) and, when room for events was reserved, its MIDI input shifted to the buffer's time
    // line. A block that would pass the limit drops everything pending and starts the buffer
    // (cut to the capacity). Pending elapsed time is dropped. While the worker is copying, the
    // block is held on this side (the same limit applies) and goes before the next block pushed.
    // False, doing nothing, without input streams or for an empty block. With a callCount of 0
    // or more (the performance counter at the start of the process call) the block is marked
    // (CBlockMark, with the host's sample position hostPosition), so that the worker knows when
    // the host processed what it takes.
    bool PushBlock(const CProcessContext& context, int64_t callCount = -1,
                   int64_t hostPosition = -1) noexcept;
    // RT: merges the flagged values of properties into the pending ones (shared values shared).
    // A pending shared value that the merge replaces is kept until the worker's next
    // AcquireSamples, which lets it go: the audio thread never drops a last reference. True when
    // something was merged. False when nothing was flagged, while the worker is copying, or when
    // the room for replaced values (four per shared input between two hand-overs) is full; the
    // caller then keeps its flags and offers them again with a later block.
    bool UpdateInputs(const IConstFilterProperties& properties) noexcept;
    // RT: samplesCount samples passed without audio; the buffer becomes time-only (held and
    // pending audio count as elapsed time). False for a count below 1 and while the worker is
    // copying.
    bool SkipSamples(int32_t samplesCount) noexcept;
    // RT: asks the worker to reset; true when no request was pending.
    bool RequestReset() noexcept;
    // RT: drops the pending audio and events (input changes stay pending). Blocks held on the
    // audio side are dropped by the audio thread's next PushBlock or SkipSamples, so the worker
    // may call it too.
    void DiscardPending() noexcept;
    // RT: whether input changes wait for the worker.
    [[nodiscard]] bool HasPendingChanges() const noexcept;
    // RT: takes over the references that the audio side kept of values it replaced before they
    // reached the state (values is emptied); the worker's next AcquireSamples lets them go. False,
    // taking none, while the worker is copying or when the room that UpdateInputs also uses is
    // full: the caller keeps them and offers them again later.
    [[nodiscard]] bool TakeRetiredValues(CRetiredValues& values) noexcept;

    // Worker (consumer).

    // Hands the pending input changes and reset request over to the worker buffer and lets go of
    // the shared values that later changes replaced, then takes
    // exactly samplesCount samples (with the events before them), or everything pending for a
    // count below 1. With fewer samples pending than asked the worker buffer stays empty and the
    // audio waits.
    void AcquireSamples(int32_t samplesCount);
    // What the last AcquireSamples took; the worker's alone until its next AcquireSamples.
    [[nodiscard]] CTransferBuffer& GetWorkerBuffer() noexcept { return workerBuffer; }
    // Releases the shared values of the worker buffer's properties once they were applied
    // (parameters and flags stay).
    void ReleaseWorkerValues() noexcept;
    // Clears the dirty flags of the worker buffer's properties once they were applied.
    void FlushTarget() noexcept;
    // Runs and removes every deferred call, in enqueueing order, outside the calls lock.
    void RunPendingItems();

    // Either side: a deferred call. The caller holds the calls lock (the audio thread only
    // tries it and defers its swap when busy). RT while the room reserved by ReserveItems
    // holds the item; beyond it the list grows, and false means that it could not, the caller
    // keeping what it meant to hand over.
    [[nodiscard]] bool EnqueueItem(void* argument, ItemFunction function) noexcept;
    // RT: whether itemsCount more deferred calls fit in the reserved room, so that an audio
    // thread that must never grow the list can leave its hand-over for a later block. The caller
    // holds the calls lock.
    [[nodiscard]] bool HasItemRoom(int32_t itemsCount) const noexcept;
    [[nodiscard]] System::CCriticalSection& GetCallsLock() noexcept { return callsLock; }

    // Set-up.

    // Not RT: capacity = blockLength x blockCount samples per channel (256 when that is not
    // positive) in both buffers, channels streams each (kept streams keep their samples);
    // nothing pending. Pending audio is limited to blockCount blocks of the length pushed, or
    // to the capacity alone when blockCount is not positive.
    void Setup(int32_t channels, int32_t blockLength, int32_t blockCount);
    // Not RT: room for the values of every input of filter (its input descriptions), and for the
    // shared values that changes replace.
    void PropagateInfo(const CFilterInputsInfo& inputs);
    template<class Filter>
    void PropagateInfo(const Filter& filter)
    {
        PropagateInfo(GetFilterInputsInfo(filter));
    }
    // Not RT: pending audio is limited by the capacity alone, whatever the length of the blocks
    // pushed, for a worker that may fall behind by many short blocks; Setup keeps the choice.
    void LimitPendingByCapacity();
    // Not RT: room for eventsCount events per hand-over; before it, blocks carry no MIDI.
    void ReserveEvents(int32_t eventsCount);
    // Not RT: room for itemsCount deferred calls, so that enqueueing that many allocates nothing.
    void ReserveItems(int32_t itemsCount);
    // Not RT: registers command as the worker task on pool (null: the process-wide pool) unless
    // a worker exists. The command is borrowed and must outlive the task. The worker stays null
    // when the pool refuses.
    void EnsureWorker(Core::ICommand* command, System::CWorkerThreadsPool* pool);
    // Not RT: withdraws the worker task (waiting for a run in progress).
    void ReleaseWorker();
    // Null while there is no worker; the audio thread triggers it after handing data over.
    [[nodiscard]] System::IPoolWorkerTask* GetWorker() const noexcept { return worker.get(); }

    [[nodiscard]] int32_t GetBlockCount() const noexcept { return blockCount; }
    // Read on the producer's thread while no worker runs (tests, owners' set-up).
    [[nodiscard]] const CTransferBuffer& GetIncomingBuffer() const noexcept { return incoming; }

private:
    // Lets the tests hold the state lock from another thread, to show that the audio side never
    // waits for it.
    friend class CBackgroundProcessingStateTestAccess;

    struct CPendingItem
    {
        void* argument = nullptr;
        ItemFunction function = nullptr;
    };

    using IConstMIDIEvents = Containers::IConstVector<MIDI::IConstMIDIEvent>;

    // Under the state lock: AcquireSamples without the releases.
    void TakeAndAcquire(int32_t samplesCount);

    // Under the state lock: applies a discard recorded while the lock was busy.
    void ApplyDiscardRequest() noexcept;
    void EmptyBuffer(CTransferBuffer& buffer) noexcept;
    // Audio side: the most samples pending after a block of blockSamples.
    [[nodiscard]] long long ComputePendingLimit(int32_t blockSamples) const noexcept;
    // Audio side: appends a block to incoming (under the lock) or held (its own); past limit
    // what the buffer held goes first.
    // marks (marksCount of them) are placed from the block's start.
    void AppendBlock(CTransferBuffer& buffer, const IConstAudioStreams& inputs,
                     int32_t samplesCount, const IConstMIDIEvents* events, long long limit,
                     const CBlockMark* marks, int32_t marksCount) noexcept;
    // Appends a mark, the oldest going when there is no room.
    static void AddMark(CTransferBuffer& buffer, const CBlockMark& mark) noexcept;
    // Under the state lock, audio side: the held blocks go to incoming, before the next block.
    void HandOverHeld(long long limit) noexcept;
    // Under the state lock: move incoming audio, events and marks to the worker buffer.
    void TakeAll();
    void TakeLeading(int32_t samplesCount);
    void SplitMarks(int32_t samplesCount) noexcept;
    void CopyIncomingAudio(int32_t samplesCount);
    // The incoming events earlier than time, appended to the worker's.
    void CopyEventsBefore(double time);
    void PointViews(Core::Array<CAudioStream>& views, CDynamicAudioStreams& streams,
                    int32_t offset, int32_t samplesCount) noexcept;

    CTransferBuffer workerBuffer;
    mutable System::CCriticalSection stateLock;
    System::CCriticalSection callsLock;
    std::unique_ptr<System::IPoolWorkerTask> worker;
    CTransferBuffer incoming;
    Core::Array<CPendingItem> pendingItems;
    // The replaced shared values: the audio side's list (under the state lock) and the one the
    // worker releases outside it.
    CRetiredValues retired;
    CRetiredValues retiredTaken;
    // RunPendingItems' copy of the pending list: the worker's alone, kept to reuse its room.
    Core::Array<CPendingItem> runningItems;
    // The worker's views (its moves under the lock) and the audio side's, which it also uses
    // without the lock for held blocks.
    Core::Array<CAudioStream> streamViews;
    CAudioStreamsAdapter streamViewsVector;
    Core::Array<CAudioStream> producerViews;
    CAudioStreamsAdapter producerViewsVector;
    // The audio side's own: blocks that found the worker copying. Sized as incoming by Setup.
    CTransferBuffer held;
    int32_t blockCount = 0;
    bool isLimitedByCapacity = false;
    // Set by the audio thread without the lock, taken under it.
    std::atomic<bool> isResetRequested{false};
    std::atomic<bool> isDiscardRequested{false};
    // A discard the held blocks have not seen yet.
    std::atomic<bool> isHeldDiscardRequested{false};
    // Mirrors whether the incoming properties hold flags, for the lock-free query.
    std::atomic<bool> hasPendingChanges{false};
};

} // namespace Mirren::Audio::DSP
