// The VST2 processor's audio path under load: no allocation in a block that hands MIDI both ways
// and splits, and effect events from another thread while blocks run.
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"
#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using Mirren::Audio::DSP::CFilterInitConfig;
using Mirren::Audio::MIDI::CBufferMIDITarget;
using Mirren::Audio::VSTHost::CVSTAudioProcessor;
using Mirren::Audio::VSTHost::Testing::CTestBlock;
using Mirren::Audio::VSTHost::Testing::CTestEffectModule;
using Mirren::Audio::VSTHost::Testing::CTestEvents;
using Mirren::Audio::VSTHost::Testing::STestNoteList;

// Counts allocations over four rounds of event hand-over, processing and bypass switching. The
// script is set before Load, so the latency of 32 samples is known when the processor sets up its
// bypass.
TEST(VSTAudioProcessorThreadsTest, ABlockAllocatesNothing)
{
    CTestEffectModule module;
    module.record->script.echoesEvents = true;
    module.record->script.sendsNoteInProcess = true;
    module.record->script.asksTimeInProcess = true;
    module.record->script.initialDelay = 32;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    CVSTAudioProcessor& processor = adapter->GetProcessor();
    processor.Initialize(48000.0, CFilterInitConfig{});
    // A mono source, a strided output and a split block all go through the scratch memory.
    CTestBlock block(1, 2, 2048);
    // With a stride of 2, the 2048 samples take every second float, hence 4096 floats.
    float strided[4096] = {};
    Mirren::Audio::DSP::CAudioStream stridedStream(strided, 2048, 0, 2);
    Mirren::Audio::DSP::CAudioStream outputs[2] = {block.outputStreams[0], stridedStream};
    Mirren::Audio::DSP::CAudioStreams outputStreams(2, outputs, false);
    block.context.outputs = &outputStreams;
    CTestEvents input;
    input.Add(3, 0.0, 0x90, 60, 100);
    CBufferMIDITarget output(64);
    // With growth forbidden, the output itself cannot add an allocation to the count; 64 places
    // are plenty for one round, as each starts with Clear.
    output.SetGrowthAllowed(false);
    block.context.midiInput = &input;
    block.context.midiOutput = &output;
    STestNoteList list(0x80, 60, 0, 0);
    // Run before the counter starts, so memory that only a first block needs is not counted.
    processor.Process(block.context);

    Mirren::Testing::CAllocationCounter counter;
    for (int round = 0; round < 4; ++round)
    {
        output.Clear();
        EXPECT_EQ(module.AskHost(audioMasterProcessEvents, 0, 0, &list), 1);
        processor.Process(block.context);
        // Takes effect in the following round: rounds 0 and 2 run the effect, 1 and 3 go through
        // the bypass. Both paths and the switch between them are thus inside the count.
        processor.SetBypass(round % 2 == 0);
    }
    EXPECT_EQ(counter.Stop(), 0);
    // The uncounted block alone makes two calls, as its 2048 samples are split at 1024. More than
    // 2 shows that the effect also ran while allocations were counted.
    EXPECT_GT(module.record->processCalls, 2);
}

// One thread sends 2000 events while the test's thread processes blocks; no event may be lost,
// doubled or refused.
TEST(VSTAudioProcessorThreadsTest, EffectEventsFromAnotherThreadWhileBlocksRun)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    CVSTAudioProcessor& processor = adapter->GetProcessor();
    processor.Initialize(48000.0, CFilterInitConfig{});
    constexpr int kSent = 2000;
    std::atomic<bool> started{false};
    std::atomic<int> accepted{0};
    std::thread sender(
        [&]
        {
            STestNoteList list(0x80, 60, 0, 0);
            started = true;
            for (int index = 0; index < kSent; ++index)
                accepted += static_cast<int>(module.AskHost(audioMasterProcessEvents, 0, 0, &list));
        });
    // Waits until the sender runs, so that the blocks do not all finish before the first event is
    // sent.
    while (!started)
        std::this_thread::yield();
    CTestBlock block(2, 2, 64);
    // Never cleared, so it gathers the events of all blocks, and has room for exactly the number
    // sent.
    CBufferMIDITarget output(kSent);
    output.SetGrowthAllowed(false);
    block.context.midiOutput = &output;
    int received = 0;
    for (int round = 0; round < 200; ++round)
        processor.Process(block.context);
    sender.join();
    // Once the sender has ended, one more block collects the events that came in after the last of
    // the 200.
    processor.Process(block.context);
    received = output.GetCount();
    EXPECT_EQ(received, accepted.load()) << "every accepted event arrives once";
    EXPECT_EQ(accepted.load(), kSent) << "a block with a MIDI output takes everything";
}

} // namespace
