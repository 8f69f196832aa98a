/*
 * Checks the manager that sits between a host and a filter and decides, block by block, how much
 * of the filter and how much of the delayed dry input is heard. Bind initialises the filter and
 * hands it to the manager, SetBypass asks for a switch, and RunBlock sends blocks through and
 * returns the samples. The tests follow the switch from the fade, through the delay that matches
 * the filter's latency, to the tail, the MIDI and the idle filter. Many inputs encode channel and
 * time in their values, so an output sample shows where it came from.
 */
#include "Mirren/Audio/DSP/FilterBypassManager.h"

#include "GainTestFilter.h"
#include "StreamTestHelpers.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CGainTestFilter;
using Testing::FillStreams;
using Testing::SampleAt;

// At this rate 10 ms are 480 samples and 2 ms are 96, the fade lengths behind the block counts
// below.
constexpr double kFilterBypassManagerRate = 48000.0;
// Blocks given to a bound manager must not be longer than this.
constexpr int kMaxBlock = 128;

// A filter whose silent processing keeps adding a constant for its tail, as a reverb rings out.
class CTailTestFilter : public CGainTestFilter
{
public:
    // A power of two, so 1.0 + 0.25 is exact in single precision and the tests can compare for
    // equality.
    static constexpr float kTailValue = 0.25f;
    CTailTestFilter() { SetTail(100); }

protected:
    // The base runs first to keep its counters going. The tail value then replaces the output
    // instead of being added to it, since mixing with the dry signal is the manager's part.
    void ProcessBlock(const CProcessContext& context) noexcept override
    {
        CGainTestFilter::ProcessBlock(context);
        // Only a block whose inputs are all silent, with a threshold of 0, gets the tail; a block
        // with signal keeps the output of the base.
        if (context.outputs == nullptr || context.inputs == nullptr ||
            !AreAudioStreamsSilent(*context.inputs, 0.0f))
            return;
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
        {
            float* data = context.outputs->GetAt(channel).GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
                data[sample] = kTailValue;
        }
    }
};

// A manager bound to filter, initialised for the test rate and blocks up to kMaxBlock.
void Bind(CFilterBypassManager& manager, IFilter& filter, double fadeMs = 10.0)
{
    CFilterInitConfig config;
    config.maxBlockSize = kMaxBlock;
    // The filter is initialised first, because the manager sizes its delay lines from the filter's
    // latency at its own Initialize. The manager works through the pointer it is given, so the
    // tests declare the filter before the manager and it is destroyed after it.
    filter.Initialize(kFilterBypassManagerRate, config);
    manager.SetFadeTime(fadeMs);
    manager.Initialize(&filter, kFilterBypassManagerRate, kMaxBlock);
}

// Runs one block of inputs through the manager into fresh outputs of outputCount channels;
// returns the outputs' samples, channel after channel.
std::vector<std::vector<float>> RunBlock(CFilterBypassManager& manager,
                                         const CDynamicAudioStreams& inputs, int outputCount,
                                         int samples)
{
    CDynamicAudioStreams outputs;
    // The fill value of -9 does not occur in any test signal, so an output that nobody wrote is
    // easy to tell from silence.
    FillStreams(outputs, outputCount, samples, -9.0f);
    CProcessContext context{&inputs, &outputs, samples};
    manager.Process(context);
    std::vector<std::vector<float>> result(outputCount);
    for (int channel = 0; channel < outputCount; ++channel)
        for (int sample = 0; sample < samples; ++sample)
            result[channel].push_back(SampleAt(outputs.GetAt(channel), sample));
    return result;
}

// The step is one over the longer of fade time and latency in samples: 10 ms give 480, so a
// latency of 480 changes nothing, while 1000 lowers the step to 1/1000. Zero stands for no fade at
// all, for want of a time or of a rate.
TEST(FilterBypassManagerTest, FadeStepFollowsFadeTimeAndLatency)
{
    const struct
    {
        double rate;
        double ms;
        int latency;
        float step;
    } kCases[] = {
        {48000.0, 10.0, 0, 0.0020833332f},
        {48000.0, 10.0, 480, 0.0020833332f}, // 1/480 in single precision is larger
        {48000.0, 10.0, 1000, 0.001f},       // never faster than one latency length
        {48000.0, 0.0, 0, 0.0f},
        {0.0, 10.0, 0, 0.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.latency);
        // Compared for equality, so the last bit of the single-precision result counts.
        EXPECT_EQ(CFilterBypassManagerBase::ComputeFadeStep(c.rate, c.ms, c.latency), c.step);
    }
}

TEST(FilterBypassManagerTest, CrossfadeKeepsAPassThroughSignalConstant)
{
    CGainTestFilter filter;
    CFilterBypassManager manager;
    Bind(manager, filter);
    CDynamicAudioStreams inputs;
    FillStreams(inputs, 2, kMaxBlock, 1.0f);
    (void)RunBlock(manager, inputs, 2, kMaxBlock);

    // A block has already run, which is what makes this switch a fade; before the first block it
    // would take effect at once.
    manager.SetBypass(true);
    EXPECT_TRUE(manager.IsFading());
    EXPECT_TRUE(filter.IsBypassed());
    int fadedSamples = 0;
    // The limit of ten blocks ends the loop if the fade should fail to finish.
    while (manager.IsFading() && fadedSamples < 10 * kMaxBlock)
    {
        // Filter and dry path both give 1.0 here, so the sum stays at 1.0 only if the two weights
        // add up to 1 at each sample and both paths are aligned in time.
        for (const auto& channel : RunBlock(manager, inputs, 2, kMaxBlock))
            for (float sample : channel)
                ASSERT_NEAR(sample, 1.0f, 1e-5f);
        fadedSamples += kMaxBlock;
    }
    // 10 ms at 48 kHz: the gain reaches 0 within the fourth block of 128 (480 samples).
    EXPECT_EQ(fadedSamples, 4 * kMaxBlock);
    // The gain stops at exactly 0: the 512 steps of four blocks would otherwise carry it about
    // 0.067 below.
    EXPECT_EQ(manager.GetGain(), 0.0f);
    EXPECT_TRUE(manager.IsFullyBypassed());
}

// The level goes from 0.25 to 1.0. With a step of about 0.00208, each sample may move by 0.75 *
// 0.00208, roughly 0.0016, well inside the limit of 0.01.
TEST(FilterBypassManagerTest, CrossfadeToAnAttenuatingFilterHasNoStep)
{
    CGainTestFilter filter;
    CFilterBypassManager manager;
    Bind(manager, filter);
    filter.gain = 0.25;
    CDynamicAudioStreams inputs;
    FillStreams(inputs, 2, kMaxBlock, 1.0f);
    (void)RunBlock(manager, inputs, 2, kMaxBlock);
    manager.SetBypass(true);
    // Starts from the level of the settled, active filter, so a jump on the very first faded
    // sample is caught too.
    float previous = 0.25f;
    // Five blocks make 640 samples, more than the 480 of the fade, so the last sample is pure dry
    // signal.
    for (int block = 0; block < 5; ++block)
    {
        const auto outputs = RunBlock(manager, inputs, 2, kMaxBlock);
        for (float sample : outputs[0])
        {
            // Each sample moves by a fraction of the level difference, never jumps.
            EXPECT_LE(std::abs(sample - previous), 0.01f);
            previous = sample;
        }
    }
    EXPECT_FLOAT_EQ(previous, 1.0f);
}

TEST(FilterBypassManagerTest, SwitchingBackMidFadeReversesFromTheCurrentGain)
{
    CGainTestFilter filter;
    CFilterBypassManager manager;
    Bind(manager, filter);
    CDynamicAudioStreams inputs;
    FillStreams(inputs, 2, kMaxBlock, 1.0f);
    (void)RunBlock(manager, inputs, 2, kMaxBlock);
    manager.SetBypass(true);
    (void)RunBlock(manager, inputs, 2, kMaxBlock);
    const float reached = manager.GetGain();
    // After 128 steps the gain is about 1 - 0.267 = 0.733.
    EXPECT_NEAR(reached, 1.0f - kMaxBlock * 0.0020833332f, 1e-4f);

    manager.SetBypass(false);
    EXPECT_TRUE(manager.IsFading());
    EXPECT_GT(manager.GetStep(), 0.0f);
    // The switch turns the step around but leaves the gain where it is; starting again from 0 or 1
    // would be heard as a click.
    EXPECT_EQ(manager.GetGain(), reached);
    (void)RunBlock(manager, inputs, 2, kMaxBlock);
    // Going back takes only as long as the way out did, 128 steps, so a single block completes it.
    EXPECT_FALSE(manager.IsFading());
    EXPECT_EQ(manager.GetGain(), 1.0f);
    EXPECT_FALSE(manager.IsBypassed());
}

// The two passes differ in their reason: with 10 ms the switch comes before any block, with 0 ms
// it comes after a block but has no time to fade.
TEST(FilterBypassManagerTest, SwitchBeforeTheFirstBlockOrWithoutFadeTimeIsImmediate)
{
    for (double fadeMs : {10.0, 0.0})
    {
        SCOPED_TRACE(fadeMs);
        CGainTestFilter filter;
        filter.gain = 0.5;
        CFilterBypassManager manager;
        Bind(manager, filter, fadeMs);
        CDynamicAudioStreams inputs;
        FillStreams(inputs, 2, kMaxBlock, 1.0f);
        if (fadeMs == 0.0)
            (void)RunBlock(manager, inputs, 2, kMaxBlock);
        manager.SetBypass(true);
        EXPECT_FALSE(manager.IsFading());
        // The filter would give 0.5, so a 1.0 on the very first sample proves that no part of it
        // is mixed in.
        EXPECT_EQ(RunBlock(manager, inputs, 2, kMaxBlock)[1][0], 1.0f);
    }
}

// The delay heard is the latency, limited to the larger of 48000 and the latency at set-up: 60000
// is cut to 48000, but 50000 known from the start is kept.
TEST(FilterBypassManagerTest, BypassedOutputIsTheInputDelayedByTheLatency)
{
    // The lines are sized at Initialize for one second at the rate (48000 samples) or the
    // latency then, whichever is longer; a latency that grows later is followed up to that.
    const struct
    {
        const char* name;
        int latencyAtSetup;
        int latency;
        int delay;
    } kCases[] = {
        {"latency at set-up", 64, 64, 64},
        {"grown after set-up", 0, 3000, 3000},
        {"grown beyond one second", 0, 60000, 48000},
        {"longer than a second at set-up", 50000, 50000, 50000},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CGainTestFilter filter;
        filter.SetLatency(c.latencyAtSetup);
        CFilterBypassManager manager;
        Bind(manager, filter);
        manager.SetBypass(true);
        filter.SetLatency(c.latency);
        int time = 0;
        // Runs 200 samples past the delay, so that both the leading zeros and the delayed signal
        // are checked.
        for (int block = 0; time < c.delay + 200; ++block)
        {
            // Uneven block lengths make the delay lines wrap at changing places within a block.
            const int samples = std::vector<int>{32, 32, 48, 17, 64, 128}[block % 6];
            CDynamicAudioStreams inputs;
            // Sample t of channel c holds (c + 1) * (t + 1). These whole numbers stay small enough
            // to be exact in single precision, so equality can be tested.
            FillStreams(inputs, 2, samples, [time](int channel, int sample)
                        { return (channel + 1) * (time + sample + 1.0f); });
            const auto outputs = RunBlock(manager, inputs, 2, samples);
            for (int sample = 0; sample < samples; ++sample)
            {
                // With a delay of 64, the output at time 70 comes from input 6 and must be 7. A
                // negative source lies before the first input and reads as 0.
                const int source = time + sample - c.delay;
                const float expected = source < 0 ? 0.0f : source + 1.0f;
                ASSERT_EQ(outputs[0][sample], expected) << time + sample;
                ASSERT_EQ(outputs[1][sample], 2.0f * expected) << time + sample;
            }
            time += samples;
        }
        // The manager reports the latency the filter states, 60000 in the third case, and not the
        // shorter delay it can provide.
        EXPECT_EQ(manager.GetLatency(), c.latency);
    }
}

TEST(FilterBypassManagerTest, BypassedOutputFollowsALiveLatencyFromTheNextBlock)
{
    // A live latency moves without a latency revision: every block must ask it again.
    class CLiveGainTestFilter : public CGainTestFilter
    {
    public:
        // Tells the manager to ask GetLiveLatency rather than rely on the latency it already
        // knows.
        CLiveGainTestFilter() { SetLiveLatency(true); }
        [[nodiscard]] int32_t GetLiveLatency() const noexcept override { return liveLatency; }

        int32_t liveLatency = 0;
    };
    CLiveGainTestFilter filter;
    CFilterBypassManager manager;
    Bind(manager, filter, 0.0);
    manager.SetBypass(true);
    int time = 0;
    // A new latency holds from the first sample of its block. At time 64 the step from 10 to 20
    // goes back to input 44 after input 53 was just played; at time 128 the step from 20 to 7
    // jumps ahead to input 121.
    for (const int32_t latency : {10, 10, 20, 20, 7, 30})
    {
        SCOPED_TRACE(time);
        filter.liveLatency = latency;
        constexpr int kBlock = 32;
        CDynamicAudioStreams inputs;
        FillStreams(inputs, 2, kBlock,
                    [time](int channel, int sample)
                    { return (channel + 1) * (time + sample + 1.0f); });
        const auto outputs = RunBlock(manager, inputs, 2, kBlock);
        EXPECT_EQ(manager.GetLatency(), latency);
        for (int sample = 0; sample < kBlock; ++sample)
        {
            const int source = time + sample - latency;
            const float expected = source < 0 ? 0.0f : source + 1.0f;
            ASSERT_EQ(outputs[0][sample], expected) << time + sample;
            ASSERT_EQ(outputs[1][sample], 2.0f * expected) << time + sample;
        }
        time += kBlock;
    }
}

TEST(FilterBypassManagerTest, ActiveBlocksWithLatencyFeedTheDryDelayForALaterBypass)
{
    // An active, settled filter without latency skips the dry path; with latency, its blocks
    // still feed the delay lines, so that a switch to bypass plays the input of the blocks
    // before it, delayed, at once. Also when the latency appears between active blocks.
    constexpr int kLatency = 40;
    for (const bool latencyAtSetup : {true, false})
    {
        SCOPED_TRACE(latencyAtSetup ? "latency at set-up" : "latency after the first blocks");
        CGainTestFilter filter;
        filter.SetLatency(latencyAtSetup ? kLatency : 0);
        CFilterBypassManager manager;
        // Without fade time the switch is immediate.
        Bind(manager, filter, 0.0);
        int time = 0;
        for (int block = 0; block < 8; ++block)
        {
            // Changes nothing in the first pass, where the latency is 40 from the start; in the
            // second pass it appears here, at time 49.
            if (block == 2)
                filter.SetLatency(kLatency);
            // Block 5 starts at time 193, so its first output is input 153, which came in while
            // the filter was still active. Lines fed only during bypass would give zeros for the
            // first 40 samples.
            if (block == 5)
                manager.SetBypass(true);
            const int samples = std::vector<int>{32, 17, 48, 64}[block % 4];
            CDynamicAudioStreams inputs;
            FillStreams(inputs, 2, samples, [time](int channel, int sample)
                        { return (channel + 1) * (time + sample + 1.0f); });
            const auto outputs = RunBlock(manager, inputs, 2, samples);
            for (int sample = 0; block >= 5 && sample < samples; ++sample)
            {
                // There is no case for a source before time 0 because checking starts at 193, far
                // beyond the latency of 40.
                const float expected = time + sample - kLatency + 1.0f;
                ASSERT_EQ(outputs[0][sample], expected) << time + sample;
                ASSERT_EQ(outputs[1][sample], 2.0f * expected) << time + sample;
            }
            time += samples;
        }
    }
}

TEST(FilterBypassManagerTest, DryPathFitsTheFilterLayout)
{
    const struct
    {
        int filterInputs;
        int filterOutputs;
        std::vector<float> expected; // per output channel, for inputs 1, 2 on channels 0, 1
    } kCases[] = {
        {1, 2, {1.0f, 1.0f}}, // a mono input feeds every output
        {2, 1, {1.0f}},       // a mono output takes the left input
        {2, 2, {1.0f, 2.0f}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.filterInputs << " in " << c.filterOutputs << " out");
        CGainTestFilter filter(c.filterInputs, c.filterOutputs, 0, false);
        CFilterBypassManager manager;
        Bind(manager, filter);
        // No block has run yet, so the bypass is complete from the first sample and the output is
        // the dry path alone.
        manager.SetBypass(true);
        CDynamicAudioStreams inputs;
        FillStreams(inputs, c.filterInputs, 8, [](int channel, int) { return channel + 1.0f; });
        const auto outputs = RunBlock(manager, inputs, c.filterOutputs, 8);
        for (int channel = 0; channel < c.filterOutputs; ++channel)
            EXPECT_EQ(outputs[channel][7], c.expected[channel]) << channel;
    }
}

TEST(FilterBypassManagerTest, SilentDryPathOutputsNothing)
{
    CGainTestFilter filter;
    CFilterBypassManager manager;
    // The dry path is muted, so a bypass gives silence instead of the input. The zeros must be
    // written, as RunBlock fills the outputs with -9 beforehand.
    manager.SetSilentDryPath(true);
    Bind(manager, filter);
    manager.SetBypass(true);
    CDynamicAudioStreams inputs;
    FillStreams(inputs, 2, 16, 1.0f);
    const auto outputs = RunBlock(manager, inputs, 2, 16);
    EXPECT_EQ(outputs[0], std::vector<float>(16, 0.0f));
    EXPECT_TRUE(manager.IsFullyBypassed());
}

// With spillover the bypassed filter goes on being fed silence and its output is added to the dry
// signal. The silent samples before the three blocks are 0, 64 and 128; the third is past the tail
// of 100, so only the dry 1.0 remains.
TEST(FilterBypassManagerTest, SpilloverAddsTheTailUntilItHasPlayedOut)
{
    CTailTestFilter filter;
    filter.SetSpillover(true);
    CFilterBypassManager manager;
    Bind(manager, filter, 0.0);
    CDynamicAudioStreams inputs;
    FillStreams(inputs, 2, 64, 1.0f);
    (void)RunBlock(manager, inputs, 2, 64);
    manager.SetBypass(true);
    EXPECT_TRUE(manager.HasBypassSpillover());

    // The tail of 100 samples is computed over two blocks of 64, then the filter sleeps.
    const float kDryPlusTail = 1.0f + CTailTestFilter::kTailValue;
    EXPECT_EQ(RunBlock(manager, inputs, 2, 64)[0][5], kDryPlusTail);
    // The bypass does not count as complete while the tail can still be heard, even though there
    // is no fade.
    EXPECT_FALSE(manager.IsFullyBypassed());
    EXPECT_EQ(RunBlock(manager, inputs, 2, 64)[1][63], kDryPlusTail);
    EXPECT_EQ(RunBlock(manager, inputs, 2, 64)[0][0], 1.0f);
    EXPECT_TRUE(manager.IsFullyBypassed());
}

TEST(FilterBypassManagerTest, MIDIPassesAroundABypassedFilter)
{
    // An idle filter too: a block that carries MIDI goes through it as through any other.
    for (const bool idle : {false, true})
    {
        SCOPED_TRACE(idle);
        CGainTestFilter filter;
        filter.SetMIDIBypass(true);
        // Keeps the filter being called on silent input, so that the MIDI pointers and counts it
        // records come from this block.
        filter.SetAlwaysRequired(true);
        CFilterBypassManager manager;
        manager.SetIdleWhileBypassed(idle);
        Bind(manager, filter);
        manager.SetBypass(true);

        MIDI::CBufferMIDITarget source(4);
        MIDI::CMIDIEvent note;
        // A three-byte note-on for key 60 with velocity 100. It is sent twice, the second time at
        // 5.0, to check that times survive the way round the filter.
        note.SetMessage(3, 0x90, 60, 100);
        (void)source.ReceiveEvent(note);
        note.SetTime(5.0);
        (void)source.ReceiveEvent(note);
        (void)source.Seek(-1.0);
        MIDI::CBufferMIDITarget output(4);

        CDynamicAudioStreams inputs;
        CDynamicAudioStreams outputs;
        FillStreams(inputs, 2, 16, 1.0f);
        FillStreams(outputs, 2, 16, 0.0f);
        CProcessContext context{&inputs, &outputs, 16};
        context.midiInput = &source.GetEvents();
        context.midiOutput = &output;
        manager.Process(context);

        ASSERT_EQ(output.GetCount(), 2);
        EXPECT_EQ(output.GetEventAt(1).GetTime(), 5.0);
        // The bypassed filter gets an empty input and an output of its own, not null, so it
        // neither plays the events again nor mixes its own into the block's MIDI.
        EXPECT_EQ(filter.lastMIDIInputCount, 0);
        EXPECT_NE(filter.lastMIDIOutput, &output);
        EXPECT_NE(filter.lastMIDIOutput, nullptr);

        // Active again: the filter sees the block's MIDI itself.
        manager.SetBypass(false);
        // A block has run by now, so the switch back would fade. Ending the fade here makes the
        // filter fully active for the next block.
        manager.ResetFade();
        output.Clear();
        manager.Process(context);
        // The events no longer pass around the filter, and the test filter forwards none itself.
        EXPECT_EQ(output.GetCount(), 0);
        EXPECT_EQ(filter.lastMIDIInputCount, 2);
        EXPECT_EQ(filter.lastMIDIOutput, &output);
    }
}

TEST(FilterBypassManagerTest, IdleFilterIsLeftAloneOnceItsBypassHasSettled)
{
    // The same blocks through a manager told the filter is idle and through one that is not:
    // bypassed from the start, switched on (a fade), off again (a fade) and left there.
    constexpr int kBlock = 64;
    constexpr int kBlocks = 30;
    constexpr int kSwitchOn = 5;
    constexpr int kSwitchOff = 16;
    CGainTestFilter plainFilter;
    CGainTestFilter idleFilter;
    plainFilter.gain = 0.5;
    idleFilter.gain = 0.5;
    CFilterBypassManager plain;
    CFilterBypassManager idle;
    idle.SetIdleWhileBypassed(true);
    Bind(plain, plainFilter, 2.0);
    Bind(idle, idleFilter, 2.0);
    plain.SetBypass(true);
    idle.SetBypass(true);
    std::vector<int> idleCalls;
    for (int block = 0; block < kBlocks; ++block)
    {
        SCOPED_TRACE(block);
        if (block == kSwitchOn || block == kSwitchOff)
        {
            // Gives false at block 5 and true at block 16: blocks 0 to 4 are bypassed, 5 to 15
            // active, and 16 to 29 bypassed again.
            plain.SetBypass(block == kSwitchOff);
            idle.SetBypass(block == kSwitchOff);
        }
        CDynamicAudioStreams inputs;
        FillStreams(inputs, 2, kBlock,
                    [block](int channel, int sample)
                    {
                        // The sine runs on across blocks and the channels differ by an offset, so
                        // a dry path that is late or swaps channels in one manager breaks the
                        // equality.
                        return std::sin(0.01f * static_cast<float>(block * kBlock + sample)) +
                               0.1f * static_cast<float>(channel);
                    });
        // Counts both hooks, since an idle filter must receive neither signal blocks nor silent
        // ones.
        const int callsBefore = idleFilter.processBlockCalls + idleFilter.silenceCalls;
        EXPECT_EQ(RunBlock(plain, inputs, 2, kBlock), RunBlock(idle, inputs, 2, kBlock));
        idleCalls.push_back(idleFilter.processBlockCalls + idleFilter.silenceCalls - callsBefore);
    }
    // The fades (2 ms: two blocks) call the filter; the settled bypass never does, while the
    // plain manager keeps feeding it silence.
    const std::vector<int> calledWhileSettled(idleCalls.begin(), idleCalls.begin() + kSwitchOn);
    EXPECT_EQ(calledWhileSettled, std::vector<int>(kSwitchOn, 0));
    EXPECT_EQ(idleCalls[kSwitchOn], 1);
    EXPECT_EQ(idleCalls[kSwitchOff], 1);
    // The fade covers blocks 16 and 17, as 96 samples need two blocks of 64; by block 19 the
    // filter must be left alone.
    EXPECT_EQ(idleCalls[kSwitchOff + 3], 0);
    EXPECT_EQ(idleCalls.back(), 0);
    // Five blocks before the first switch and 30 - 16 - 2 = 12 after the second fade make at least
    // 17 silent calls.
    EXPECT_GE(plainFilter.silenceCalls, kSwitchOn + kBlocks - kSwitchOff - 2);
    EXPECT_TRUE(idle.IsFullyBypassed());
}

// Without a filter the manager writes nothing, so the fill value of -9 remains, and it reports
// that silence needs no computing.
TEST(FilterBypassManagerTest, UnboundManagerLeavesTheOutputs)
{
    CFilterBypassManager manager;
    CDynamicAudioStreams inputs;
    FillStreams(inputs, 2, 8, 1.0f);
    EXPECT_EQ(RunBlock(manager, inputs, 2, 8)[0][0], -9.0f);
    CProcessContext context;
    EXPECT_FALSE(manager.ProcessSilence(context));
}

} // namespace
} // namespace Mirren::Audio::DSP
