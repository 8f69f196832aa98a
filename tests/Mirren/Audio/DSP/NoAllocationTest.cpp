// Stream operations and the per-block ramps run on the audio thread: these tests count the
// allocations of the whole program while a representative call of each runs.
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/EmptyStream.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/RefCountString.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include "FakeFilterInputs.h"
#include "GainTestFilter.h"
#include "StreamTestHelpers.h"
#include "SummingTestFilter.h"

#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Mirren::Testing::CAllocationCounter;
using Mirren::Testing::CThreadAllocationCounter;

// Requests a parameter value for the next block, as a host does when a control moves.
void SetNextParam(CFilterPropertiesVariations& variations, int32_t index, double value)
{
    // Value and dirty mark are written as a pair into the next set, so callers have to do this
    // before that block's ComputeVariations and Commit.
    CFilterProperties& next = variations.GetNextSet();
    next.GetParamsValues().SetAt(index, value);
    next.GetDirty(kInputKindParams).GetAt(index).SetDirty();
}

// What a host holds to run blocks through a filter: stereo inputs at half scale and silent
// stereo outputs of one block and, once fed, the filter's input variations.
struct CBlockFixture
{
    // The context gets only pointers, so the streams are filled once here, before any counter
    // starts. Its inputChanges keeps its default until FeedVariations is called; tests that change
    // only latency or bypass never call it.
    explicit CBlockFixture(int32_t blockSize)
    {
        Testing::FillStreams(inputs, 2, blockSize, 0.5f);
        Testing::FillStreams(outputs, 2, blockSize, 0.0f);
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = blockSize;
    }
    // The context points into the fixture.
    CBlockFixture(const CBlockFixture&) = delete;
    CBlockFixture& operator=(const CBlockFixture&) = delete;

    // Sizes the variations for an initialised filter and hands them to every block.
    template<class Filter>
    void FeedVariations(const Filter& filter)
    {
        // Runs before the counter starts, so whatever storage the variations need is taken here
        // and not within a counted block.
        variations.Initialize(filter, 2);
        variations.Commit(true);
        context.inputChanges = &variations;
    }

    // The context is declared last and so destroyed first, before the streams and variations it
    // points to.
    CFilterPropertiesVariations variations;
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    CProcessContext context;
};

// Everything the calls need is built first, then each operation runs once between the counter's
// construction and Stop. Most results are discarded, because the subject is the allocation count
// and not the samples.
TEST(AudioStreamNoAllocationTest, StreamOperationsAllocateNothing)
{
    constexpr int kSamples = 256;
    // One buffer of 2 x 256 floats holds both channels: channel 0 starts at offset 0 and channel 1
    // at offset 1, both with a step of 2, so the last sample of channel 1 is at 1 + 255 x 2 = 511.
    std::vector<float> interleaved(2 * kSamples, 0.5f);
    std::vector<float> planar(2 * kSamples, 0.25f);
    CAudioStreams stereo(2, new CAudioStream[2]{CAudioStream(interleaved.data(), kSamples, 0, 2),
                                                CAudioStream(interleaved.data(), kSamples, 1, 2)},
                         true);
    // The same amount of data laid out one channel after the other: the second stream starts 256
    // floats in, so the two never share a sample.
    CAudioStreams separate(2, new CAudioStream[2]{CAudioStream(planar.data(), kSamples),
                                                  CAudioStream(planar.data() + kSamples, kSamples)},
                           true);
    CDynamicAudioStreams work;
    // Three channels against the two of every source, so CopyAudioStreamsAndClearRest has one
    // channel without a source. The streams get their full length here, as later calls may only
    // reuse that storage.
    work.SetCount(3, false);
    for (int channel = 0; channel < 3; ++channel)
        work.GetVector()[channel].SetSamplesCount(kSamples, false);
    CEmptyStreams silence(2, kSamples);

    // Counting runs from this construction to Stop, over the whole program. Setup that allocates
    // has to stay above it, and the expectations come after Stop so that their own allocations
    // don't count.
    CAllocationCounter counter;
    CopyAudioStreams(separate, stereo, kSamples);
    CopyAudioStreamsAndClearRest(silence, work, kSamples);
    AddAudioStreams(stereo, work, kSamples);
    AddAudioStreams(separate, work, kSamples / 2);
    ClearAudioStreams(work, kSamples / 3);
    SilenceAudioStreams(work);
    InvertAudioStreams(separate, kSamples);
    SanitizeAudioStreams(separate);
    float gain = 0.0f;
    (void)FadeAudioStreams(separate, work, kSamples, gain, 0.01f);
    (void)FadeAudioStreamsBackwards(separate, work, kSamples, gain, -0.01f);
    (void)CrossfadeAudioStreams(stereo, separate, work, kSamples, gain, 0.01f);
    (void)AreAudioStreamsSilent(work, 1e-10f);
    (void)GetAudioStreamsTailLength(stereo, 1e-10f);
    (void)AudioStreamsEqual(stereo, separate, -1);
    (void)AudioStreamsOverlap(stereo.GetAt(0), stereo.GetAt(1));
    int64_t length = 0;
    (void)GetInterleavedBuffer(stereo, &length);
    (void)GetInterleavedOffset(stereo, 1);
    // The order matters: with clearing deferred, marking the stream silent leaves its samples
    // alone, and the GetData call after it is the first reader, which makes the clearing happen
    // inside the counted span.
    work.GetVector()[0].SetClearDeferred(true);
    work.GetAt(0).SetSilent(true);
    (void)work.GetAt(0).GetData();
    // Shortening from 256 to 128 samples has to get by with the storage the stream already has.
    work.GetVector()[1].SetSamplesCount(kSamples / 2, false);
    EXPECT_EQ(counter.Stop(), 0);
    // The two channels of 256 samples were recognised as one interleaved buffer of 512 floats.
    EXPECT_EQ(length, 2 * kSamples);
}

TEST(FilterPropertiesVariationsNoAllocationTest, BlocksAllocateNothingAfterReserve)
{
    const Testing::CFakeFilterInputs inputs({0.0, 0.0, 0.0}, 2, 2, 1, 1);
    CFilterPropertiesVariations variations;
    variations.Initialize(inputs, 2);
    variations.Commit(true);
    // One limit for each of the three parameters, a zero among them; the same values serve as both
    // limit arguments of ComputeVariations.
    const double limits[] = {0.001, 0.0, 0.5};
    const CParamsValues rise(3, limits);
    const CParamsValues fall(3, limits);
    // Fetched from string 0 before counting and set into string 1 in every block, so the loop
    // passes on an existing item and creates no text of its own.
    const auto text = Core::RefCountItemPtr<const char*>(
        variations.GetCurrent().GetStringsValues().GetAt(0));

    CAllocationCounter counter;
    for (int block = 0; block < 4; ++block)
    {
        // The targets alternate between 1.0 and -1.0, so every block asks all three parameters for
        // a value other than the one requested before.
        for (int index = 0; index < 3; ++index)
            SetNextParam(variations, index, block % 2 == 0 ? 1.0 : -1.0);
        CFilterProperties& next = variations.GetNextSet();
        next.GetStringsValues().SetAt(1, text.GetItem());
        next.GetDirty(kInputKindStrings).GetAt(1).SetDirty();
        (void)variations.ComputeVariations(128, &rise, &fall);
        variations.TrimVariations(kInputKindStrings);
        // True in blocks 0 and 2, false in 1 and 3, so both ways of committing are counted.
        variations.Commit(block % 2 == 0);
    }
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(BaseCoreDSPFilterNoAllocationTest, BlocksAllocateNothingAfterInitialize)
{
    constexpr int kBlock = 256;
    Testing::CGainTestFilter filter(2, 2, 3);
    filter.SetTail(1000);
    CFilterInitConfig config;
    config.maxBlockSize = kBlock;
    filter.Initialize(48000.0, config);
    CBlockFixture host(kBlock);
    host.FeedVariations(filter);

    CAllocationCounter counter;
    for (int block = 0; block < 4; ++block)
    {
        // The order within a block: request the value, compute the variations, process, commit.
        // The context points at these same variations, so Process reads what was just computed,
        // and Commit has to wait until it has returned.
        SetNextParam(host.variations, 0, block % 2 == 0 ? 0.25 : 1.5);
        (void)host.variations.ComputeVariations(kBlock);
        filter.Process(host.context);
        host.variations.Commit(true);
        filter.DispatchOutputUpdate();
    }
    // Computed while the tail plays out, then asleep.
    for (int block = 0; block < 6; ++block)
        (void)filter.ProcessSilence(host.context);
    filter.Reset();
    EXPECT_EQ(counter.Stop(), 0);
    // The tail of 1000 samples takes four blocks of 256 (1024 samples) to play out, which leaves 6
    // - 4 = 2 blocks asleep. The count is read after Reset and so has to survive it.
    EXPECT_EQ(filter.silenceCalls, 2);
}

// Fades, bypassed blocks and a filter latency that grows after Initialize, within the second
// the dry lines were sized for and beyond it.
TEST(FilterBypassManagerNoAllocationTest, FadesBypassedBlocksAndLatencyChangesAllocateNothing)
{
    constexpr int kBlock = 128;
    Testing::CGainTestFilter filter;
    filter.SetLatency(64);
    filter.SetTail(200);
    CFilterInitConfig config;
    config.maxBlockSize = kBlock;
    filter.Initialize(48000.0, config);
    CFilterBypassManager manager;
    manager.SetFadeTime(5.0);
    manager.Initialize(&filter, 48000.0, kBlock);
    CBlockFixture host(kBlock);
    CProcessContext& context = host.context;
    // One block runs uncounted, so the counted steps begin with a manager that has already
    // processed audio.
    manager.Process(context);

    // At 48000 Hz the latencies up to 48000 fit within one second, and 200000 is far beyond it.
    // The last step goes back to 64 and ends bypassed, which is what the two final expectations
    // check.
    const struct
    {
        bool bypassed;
        int32_t latency;
    } kSteps[] = {{true, 64},    {false, 64},    {true, 64},     {false, 700},
                  {true, 20000}, {false, 48000}, {true, 200000}, {true, 64}};
    CAllocationCounter counter;
    for (const auto& step : kSteps)
    {
        // The manager isn't told of the new latency; it has to find it through the filter it was
        // initialised with.
        filter.SetLatency(step.latency);
        manager.SetBypass(step.bypassed);
        for (int block = 0; block < 4; ++block)
        {
            // Three blocks of 128 and one of 64, each followed by a silent block of equal length:
            // 2 x (3 x 128 + 64) = 896 samples for each step.
            context.samplesCount = block == 3 ? kBlock / 2 : kBlock;
            manager.Process(context);
            (void)manager.ProcessSilence(context);
        }
    }
    EXPECT_EQ(counter.Stop(), 0);
    EXPECT_TRUE(manager.IsBypassed());
    // Even while bypassed, the manager reports the latency of its filter, set to 64 by the last
    // step.
    EXPECT_EQ(manager.GetLatency(), 64);
}

TEST(FilterChainNoAllocationTest, BlocksWithRampsSwitchesAndSilenceAllocateNothing)
{
    constexpr int kBlock = 128;
    CFilterChain chain(2);
    auto* first = new Testing::CGainTestFilter(2, 2, 3);
    first->SetTail(300);
    chain.AddFilter(first);
    chain.AddLastFilterMappings("First ", nullptr);
    chain.AddFilter(new Testing::CGainTestFilter(1, 1, 3, false));
    chain.AddLastFilterMappings(nullptr, nullptr);
    // The returned index addresses the switch among the chain's own parameters, so the loop can
    // set it through the same variations as the gain.
    const int32_t switchIndex = chain.AddLastFilterBypassParam("Second", true, nullptr);
    chain.SetBypassFadeTime(1.0);
    CFilterInitConfig config;
    config.maxBlockSize = kBlock;
    config.applyDefaults = true;
    chain.Initialize(48000.0, config);
    CBlockFixture host(kBlock);
    host.FeedVariations(chain);
    CFilterPropertiesVariations& variations = host.variations;
    CProcessContext& context = host.context;

    CAllocationCounter counter;
    for (int block = 0; block < 6; ++block)
    {
        SetNextParam(variations, 0, block % 2 == 0 ? 0.25 : 1.5);
        // The switch changes value at block 3, so the counted blocks contain a change of bypass
        // while the gain is still ramping.
        SetNextParam(variations, switchIndex, block < 3 ? 0.0 : 1.0);
        (void)variations.ComputeVariations(kBlock);
        // The chain receives the next set before Process and before Commit, while the new values
        // and their dirty marks are still in it.
        chain.UpdateInputs(variations.GetNext());
        context.samplesCount = block == 5 ? kBlock / 2 : kBlock;
        chain.Process(context);
        variations.Commit(true);
        chain.DispatchOutputUpdate();
        (void)chain.GetLatency();
    }
    // No variations are computed for the silent blocks, so the context must not go on offering
    // those of the last block.
    context.inputChanges = nullptr;
    for (int block = 0; block < 4; ++block)
        (void)chain.ProcessSilence(context);
    chain.Reset();
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(FilterParallelizerNoAllocationTest, BranchBlocksOnTheWorkerPoolAllocateNothing)
{
    constexpr int kBlock = 128;
    System::CWorkerThreadsPool pool(3, System::kBackgroundPoolPriority, nullptr);
    for (bool withSumming : {false, true})
    {
        SCOPED_TRACE(withSumming);
        CMultiCoreFilterParallelizer group(6, &pool);
        // Every block on the pool, the short ones included.
        group.SetMinParallelBlockSamples(0);
        for (int branch = 0; branch < 4; ++branch)
        {
            auto* filter = new Testing::CGainTestFilter(2, 2, 3);
            // Latencies of 0, 40, 80 and 120 samples: to line up with the slowest branch, the
            // others need delays of 120, 80 and 40, so alignment is part of every counted block.
            filter->SetLatency(branch * 40);
            filter->SetTail(200);
            group.AddFilter(filter);
            group.AddLastFilterMappings(branch == 0 ? "A " : nullptr, nullptr);
        }
        // Added before the summing filter, while branch 3 is still the last one, so the switch
        // belongs to that branch in both passes.
        const int32_t switchIndex = group.AddLastFilterBypassParam("Last", true, nullptr);
        if (withSumming)
            group.AddSummingFilter(new Testing::CSummingTestFilter(2, 2), true);
        group.SetBypassFadeTime(1.0);
        CFilterInitConfig config;
        config.maxBlockSize = kBlock;
        config.applyDefaults = true;
        group.Initialize(48000.0, config);
        // Comes after Initialize, since the tasks to be ordered don't exist earlier. The summing
        // filter is added behind the branches, so indices 0 and 3 mean the same branches with and
        // without it.
        ASSERT_TRUE(group.AddBranchDependency(0, 3));
        CBlockFixture host(kBlock);
        host.FeedVariations(group);
        CFilterPropertiesVariations& variations = host.variations;
        CProcessContext& context = host.context;
        group.Process(context);

        CAllocationCounter counter;
        for (int block = 0; block < 8; ++block)
        {
            SetNextParam(variations, 0, block % 2 == 0 ? 0.25 : 1.5);
            SetNextParam(variations, switchIndex, block < 4 ? 0.0 : 1.0);
            (void)variations.ComputeVariations(kBlock);
            // The special cases fall in separate blocks: the switch changes at block 4, block 5
            // runs with multi-core off, block 6 has two active branches and block 7 half the
            // length.
            group.SetMultiCoreEnabled(block != 5);
            group.SetActiveBranchCount(block == 6 ? 2 : 4);
            context.samplesCount = block == 7 ? kBlock / 2 : kBlock;
            group.Process(context);
            variations.Commit(true);
            group.DispatchOutputUpdate();
            (void)group.GetLatency();
        }
        context.inputs = nullptr;
        context.inputChanges = nullptr;
        for (int block = 0; block < 6; ++block)
            (void)group.ProcessSilence(context);
        group.Reset();
        EXPECT_EQ(counter.Stop(), 0);
    }
}

// A branch's latency that rises far past the alignment rings' minimum and falls again: the
// rings were sized at Initialize, so neither the sequential nor the multi-core group allocates.
TEST(FilterParallelizerNoAllocationTest, BranchLatencyChangesAllocateNothing)
{
    constexpr int kBlock = 64;
    System::CWorkerThreadsPool pool(2, System::kBackgroundPoolPriority, nullptr);
    for (bool isMultiCore : {false, true})
    {
        SCOPED_TRACE(isMultiCore);
        CMultiCoreFilterParallelizer group(3, &pool);
        group.SetMultiCoreEnabled(isMultiCore);
        auto* slow = new Testing::CGainTestFilter(2, 2, 3);
        // The raw pointer is kept so that the loop can change this branch's latency while the
        // group is in use.
        group.AddFilter(slow);
        group.AddLastFilterMappings("Slow ", nullptr);
        group.AddFilter(new Testing::CGainTestFilter(2, 2, 3));
        group.AddLastFilterMappings(nullptr, nullptr);
        CFilterInitConfig config;
        config.maxBlockSize = kBlock;
        config.applyDefaults = true;
        group.Initialize(48000.0, config);
        CBlockFixture host(kBlock);
        group.Process(host.context);

        CAllocationCounter counter;
        for (int32_t latency : {600, 5000, 100, 48000, 90000, 0, 3000})
        {
            slow->SetLatency(latency);
            // The group reads its branches' latencies anew after an input change.
            group.OnInputsUpdated(host.variations.GetCurrent());
            for (int block = 0; block < 3; ++block)
                group.Process(host.context);
            (void)group.ProcessSilence(host.context);
        }
        EXPECT_EQ(counter.Stop(), 0);
        // The other branch has no latency set, so the group reports that of the slow one, 3000
        // from the last round.
        EXPECT_EQ(group.GetLatency(), 3000);
    }
}

// The audio side of the background exchange: blocks with MIDI, input changes, reset requests
// and swaps whose replaced objects go to the worker, while a real worker takes everything.
TEST(BackgroundProcessingStateNoAllocationTest, AudioThreadNeitherAllocatesNorFrees)
{
    constexpr int kBlock = 64;
    constexpr int kBlocks = 12;
    constexpr int kWaitMs = 10000;
    struct CLoadedData
    {
        std::vector<float> samples = std::vector<float>(256, 0.5f);
        std::thread::id deletedOn;
    };
    struct CWorker
    {
        // Runs on the pool's thread. Signalling comes last, so a test thread that gets past its
        // wait knows that the pending items of this run, deletions included, are finished.
        void Run()
        {
            state.AcquireSamples(0);
            state.ReleaseWorkerValues();
            state.FlushTarget();
            state.RunPendingItems();
            done.Set();
        }
        CBackgroundProcessingState& state;
        System::CEvent done{false};
    };
    // Static, so the deleter can reach it without a capture; it therefore outlives a run of the
    // test and is cleared first. At most one entry is added per block, so the reserved space
    // suffices.
    static std::vector<std::thread::id> deletedOn;
    deletedOn.clear();
    deletedOn.reserve(kBlocks);
    const auto deleteData = [](void* data) {
        deletedOn.push_back(std::this_thread::get_id());
        delete static_cast<CLoadedData*>(data);
    };

    System::CWorkerThreadsPool pool(1, System::kBackgroundPoolPriority, nullptr);
    Testing::CFakeFilterInputs filterInputs({0.0, 0.0}, 1, 0, 0, 0);
    CFilterProperties source;
    source.ResizeFor(filterInputs);
    // All strings and replacement objects, one of each per block, exist before the loop; the
    // measured part only hands over pointers.
    std::vector<Core::RefCountItemPtr<const char*>> texts;
    std::vector<std::unique_ptr<CLoadedData>> replacements;
    for (int block = 0; block < kBlocks; ++block)
    {
        texts.push_back(Core::RefCountItemPtr<const char*>::Adopt(
            Core::MTRefCountString::Create("text")));
        replacements.push_back(std::make_unique<CLoadedData>());
    }
    auto current = std::make_unique<CLoadedData>();
    CDynamicAudioStreams inputs;
    Testing::FillStreams(inputs, 2, kBlock, 0.25f);
    CoreUtilities::TDynamicCollection<MIDI::CMIDIEvent, MIDI::IConstMIDIEvent,
                                      Containers::IConstVector<MIDI::IConstMIDIEvent>>
        events(2);
    CProcessContext context;
    context.inputs = &inputs;
    context.samplesCount = kBlock;
    context.midiInput = &events;
    {
        // The worker refers to the state and the command points to the worker, so they are
        // declared in this order and destroyed in reverse.
        CBackgroundProcessingState state;
        CWorker worker{state};
        Core::TCommand<CWorker> command(&worker, &CWorker::Run);
        state.Setup(2, kBlock, 8);
        state.PropagateInfo(filterInputs);
        state.ReserveEvents(8);
        state.ReserveItems(2);
        state.EnsureWorker(&command, &pool);
        ASSERT_NE(state.GetWorker(), nullptr);

        // Counts this thread alone, because the worker is expected to free the replaced objects.
        // It runs only from Start to Stop, which leaves out the wait and the assertions.
        CThreadAllocationCounter audioThread;
        int swapped = 0;
        for (int block = 0; block < kBlocks; ++block)
        {
            // Cleared before Trigger, so that the wait below answers for this block's run and not
            // for an earlier one.
            worker.done.Reset();
            audioThread.Start();
            (void)state.PushBlock(context);
            source.GetParamsValues().SetAt(0, block);
            source.GetDirty(kInputKindParams).GetAt(0).SetDirty();
            source.GetStringsValues().SetAt(0, texts[static_cast<size_t>(block)].GetItem());
            source.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
            // The dirty marks are cleared only once the update was accepted. After a refusal they
            // stay set, and the next block offers the changes again with its newer values.
            if (state.UpdateInputs(source))
                source.ClearDirty();
            // True in blocks 1, 5 and 9, so three of the twelve blocks also request a reset.
            if (block % 4 == 1)
                (void)state.RequestReset();
            (void)state.HasPendingChanges();
            // The audio side doesn't wait for the lock: if it is taken, the swap is skipped for
            // this block and the replacement stays in its slot.
            if (state.GetCallsLock().TryLock())
            {
                // Released before the assignment, since a unique_ptr that still owned the old
                // object would delete it right here, which is a free on the audio thread.
                CLoadedData* replaced = current.release();
                current = std::move(replacements[static_cast<size_t>(block)]);
                if (state.EnqueueItem(replaced, deleteData))
                    ++swapped;
                state.GetCallsLock().Unlock();
            }
            state.GetWorker()->Trigger();
            audioThread.Stop();
            ASSERT_TRUE(worker.done.Wait(kWaitMs));
        }
        // Done before deletedOn is read, so no run can still be adding to it.
        state.ReleaseWorker();

        EXPECT_EQ(audioThread.GetAllocationsCount(), 0);
        EXPECT_EQ(audioThread.GetFreesCount(), 0);
        // One deletion for each item the queue accepted. The object still held by current isn't
        // among them, as its unique_ptr frees it later without this deleter.
        ASSERT_EQ(deletedOn.size(), static_cast<size_t>(swapped));
        for (const std::thread::id& thread : deletedOn)
            EXPECT_NE(thread, std::this_thread::get_id());
    }
}

} // namespace
} // namespace Mirren::Audio::DSP
