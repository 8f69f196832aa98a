// The harmonizer: notes detected across every range and rate, intervals in the key, the voices
// heard at the right pitch, the pan law, the decimation by range, and the reset rules.
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizer.h"

#include "tests/Mirren/Audio/DSP/Filters/PitchTestSupport.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using namespace Harmonizer;
using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CSpectrum;
using Mirren::Testing::RenderOutputs;
using Mirren::Testing::Sine;
using Mirren::Testing::VoiceIncrement;

double SimpleHarmonizerNoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A sawtooth of the given frequency, its harmonics kept below 0.45 of the rate.
std::function<float(int, int)> Sawtooth(double frequency, double rate)
{
    return [=](int, int sample)
    {
        double sum = 0.0;
        for (int k = 1; k * frequency < 0.45 * rate && k <= 40; ++k)
            sum += std::sin(2.0 * std::numbers::pi * k * frequency * sample / rate) / k;
        return static_cast<float>(0.3 * sum);
    };
}

float Silence(int, int)
{
    return 0.0f;
}

// The note detected most often over a quarter of a second of signal, after half a second.
int MostDetectedNote(CSimpleHarmonizer& harmonizer, CEffectTestDriver& driver, double rate,
                     const std::function<float(int, int)>& signal)
{
    const auto settle = static_cast<int>(rate * 0.5);
    (void)RenderOutputs(driver, settle, signal);
    std::map<int, int> tally;
    for (int start = settle; start < settle + settle / 2; start += 64)
    {
        driver.SetInputSignal([&signal, start](int channel, int sample)
                              { return signal(channel, start + sample); });
        driver.Process(64);
        ++tally[harmonizer.GetDetectedNote()];
    }
    int best = -1;
    int bestCount = 0;
    for (const auto& [note, count] : tally)
    {
        if (count > bestCount)
        {
            best = note;
            bestCount = count;
        }
    }
    return best;
}

TEST(SimpleHarmonizerTest, DetectsNotesAcrossEveryRangeAndRate)
{
    // The smoothing of the lag sums spans about a tenth of the longest lag, so that the estimate
    // of a low sine wavers by a semitone around its note: the note detected most often counts.
    // Below E2 only the harmonics of a sawtooth hold the period steady; high sawtooth notes fall
    // between lags and leave the threshold to the second period (an octave down).
    const struct
    {
        int range;
        std::vector<int> sineNotes;
        std::vector<int> sawNotes;
    } kRanges[] = {
        {0, {40, 57}, {28, 40, 57}},             // Bass: the low E
        {1, {52, 57, 69, 81}, {45, 57, 69, 81}}, // Guitar
        {2, {57, 69, 76}, {57, 69, 76}},         // Vocals: 440 Hz
        {3, {40, 57, 81}, {33, 57, 76}},         // Wide
    };
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const auto& range : kRanges)
        {
            for (const bool saw : {false, true})
            {
                for (const int note : saw ? range.sawNotes : range.sineNotes)
                {
                    SCOPED_TRACE(testing::Message() << rate << " Hz, range " << range.range
                                                    << ", note " << note << (saw ? " saw" : ""));
                    CSimpleHarmonizer harmonizer(1);
                    CEffectTestDriver driver(harmonizer);
                    driver.SetParam(kRangeParam, range.range);
                    driver.SetParam(kVoice1Param, 0.0);
                    driver.SetParam(kAntialiasParam, 0.0);
                    driver.Initialize(-1, -1, 256, -1, rate);
                    const double frequency = SimpleHarmonizerNoteHz(note);
                    EXPECT_EQ(
                        MostDetectedNote(harmonizer, driver, rate,
                                         saw ? Sawtooth(frequency, rate) : Sine(frequency, rate)),
                        note);
                }
            }
        }
    }
}

TEST(SimpleHarmonizerTest, SilenceAndNoiseLeaveTheIntervals)
{
    CSimpleHarmonizer harmonizer(1);
    CEffectTestDriver driver(harmonizer);
    driver.SetParam(kVoice1ShiftParam, 2.0); // "+3rd"
    driver.SetParam(kVoice2Param, 1.0);
    driver.SetParam(kVoice2ShiftParam, -2.0); // "-3rd"
    driver.Initialize();
    EXPECT_EQ(harmonizer.GetVoice1().voice.increment, 0.0);
    (void)RenderOutputs(driver, 24000, Sine(SimpleHarmonizerNoteHz(64), 48000.0));
    EXPECT_EQ(harmonizer.GetDetectedNote(), 64);
    EXPECT_DOUBLE_EQ(harmonizer.GetVoice1().voice.increment, VoiceIncrement(3.0));
    EXPECT_DOUBLE_EQ(harmonizer.GetVoice2().voice.increment, VoiceIncrement(-4.0));
    (void)RenderOutputs(driver, 48000, Silence);
    EXPECT_DOUBLE_EQ(harmonizer.GetVoice1().voice.increment, VoiceIncrement(3.0));
    EXPECT_DOUBLE_EQ(harmonizer.GetVoice2().voice.increment, VoiceIncrement(-4.0));
    (void)RenderOutputs(driver, 48000, Mirren::Testing::CNoise());
    EXPECT_DOUBLE_EQ(harmonizer.GetVoice1().voice.increment, VoiceIncrement(3.0));
    EXPECT_DOUBLE_EQ(harmonizer.GetVoice2().voice.increment, VoiceIncrement(-4.0));
}

TEST(SimpleHarmonizerTest, IntervalsFollowTheKey)
{
    const struct
    {
        int key;
        int note;
        double shift;
        double semitones;
    } kCases[] = {
        {0, 64, 2.0, 3.0},  // key C, E: "+3rd" is G
        {0, 64, 7.0, 12.0}, // "+Oct"
        {9, 61, 1.0, 1.0},  // key A, C#: "+2nd" is D
        {0, 61, 2.0, 4.0},  // key C, C#: the intervals of C
        {7, 66, 3.0, 5.0},  // key G, F#: "+4th" is B
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.note << " " << c.shift);
        CSimpleHarmonizer harmonizer(1);
        CEffectTestDriver driver(harmonizer);
        driver.SetParam(kKeyParam, c.key);
        driver.SetParam(kVoice1ShiftParam, c.shift);
        driver.Initialize();
        (void)RenderOutputs(driver, 24000, Sine(SimpleHarmonizerNoteHz(c.note), 48000.0));
        EXPECT_DOUBLE_EQ(harmonizer.GetVoice1().voice.increment, VoiceIncrement(c.semitones));
    }
}

TEST(SimpleHarmonizerTest, VoicesSoundAtTheirIntervals)
{
    // Key C, a sustained E: "+3rd" sounds G, "-3rd" sounds C. A lookahead of ten periods of E
    // keeps the taps in phase.
    const double e = SimpleHarmonizerNoteHz(64);
    const struct
    {
        bool second;
        double shift;
        double expected;
    } kCases[] = {{false, 2.0, SimpleHarmonizerNoteHz(67)},
                  {true, -2.0, SimpleHarmonizerNoteHz(60)}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        CSimpleHarmonizer harmonizer(1);
        CEffectTestDriver driver(harmonizer);
        driver.SetParam(kDryLevelParam, 0.0);
        driver.SetParam(kVoice1Param, c.second ? 0.0 : 1.0);
        driver.SetParam(kVoice2Param, c.second ? 1.0 : 0.0);
        driver.SetParam(c.second ? kVoice2ShiftParam : kVoice1ShiftParam, c.shift);
        driver.SetParam(c.second ? kVoice2LevelParam : kVoice1LevelParam, 100.0);
        driver.SetParam(kLookaheadParam, 10000.0 / e);
        driver.Initialize();
        const auto out = RenderOutputs(driver, 24000 + 32768, Sine(e, 48000.0));
        const CSpectrum spectrum(out[0], 24000, 32768, 48000.0);
        EXPECT_NEAR(spectrum.PeakFrequency(150.0, 700.0), c.expected, c.expected * 0.01);
    }
}

TEST(SimpleHarmonizerTest, PanLaw)
{
    const struct
    {
        int channels;
        double pan;
        std::vector<double> voice1;
    } kCases[] = {
        {1, 1.0, {0.5}}, // mono ignores the pans
        {2, 0.0, {0.5, 0.5}},
        {2, 1.0, {0.0, 0.5}}, // +100 % only on the second channel
        {2, -1.0, {0.5, 0.0}},
        {2, 0.5, {0.5 / 3.0, 0.5}}, // L / 3 and L
        {3, 1.0, {0.0, 0.5, 0.5}},  // the middle channel gets the plain level
        {4, -0.5, {0.5, 0.5, 0.5 / 3.0, 0.5 / 3.0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.pan);
        CSimpleHarmonizer harmonizer(c.channels);
        CEffectTestDriver driver(harmonizer);
        driver.SetParam(kVoice1PanParam, c.pan * 100.0);
        driver.SetParam(kDryPanParam, -c.pan * 100.0);
        driver.SetParam(kDryLevelParam, 80.0);
        driver.Initialize();
        const auto& gains = harmonizer.GetGains();
        ASSERT_EQ(gains.size(), c.voice1.size());
        for (size_t channel = 0; channel < gains.size(); ++channel)
        {
            EXPECT_NEAR(gains[channel].voice1, c.voice1[channel], 1e-12) << channel;
            // The dry signal panned the other way mirrors it.
            const size_t mirror = gains.size() - 1 - channel;
            EXPECT_NEAR(gains[channel].dry, c.channels == 1 ? 0.8 : c.voice1[mirror] / 0.5 * 0.8,
                        1e-12);
            EXPECT_NEAR(gains[channel].voice2, 0.5, 1e-12);
        }
    }
}

TEST(SimpleHarmonizerTest, DecimationFollowsTheRangeAndTheRate)
{
    const struct
    {
        double rate;
        int range;
        int stages;
        double decimatedRate;
        int maxLag;
        size_t lags;
    } kCases[] = {
        {44100.0, 0, 3, 5512.5, 183, 1102},  {44100.0, 3, 2, 11025.0, 551, 1102},
        {48000.0, 1, 2, 12000.0, 200, 1200}, {96000.0, 3, 3, 12000.0, 600, 1200},
        {12000.0, 0, 1, 6000.0, 200, 600}, // no stage at set-up below 16 kHz
        {8000.0, 1, 0, 8000.0, 133, 400},  // none for detection below 4 × 2000 Hz
        {7000.0, 3, 0, 7000.0, 350, 350},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " range " << c.range);
        CSimpleHarmonizer harmonizer(1);
        CEffectTestDriver driver(harmonizer);
        driver.SetParam(kRangeParam, c.range);
        driver.Initialize(-1, -1, 256, -1, c.rate);
        EXPECT_EQ(harmonizer.GetDecimator().GetStageCount(), c.stages);
        EXPECT_EQ(harmonizer.GetDecimatedRate(), c.decimatedRate);
        EXPECT_EQ(harmonizer.GetDetectorSettings().maxLag, c.maxLag);
        EXPECT_EQ(harmonizer.GetDetectorState().lagSums.size(), c.lags);
    }
}

// Whether a change of one parameter reset voice 1: after a reset its first tap starts again
// from delay 0, so one input sample later it sits one or two increments from there.
bool ChangeResetsVoice1(int param, double from, double to)
{
    CSimpleHarmonizer harmonizer(1);
    CEffectTestDriver driver(harmonizer);
    driver.SetParam(kVoice1ShiftParam, 2.0);
    driver.SetParam(param, from);
    driver.Initialize();
    (void)RenderOutputs(driver, 24000, Sine(SimpleHarmonizerNoteHz(64), 48000.0));
    const double before = harmonizer.GetVoice1().channels[0].phase;
    driver.SetParam(param, to);
    driver.Process(1);
    const auto& voice = harmonizer.GetVoice1();
    const double steps =
        harmonizer.GetTailLength() > 0 ? voice.voice.length / harmonizer.GetTailLength() : 1.0;
    const double fromReset = voice.voice.length + steps * voice.voice.increment;
    const double continued = before + steps * voice.voice.increment;
    const double phase = voice.channels[0].phase;
    EXPECT_NE(voice.voice.increment, 0.0);
    EXPECT_TRUE(std::fabs(phase - fromReset) < 1e-6 || std::fabs(phase - continued) < 1e-6);
    return std::fabs(phase - fromReset) < 1e-6;
}

TEST(SimpleHarmonizerTest, AntialiasAndChangesToOrFromSmoothResetTheVoices)
{
    const struct
    {
        int param;
        double from;
        double to;
        bool resets;
    } kCases[] = {
        {kAntialiasParam, 1.0, 0.0, true},   {kAntialiasParam, 0.0, 1.0, true},
        {kModeParam, 0.0, 1.0, false},       {kModeParam, 1.0, 0.0, false},
        {kModeParam, 1.0, 2.0, true},        {kModeParam, 2.0, 0.0, true},
        {kDryLevelParam, 50.0, 20.0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.param << ": " << c.from << " -> " << c.to);
        EXPECT_EQ(ChangeResetsVoice1(c.param, c.from, c.to), c.resets);
    }
}

TEST(SimpleHarmonizerTest, TailIsTheTapsTimesTheLookahead)
{
    const struct
    {
        int mode;
        double antialias;
        int tail;
    } kCases[] = {{2, 1.0, 3600}, {2, 0.0, 3600}, {0, 1.0, 2400}, {1, 0.0, 2400}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.antialias);
        CSimpleHarmonizer harmonizer(2);
        CEffectTestDriver driver(harmonizer);
        driver.SetParam(kModeParam, c.mode);
        driver.SetParam(kAntialiasParam, c.antialias);
        driver.Initialize();
        EXPECT_EQ(harmonizer.GetTailLength(), c.tail);
        EXPECT_EQ(harmonizer.GetLatency(), 0);
        EXPECT_EQ(harmonizer.GetVoice1().voice.length, c.tail * (c.antialias > 0.5 ? 2.0 : 1.0));
    }
}

TEST(SimpleHarmonizerTest, TurningAVoiceOnResetsItAndOffSilencesItAtOnce)
{
    CSimpleHarmonizer harmonizer(1);
    CEffectTestDriver driver(harmonizer);
    driver.SetParam(kDryLevelParam, 0.0);
    driver.SetParam(kVoice1ShiftParam, 2.0);
    // At the host rate, so that no oversampling filter rings after the voice.
    driver.SetParam(kAntialiasParam, 0.0);
    driver.Initialize();
    const auto tone = Sine(SimpleHarmonizerNoteHz(64), 48000.0);
    const auto loud = RenderOutputs(driver, 24000, tone);
    EXPECT_GT(std::fabs(loud[0].back()) + std::fabs(loud[0][23990]), 0.0);
    driver.SetParam(kVoice1Param, 0.0);
    const auto off = RenderOutputs(driver, 512, tone);
    for (double v : off[0])
        ASSERT_EQ(v, 0.0);
    // On again: the voice starts from an empty history.
    driver.SetParam(kVoice1Param, 1.0);
    driver.Process(1);
    const auto& voice = harmonizer.GetVoice1();
    EXPECT_NEAR(voice.channels[0].phase, voice.voice.length + voice.voice.increment, 1e-6);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
