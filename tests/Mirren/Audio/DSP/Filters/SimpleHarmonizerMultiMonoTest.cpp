// The multi-channel harmonizer: each channel's intervals follow its own pitch, a silent channel
// keeps its interval, mode changes rescale without resetting, and the phases are left to the
// engine at the end of a block.
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizerMultiMono.h"

#include "Mirren/Audio/DSP/Filters/SimpleHarmonizer.h"
#include "tests/Mirren/Audio/DSP/Filters/PitchTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using namespace Harmonizer;
using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::RenderOutputs;
using Mirren::Testing::VoiceIncrement;

constexpr double kSimpleHarmonizerMultiMonoRate = CEffectTestDriver::kSampleRate;

double NoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Channel 0 plays note0, channel 1 note1; a note below 0 is silence.
std::function<float(int, int)> TwoNotes(int note0, int note1)
{
    return [=](int channel, int sample)
    {
        const int note = channel == 0 ? note0 : note1;
        if (note < 0)
            return 0.0f;
        return static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * NoteHz(note) * sample /
                                                 kSimpleHarmonizerMultiMonoRate));
    };
}

TEST(SimpleHarmonizerMultiMonoTest, EachChannelFollowsItsOwnPitch)
{
    CSimpleHarmonizerMultiMono harmonizer(2);
    CEffectTestDriver driver(harmonizer);
    driver.SetParam(kVoice1ShiftParam, 2.0); // "+3rd" in C
    driver.Initialize();
    (void)RenderOutputs(driver, 24000, TwoNotes(64, 65)); // E and F
    EXPECT_DOUBLE_EQ(harmonizer.GetVoices1()[0].voice.increment, VoiceIncrement(3.0));
    EXPECT_DOUBLE_EQ(harmonizer.GetVoices1()[1].voice.increment, VoiceIncrement(4.0));
    // Channel 1 falls silent and keeps its interval while channel 0 moves to A.
    (void)RenderOutputs(driver, 24000, TwoNotes(69, -1));
    EXPECT_DOUBLE_EQ(harmonizer.GetVoices1()[0].voice.increment, VoiceIncrement(3.0)); // A to C
    EXPECT_DOUBLE_EQ(harmonizer.GetVoices1()[1].voice.increment, VoiceIncrement(4.0));
    (void)RenderOutputs(driver, 24000, TwoNotes(67, -1)); // G to B
    EXPECT_DOUBLE_EQ(harmonizer.GetVoices1()[0].voice.increment, VoiceIncrement(4.0));
    EXPECT_DOUBLE_EQ(harmonizer.GetVoices1()[1].voice.increment, VoiceIncrement(4.0));
}

TEST(SimpleHarmonizerMultiMonoTest, ShiftToIncrementByTable)
{
    EXPECT_DOUBLE_EQ(CSimpleHarmonizerMultiMono::ShiftToIncrement(2.0, 4), VoiceIncrement(3.0));
    EXPECT_DOUBLE_EQ(CSimpleHarmonizerMultiMono::ShiftToIncrement(2.0, 5), VoiceIncrement(4.0));
    EXPECT_DOUBLE_EQ(CSimpleHarmonizerMultiMono::ShiftToIncrement(-2.0, 4), VoiceIncrement(-4.0));
    EXPECT_DOUBLE_EQ(CSimpleHarmonizerMultiMono::ShiftToIncrement(99.0, 4), VoiceIncrement(12.0));
}

TEST(SimpleHarmonizerMultiMonoTest, ModeChangeRescalesTheWindowsWithoutAReset)
{
    CSimpleHarmonizerMultiMono harmonizer(2);
    CEffectTestDriver driver(harmonizer);
    driver.SetParam(kVoice1ShiftParam, 2.0);
    driver.SetParam(kModeParam, 1.0);
    driver.Initialize();
    (void)RenderOutputs(driver, 24000, TwoNotes(64, 65));
    const double length = harmonizer.GetVoices1()[1].voice.length;
    const double before = harmonizer.GetVoices1()[1].channel.phase;
    driver.SetParam(kModeParam, 2.0);
    driver.Process(1);
    const auto& voice = harmonizer.GetVoices1()[1];
    EXPECT_DOUBLE_EQ(voice.voice.length, length * 1.5);
    EXPECT_EQ(voice.voice.extraTaps, 2);
    EXPECT_NEAR(voice.channel.phase, std::fmod(before + 2.0 * voice.voice.increment, length * 1.5),
                1e-6);
    EXPECT_EQ(harmonizer.GetTailLength(), 3600);
}

TEST(SimpleHarmonizerMultiMonoTest, PhasesAreLeftToTheEngineAfterTheWindowShrinks)
{
    CSimpleHarmonizerMultiMono multi(1);
    CSimpleHarmonizer single(1);
    CEffectTestDriver multiDriver(multi);
    CEffectTestDriver singleDriver(single);
    for (CEffectTestDriver* driver : {&multiDriver, &singleDriver})
    {
        driver->SetParam(kVoice1ShiftParam, 2.0);
        driver->SetParam(kLookaheadParam, 80.0);
        driver->Initialize();
        (void)RenderOutputs(*driver, 24000, TwoNotes(64, 64));
        driver->SetParam(kLookaheadParam, 5.0);
        driver->Process(1);
    }
    // Far beyond the new window, the multi-channel form's phase is not wrapped at the block end;
    // the harmonizer's is.
    const auto& multiVoice = multi.GetVoices1()[0];
    const double length = multiVoice.voice.length;
    EXPECT_EQ(single.GetVoice1().voice.length, length);
    EXPECT_LT(single.GetVoice1().channels[0].phase, length);
    ASSERT_GT(multiVoice.channel.phase, length);
    // The engine brings it back by one window length per processed sample.
    const int samples = static_cast<int>(multiVoice.channel.phase / length) + 1;
    multiDriver.Process(samples);
    EXPECT_GE(multi.GetVoices1()[0].channel.phase, 0.0);
    EXPECT_LT(multi.GetVoices1()[0].channel.phase, length);
}

TEST(SimpleHarmonizerMultiMonoTest, AntialiasResetsEveryChannelsVoicesAndKeepsTheTail)
{
    CSimpleHarmonizerMultiMono harmonizer(2);
    CEffectTestDriver driver(harmonizer);
    driver.SetParam(kVoice1ShiftParam, 2.0);
    driver.SetParam(kVoice2Param, 1.0);
    driver.SetParam(kVoice2ShiftParam, -2.0);
    driver.Initialize();
    (void)RenderOutputs(driver, 24000, TwoNotes(64, 65));
    const int tail = harmonizer.GetTailLength();
    driver.SetParam(kAntialiasParam, 0.0);
    driver.Process(1);
    EXPECT_EQ(harmonizer.GetTailLength(), tail);
    for (const auto* voices : {&harmonizer.GetVoices1(), &harmonizer.GetVoices2()})
    {
        for (const auto& voice : *voices)
        {
            // One step at the host rate from delay 0, wrapped into the window when it falls.
            const double increment = voice.voice.increment;
            EXPECT_NEAR(voice.channel.phase,
                        increment < 0.0 ? voice.voice.length + increment : increment, 1e-6);
        }
    }
}

TEST(SimpleHarmonizerMultiMonoTest, MonoIgnoresThePans)
{
    CSimpleHarmonizerMultiMono harmonizer(1);
    CEffectTestDriver driver(harmonizer);
    driver.SetParam(kVoice1PanParam, 100.0);
    driver.SetParam(kDryPanParam, -100.0);
    driver.Initialize();
    ASSERT_EQ(harmonizer.GetGains().size(), 1u);
    EXPECT_EQ(harmonizer.GetGains()[0].dry, 0.5);
    EXPECT_EQ(harmonizer.GetGains()[0].voice1, 0.5);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
