// The four utility filters: mute, phase flip, MIDI thru and I/O bypass.
#include "Mirren/Audio/DSP/Filters/IOBypassFilter.h"
#include "Mirren/Audio/DSP/Filters/MIDIThruFilter.h"
#include "Mirren/Audio/DSP/Filters/MuteFilter.h"
#include "Mirren/Audio/DSP/Filters/PhaseFlipFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// The output streams decide the result: a block that covers them is flagged silent, while a
// shorter one has to write its zeros and leave the flag off.
TEST(MuteFilterTest, WholeBlockMarksSilentAndAPartialOneWritesZeros)
{
    CMuteFilter mute(2);
    CEffectTestDriver driver(mute);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 0.5f; });
    driver.Process(64);
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());
    EXPECT_TRUE(driver.GetOutputs().GetAt(1).IsSilent());

    // A block of 64 on streams of 128: 64 zeros, the rest kept, the streams audible.
    CDynamicAudioStreams& outputs = driver.GetOutputs();
    for (int channel = 0; channel < 2; ++channel)
    {
        // The longer streams are filled with 0.25, so that a zero can come from nothing but the
        // filter and an untouched sample is recognisable.
        outputs.GetVector()[channel].SetSamplesCount(128, false);
        float* data = outputs.GetVector()[channel].GetData();
        for (int sample = 0; sample < 128; ++sample)
            data[sample] = 0.25f;
    }
    CProcessContext context = driver.GetContext();
    // The filter is called directly, so it meets the streams as they were enlarged by hand.
    mute.Process(context);
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_FALSE(outputs.GetAt(channel).IsSilent());
        // Samples 63 and 64 lie on either side of the block end, where a count wrong by one would
        // show.
        EXPECT_EQ(outputs.GetAt(channel).GetData()[63], 0.0f);
        EXPECT_EQ(outputs.GetAt(channel).GetData()[64], 0.25f);
    }
    EXPECT_STREQ(mute.GetProductInfo()->GetName(), "Mute");
    EXPECT_EQ(mute.GetProcessInfo()->GetIOConfigurations().GetCount(), 2);
}

TEST(PhaseFlipFilterTest, FlipsTheSignBitOfEverySample)
{
    const struct
    {
        // Zero appears with both signs because negation must turn +0 into -0; a flip computed as 0
        // - x would give +0 for the third row.
        float input;
        float output;
    } kCases[] = {{0.5f, -0.5f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {-2.0f, 2.0f}};
    CPhaseFlipFilter flip(1);
    CEffectTestDriver driver(flip);
    driver.Initialize();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.input);
        driver.SetInputSignal([&c](int, int) { return c.input; });
        driver.Process(4);
        // The bits are compared because -0.0f == 0.0f holds for floats and would hide a wrong sign
        // on zero.
        EXPECT_EQ(std::bit_cast<uint32_t>(driver.Output(0, 3)), std::bit_cast<uint32_t>(c.output));
    }
    EXPECT_STREQ(flip.GetProductInfo()->GetName(), "Phase Flip");
}

TEST(PhaseFlipFilterTest, SilentInputStaysSilent)
{
    CPhaseFlipFilter flip(1);
    CEffectTestDriver driver(flip);
    driver.Initialize();
    driver.Process(16);
    // The first block sets the streams up as audible; the flag is then set by hand and the filter
    // called directly, so the silent mark is what it sees.
    driver.GetInputs().GetAt(0).SetSilent(true);
    CProcessContext context = driver.GetContext();
    flip.Process(context);
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());
}

TEST(PhaseFlipFilterTest, OneInputOntoTwoOutputs)
{
    CPhaseFlipFilter flip(2);
    CEffectTestDriver driver(flip);
    driver.Initialize(1, 2);
    // The values start at 1 and differ at each sample, so a dropped sign or a shifted position
    // cannot go unnoticed.
    driver.SetInputSignal([](int, int sample) { return sample + 1.0f; });
    driver.Process(8);
    for (int sample = 0; sample < 8; ++sample)
    {
        EXPECT_EQ(driver.Output(0, sample), -(sample + 1.0f));
        EXPECT_EQ(driver.Output(1, sample), -(sample + 1.0f));
    }
}

// Events as a block's MIDI input.
class CEvents : public virtual Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    // The events are default-constructed; these tests look at how many arrive, not at what they
    // contain.
    explicit CEvents(int count) : events(static_cast<size_t>(count)) {}
    [[nodiscard]] int GetCount() const override { return static_cast<int>(events.size()); }
    // The index is not checked and must lie in 0 to GetCount() - 1. The reference points into the
    // vector, so it lasts no longer than this object.
    [[nodiscard]] const MIDI::IConstMIDIEvent& GetAt(int index) const override
    {
        return events[static_cast<size_t>(index)];
    }

private:
    std::vector<MIDI::CMIDIEvent> events;
};

// Counts the calls it receives and the events in them.
class CCountingTarget : public MIDI::IMIDITarget
{
public:
    // An event delivered singly costs one call, so three events sent one by one would count 3
    // calls where the test expects 1.
    bool ReceiveEvent(const MIDI::IConstMIDIEvent&) noexcept override
    {
        ++calls;
        ++events;
        return true;
    }
    // An empty list still adds a call, which lets the test tell an empty hand-over from none at
    // all.
    bool
    ReceiveEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& received) noexcept override
    {
        ++calls;
        events += received.GetCount();
        return true;
    }

    // Both counts only grow, so a test that needs fresh numbers makes a new target.
    int calls = 0;
    int events = 0;
};

TEST(MIDIThruFilterTest, HandsTheWholeInputOverInOneCall)
{
    const struct
    {
        int events;
        bool bypassed;
        int expectedCalls;
        int expectedEvents;
    } kCases[] = {
        {3, false, 1, 3}, {3, true, 0, 0}, {0, false, 1, 0}, // an empty input is handed over too
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.events << " bypassed " << c.bypassed);
        CMIDIThruFilter thru;
        CEffectTestDriver driver(thru);
        driver.Initialize();
        thru.SetStateFlag(c.bypassed);
        const CEvents events(c.events);
        CCountingTarget target;
        // The context is written in place and keeps plain pointers, so the events and the target
        // must stay alive while the block runs.
        driver.GetContext().midiInput = &events;
        driver.GetContext().midiOutput = &target;
        driver.Process(32);
        EXPECT_EQ(target.calls, c.expectedCalls);
        EXPECT_EQ(target.events, c.expectedEvents);
    }
}

// On a silent block the pending events decide whether the filter runs. Without events it is
// skipped and the target hears nothing, unlike an audible block, which hands over even an empty
// list.
TEST(MIDIThruFilterTest, SilentBlockWithEventsIsProcessed)
{
    CMIDIThruFilter thru;
    CEffectTestDriver driver(thru);
    driver.Initialize();
    EXPECT_EQ(driver.GetOutputsCount(), 0);
    CCountingTarget target;
    driver.GetContext().midiOutput = &target;

    const CEvents none(0);
    driver.GetContext().midiInput = &none;
    EXPECT_FALSE(thru.IsProcessingRequired(driver.GetContext()));
    // The result tells whether the silent block was processed: false with no events, true further
    // down with two.
    EXPECT_FALSE(driver.ProcessSilence(32));
    EXPECT_EQ(target.calls, 0);

    const CEvents pending(2);
    driver.GetContext().midiInput = &pending;
    EXPECT_TRUE(thru.IsProcessingRequired(driver.GetContext()));
    EXPECT_TRUE(driver.ProcessSilence(32));
    EXPECT_EQ(target.events, 2);

    EXPECT_TRUE(thru.IgnoresBypass(driver.GetContext()));
    EXPECT_EQ(thru.GetProductInfo()->GetCategory(), 2);
    EXPECT_STREQ(thru.GetProductInfo()->GetName(), "MIDI Thru");
    std::unique_ptr<IFilter> clone(thru.Clone());
    // The pointers themselves are compared: a clone refers to the same process information instead
    // of owning a copy.
    EXPECT_EQ(clone->GetProcessInfo(), thru.GetProcessInfo());
}

TEST(IOBypassFilterTest, FansOneInputOutToEveryOutputStream)
{
    CIOBypassFilter bypass(1, 2);
    CEffectTestDriver driver(bypass);
    driver.Initialize();
    driver.SetInputSignal([](int, int sample) { return sample + 0.5f; });
    driver.Process(8);
    // Given three outputs, all three receive input 0, even beside a stream it was not built for.
    driver.GetInputs().SetCount(2, false);
    driver.GetInputs().GetVector()[1].SetSamplesCount(8, false);
    // A marker in the second input: if outputs were paired with inputs, output 1 would show 9
    // instead of 7.5.
    driver.GetInputs().GetVector()[1].GetData()[7] = 9.0f;
    driver.GetOutputs().SetCount(3, false);
    driver.GetOutputs().GetVector()[2].SetSamplesCount(8, false);
    // The third stream is new, so its last sample is marked as unwritten to prove that the filter
    // fills it.
    driver.GetOutputs().GetVector()[2].GetData()[7] = CEffectTestDriver::kUnwritten;
    CProcessContext context = driver.GetContext();
    bypass.Process(context);
    for (int output = 0; output < 3; ++output)
        EXPECT_EQ(driver.Output(output, 7), 7.5f) << output;
    EXPECT_STREQ(bypass.GetProductInfo()->GetName(), "Bypass Filter");
}

TEST(IOBypassFilterTest, PassesChannelsPairwise)
{
    CIOBypassFilter bypass(2, 3);
    CEffectTestDriver driver(bypass);
    driver.Initialize();
    // Each channel carries its own constant, 1 or 2, so an output value names the input it came
    // from.
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    driver.Process(8);
    EXPECT_EQ(driver.Output(0, 7), 1.0f);
    EXPECT_EQ(driver.Output(1, 7), 2.0f);
    EXPECT_EQ(driver.Output(2, 7), 2.0f); // further outputs take the last input
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
