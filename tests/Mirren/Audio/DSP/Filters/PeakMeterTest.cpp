// The peak meter: ballistics of both stages, clip and maximum memories, the dB outputs, names,
// tail lengths and the connection rule.
#include "Mirren/Audio/DSP/Filters/PeakMeter.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace PeakMeterTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

enum PeakMeterParam
{
    kAttack,
    kHold,
    kRelease,
    kMeterHold,
    kHoldResetSpeed,
    kClipReset,
    kMaxPeakReset,
};

enum Output
{
    kPeak,
    kPeakHold,
    kPeakMax,
    kClipped,
};

CPeakMeter::Config MeterConfig(int32_t channels = 1)
{
    CPeakMeter::Config config;
    config.channelCount = channels;
    return config;
}

// A meter on a driver at the given rate, with the given settings.
struct CMeterFixture
{
    explicit CMeterFixture(std::vector<std::pair<int, double>> params = {},
                           double sampleRate = CEffectTestDriver::kSampleRate, int32_t channels = 1)
        : meter(MeterConfig(channels)), driver(meter)
    {
        for (const auto& [index, value] : params)
            driver.SetParam(index, value);
        driver.Initialize(-1, -1, 4096, -1, sampleRate);
    }

    // Runs the samples through channel 0 in one block.
    void Run(const std::vector<float>& samples)
    {
        driver.SetInputSignal([&samples](int, int sample) { return samples[sample]; });
        driver.Process(static_cast<int>(samples.size()));
    }
    double Peak(int32_t channel = 0) const
    {
        return meter.GetPeakStage().GetState(channel).envelopeLevel;
    }
    double HoldValue(int32_t channel = 0) const
    {
        return meter.GetHoldStage().GetState(channel).envelopeLevel;
    }
    double Out(int32_t index)
    {
        meter.DispatchOutputUpdate();
        return meter.GetSecondOutputParamsValues().GetAt(index);
    }

    CPeakMeter meter;
    CEffectTestDriver driver;
};

TEST(PeakMeterTest, InstantStagesFollowTheMagnitude)
{
    CMeterFixture fixture({{kAttack, 0.0}, {kRelease, 0.0}});
    const std::vector<float> samples = {0.5f, -0.25f, 0.75f, 0.0f, -0.125f};
    for (size_t index = 0; index < samples.size(); ++index)
    {
        fixture.Run({samples[index]});
        EXPECT_EQ(fixture.Peak(), std::fabs(samples[index])) << index;
    }
}

TEST(PeakMeterTest, HoldIsRoundedAndMeterHoldTruncated)
{
    // At 1000 Hz 1.6 ms is 1.6 samples.
    CMeterFixture fixture({{kHold, 1.6}, {kMeterHold, 1.6}, {kAttack, 0.0}, {kRelease, 0.0}},
                          1000.0);
    EXPECT_EQ(fixture.meter.GetPeakStage().holdSamples, 2);
    EXPECT_EQ(fixture.meter.GetHoldStage().holdSamples, 1);
    fixture.Run({1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(fixture.Peak(), 0.0); // held two samples, then an instant fall
    fixture.Run({0.5f, 0.0f, 0.0f});
    EXPECT_EQ(fixture.Peak(), 0.5);
    fixture.Run({0.0f});
    EXPECT_EQ(fixture.Peak(), 0.0);
}

TEST(PeakMeterTest, ClipMemoryAndItsReset)
{
    CMeterFixture fixture;
    fixture.Run({1.0f, -1.0f});
    EXPECT_EQ(fixture.Out(kClipped), 0.0);
    fixture.Run({1.0000001f});
    EXPECT_EQ(fixture.Out(kClipped), 1.0);

    const struct
    {
        double value;
        bool clears;
    } kSteps[] = {{1.0, true}, {1.0, false}, {0.0, true}, {0.0, false}};
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.value);
        fixture.Run({-1.5f});
        fixture.driver.SetParam(kClipReset, step.value);
        fixture.Run({0.0f});
        EXPECT_EQ(fixture.Out(kClipped), step.clears ? 0.0 : 1.0);
    }
}

TEST(PeakMeterTest, MaxPeakResetClearsTheMaximum)
{
    CMeterFixture fixture({{kAttack, 0.0}, {kRelease, 0.0}});
    fixture.Run({0.5f, 0.1f});
    EXPECT_NEAR(fixture.Out(kPeakMax), 20.0 * std::log10(0.5), 1e-9);
    fixture.driver.SetParam(kMaxPeakReset, 1.0);
    fixture.Run({0.0f});
    EXPECT_EQ(fixture.Out(kPeakMax), -60.0);
}

TEST(PeakMeterTest, DecibelOutputs)
{
    const struct
    {
        float input;
        double peak;
        double peakMax;
        double clipped;
    } kCases[] = {{1.0f, 0.0, 0.0, 0.0},
                  {2.0f, 0.0, 0.0, 1.0},
                  {0.0f, -60.0, -60.0, 0.0},
                  {0.1f, -20.0, -20.0, 0.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.input);
        CMeterFixture fixture({{kAttack, 0.0}});
        fixture.Run(std::vector<float>(64, c.input));
        EXPECT_NEAR(fixture.Out(kPeak), c.peak, 1e-6);
        EXPECT_NEAR(fixture.Out(kPeakHold), c.peak, 1e-6);
        EXPECT_NEAR(fixture.Out(kPeakMax), c.peakMax, 1e-6);
        EXPECT_EQ(fixture.Out(kClipped), c.clipped);
    }
}

TEST(PeakMeterTest, ReleaseFallsTwentyDecibelsInReleaseTime)
{
    // Release 10 ms at 48 kHz: 480 samples per 20 dB.
    CMeterFixture fixture({{kAttack, 0.0}, {kRelease, 10.0}});
    std::vector<float> block(481, 0.0f);
    block[0] = 1.0f;
    fixture.Run(block);
    EXPECT_NEAR(fixture.Out(kPeak), -20.0, 1e-6);
}

TEST(PeakMeterTest, HoldStageHoldsThenFallsAtItsSpeed)
{
    // Meter Hold 5 ms: 240 samples; then 60 dB/s, 480 samples of fall: -0.6 dB.
    CMeterFixture fixture(
        {{kAttack, 0.0}, {kRelease, 0.0}, {kMeterHold, 5.0}, {kHoldResetSpeed, 60.0}});
    std::vector<float> block(241, 0.0f);
    block[0] = 1.0f;
    fixture.Run(block);
    EXPECT_EQ(fixture.HoldValue(), 1.0);
    fixture.Run(std::vector<float>(480, 0.0f));
    EXPECT_NEAR(fixture.Out(kPeakHold), -0.6, 1e-9);
    EXPECT_EQ(fixture.Out(kPeak), -60.0);
}

// The fall over a whole block is kept for the block size: a new fall speed between two blocks
// of the same size must still take effect at the second.
TEST(PeakMeterTest, HoldStageTakesANewFallSpeedBetweenBlocksOfOneSize)
{
    struct CCase
    {
        double firstSpeed;
        double secondSpeed;
    };
    // 480 samples at 48 kHz: a fall of speed / 100 dB per block.
    const CCase cases[] = {{60.0, 15.0}, {15.0, 60.0}, {30.0, 0.0}, {0.0, 45.0}};
    for (const CCase& c : cases)
    {
        CMeterFixture fixture(
            {{kAttack, 0.0}, {kRelease, 0.0}, {kMeterHold, 0.0}, {kHoldResetSpeed, c.firstSpeed}});
        fixture.Run({1.0f});
        fixture.Run(std::vector<float>(480, 0.0f));
        EXPECT_NEAR(fixture.Out(kPeakHold), -c.firstSpeed / 100.0, 1e-9) << c.firstSpeed;
        fixture.driver.SetParam(kHoldResetSpeed, c.secondSpeed);
        fixture.Run(std::vector<float>(480, 0.0f));
        EXPECT_NEAR(fixture.Out(kPeakHold), -(c.firstSpeed + c.secondSpeed) / 100.0, 1e-9)
            << c.firstSpeed << " then " << c.secondSpeed;
    }
}

TEST(PeakMeterTest, HoldStageWithoutFallSpeedNeverFalls)
{
    CMeterFixture fixture(
        {{kAttack, 0.0}, {kRelease, 0.0}, {kMeterHold, 0.0}, {kHoldResetSpeed, 0.0}});
    fixture.Run({0.5f, 0.0f, 0.0f});
    EXPECT_EQ(fixture.HoldValue(), 0.5);
    fixture.Run(std::vector<float>(4000, 0.0f));
    EXPECT_EQ(fixture.HoldValue(), 0.5);
    fixture.Run({0.75f});
    EXPECT_EQ(fixture.HoldValue(), 0.75);
}

// A clone starts from its source's levels, then measures into states of its own: the source's
// levels stay where they were, and the clone's outputs follow the clone's blocks. Up to two
// channels and beyond, whose levels the meter keeps in different places.
TEST(PeakMeterTest, CloneMeasuresIntoStatesOfItsOwn)
{
    for (const int32_t channels : {1, 2, 3, 5})
    {
        CMeterFixture source({{kAttack, 0.0}, {kRelease, 0.0}, {kMeterHold, 0.0}},
                             CEffectTestDriver::kSampleRate, channels);
        source.Run({0.5f});
        const std::unique_ptr<CPeakMeter> clone(dynamic_cast<CPeakMeter*>(source.meter.Clone()));
        ASSERT_NE(clone, nullptr);
        for (int32_t channel = 0; channel < channels; ++channel)
            EXPECT_EQ(clone->GetPeakStage().GetState(channel).envelopeLevel, 0.5) << channel;
        CEffectTestDriver driver(*clone);
        driver.Initialize(-1, -1, 4096, -1, CEffectTestDriver::kSampleRate);
        driver.SetInputSignal([](int channel, int) { return channel % 2 == 0 ? 0.75f : -0.25f; });
        driver.Process(4);
        clone->DispatchOutputUpdate();
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            const double expected = channel % 2 == 0 ? 0.75 : 0.25;
            EXPECT_EQ(clone->GetPeakStage().GetState(channel).envelopeLevel, expected)
                << channels << " channels, channel " << channel;
            EXPECT_EQ(clone->GetHoldStage().GetState(channel).envelopeLevel, expected);
            EXPECT_NEAR(clone->GetSecondOutputParamsValues().GetAt(channel * 4 + kPeak),
                        20.0 * std::log10(expected), 1e-9);
            EXPECT_EQ(source.Peak(channel), 0.5) << channels << " channels, channel " << channel;
            EXPECT_EQ(source.HoldValue(channel), 0.5);
        }
    }
}

TEST(PeakMeterTest, SilentChannelAtTheFloorIsSkipped)
{
    // A floor of 0 dB is exactly 1.0, so a peak can sit exactly on it.
    CPeakMeter::Config config = MeterConfig();
    config.minLevel = 0.0;
    const struct
    {
        float level;
        bool skipped;
    } kCases[] = {{1.0f, true}, {0.5f, true}, {1.5f, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.level);
        CPeakMeter meter(config);
        CEffectTestDriver driver(meter);
        driver.SetParam(kRelease, 0.0);
        driver.Initialize();
        driver.SetInputSignal([&c](int, int) { return c.level; });
        driver.Process(1);
        // A silent stream reads as zeros: with an instant release a visited channel drops.
        driver.GetInputs().GetVector()[0].SetSilent(true);
        CProcessContext context = driver.GetContext();
        context.samplesCount = 1;
        meter.Process(context);
        EXPECT_EQ(meter.GetPeakStage().GetState(0).envelopeLevel, c.skipped ? c.level : 0.0);
    }
}

TEST(PeakMeterTest, OutputNames)
{
    const struct
    {
        int32_t channels;
        std::vector<std::string> names;
    } kCases[] = {
        {1, {"Peak", "Peak Hold", "Peak Max", "Clipped"}},
        {2,
         {"Peak(1)", "Peak Hold(1)", "Peak Max(1)", "Clipped(1)", "Peak(2)", "Peak Hold(2)",
          "Peak Max(2)", "Clipped(2)"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.channels);
        CPeakMeter meter(MeterConfig(c.channels));
        const IConstParamInfos& infos = meter.GetSecondOutputParamsInfo();
        ASSERT_EQ(infos.GetCount(), static_cast<int>(c.names.size()));
        for (size_t index = 0; index < c.names.size(); ++index)
            EXPECT_EQ(infos.GetAt(static_cast<int>(index)).GetName(), c.names[index]);
        EXPECT_EQ(meter.GetOutputParamsInfo().GetCount(), 0);
        EXPECT_EQ(meter.GetSecondOutputParamsValues().GetCount(), 4 * c.channels);
    }
    CPeakMeter::Config first = MeterConfig(1);
    first.useSecondOutputGroup = false;
    CPeakMeter meter(first);
    EXPECT_EQ(meter.GetOutputParamsInfo().GetCount(), 4);
    EXPECT_EQ(meter.GetOutputParamsValues().GetCount(), 4);
    EXPECT_EQ(meter.GetSecondOutputParamsInfo().GetCount(), 0);
    EXPECT_EQ(meter.GetSecondOutputParamsValues().GetCount(), 0);
}

TEST(PeakMeterTest, TailLengths)
{
    const struct
    {
        const char* name;
        double holdResetSpeed;
        double sampleRate;
        int32_t tail;
    } kCases[] = {
        {"the mixer's settings", 15.0, 48000.0, 264000},
        // 1e-9 dB/s: a decade takes far beyond the int32 range; capped at 10 s.
        {"a very slow fall", 1e-9, 48000.0, 480000},
        {"no fall: the meter hold alone", 0.0, 48000.0, 72000},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMeterFixture fixture({{kHoldResetSpeed, c.holdResetSpeed}}, c.sampleRate);
        EXPECT_EQ(fixture.meter.GetTailLength(), c.tail);
    }
}

TEST(PeakMeterTest, DisconnectedOutputZeroesTheFollowersOnly)
{
    CMeterFixture fixture({{kAttack, 0.0}});
    fixture.Run({1.5f, 0.5f});
    fixture.driver.GetContext().connected = 0;
    fixture.Run({0.9f});
    EXPECT_EQ(fixture.Peak(), 0.0);
    EXPECT_EQ(fixture.HoldValue(), 0.0);
    EXPECT_EQ(fixture.Out(kPeak), -60.0);
    EXPECT_EQ(fixture.Out(kClipped), 1.0);
    EXPECT_NEAR(fixture.Out(kPeakMax), 0.0, 1e-9); // 1.5 clamped to the ceiling
    // Unknown (-1) and connected (1) both meter.
    for (const int32_t connected : {-1, 1})
    {
        fixture.driver.GetContext().connected = connected;
        fixture.Run({0.25f});
        EXPECT_EQ(fixture.Peak(), 0.25);
    }
    // A meter that ignores the flag meters regardless.
    CPeakMeter::Config always = MeterConfig();
    always.connectedOnly = false;
    CPeakMeter meter(always);
    CEffectTestDriver driver(meter);
    driver.SetParam(kAttack, 0.0);
    driver.Initialize();
    driver.GetContext().connected = 0;
    driver.SetInputSignal([](int, int) { return 0.5f; });
    driver.Process(4);
    EXPECT_EQ(meter.GetPeakStage().GetState(0).envelopeLevel, 0.5);
}

// Channels measured together keep apart: each channel of a three-channel meter (a pair and one
// alone) ends every block exactly where a one-channel meter fed that channel alone does, in
// every stage and output, also while one of them falls quiet for a block.
TEST(PeakMeterTest, ChannelsMeasuredTogetherMatchSingleMeters)
{
    constexpr int32_t kChannels = 3;
    const std::vector<std::pair<int, double>> kSettings = {
        {kAttack, 2.0}, {kHold, 1.0}, {kRelease, 30.0}, {kMeterHold, 3.0}, {kHoldResetSpeed, 20.0}};
    const auto signal = [](int channel, int sample, int block)
    {
        const int position = block * 300 + sample;
        if (channel == 1 && block == 2)
            return 0.0f; // quiet between louder blocks
        return static_cast<float>((channel + 1) * 0.3 * std::sin(0.01 * (channel + 2) * position));
    };
    CMeterFixture together(kSettings, CEffectTestDriver::kSampleRate, kChannels);
    std::vector<std::unique_ptr<CMeterFixture>> alone;
    for (int32_t channel = 0; channel < kChannels; ++channel)
        alone.push_back(std::make_unique<CMeterFixture>(kSettings));
    for (int block = 0; block < 5; ++block)
    {
        SCOPED_TRACE(block);
        together.driver.SetInputSignal([&](int channel, int sample)
                                       { return signal(channel, sample, block); });
        together.driver.Process(300);
        for (int32_t channel = 0; channel < kChannels; ++channel)
        {
            SCOPED_TRACE(channel);
            alone[channel]->driver.SetInputSignal([&](int, int sample)
                                                  { return signal(channel, sample, block); });
            alone[channel]->driver.Process(300);
            EXPECT_EQ(together.Peak(channel), alone[channel]->Peak());
            EXPECT_EQ(together.HoldValue(channel), alone[channel]->HoldValue());
            for (int output = kPeak; output <= kClipped; ++output)
                EXPECT_EQ(together.Out(channel * 4 + output), alone[channel]->Out(output));
        }
    }
}

// With the mixer's settings the channels of a block are measured whole two at a time: each
// channel of a three-channel meter still ends every block exactly where a one-channel meter fed
// that channel alone does, for short, uneven and long blocks, also while the middle channel is
// silent for a block (the other two are then the pair) and while one channel clips.
TEST(PeakMeterTest, BlockWiseChannelsMeasuredTogetherMatchSingleMeters)
{
    constexpr int32_t kChannels = 3;
    const auto signal = [](int channel, int position, int block)
    {
        if (channel == 1 && block == 2)
            return 0.0f;
        const float level = channel == 2 && block == 3 ? 1.4f : 0.3f * (channel + 1);
        return level * static_cast<float>(std::sin(0.013 * (channel + 2) * position));
    };
    for (const int samples : {64, 300, 512})
    {
        SCOPED_TRACE(samples);
        CMeterFixture together({}, CEffectTestDriver::kSampleRate, kChannels);
        std::vector<std::unique_ptr<CMeterFixture>> alone;
        for (int32_t channel = 0; channel < kChannels; ++channel)
            alone.push_back(std::make_unique<CMeterFixture>());
        for (int block = 0; block < 6; ++block)
        {
            SCOPED_TRACE(block);
            together.driver.SetInputSignal(
                [&](int channel, int sample)
                { return signal(channel, block * samples + sample, block); });
            together.driver.Process(samples);
            for (int32_t channel = 0; channel < kChannels; ++channel)
            {
                SCOPED_TRACE(channel);
                alone[channel]->driver.SetInputSignal(
                    [&](int, int sample)
                    { return signal(channel, block * samples + sample, block); });
                alone[channel]->driver.Process(samples);
                EXPECT_EQ(together.Peak(channel), alone[channel]->Peak());
                EXPECT_EQ(together.HoldValue(channel), alone[channel]->HoldValue());
                for (int output = kPeak; output <= kClipped; ++output)
                    EXPECT_EQ(together.Out(channel * 4 + output), alone[channel]->Out(output));
            }
        }
    }
}

// With the mixer's settings (instant attack, no hold on the peak stage) the meter takes each
// block whole. What the display reads after every block stays within the stated tolerance of
// the per-sample followers: "Peak" and "Peak Max" within 1e-4 dB, "Clipped" the same, and
// "Peak Hold", which falls towards the block's last level instead of each sample's, within what
// it falls in one block (15 dB/s: 0.02 dB at 64 samples, 0.16 dB at 512).
TEST(PeakMeterTest, BlockWiseMeterMatchesThePerSampleFollowers)
{
    constexpr double kRate = 48000.0;
    constexpr double kPeakToleranceDb = 1e-4;
    constexpr double kHoldFallDbPerSecond = 15.0;
    const auto tone = [](int position, double level)
    {
        const double phase = 2.0 * M_PI * position / kRate;
        return static_cast<float>(level *
                                  (std::sin(220.0 * phase) + 0.3 * std::sin(1330.0 * phase)));
    };
    const struct
    {
        const char* name;
        std::function<float(int)> signal;
    } kSignals[] = {
        {"steady tones", [&](int position) { return tone(position, 0.3); }},
        {"a loud second, then a quiet tone",
         [&](int position) { return tone(position, position < 48000 ? 0.9 : 0.05); }},
        {"a burst above full scale, then silence",
         [&](int position) { return position < 4800 ? tone(position, 1.5) : 0.0f; }},
        {"bursts of noise at falling levels",
         [&](int position)
         {
             const int burst = position / 6000;
             if (position % 6000 > 2500)
                 return 0.0f;
             const uint32_t hashed = static_cast<uint32_t>(position) * 2654435761u;
             return static_cast<float>((hashed >> 8) * (1.0 / 16777216.0) - 0.5) *
                    static_cast<float>(1.6 / (1 + burst));
         }},
    };
    for (const auto& c : kSignals)
    {
        for (const int block : {64, 512, 1000})
        {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
            const double holdToleranceDb = kHoldFallDbPerSecond * block / kRate;
            CMeterFixture fixture({}, kRate);
            Algorithm::PeakEnvelopeProc peak(1);
            Algorithm::PeakEnvelopeProc hold(1);
            peak.Setup(0.0, 0, 400.0 * kRate * 0.001);
            hold.SetHoldAndFallSpeed(static_cast<int32_t>(1500.0 * kRate * 0.001),
                                     15.0 * 0.05 / kRate);
            double maxLevel = 0.0;
            bool clipped = false;
            const auto toDb = [](double level)
            { return std::clamp(level > 0.0 ? 20.0 * std::log10(level) : -60.0, -60.0, 0.0); };
            for (int start = 0; start < 5 * 48000; start += block)
            {
                std::vector<float> samples(static_cast<size_t>(block));
                for (int index = 0; index < block; ++index)
                {
                    samples[static_cast<size_t>(index)] = c.signal(start + index);
                    const double level = peak.Step(0, samples[static_cast<size_t>(index)]);
                    maxLevel = std::max(maxLevel, level);
                    clipped = clipped || std::fabs(samples[static_cast<size_t>(index)]) > 1.0f;
                    (void)hold.Step(0, level);
                }
                fixture.Run(samples);
                ASSERT_NEAR(fixture.Out(kPeak), toDb(peak.GetState(0).envelopeLevel),
                            kPeakToleranceDb)
                    << start;
                ASSERT_NEAR(fixture.Out(kPeakHold), toDb(hold.GetState(0).envelopeLevel),
                            holdToleranceDb)
                    << start;
                ASSERT_NEAR(fixture.Out(kPeakMax), toDb(maxLevel), kPeakToleranceDb) << start;
                ASSERT_EQ(fixture.Out(kClipped), clipped ? 1.0 : 0.0) << start;
            }
        }
    }
}

// The follower rule of one stage, sample by sample: a rise (by the rise coefficient), else the
// hold counted, else a fall (by the fall coefficient) towards the input.
struct CReferenceStage
{
    double rise = 0.0;
    double fall = 0.0;
    int32_t holdSamples = 0;
    int32_t counter = 0;
    double value = 0.0;

    double Step(double x)
    {
        if (x > value)
        {
            counter = 0;
            value = (value - x) * rise + x;
        }
        else if (counter < holdSamples)
        {
            ++counter;
        }
        else
        {
            value = (value - x) * fall + x;
        }
        if (std::fabs(value) < 0x1p-1021)
            value = 0.0;
        return value;
    }
};

// "Peak Hold" holds again wherever a level passes the falling hold, also inside a block the
// meter takes whole and after the hold ran out in that block: a hit as loud as the held one, or
// a little softer, just after the hold ran out keeps the display up for another hold time instead
// of letting it fall. The display after every block stays within 0.1 dB of the per-sample rule
// with the mixer's settings.
TEST(PeakMeterTest, PeakHoldHoldsAgainForAHitAfterTheHoldRanOutInsideABlock)
{
    constexpr double kRate = 48000.0;
    constexpr int32_t kHoldSamples = 72000; // "Meter Hold" 1500 ms
    constexpr float kHit = 0.9f;
    const float softerHit = kHit * static_cast<float>(std::pow(10.0, -0.01 / 20.0));
    constexpr int kFirstHit = 100;
    const struct
    {
        const char* name;
        std::function<float(int)> signal;
        int seconds;
    } kProbes[] = {
        {"a hit, then one 0.01 dB softer 60 samples after the hold ran out",
         [&](int position)
         {
             if (position == kFirstHit)
                 return kHit;
             return position == kFirstHit + kHoldSamples + 60 ? softerHit : 0.0f;
         },
         3},
        {"equal hits every 1.502 s",
         [&](int position) { return position % 72096 == kFirstHit ? kHit : 0.0f; }, 8},
    };
    const auto toDb = [](double level)
    { return std::clamp(level > 0.0 ? 20.0 * std::log10(level) : -60.0, -60.0, 0.0); };
    for (const auto& probe : kProbes)
    {
        for (const int block : {64, 512, 1000})
        {
            SCOPED_TRACE(std::string(probe.name) + ", blocks of " + std::to_string(block));
            CMeterFixture fixture({}, kRate);
            CReferenceStage peak{0.0, std::exp(-std::log(10.0) / (400.0 * kRate * 0.001)), 0};
            CReferenceStage hold{0.0, std::exp(-std::log(10.0) * 15.0 * 0.05 / kRate),
                                 kHoldSamples};
            double lowestHoldDb = 0.0;
            for (int start = 0; start < probe.seconds * static_cast<int>(kRate); start += block)
            {
                std::vector<float> samples(static_cast<size_t>(block));
                for (int index = 0; index < block; ++index)
                {
                    samples[static_cast<size_t>(index)] = probe.signal(start + index);
                    hold.Step(peak.Step(std::fabs(samples[static_cast<size_t>(index)])));
                }
                fixture.Run(samples);
                ASSERT_NEAR(fixture.Out(kPeakHold), toDb(hold.value), 0.1) << start;
                if (start > kFirstHit)
                    lowestHoldDb = std::min(lowestHoldDb, fixture.Out(kPeakHold));
            }
            // The rule kept the display up all along: it never fell by more than the 0.2 dB
            // between a hold running out and the next hit.
            EXPECT_GT(lowestHoldDb, 20.0 * std::log10(kHit) - 0.25);
        }
    }
}

// A sample that is not finite (a NaN or an infinity from a plug-in upstream) does not leave a
// meter stuck: after it the levels follow the signal again, "Peak" at once and "Peak Hold" once
// its hold has run out. An infinity is an over, shown as "Clipped"; a NaN is no level at all. Both stages' measures (the mixer's block-wise one, mono and as a pair, and the
// per-sample one of an attack) and every place of the sample in its block.
TEST(PeakMeterTest, ANonFiniteSampleDoesNotLeaveTheMeterStuck)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const struct
    {
        const char* name;
        std::vector<std::pair<int, double>> settings;
        int32_t channels;
    } kMeters[] = {
        {"block-wise", {}, 1},
        {"block-wise pair", {}, 2},
        {"per sample", {{kAttack, 2.0}}, 1},
        {"per-sample pair", {{kAttack, 2.0}}, 2},
    };
    const struct
    {
        const char* name;
        float value;
        bool clips;
    } kSamples[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
        {"+inf", std::numeric_limits<float>::infinity(), true},
        {"-inf", -std::numeric_limits<float>::infinity(), true},
    };
    const double toneDb = 20.0 * std::log10(0.5);
    for (const auto& meter : kMeters)
        for (const auto& bad : kSamples)
            for (const int at : {0, 37, kBlock - 1})
            {
                SCOPED_TRACE(testing::Message()
                             << meter.name << ", " << bad.name << " at " << at);
                CMeterFixture fixture(meter.settings, kRate, meter.channels);
                const auto tone = [](int, int sample)
                { return sample % 2 == 0 ? 0.5f : -0.5f; };
                fixture.driver.SetInputSignal(tone);
                fixture.driver.Process(kBlock);
                fixture.driver.SetInputSignal(
                    [&](int channel, int sample)
                    { return sample == at ? bad.value : tone(channel, sample); });
                fixture.driver.Process(kBlock);
                EXPECT_EQ(fixture.Out(kClipped), bad.clips ? 1.0 : 0.0);
                fixture.driver.SetInputSignal(tone);
                // "Peak" falls back to the tone within a second (its distance to the tone
                // shrinks by 50 dB/s); "Peak Hold" after its hold of 1.5 s, its distance
                // shrinking by 15 dB/s: 5.5 s in all.
                for (int block = 0; block < 100; ++block)
                    fixture.driver.Process(kBlock);
                for (int32_t channel = 0; channel < meter.channels; ++channel)
                    EXPECT_NEAR(fixture.Out(channel * 4 + kPeak), toneDb, 0.05) << channel;
                for (int block = 0; block < 420; ++block)
                    fixture.driver.Process(kBlock);
                for (int32_t channel = 0; channel < meter.channels; ++channel)
                {
                    EXPECT_NEAR(fixture.Out(channel * 4 + kPeak), toneDb, 0.01) << channel;
                    EXPECT_NEAR(fixture.Out(channel * 4 + kPeakHold), toneDb, 0.01) << channel;
                    // The maximum is not lost to the sample either.
                    EXPECT_GE(fixture.Out(channel * 4 + kPeakMax), toneDb - 0.01) << channel;
                }
            }
}

// The hold stage rises to a block's largest level where the peak stage first reached it, and
// holds from there: after a block that rises from silence its counter has counted the samples
// after the first sample of the largest magnitude, wherever that lies in the block, whatever
// its sign and however often it recurs.
TEST(PeakMeterTest, HoldCountsFromTheFirstLoudestSample)
{
    const struct
    {
        int samples;
        std::vector<int> loudest;
        int first;
    } kCases[] = {
        {64, {0}, 0},       {64, {1}, 1},       {64, {3}, 3},       {64, {4}, 4},
        {64, {5, 40}, 5},   {64, {37, 12}, 12}, {64, {59}, 59},     {64, {60}, 60},
        {64, {62}, 62},     {64, {63}, 63},     {64, {61, 63}, 61}, {67, {64}, 64},
        {67, {66, 65}, 65}, {67, {66}, 66},     {7, {2, 5}, 2},     {2, {1}, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, first loudest " << c.first);
        CMeterFixture fixture;
        std::vector<float> block(static_cast<size_t>(c.samples));
        for (int index = 0; index < c.samples; ++index)
            block[static_cast<size_t>(index)] = 0.1f + 0.001f * static_cast<float>(index % 7);
        for (size_t index = 0; index < c.loudest.size(); ++index)
            block[static_cast<size_t>(c.loudest[index])] = index % 2 == 0 ? -0.8f : 0.8f;
        fixture.Run(block);
        const Algorithm::PeakEnvelopeState& hold = fixture.meter.GetHoldStage().GetState(0);
        EXPECT_EQ(hold.envelopeLevel, 0.8f);
        EXPECT_EQ(hold.holdCounter, c.samples - 1 - c.first);
    }
}

// The mixer's meters are stereo: each channel's stream is asked once and the two are measured
// as a pair where both are contiguous. Each channel of a stereo meter ends every block exactly
// where a one-channel meter fed the same stream does, in every layout: contiguous, interleaved
// (a stride of 2, sample by sample), and silent, while its levels fall and once they lie at the
// floor.
TEST(PeakMeterTest, StereoChannelsInEveryLayoutMatchSingleMeters)
{
    enum ELayout
    {
        kContiguous,
        kInterleaved,
        kSilent,
    };
    constexpr int kSamples = 64;
    // A floor of -6 dB, which the silent channels reach within the blocks run.
    CPeakMeter::Config config = MeterConfig(2);
    config.minLevel = -6.0;
    // Loud blocks first, for every channel, then the layout.
    constexpr int kLoudBlocks = 4;
    const struct
    {
        const char* name;
        std::array<ELayout, 2> layouts;
    } kCases[] = {
        {"both contiguous", {kContiguous, kContiguous}},
        {"left interleaved", {kInterleaved, kContiguous}},
        {"right interleaved", {kContiguous, kInterleaved}},
        {"both interleaved", {kInterleaved, kInterleaved}},
        {"left silent", {kSilent, kContiguous}},
        {"right silent", {kContiguous, kSilent}},
        {"both silent", {kSilent, kSilent}},
    };
    // A meter on a driver, the blocks through streams the test lays out.
    struct CStreamMeter
    {
        explicit CStreamMeter(const CPeakMeter::Config& config) : meter(config), driver(meter)
        {
            driver.SetParam(kHoldResetSpeed, 60.0);
            driver.SetParam(kMeterHold, 10.0);
            driver.Initialize();
        }
        void Run(CAudioStreams& streams)
        {
            CProcessContext context = driver.GetContext();
            context.inputs = &streams;
            context.outputs = &driver.GetOutputs();
            context.samplesCount = kSamples;
            context.inputChanges = nullptr;
            meter.Process(context);
        }
        double Out(int32_t index)
        {
            meter.DispatchOutputUpdate();
            return meter.GetSecondOutputParamsValues().GetAt(index);
        }
        CPeakMeter meter;
        CEffectTestDriver driver;
    };
    CPeakMeter::Config single = config;
    single.channelCount = 1;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CStreamMeter stereo(config);
        std::array<std::unique_ptr<CStreamMeter>, 2> alone{std::make_unique<CStreamMeter>(single),
                                                           std::make_unique<CStreamMeter>(single)};
        std::vector<float> planar(2 * kSamples);
        std::vector<float> frames(2 * kSamples);
        for (int block = 0; block < 300; ++block)
        {
            SCOPED_TRACE(block);
            for (int index = 0; index < 2 * kSamples; ++index)
            {
                const int channel = index / kSamples;
                const int position = block * kSamples + index % kSamples;
                const float value = static_cast<float>((0.4 + 0.3 * channel) *
                                                       std::sin(0.05 * (channel + 1) * position));
                planar[static_cast<size_t>(index)] = value;
                frames[static_cast<size_t>(2 * (index % kSamples) + channel)] = value;
            }
            auto* pair = new CAudioStream[2];
            std::array<std::unique_ptr<CAudioStreams>, 2> singleStreams;
            for (int32_t channel = 0; channel < 2; ++channel)
            {
                const ELayout layout = block < kLoudBlocks ? kContiguous : c.layouts[channel];
                const CAudioStream stream =
                    layout == kInterleaved
                        ? CAudioStream(frames.data(), kSamples, channel, 2)
                        : CAudioStream(planar.data() + channel * kSamples, kSamples);
                pair[channel] = stream;
                auto* one = new CAudioStream[1]{stream};
                if (layout == kSilent)
                {
                    pair[channel].SetSilent(true);
                    one[0].SetSilent(true);
                }
                singleStreams[static_cast<size_t>(channel)] =
                    std::make_unique<CAudioStreams>(1, one, true);
            }
            CAudioStreams both(2, pair, true);
            stereo.Run(both);
            for (int32_t channel = 0; channel < 2; ++channel)
            {
                SCOPED_TRACE(channel);
                CStreamMeter& one = *alone[static_cast<size_t>(channel)];
                one.Run(*singleStreams[static_cast<size_t>(channel)]);
                const auto& peakStage = stereo.meter.GetPeakStage().GetState(channel);
                const auto& holdStage = stereo.meter.GetHoldStage().GetState(channel);
                ASSERT_EQ(peakStage.envelopeLevel,
                          one.meter.GetPeakStage().GetState(0).envelopeLevel);
                ASSERT_EQ(holdStage.envelopeLevel,
                          one.meter.GetHoldStage().GetState(0).envelopeLevel);
                ASSERT_EQ(holdStage.holdCounter, one.meter.GetHoldStage().GetState(0).holdCounter);
                for (int output = kPeak; output <= kClipped; ++output)
                    ASSERT_EQ(stereo.Out(channel * 4 + output), one.Out(output));
            }
        }
        // The silent channels reached the floor.
        for (int32_t channel = 0; channel < 2; ++channel)
            if (c.layouts[static_cast<size_t>(channel)] == kSilent)
            {
                EXPECT_EQ(stereo.Out(channel * 4 + kPeakHold), -6.0);
            }
    }
}

} // namespace
} // namespace PeakMeterTests
} // namespace Mirren::Audio::DSP::Filters
