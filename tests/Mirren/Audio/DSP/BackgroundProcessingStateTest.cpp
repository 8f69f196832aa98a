// The background exchange: what the worker receives of blocks, MIDI, input changes, reset and
// time marks, what a full buffer drops, and that a busy worker never makes the audio side wait.
#include "Mirren/Audio/DSP/BackgroundProcessingState.h"

#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/RefCountString.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include "FakeFilterInputs.h"
#include "StreamTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace Mirren::Audio::DSP
{
class CBackgroundProcessingStateTestAccess
{
public:
    static System::CCriticalSection& GetStateLock(CBackgroundProcessingState& state)
    {
        return state.stateLock;
    }
};

namespace
{

using Testing::CFakeFilterInputs;
using Testing::FillStreams;
using Testing::SampleAt;

constexpr int kChannels = 2;
constexpr int kBlockLength = 64;
constexpr int kBlockCount = 8;

using CEvents = CoreUtilities::TDynamicCollection<MIDI::CMIDIEvent, MIDI::IConstMIDIEvent,
                                                  Containers::IConstVector<MIDI::IConstMIDIEvent>>;

// Blocks whose samples count on from block to block: channel c of sample k reads
// 1000 x c + k, so that any sample the worker receives tells where it came from.
class CBlockSource
{
public:
    explicit CBlockSource(int inputChannels = kChannels) : inputChannels(inputChannels) {}

    // The next block of samplesCount samples, with one event at eventTime when it is not
    // negative.
    const CProcessContext& Next(int samplesCount, double eventTime = -1.0)
    {
        const int first = position;
        FillStreams(inputs, inputChannels, samplesCount,
                    [first](int channel, int sample) {
                        return static_cast<float>(1000 * channel + first + sample);
                    });
        events.SetCount(eventTime < 0.0 ? 0 : 1, false);
        if (eventTime >= 0.0)
        {
            events.GetVector()[0].SetMessage(3, 0x90, static_cast<uint8_t>(first % 128), 100);
            events.GetVector()[0].SetTime(eventTime);
        }
        context.inputs = &inputs;
        context.samplesCount = samplesCount;
        context.midiInput = &events;
        position += samplesCount;
        return context;
    }

private:
    int inputChannels;
    int position = 0;
    CDynamicAudioStreams inputs;
    CEvents events;
    CProcessContext context;
};

class BackgroundProcessingStateTest : public ::testing::Test
{
protected:
    BackgroundProcessingStateTest() : inputs({0.0, 0.0}, 1, 0, 0, 0)
    {
        state.Setup(kChannels, kBlockLength, kBlockCount);
        state.PropagateInfo(inputs);
        state.ReserveEvents(16);
        source.ResizeFor(inputs);
    }

    // Sample k of what the worker holds on channel, as first + k would read.
    void ExpectWorkerSamples(int channel, int first, int count)
    {
        const auto& worker = state.GetWorkerBuffer();
        ASSERT_EQ(worker.samplesCount, count);
        const IAudioStream& stream = worker.streams.GetAt(channel);
        ASSERT_EQ(stream.GetSamplesCount(), count);
        for (int sample = 0; sample < count; ++sample)
            ASSERT_EQ(SampleAt(stream, sample), static_cast<float>(1000 * channel + first + sample))
                << "sample " << sample;
    }

    CFakeFilterInputs inputs;
    CFilterProperties source;
    CBackgroundProcessingState state;
    CBlockSource blocks;
};

TEST_F(BackgroundProcessingStateTest, FullBufferDropsEverythingPendingAndKeepsTheNewBlock)
{
    for (int block = 0; block < kBlockCount; ++block)
        ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, kBlockLength * kBlockCount);

    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, kBlockLength);
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, kBlockLength * kBlockCount, kBlockLength);
    ExpectWorkerSamples(1, kBlockLength * kBlockCount, kBlockLength);
}

TEST_F(BackgroundProcessingStateTest, BlockLongerThanTheCapacityIsCut)
{
    const int capacity = kBlockLength * kBlockCount;
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    // A block of 2 x capacity has a limit of its own length x 8, but the streams hold only the
    // capacity.
    ASSERT_TRUE(state.PushBlock(blocks.Next(2 * capacity)));
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, kBlockLength, capacity);
}

TEST_F(BackgroundProcessingStateTest, AcquireTakesEverythingOrExactlyTheCountAsked)
{
    const struct
    {
        int pushedBlocks;
        int asked;
        int taken;
        int left;
    } kCases[] = {
        {3, 0, 192, 0},
        {3, 128, 128, 64},
        {3, 192, 192, 0},
        {3, -5, 192, 0}, // below 1 counts as everything
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.asked);
        CBackgroundProcessingState fresh;
        fresh.Setup(kChannels, kBlockLength, kBlockCount);
        fresh.ReserveEvents(16);
        CBlockSource freshBlocks;
        for (int block = 0; block < c.pushedBlocks; ++block)
            ASSERT_TRUE(fresh.PushBlock(freshBlocks.Next(kBlockLength, 10.0)));
        fresh.AcquireSamples(c.asked);

        const auto& worker = fresh.GetWorkerBuffer();
        ASSERT_EQ(worker.samplesCount, c.taken);
        for (int sample = 0; sample < c.taken; ++sample)
            ASSERT_EQ(SampleAt(worker.streams.GetAt(1), sample), 1000.0f + sample);
        // One event per block, at sample 10 of its block.
        ASSERT_EQ(worker.events.GetCount(), c.taken / kBlockLength);
        for (int index = 0; index < worker.events.GetCount(); ++index)
            EXPECT_EQ(worker.events.GetEventAt(index).GetTime(), 10.0 + kBlockLength * index);

        const auto& incoming = fresh.GetIncomingBuffer();
        ASSERT_EQ(incoming.samplesCount, c.left);
        for (int sample = 0; sample < c.left; ++sample)
            ASSERT_EQ(SampleAt(incoming.streams.GetAt(0), sample),
                      static_cast<float>(c.taken + sample));
        // The events left behind moved to the start of what is left.
        ASSERT_EQ(incoming.events.GetCount(), c.left / kBlockLength);
        for (int index = 0; index < incoming.events.GetCount(); ++index)
            EXPECT_EQ(incoming.events.GetEventAt(index).GetTime(), 10.0 + kBlockLength * index);
    }
}

TEST_F(BackgroundProcessingStateTest, TooFewSamplesWaitButChangesAreHandedOver)
{
    ASSERT_TRUE(state.PushBlock(blocks.Next(100)));
    source.GetParamsValues().SetAt(1, 0.25);
    source.GetDirty(kInputKindParams).GetAt(1).SetDirty();
    ASSERT_TRUE(state.UpdateInputs(source));

    state.AcquireSamples(128);
    const auto& worker = state.GetWorkerBuffer();
    EXPECT_EQ(worker.samplesCount, 0);
    EXPECT_EQ(worker.properties.GetParamsValues().GetAt(1), 0.25);
    EXPECT_TRUE(worker.properties.GetDirty(kInputKindParams).GetAt(1).IsDirty());
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, 100);

    ASSERT_TRUE(state.PushBlock(blocks.Next(28)));
    state.AcquireSamples(128);
    ExpectWorkerSamples(0, 0, 128);
}

TEST_F(BackgroundProcessingStateTest, ChangesMergeUntilTheWorkerTakesThem)
{
    EXPECT_FALSE(state.UpdateInputs(source)); // nothing flagged
    EXPECT_FALSE(state.HasPendingChanges());

    source.GetParamsValues().SetAt(0, 1.5);
    source.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    ASSERT_TRUE(state.UpdateInputs(source));
    source.ClearDirty();
    source.GetParamsValues().SetAt(1, -2.5);
    source.GetDirty(kInputKindParams).GetAt(1).SetDirty();
    ASSERT_TRUE(state.UpdateInputs(source));
    EXPECT_TRUE(state.HasPendingChanges());

    state.AcquireSamples(0);
    const CFilterProperties& worker = state.GetWorkerBuffer().properties;
    EXPECT_EQ(worker.GetParamsValues().GetAt(0), 1.5);
    EXPECT_EQ(worker.GetParamsValues().GetAt(1), -2.5);
    EXPECT_TRUE(worker.GetDirty(kInputKindParams).GetAt(0).IsDirty());
    EXPECT_TRUE(worker.GetDirty(kInputKindParams).GetAt(1).IsDirty());
    EXPECT_FALSE(state.HasPendingChanges());
    EXPECT_FALSE(HasChanges(state.GetIncomingBuffer().properties));

    state.FlushTarget();
    EXPECT_FALSE(HasChanges(state.GetWorkerBuffer().properties));
    // Nothing new: the next hand-over shows no change.
    state.AcquireSamples(0);
    EXPECT_FALSE(HasChanges(state.GetWorkerBuffer().properties));
}

TEST_F(BackgroundProcessingStateTest, HandedOverValuesAreReleasedOnTheWorkersSide)
{
    auto text = Core::RefCountItemPtr<const char*>::Adopt(Core::MTRefCountString::Create("one"));
    source.GetStringsValues().SetAt(0, text.GetItem());
    source.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
    ASSERT_TRUE(state.UpdateInputs(source));
    EXPECT_EQ(text->GetRefCount(), 3);

    state.AcquireSamples(0);
    EXPECT_STREQ(state.GetWorkerBuffer().properties.GetStringsValues().GetAt(0)->Get(), "one");
    state.ReleaseWorkerValues();
    // Only the caller's references are left, so the audio thread's next change of this entry
    // cannot drop the last one.
    EXPECT_EQ(text->GetRefCount(), 2);
    EXPECT_EQ(state.GetIncomingBuffer().properties.GetStringsValues().GetAt(0), nullptr);
}

// A shared text whose other holder (the GUI, say) lets it go the moment the state reads its
// count, as another thread can between that read and what the state does next. It records
// whether its last reference went while the audio side was merging.
class CTextLetGoWhenCounted final : public Core::IRefCountItem<const char*>
{
public:
    void AddRef() override { ++count; }
    void Release() override
    {
        if (--count == 0)
            freedWhileMerging = isMerging;
    }
    [[nodiscard]] int32_t GetRefCount() const override
    {
        const int32_t seen = count.load();
        if (isOtherHolding.exchange(false))
            const_cast<CTextLetGoWhenCounted*>(this)->Release();
        return seen;
    }
    [[nodiscard]] const char* Get() const override { return "let go"; }
    // The other holder's reference, unless it let go already.
    void LetGo()
    {
        if (isOtherHolding.exchange(false))
            Release();
    }

    // The other holder's reference is the first.
    mutable std::atomic<int32_t> count{1};
    mutable std::atomic<bool> isOtherHolding{true};
    bool isMerging = false;
    std::optional<bool> freedWhileMerging;
};

// A change that replaces a value still waiting for the worker is merged, and the replaced value
// is let go by the worker, never by the audio side: whether its other holder let it go before,
// or lets it go while the audio side merges.
TEST_F(BackgroundProcessingStateTest, AReplacedWaitingValueIsLetGoByTheWorker)
{
    for (const bool isLetGoBefore : {true, false})
    {
        SCOPED_TRACE(isLetGoBefore ? "let go before the merge" : "let go during the merge");
        CTextLetGoWhenCounted text;
        source.GetStringsValues().SetAt(0, &text);
        source.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
        ASSERT_TRUE(state.UpdateInputs(source));
        source.ClearDirty();
        // The caller moves on to a second value while the first still waits for the worker.
        auto second =
            Core::RefCountItemPtr<const char*>::Adopt(Core::MTRefCountString::Create("2"));
        source.GetStringsValues().SetAt(0, second.GetItem());
        source.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
        if (isLetGoBefore)
            text.LetGo();
        text.isMerging = true;
        EXPECT_TRUE(state.UpdateInputs(source));
        text.isMerging = false;
        source.ClearDirty();
        text.LetGo();
        EXPECT_FALSE(text.freedWhileMerging.has_value()) << "the audio side let go of it";

        state.AcquireSamples(0);
        EXPECT_STREQ(state.GetWorkerBuffer().properties.GetStringsValues().GetAt(0)->Get(), "2");
        EXPECT_EQ(text.freedWhileMerging, std::optional<bool>(false)) << "the worker let it go";
        state.ReleaseWorkerValues();
    }
}

// Room for four replaced values per shared input between two hand-overs: a fifth replacement
// waits until the worker has taken what is pending.
TEST_F(BackgroundProcessingStateTest, ReplacementsBeyondTheRoomWaitForTheWorker)
{
    std::vector<Core::RefCountItemPtr<const char*>> texts;
    const auto change = [&](const char* text)
    {
        texts.push_back(
            Core::RefCountItemPtr<const char*>::Adopt(Core::MTRefCountString::Create(text)));
        source.GetStringsValues().SetAt(0, texts.back().GetItem());
        source.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
        const bool isMerged = state.UpdateInputs(source);
        if (isMerged)
            source.ClearDirty();
        return isMerged;
    };
    for (const char* text : {"1", "2", "3", "4", "5"})
        EXPECT_TRUE(change(text)) << text;
    EXPECT_FALSE(change("6")) << "a fifth value replaced";
    state.AcquireSamples(0);
    EXPECT_STREQ(state.GetWorkerBuffer().properties.GetStringsValues().GetAt(0)->Get(), "5");
    state.ReleaseWorkerValues();
    ASSERT_TRUE(state.UpdateInputs(source));
    state.AcquireSamples(0);
    EXPECT_STREQ(state.GetWorkerBuffer().properties.GetStringsValues().GetAt(0)->Get(), "6");
    state.ReleaseWorkerValues();
}

TEST_F(BackgroundProcessingStateTest, ResetIsRequestedOnceAndSeenOnce)
{
    EXPECT_TRUE(state.RequestReset());
    EXPECT_FALSE(state.RequestReset());
    EXPECT_FALSE(state.RequestReset());
    state.AcquireSamples(0);
    EXPECT_TRUE(state.GetWorkerBuffer().isResetRequested);
    state.AcquireSamples(0);
    EXPECT_FALSE(state.GetWorkerBuffer().isResetRequested);
    EXPECT_TRUE(state.RequestReset());
}

TEST_F(BackgroundProcessingStateTest, SkippedTimeIsDroppedByTheNextBlock)
{
    EXPECT_FALSE(state.SkipSamples(0));
    EXPECT_FALSE(state.SkipSamples(-3));
    ASSERT_TRUE(state.SkipSamples(64));
    EXPECT_TRUE(state.GetIncomingBuffer().isTimeOnly);
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    EXPECT_FALSE(state.GetIncomingBuffer().isTimeOnly);
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, kBlockLength);
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, 0, kBlockLength);
}

TEST_F(BackgroundProcessingStateTest, ElapsedTimeBeyondTheCapacityCarriesNoAudio)
{
    // Far more time than the streams hold: the worker gets the count, never samples past them.
    ASSERT_TRUE(state.SkipSamples(1000000));
    state.AcquireSamples(0);
    const auto& worker = state.GetWorkerBuffer();
    EXPECT_TRUE(worker.isTimeOnly);
    EXPECT_EQ(worker.samplesCount, 1000000);
    EXPECT_EQ(worker.streams.GetAt(0).GetSamplesCount(), 0);

    ASSERT_TRUE(state.SkipSamples(300));
    state.AcquireSamples(128);
    EXPECT_EQ(state.GetWorkerBuffer().samplesCount, 128);
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, 172);
}

TEST_F(BackgroundProcessingStateTest, SilentInputArrivesAsZerosNotAsStaleSamples)
{
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    state.AcquireSamples(0);
    // The second block's buffer positions are written again, now by a block flagged silent.
    CProcessContext context = blocks.Next(kBlockLength);
    ASSERT_TRUE(state.PushBlock(context));
    CDynamicAudioStreams silent;
    FillStreams(silent, kChannels, kBlockLength, 7.0f);
    for (int channel = 0; channel < kChannels; ++channel)
        silent.GetVector()[channel].SetSilent(true);
    context.inputs = &silent;
    ASSERT_TRUE(state.PushBlock(context));
    state.AcquireSamples(0);
    const IAudioStream& stream = state.GetWorkerBuffer().streams.GetAt(1);
    ASSERT_EQ(stream.GetSamplesCount(), 2 * kBlockLength);
    EXPECT_EQ(SampleAt(stream, kBlockLength - 1), 1000.0f + 3 * kBlockLength - 1);
    for (int sample = kBlockLength; sample < 2 * kBlockLength; ++sample)
        ASSERT_EQ(stream.GetData()[sample], 0.0f) << "sample " << sample;
}

// Holds the state lock on a thread of its own, as a worker copying pending data does.
class CLockHolder
{
public:
    explicit CLockHolder(CBackgroundProcessingState& state)
        : thread([this, &state] {
              System::CCriticalSection& lock =
                  CBackgroundProcessingStateTestAccess::GetStateLock(state);
              lock.Lock();
              held.Set();
              static_cast<void>(release.Wait(-1));
              lock.Unlock();
          })
    {
        static_cast<void>(held.Wait(-1));
    }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;
    ~CLockHolder()
    {
        release.Set();
        thread.join();
    }

private:
    System::CEvent held{false};
    System::CEvent release{false};
    std::thread thread;
};

TEST_F(BackgroundProcessingStateTest, BusyLockNeverMakesTheAudioSideWait)
{
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    source.GetParamsValues().SetAt(0, 4.0);
    source.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    {
        CLockHolder worker(state);
        // Held on the audio side; the discard below drops it with the rest.
        EXPECT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
        EXPECT_FALSE(state.UpdateInputs(source));
        EXPECT_FALSE(state.SkipSamples(kBlockLength));
        EXPECT_FALSE(state.HasPendingChanges());
        // Recorded at once, applied by the next holder of the lock.
        EXPECT_TRUE(state.RequestReset());
        state.DiscardPending();
    }
    // The refused changes are still flagged at their source and go with a later block.
    ASSERT_TRUE(HasChanges(source));
    ASSERT_TRUE(state.UpdateInputs(source));

    state.AcquireSamples(0);
    const auto& worker = state.GetWorkerBuffer();
    EXPECT_EQ(worker.samplesCount, 0); // the block pending before the discard is gone
    EXPECT_TRUE(worker.isResetRequested);
    EXPECT_EQ(worker.properties.GetParamsValues().GetAt(0), 4.0);
}

TEST_F(BackgroundProcessingStateTest, BlocksThatFindTheWorkerCopyingGoWithTheNextBlock)
{
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 1.0)));
    {
        CLockHolder worker(state);
        ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 2.0)));
        ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 3.0)));
        // Nothing reaches the worker's side while it copies.
        EXPECT_EQ(state.GetIncomingBuffer().samplesCount, kBlockLength);
    }
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 4.0)));
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, 0, 4 * kBlockLength);
    ExpectWorkerSamples(1, 0, 4 * kBlockLength);
    const auto& events = state.GetWorkerBuffer().events;
    ASSERT_EQ(events.GetCount(), 4);
    for (int block = 0; block < 4; ++block)
        EXPECT_EQ(events.GetEventAt(block).GetTime(), block * kBlockLength + block + 1.0);
}

TEST_F(BackgroundProcessingStateTest, HeldBlocksKeepTheNewestWithinTheLimitAndObeyADiscard)
{
    {
        CLockHolder worker(state);
        // One block more than the limit: the held ones go, the newest stays.
        for (int block = 0; block <= kBlockCount; ++block)
            ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    }
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, kBlockCount * kBlockLength, 2 * kBlockLength);

    {
        CLockHolder worker(state);
        ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
        // As a worker starting a new connection drops what is stale.
        state.DiscardPending();
    }
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, (kBlockCount + 3) * kBlockLength, kBlockLength);
}

TEST_F(BackgroundProcessingStateTest, ShortBlocksFillTheCapacityWhenOnlyItLimits)
{
    state.LimitPendingByCapacity();
    constexpr int kShortBlock = 16;
    constexpr int kCapacity = kBlockLength * kBlockCount;
    // Far more than kBlockCount short blocks: each counted limit would have dropped them.
    for (int block = 0; block < kCapacity / kShortBlock; ++block)
        ASSERT_TRUE(state.PushBlock(blocks.Next(kShortBlock)));
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, 0, kCapacity);

    // Past the capacity the overflow rule still holds.
    for (int block = 0; block <= kCapacity / kShortBlock; ++block)
        ASSERT_TRUE(state.PushBlock(blocks.Next(kShortBlock)));
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, 2 * kCapacity, kShortBlock);
}

TEST_F(BackgroundProcessingStateTest, BlocksWithoutInputOrSamplesAreRefused)
{
    CProcessContext context = blocks.Next(kBlockLength);
    context.samplesCount = 0;
    EXPECT_FALSE(state.PushBlock(context));
    context.samplesCount = kBlockLength;
    context.inputs = nullptr;
    EXPECT_FALSE(state.PushBlock(context));
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, 0);
}

TEST_F(BackgroundProcessingStateTest, MonoInputFillsEveryChannelAndDiscardEmptiesTheBuffer)
{
    CBlockSource mono(1);
    ASSERT_TRUE(state.PushBlock(mono.Next(kBlockLength, 3.0)));
    state.AcquireSamples(0);
    ExpectWorkerSamples(0, 0, kBlockLength);
    EXPECT_EQ(SampleAt(state.GetWorkerBuffer().streams.GetAt(1), 5), 5.0f);

    ASSERT_TRUE(state.PushBlock(mono.Next(kBlockLength, 3.0)));
    state.DiscardPending();
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, 0);
    EXPECT_EQ(state.GetIncomingBuffer().events.GetCount(), 0);
    state.AcquireSamples(0);
    EXPECT_EQ(state.GetWorkerBuffer().samplesCount, 0);
}

TEST(BackgroundProcessingStateSetupTest, BufferWithoutSizesTakesBlocksUpToItsCapacity)
{
    CBackgroundProcessingState state;
    CBlockSource blocks(1);
    // Before any set-up there is no room: nothing is stored.
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, 0);

    state.Setup(1, 0, 0);
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, 4 * kBlockLength);
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    EXPECT_EQ(state.GetIncomingBuffer().samplesCount, kBlockLength);
}

TEST(BackgroundProcessingStateEventsTest, BlocksCarryNoMIDIUntilRoomIsReserved)
{
    CBackgroundProcessingState state;
    state.Setup(1, kBlockLength, kBlockCount);
    CBlockSource blocks(1);
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 1.0)));
    EXPECT_EQ(state.GetIncomingBuffer().events.GetCount(), 0);

    // Past the reserved room the audio thread drops events instead of allocating.
    state.ReserveEvents(1);
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 1.0)));
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 2.0)));
    ASSERT_EQ(state.GetIncomingBuffer().events.GetCount(), 1);
    EXPECT_EQ(state.GetIncomingBuffer().events.GetEventAt(0).GetTime(), kBlockLength + 1.0);
}

void AppendValue(void* argument)
{
    static_cast<std::vector<int>*>(argument)->push_back(1);
}

void AppendTwo(void* argument)
{
    static_cast<std::vector<int>*>(argument)->push_back(2);
}

TEST(BackgroundProcessingStateItemsTest, ItemsRunInOrderAtTheNextRunOrAtDestruction)
{
    std::vector<int> calls;
    {
        CBackgroundProcessingState state;
        state.ReserveItems(4);
        {
            Core::CScopedLock lock(&state.GetCallsLock());
            ASSERT_TRUE(state.EnqueueItem(&calls, AppendValue));
            ASSERT_TRUE(state.EnqueueItem(&calls, AppendTwo));
        }
        EXPECT_TRUE(calls.empty());
        state.RunPendingItems();
        EXPECT_EQ(calls, (std::vector<int>{1, 2}));
        state.RunPendingItems();
        EXPECT_EQ(calls.size(), 2u);

        Core::CScopedLock lock(&state.GetCallsLock());
        ASSERT_TRUE(state.EnqueueItem(&calls, AppendTwo));
    }
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

// A worker that drains the state on a real pool thread and keeps everything it received.
class CDrainingWorker
{
public:
    explicit CDrainingWorker(CBackgroundProcessingState& state) : state(state) {}

    void Run()
    {
        state.AcquireSamples(0);
        auto& buffer = state.GetWorkerBuffer();
        for (int sample = 0; sample < buffer.samplesCount; ++sample)
            received.push_back(SampleAt(buffer.streams.GetAt(0), sample));
        for (int index = 0; index < buffer.events.GetCount(); ++index)
            eventTimes.push_back(buffer.events.GetEventAt(index).GetTime() + receivedBefore);
        receivedBefore += buffer.samplesCount;
        if (HasChanges(buffer.properties, kInputKindParams))
            lastParam = buffer.properties.GetParamsValues().GetAt(0);
        resets += buffer.isResetRequested ? 1 : 0;
        state.ReleaseWorkerValues();
        state.FlushTarget();
        state.RunPendingItems();
        runs.fetch_add(1);
        done.Set();
    }

    CBackgroundProcessingState& state;
    std::vector<float> received;
    std::vector<double> eventTimes;
    int receivedBefore = 0;
    double lastParam = 0.0;
    int resets = 0;
    std::atomic<int> runs{0};
    System::CEvent done{false};
};

constexpr int kWaitMs = 10000;

TEST(BackgroundProcessingStateWorkerTest, BlocksMIDIAndChangesReachAPoolThread)
{
    System::CWorkerThreadsPool pool(1, System::kBackgroundPoolPriority, nullptr);
    CFakeFilterInputs inputs({0.0}, 0, 0, 0, 0);
    CFilterProperties source;
    source.ResizeFor(inputs);
    {
        CBackgroundProcessingState state;
        CDrainingWorker drain(state);
        Core::TCommand<CDrainingWorker> command(&drain, &CDrainingWorker::Run);
        state.Setup(1, kBlockLength, kBlockCount);
        state.PropagateInfo(inputs);
        state.ReserveEvents(4);
        state.EnsureWorker(&command, &pool);
        ASSERT_NE(state.GetWorker(), nullptr);

        CBlockSource blocks(1);
        constexpr int kBlocks = 20;
        for (int block = 0; block < kBlocks; ++block)
        {
            drain.done.Reset();
            ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength, 7.0)));
            source.GetParamsValues().SetAt(0, block);
            source.GetDirty(kInputKindParams).GetAt(0).SetDirty();
            ASSERT_TRUE(state.UpdateInputs(source));
            source.ClearDirty();
            if (block == 5)
            {
                ASSERT_TRUE(state.RequestReset());
            }
            state.GetWorker()->Trigger();
            ASSERT_TRUE(drain.done.Wait(kWaitMs));
        }
        state.ReleaseWorker();

        ASSERT_EQ(drain.received.size(), static_cast<size_t>(kBlocks * kBlockLength));
        for (int sample = 0; sample < kBlocks * kBlockLength; ++sample)
            ASSERT_EQ(drain.received[static_cast<size_t>(sample)], static_cast<float>(sample));
        ASSERT_EQ(drain.eventTimes.size(), static_cast<size_t>(kBlocks));
        for (int block = 0; block < kBlocks; ++block)
            EXPECT_EQ(drain.eventTimes[static_cast<size_t>(block)], block * kBlockLength + 7.0);
        EXPECT_EQ(drain.lastParam, kBlocks - 1.0);
        EXPECT_EQ(drain.resets, 1);
    }
}

TEST(BackgroundProcessingStateWorkerTest, ConcurrentBlocksArriveInOrderWithoutDuplicates)
{
    System::CWorkerThreadsPool pool(1, System::kBackgroundPoolPriority, nullptr);
    CBackgroundProcessingState state;
    CDrainingWorker drain(state);
    Core::TCommand<CDrainingWorker> command(&drain, &CDrainingWorker::Run);
    state.Setup(1, kBlockLength, kBlockCount);
    state.EnsureWorker(&command, &pool);
    ASSERT_NE(state.GetWorker(), nullptr);

    // The audio thread never waits: blocks may be dropped when the worker lags or copies, but
    // what arrives keeps its order and arrives once.
    CBlockSource blocks(1);
    constexpr int kBlocks = 2000;
    int pushed = 0;
    float lastPushed = -1.0f;
    for (int block = 0; block < kBlocks; ++block)
    {
        if (state.PushBlock(blocks.Next(kBlockLength)))
        {
            ++pushed;
            lastPushed = static_cast<float>((block + 1) * kBlockLength - 1);
        }
        state.GetWorker()->Trigger();
    }
    state.ReleaseWorker();
    // Blocks held on the audio side at the end (the worker was copying) go with one more.
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    lastPushed = static_cast<float>((kBlocks + 1) * kBlockLength - 1);
    state.AcquireSamples(0);
    for (int sample = 0; sample < state.GetWorkerBuffer().samplesCount; ++sample)
        drain.received.push_back(SampleAt(state.GetWorkerBuffer().streams.GetAt(0), sample));

    EXPECT_GT(pushed, 0);
    ASSERT_FALSE(drain.received.empty());
    for (size_t index = 1; index < drain.received.size(); ++index)
        ASSERT_LT(drain.received[index - 1], drain.received[index]) << "at " << index;
    // Overflow drops what is older than a new block, never the newest one.
    EXPECT_EQ(drain.received.back(), lastPushed);
}

TEST(BackgroundProcessingStateWorkerTest, EveryBlockArrivesWhileTheWorkerCopiesBesideTheAudioSide)
{
    System::CWorkerThreadsPool pool(1, System::kBackgroundPoolPriority, nullptr);
    CBackgroundProcessingState state;
    CDrainingWorker drain(state);
    Core::TCommand<CDrainingWorker> command(&drain, &CDrainingWorker::Run);
    constexpr int kBlocks = 2000;
    // Room for the whole run and the closing block, even when the worker takes nothing before
    // it is released: only a block lost to the worker's copying could go missing.
    state.Setup(1, kBlockLength, kBlocks + 1);
    state.LimitPendingByCapacity();
    state.EnsureWorker(&command, &pool);
    ASSERT_NE(state.GetWorker(), nullptr);

    CBlockSource blocks(1);
    for (int block = 0; block < kBlocks; ++block)
    {
        ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
        state.GetWorker()->Trigger();
    }
    state.ReleaseWorker();
    // A block held at the end goes with one more.
    ASSERT_TRUE(state.PushBlock(blocks.Next(kBlockLength)));
    state.AcquireSamples(0);
    for (int sample = 0; sample < state.GetWorkerBuffer().samplesCount; ++sample)
        drain.received.push_back(SampleAt(state.GetWorkerBuffer().streams.GetAt(0), sample));

    ASSERT_EQ(drain.received.size(), static_cast<size_t>((kBlocks + 1) * kBlockLength));
    for (size_t index = 0; index < drain.received.size(); ++index)
        ASSERT_EQ(drain.received[index], static_cast<float>(index)) << "at " << index;
}

// Whatever lengths the worker takes, the last mark of what it took names the host block its last
// sample came from: that block's call count and length, and how many of its samples the packet
// ends with; a block that found the worker copying keeps its mark on the way.
TEST_F(BackgroundProcessingStateTest, MarksNameTheHostBlockOfTheLastSampleTaken)
{
    constexpr int kMarkedBlocks = 6;
    constexpr int kHeldBlock = 2;
    const auto callCountOf = [](int block) { return int64_t{1000} * (block + 1); };
    for (const int packet : {0, 16, 64, 100})
    {
        SCOPED_TRACE("packet " + std::to_string(packet));
        CBackgroundProcessingState marked;
        marked.Setup(kChannels, kBlockLength, kBlockCount);
        CBlockSource source;
        int taken = 0;
        const auto take = [&](int count)
        {
            marked.AcquireSamples(count);
            const auto& worker = marked.GetWorkerBuffer();
            if (worker.samplesCount == 0)
                return false;
            taken += worker.samplesCount;
            const int block = (taken - 1) / kBlockLength;
            EXPECT_GT(worker.marksCount, 0) << "after " << taken;
            if (worker.marksCount == 0)
                return true;
            const auto& mark = worker.marks[static_cast<size_t>(worker.marksCount - 1)];
            EXPECT_EQ(mark.callCount, callCountOf(block)) << "after " << taken;
            EXPECT_EQ(mark.length, kBlockLength);
            EXPECT_EQ(worker.samplesCount - mark.offset, taken - block * kBlockLength)
                << "after " << taken;
            return true;
        };
        for (int block = 0; block < kMarkedBlocks; ++block)
        {
            if (block == kHeldBlock)
            {
                CLockHolder worker(marked);
                ASSERT_TRUE(marked.PushBlock(source.Next(kBlockLength), callCountOf(block)));
            }
            else
            {
                ASSERT_TRUE(marked.PushBlock(source.Next(kBlockLength), callCountOf(block)));
            }
            if (packet == 0 && block != kHeldBlock)
            {
                ASSERT_TRUE(take(0));
            }
        }
        while (packet > 0 && take(packet))
        {
        }
        EXPECT_GT(taken, kMarkedBlocks * kBlockLength - std::max(packet, 1));
    }
}

} // namespace
} // namespace Mirren::Audio::DSP
