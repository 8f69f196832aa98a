#include "PluginsFilters/CorvexLatencyFilter.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kBlock = 256;

// Runs blocks with a unit impulse on every synced channel at sample 0 of the first block and
// returns where each output channel's first non-zero sample lies (-1 for none).
std::vector<int> ImpulseArrival(CEffectTestDriver& driver, int blocks)
{
    int block = 0;
    driver.SetInputSignal([&block](int channel, int sample)
                          { return channel >= 2 && block == 0 && sample == 0 ? 1.0f : 0.0f; });
    std::vector<int> arrival(static_cast<size_t>(driver.GetOutputsCount()), -1);
    for (; block < blocks; ++block)
    {
        driver.Process(kBlock);
        for (int channel = 0; channel < driver.GetOutputsCount(); ++channel)
        {
            for (int sample = 0; sample < kBlock; ++sample)
            {
                if (arrival[channel] < 0 && driver.Output(channel, sample) != 0.0f)
                    arrival[channel] = block * kBlock + sample;
            }
        }
    }
    return arrival;
}

TEST(CorvexLatencyFilterTest, Description)
{
    CCorvexLatencyFilter filter(2, 2);
    const auto& configurations = filter.GetProcessInfo()->GetIOConfigurations();
    ASSERT_EQ(configurations.GetCount(), 1);
    EXPECT_EQ(configurations.GetAt(0).GetInputsInfo().GetCount(), 4);
    EXPECT_EQ(configurations.GetAt(0).GetOutputsInfo().GetCount(), 2);
    EXPECT_EQ(filter.GetInputParamsInfo().GetCount(), 0);
    EXPECT_STREQ(filter.GetProductInfo()->GetName(),
                 "Multi-In Busses Summing Box with latency compensation");
}

TEST(CorvexLatencyFilterTest, WithoutDelayTheBussesAreSummed)
{
    CCorvexLatencyFilter filter(2, 3);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    ASSERT_EQ(driver.GetInputsCount(), 6);
    driver.SetInputSignal([](int channel, int sample)
                          { return static_cast<float>((channel + 1) * 10 + sample); });
    driver.Process(kBlock);
    for (int sample = 0; sample < kBlock; sample += 37)
    {
        SCOPED_TRACE(sample);
        // Channels 0, 2, 4 onto the left; 1, 3, 5 onto the right.
        EXPECT_EQ(driver.Output(0, sample), static_cast<float>(10 + 30 + 50 + 3 * sample));
        EXPECT_EQ(driver.Output(1, sample), static_cast<float>(20 + 40 + 60 + 3 * sample));
    }
}

TEST(CorvexLatencyFilterTest, LineLengthFollowsTheDelay)
{
    const struct
    {
        int32_t delay;
        int32_t length;
    } kCases[] = {
        {0, 1024},
        {-5, 1024}, // a negative delay reads as none
        {1023, 1024},
        {1024, 2048},
        {2000, 2048},
        {48000, 65536},
        // Beyond a second the delay is cut: the lines were sized for no more.
        {48001, 65536},
        {0x7fffffff, 65536},
    };
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, kBlock, -1, 48000.0);
    ASSERT_EQ(filter.GetLinesCount(), 2);
    ASSERT_EQ(filter.GetMaxDelay(), 48000);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.delay);
        filter.SetDelay(c.delay);
        EXPECT_EQ(filter.GetLineLength(), c.length);
        EXPECT_LE(filter.GetDelay(), filter.GetMaxDelay());
    }
}

TEST(CorvexLatencyFilterTest, LongestDelayFollowsTheRate)
{
    const struct
    {
        double rate;
        int32_t maxDelay;
    } kCases[] = {
        {44100.0, 44100},
        {96000.0, 96000},
        {192000.0, 192000},
        // A line is never shorter than the shortest one.
        {100.0, CCorvexLatencyFilter::kMinLineLength - 1},
        {1.0e9, CCorvexLatencyFilter::kMaxDelaySamples},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rate);
        CCorvexLatencyFilter filter(2, 2);
        // Set before the lines exist, a longer delay is cut at set-up.
        filter.SetDelay(0x7fffffff);
        CEffectTestDriver driver(filter);
        driver.Initialize(-1, -1, kBlock, -1, c.rate);
        EXPECT_EQ(filter.GetMaxDelay(), c.maxDelay);
        EXPECT_EQ(filter.GetDelay(), c.maxDelay);
    }
}

TEST(CorvexLatencyFilterTest, LongestDelayIsExact)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, kBlock, -1, 8000.0);
    filter.SetDelay(8000);
    EXPECT_EQ(ImpulseArrival(driver, 8000 / kBlock + 2), (std::vector<int>{8000, 8000}));
    // Back to a short delay after the long one: nothing of the long history plays.
    filter.SetDelay(100);
    EXPECT_EQ(ImpulseArrival(driver, 2), (std::vector<int>{100, 100}));
}

TEST(CorvexLatencyFilterTest, SyncedPairArrivesExactlyLateAlsoAfterARateChange)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    filter.SetDelay(2000);
    EXPECT_EQ(filter.GetLineLength(), 2048);
    EXPECT_EQ(ImpulseArrival(driver, 10), (std::vector<int>{2000, 2000}));

    driver.Initialize(-1, -1, kBlock, -1, 96000.0);
    EXPECT_EQ(filter.GetDelay(), 2000);
    EXPECT_EQ(filter.GetLineLength(), 2048);
    EXPECT_EQ(ImpulseArrival(driver, 10), (std::vector<int>{2000, 2000}));
}

// What the lines held never plays back out of step: after a change of their length (a longer
// delay) or a reset (a host's stop, a jump), the synced pair starts again from silence, and the
// lines still delay what comes after.
TEST(CorvexLatencyFilterTest, ALongerLineOrAResetEmptiesEveryLine)
{
    const struct
    {
        const char* name;
        int32_t delay;
        bool isReset;
        int32_t laterDelay;
    } kCases[] = {
        {"a longer line", 100, false, 3000},
        {"a reset", 300, true, 300},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CCorvexLatencyFilter filter(2, 2);
        CEffectTestDriver driver(filter);
        driver.Initialize();
        filter.SetDelay(c.delay);
        driver.SetInputSignal([](int channel, int) { return channel >= 2 ? 1.0f : 0.0f; });
        driver.Process(kBlock);
        if (c.isReset)
            filter.Reset();
        filter.SetDelay(c.laterDelay);
        driver.SetInputSignal([](int, int) { return 0.0f; });
        const int blocks = c.laterDelay / kBlock + 2;
        for (int block = 0; block < blocks; ++block)
        {
            driver.Process(kBlock);
            for (int channel = 0; channel < 2; ++channel)
            {
                for (int sample = 0; sample < kBlock; ++sample)
                    ASSERT_EQ(driver.Output(channel, sample), 0.0f) << block << " " << sample;
            }
        }
        EXPECT_EQ(ImpulseArrival(driver, blocks),
                  (std::vector<int>{c.laterDelay, c.laterDelay}));
    }
}

TEST(CorvexLatencyFilterTest, AFilterWithoutOutputsTakesBlocks)
{
    CCorvexLatencyFilter filter(0, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    EXPECT_EQ(filter.GetLinesCount(), 0);
    filter.SetDelay(100);
    driver.Process(kBlock);
    driver.Process(0);
}

TEST(CorvexLatencyFilterTest, OnlyTheFirstBusConnectedPassesThrough)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(2, 2);
    EXPECT_EQ(filter.GetLinesCount(), 0);
    filter.SetDelay(500);
    driver.SetInputSignal([](int channel, int sample)
                          { return static_cast<float>(channel * 1000 + sample); });
    driver.Process(kBlock);
    for (int sample = 0; sample < kBlock; sample += 17)
    {
        EXPECT_EQ(driver.Output(0, sample), static_cast<float>(sample));
        EXPECT_EQ(driver.Output(1, sample), static_cast<float>(1000 + sample));
    }
}

TEST(CorvexLatencyFilterTest, CloneStartsWithoutDelay)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    filter.SetDelay(700);
    std::unique_ptr<Mirren::Audio::DSP::IFilter> clone(filter.Clone());
    auto& copy = dynamic_cast<CCorvexLatencyFilter&>(*clone);
    EXPECT_EQ(copy.GetDelay(), 0);
    EXPECT_EQ(copy.GetLinesCount(), 0);
    CEffectTestDriver cloneDriver(copy);
    cloneDriver.Initialize();
    EXPECT_EQ(copy.GetLinesCount(), 2);
    EXPECT_EQ(ImpulseArrival(cloneDriver, 1), (std::vector<int>{0, 0}));
}

// Blocks of work streams with silent synced streams leave the lines alone while they hold
// nothing but zeros. An impulse between such blocks must still arrive exactly delay samples
// late, the blocks after it must play it (its line no longer holds zeros only), and once the
// line has drained, a second impulse must arrive exactly late too.
TEST(CorvexLatencyFilterTest, ImpulsesBetweenQuietBlocksArriveExactlyLate)
{
    using Mirren::Audio::DSP::CDynamicAudioStream;
    using Mirren::Audio::DSP::CDynamicAudioStreams;
    const struct
    {
        int32_t delay;
        int block;
        // Blocks before the impulse; the second comes once the line has drained.
        int quietBlocks;
    } kCases[] = {{0, 64, 3}, {100, 64, 5}, {1500, 64, 2}, {700, 256, 1}, {2047, 128, 4}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.delay << " / " << c.block);
        CCorvexLatencyFilter filter(2, 2);
        CEffectTestDriver driver(filter);
        driver.Initialize(-1, -1, c.block);
        filter.SetDelay(c.delay);
        CDynamicAudioStreams inputs;
        CDynamicAudioStreams outputs;
        inputs.SetCount(4, true);
        outputs.SetCount(2, true);
        const int drained = (filter.GetLineLength() + c.delay) / c.block + 2;
        const int first = c.quietBlocks * c.block + 3;
        const int second = first + drained * c.block + c.block / 2;
        const int blocks = second / c.block + c.delay / c.block + 3;
        for (int block = 0; block < blocks; ++block)
        {
            const int start = block * c.block;
            for (int index = 0; index < 4; ++index)
            {
                CDynamicAudioStream& stream = inputs.GetVector()[index];
                stream.SetSamplesCount(c.block, true);
                const bool hasImpulse =
                    index >= 2 && ((first >= start && first < start + c.block) ||
                                   (second >= start && second < start + c.block));
                if (index >= 2 && !hasImpulse)
                {
                    stream.SetSilent(true);
                    continue;
                }
                float* data = stream.GetData();
                for (int sample = 0; sample < c.block; ++sample)
                {
                    const int at = start + sample;
                    data[sample] = index < 2 ? 0.5f : (at == first || at == second ? 1.0f : 0.0f);
                }
            }
            for (int index = 0; index < 2; ++index)
            {
                outputs.GetVector()[index].SetSamplesCount(c.block, true);
                outputs.GetVector()[index].SetSilent(false);
            }
            filter.Process(Mirren::Audio::DSP::CProcessContext{&inputs, &outputs, c.block});
            for (int channel = 0; channel < 2; ++channel)
            {
                const float* data = outputs.GetAt(channel).GetData();
                for (int sample = 0; sample < c.block; ++sample)
                {
                    const int late = start + sample - c.delay;
                    const float expected = late == first || late == second ? 1.5f : 0.5f;
                    ASSERT_EQ(data[sample], expected) << block << " " << channel << " " << sample;
                }
            }
        }
    }
}

// Any block length, from a few samples to several times the room a line has beyond the delay,
// and delay changes that keep the lines: every output is the live sample plus each synced
// sample exactly delay samples late, summed in channel order as one frame at a time would.
TEST(CorvexLatencyFilterTest, BlocksOfAnyLengthAddTheSyncedBussesExactlyLate)
{
    const struct
    {
        int block;
        int32_t delay;
    } kSteps[] = {
        {256, 0}, {4096, 0}, {1000, 1000}, {4096, 1000}, {77, 1023}, {4096, 5}, {300, 0}, {1, 9},
    };
    constexpr int kBusses = 3;
    constexpr int kMaxBlock = 4096;
    // Magnitudes far apart, so that another order of the sums rounds differently.
    const auto signal = [](int channel, long long position)
    {
        return std::ldexp(1.0f + static_cast<float>(position % 97) / 97.0f, 9 * channel - 20) *
               (position % 2 == 0 ? 1.0f : -1.0f);
    };
    CCorvexLatencyFilter filter(2, kBusses);
    CEffectTestDriver driver(filter);
    // At 1 kHz the lines hold 1,024 samples, fewer than the longest blocks.
    driver.Initialize(-1, -1, kMaxBlock, -1, 1000.0);
    ASSERT_EQ(filter.GetLinesCount(), 4);
    long long blockStart = 0;
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(testing::Message() << step.block << " " << step.delay);
        filter.SetDelay(step.delay);
        ASSERT_EQ(filter.GetLineLength(), 1024);
        driver.SetInputSignal([&](int channel, int sample)
                              { return signal(channel, blockStart + sample); });
        driver.Process(step.block);
        int wrong = 0;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < step.block; ++sample)
            {
                const long long position = blockStart + sample;
                float expected = signal(channel, position);
                for (int synced = channel + 2; synced < 2 * kBusses; synced += 2)
                {
                    if (position >= step.delay)
                        expected += signal(synced, position - step.delay);
                }
                wrong += driver.Output(channel, sample) == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
        blockStart += step.block;
    }
}

// What a synced channel carries in a block. A silent stream is flagged; the others are audible
// streams, some of them holding nothing but zeros of either sign.
enum class ESynced
{
    kSilent,
    kZeros,
    kNegativeZeros,
    kSignal,
    kSignalThenZeros,
};

// The same blocks through two filters of the same layout: one takes plain streams (its live
// pair is its output, as a chain hands them, or the output has its own storage) and goes
// through whole spans, the other takes interleaved streams and goes frame by frame.
class CSpansAgainstFrames
{
public:
    static constexpr double kRate = 4000.0;
    static constexpr int kMaxBlock = 2048;

    CSpansAgainstFrames(int busses, bool inPlace)
        : spans(2, busses), frames(2, busses), spansDriver(spans), framesDriver(frames),
          channels(2 * busses), inPlace(inPlace)
    {
        spansDriver.Initialize(-1, -1, kMaxBlock, -1, kRate);
        framesDriver.Initialize(-1, -1, kMaxBlock, -1, kRate);
        planar.assign(static_cast<size_t>(channels), std::vector<float>(kMaxBlock));
        planarOutputs.assign(2, std::vector<float>(kMaxBlock));
        interleaved.resize(static_cast<size_t>(channels * kMaxBlock));
        interleavedOutputs.resize(2 * kMaxBlock);
        spanInterleaved.resize(interleaved.size());
        spanInterleavedOutputs.resize(interleavedOutputs.size());
    }

    void SetDelay(int32_t delay)
    {
        spans.SetDelay(delay);
        frames.SetDelay(delay);
    }
    void Reset()
    {
        spans.Reset();
        frames.Reset();
    }
    [[nodiscard]] int32_t GetLineLength() const { return spans.GetLineLength(); }

    // planar[channel] holds the block's input; the number of output samples whose bits differ.
    // With bothFrameByFrame the span filter, too, takes interleaved streams.
    int Process(const std::vector<bool>& silent, int samplesCount, bool bothFrameByFrame)
    {
        using Mirren::Audio::DSP::CAudioStream;
        using Mirren::Audio::DSP::CAudioStreams;
        for (int channel = 0; channel < channels; ++channel)
        {
            for (int sample = 0; sample < samplesCount; ++sample)
            {
                const float value =
                    planar[static_cast<size_t>(channel)][static_cast<size_t>(sample)];
                interleaved[static_cast<size_t>(sample * channels + channel)] = value;
                spanInterleaved[static_cast<size_t>(sample * channels + channel)] = value;
            }
        }
        auto spanStreams = std::make_unique<CAudioStream[]>(static_cast<size_t>(channels + 2));
        auto frameStreams = std::make_unique<CAudioStream[]>(static_cast<size_t>(channels + 2));
        for (int channel = 0; channel < channels; ++channel)
        {
            spanStreams[channel] =
                bothFrameByFrame
                    ? CAudioStream(spanInterleaved.data(), samplesCount, channel, channels)
                    : CAudioStream(planar[static_cast<size_t>(channel)].data(), samplesCount);
            frameStreams[channel] =
                CAudioStream(interleaved.data(), samplesCount, channel, channels);
            spanStreams[channel].SetSilent(silent[static_cast<size_t>(channel)]);
            frameStreams[channel].SetSilent(silent[static_cast<size_t>(channel)]);
        }
        for (int channel = 0; channel < 2; ++channel)
        {
            spanStreams[channels + channel] =
                bothFrameByFrame
                    ? CAudioStream(spanInterleavedOutputs.data(), samplesCount, channel, 2)
                    : CAudioStream(planarOutputs[static_cast<size_t>(channel)].data(),
                                   samplesCount);
            frameStreams[channels + channel] =
                CAudioStream(interleavedOutputs.data(), samplesCount, channel, 2);
        }
        const bool spansInPlace = inPlace && !bothFrameByFrame;
        CAudioStreams spanInputs(channels, spanStreams.get(), false);
        CAudioStreams spanOutputs(2, spanStreams.get() + (spansInPlace ? 0 : channels), false);
        CAudioStreams frameInputs(channels, frameStreams.get(), false);
        CAudioStreams frameOutputs(2, frameStreams.get() + channels, false);
        Mirren::Audio::DSP::CProcessContext context;
        context.samplesCount = samplesCount;
        context.inputs = &spanInputs;
        context.outputs = &spanOutputs;
        spans.Process(context);
        context.inputs = &frameInputs;
        context.outputs = &frameOutputs;
        frames.Process(context);
        int differing = 0;
        for (int channel = 0; channel < 2; ++channel)
        {
            const Mirren::Audio::DSP::IAudioStream& output = spanOutputs.GetAt(channel);
            const float* data = output.GetData();
            for (int sample = 0; sample < samplesCount; ++sample)
            {
                const float value = data[sample * output.GetIncrement()];
                const float expected =
                    interleavedOutputs[static_cast<size_t>(sample * 2 + channel)];
                differing +=
                    std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(expected) ? 0 : 1;
            }
        }
        return differing;
    }

    std::vector<std::vector<float>> planar;

private:
    CCorvexLatencyFilter spans;
    CCorvexLatencyFilter frames;
    CEffectTestDriver spansDriver;
    CEffectTestDriver framesDriver;
    int channels;
    bool inPlace;
    std::vector<std::vector<float>> planarOutputs;
    std::vector<float> interleaved;
    std::vector<float> interleavedOutputs;
    std::vector<float> spanInterleaved;
    std::vector<float> spanInterleavedOutputs;
};

// Long random runs of what the mixer sends: mostly silent synced pairs (the lines then hold
// only zeros and their work is skipped), audio that stops and leaves a line to drain, zeros of
// either sign on audible streams, delay changes within and across line lengths, resets, blocks
// longer than a line holds beyond the delay, and blocks that both filters take frame by frame. The
// spans must give the frames' bits, -0 turned +0 by the added zeros included.
TEST(CorvexLatencyFilterTest, SkippedSilentLinesGiveTheFramesBits)
{
    const struct
    {
        int busses;
        bool inPlace;
    } kCases[] = {{2, true}, {2, false}, {3, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.busses << " busses, in place " << c.inPlace);
        CSpansAgainstFrames pair(c.busses, c.inPlace);
        std::mt19937 random(1234u + static_cast<unsigned>(c.busses));
        std::uniform_real_distribution<float> level(-1.0f, 1.0f);
        const auto pick = [&random](int count)
        { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        const int channels = 2 * c.busses;
        for (int step = 0; step < 1500; ++step)
        {
            SCOPED_TRACE(step);
            const int action = pick(40);
            if (action == 0)
                pair.Reset();
            else if (action == 1)
                pair.SetDelay(pick(static_cast<int>(CSpansAgainstFrames::kRate) + 1));
            else if (action < 6)
                pair.SetDelay(pick(pair.GetLineLength()));
            const int blockSizes[] = {0, 1, 64, 333, 512, 1024, CSpansAgainstFrames::kMaxBlock};
            const int samplesCount =
                pick(3) == 0 ? blockSizes[pick(7)] : 1 + pick(CSpansAgainstFrames::kMaxBlock);
            std::vector<bool> silent(static_cast<size_t>(channels), false);
            for (int channel = 0; channel < channels; ++channel)
            {
                std::vector<float>& samples = pair.planar[static_cast<size_t>(channel)];
                // The live pair: audio with zeros of both signs and denormals in it.
                ESynced kind = ESynced::kSignal;
                if (channel >= 2)
                {
                    const int draw = pick(20);
                    kind = draw < 13   ? ESynced::kSilent
                           : draw < 15 ? ESynced::kZeros
                           : draw < 16 ? ESynced::kNegativeZeros
                           : draw < 18 ? ESynced::kSignal
                                       : ESynced::kSignalThenZeros;
                }
                silent[static_cast<size_t>(channel)] = kind == ESynced::kSilent;
                const int audible = kind == ESynced::kSignalThenZeros ? pick(samplesCount + 1)
                                    : kind == ESynced::kSignal        ? samplesCount
                                                                      : 0;
                for (int sample = 0; sample < samplesCount; ++sample)
                {
                    float value = kind == ESynced::kNegativeZeros ? -0.0f : 0.0f;
                    if (sample < audible)
                    {
                        const int special = pick(16);
                        value = special == 0   ? -0.0f
                                : special == 1 ? 0.0f
                                : special == 2 ? -1.0e-40f
                                               : level(random);
                    }
                    samples[static_cast<size_t>(sample)] = value;
                }
            }
            // Now and then the span filter, too, goes frame by frame, as it does on streams
            // with gaps; what it pushes then is not followed.
            ASSERT_EQ(pair.Process(silent, samplesCount, pick(25) == 0), 0);
        }
    }
}

// Streams of any kinds side by side, borrowed.
class CStreamPointers : public virtual Mirren::Audio::DSP::IAudioStreams
{
public:
    explicit CStreamPointers(std::vector<Mirren::Audio::DSP::IAudioStream*> streams)
        : streams(std::move(streams))
    {
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(streams.size()); }
    [[nodiscard]] const Mirren::Audio::DSP::IAudioStream& GetAt(int index) const override
    {
        return *streams[static_cast<size_t>(index)];
    }
    [[nodiscard]] Mirren::Audio::DSP::IAudioStream& GetAt(int index) override
    {
        return *streams[static_cast<size_t>(index)];
    }

private:
    std::vector<Mirren::Audio::DSP::IAudioStream*> streams;
};

// The same blocks through two filters of one layout, in place as a chain runs them: one on work
// streams (read through their own type), the other on views of plain buffers holding the same
// samples and flags (read through the interface). Now and then one synced stream of the first
// is a view, which must send its whole block the interface's way, as a layout of more streams
// than the work-stream binding holds (16 busses) does throughout. Flags that say silent over
// stale samples (a deferred clear not yet done) read as zeros on both. Outputs, their flags and
// the synced streams' flags must agree to the bit.
TEST(CorvexLatencyFilterTest, WorkStreamsGiveTheViewsBits)
{
    using Mirren::Audio::DSP::CAudioStream;
    using Mirren::Audio::DSP::CDynamicAudioStream;
    constexpr int kMaxBlock = 1024;
    for (const int busses : {2, 3, 16})
    {
        SCOPED_TRACE(busses);
        const int channels = 2 * busses;
        CCorvexLatencyFilter work(2, busses);
        CCorvexLatencyFilter views(2, busses);
        CEffectTestDriver workDriver(work);
        CEffectTestDriver viewsDriver(views);
        workDriver.Initialize(-1, -1, kMaxBlock, -1, 4000.0);
        viewsDriver.Initialize(-1, -1, kMaxBlock, -1, 4000.0);
        std::vector<CDynamicAudioStream> workStreams(static_cast<size_t>(channels));
        std::vector<std::vector<float>> buffers(static_cast<size_t>(channels),
                                                std::vector<float>(kMaxBlock));
        std::vector<std::vector<float>> strayBuffers = buffers;
        std::vector<CAudioStream> viewStreams(static_cast<size_t>(channels));
        std::vector<CAudioStream> strayStreams(static_cast<size_t>(channels));
        std::mt19937 random(77u + static_cast<unsigned>(busses));
        const auto pick = [&random](int count)
        { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        std::uniform_real_distribution<float> level(-1.0f, 1.0f);
        for (int step = 0; step < 400; ++step)
        {
            SCOPED_TRACE(step);
            if (pick(8) == 0)
            {
                const int delay = pick(300);
                work.SetDelay(delay);
                views.SetDelay(delay);
            }
            const int blockSizes[] = {64, 64, 64, 1, 333, kMaxBlock};
            const int samplesCount = blockSizes[pick(6)];
            const int strayChannel = pick(6) == 0 ? 2 + pick(channels - 2) : -1;
            std::vector<Mirren::Audio::DSP::IAudioStream*> workInputs;
            std::vector<Mirren::Audio::DSP::IAudioStream*> viewInputs;
            for (int channel = 0; channel < channels; ++channel)
            {
                const size_t index = static_cast<size_t>(channel);
                // 0: audible, 1: silent, 2: silent over stale samples, 3: audible zeros.
                const int kind = channel < 2 ? pick(4) % 2 * 3 : pick(4);
                CDynamicAudioStream& stream = workStreams[index];
                stream.SetClearDeferred(false);
                stream.SetSilent(false);
                stream.SetSamplesCount(samplesCount, false);
                float* data = stream.GetData();
                for (int sample = 0; sample < samplesCount; ++sample)
                {
                    const int special = pick(16);
                    float value = special == 0   ? -0.0f
                                  : special == 1 ? -1.0e-40f
                                  : kind == 3    ? 0.0f
                                                 : level(random);
                    data[sample] = value;
                    buffers[index][static_cast<size_t>(sample)] = value;
                    strayBuffers[index][static_cast<size_t>(sample)] = value;
                }
                viewStreams[index] = CAudioStream(buffers[index].data(), samplesCount);
                strayStreams[index] = CAudioStream(strayBuffers[index].data(), samplesCount);
                // Silent over stale samples: the deferred clear keeps them behind the flag.
                stream.SetClearDeferred(kind == 2);
                viewStreams[index].SetClearDeferred(kind == 2);
                strayStreams[index].SetClearDeferred(kind == 2);
                if (kind == 1 || kind == 2)
                {
                    stream.SetSilent(true);
                    viewStreams[index].SetSilent(true);
                    strayStreams[index].SetSilent(true);
                }
                if (channel == strayChannel)
                    workInputs.push_back(&strayStreams[index]);
                else
                    workInputs.push_back(&stream);
                viewInputs.push_back(&viewStreams[index]);
            }
            CStreamPointers workInputVector(workInputs);
            CStreamPointers workOutputVector({workInputs[0], workInputs[1]});
            CStreamPointers viewInputVector(viewInputs);
            CStreamPointers viewOutputVector({viewInputs[0], viewInputs[1]});
            work.Process({&workInputVector, &workOutputVector, samplesCount});
            views.Process({&viewInputVector, &viewOutputVector, samplesCount});
            for (int channel = 0; channel < channels; ++channel)
            {
                const Mirren::Audio::DSP::IAudioStream& actual = workInputVector.GetAt(channel);
                const Mirren::Audio::DSP::IAudioStream& expected = viewInputVector.GetAt(channel);
                ASSERT_EQ(actual.IsSilent(), expected.IsSilent()) << channel;
                if (channel >= 2)
                    continue;
                const float* actualData = actual.GetData();
                const float* expectedData = expected.GetData();
                for (int sample = 0; sample < samplesCount; ++sample)
                {
                    ASSERT_EQ(std::bit_cast<uint32_t>(actualData[sample]),
                              std::bit_cast<uint32_t>(expectedData[sample]))
                        << channel << " " << sample;
                }
            }
        }
    }
}

// The 4- and 8-float loops that tell whether adding +0 changes a block: every length up to a
// few vectors, with the one value that +0 changes anywhere in it (each lane, each loop's tail),
// or nowhere among values that it leaves as they are.
TEST(CorvexLatencyFilterTest, ZeroAdditionCheckFindsEveryChangedValue)
{
    const bool hasAVX2 = __builtin_cpu_supports("avx2") != 0;
    const float kKept[] = {0.0f, 1.0f, -1.0f, 1.0e-30f, -3.5e20f, INFINITY, -INFINITY, NAN};
    std::vector<float> values(80);
    for (int count = 0; count <= 70; ++count)
    {
        SCOPED_TRACE(count);
        for (int index = 0; index < count; ++index)
            values[static_cast<size_t>(index)] = kKept[index % 8];
        EXPECT_FALSE(CCorvexLatencyFilter::ChangesWithZeroAdded(values.data(), count, false));
        if (hasAVX2)
        {
            EXPECT_FALSE(CCorvexLatencyFilter::ChangesWithZeroAdded(values.data(), count, true));
        }
        for (int changed = 0; changed < count; ++changed)
        {
            SCOPED_TRACE(changed);
            values[static_cast<size_t>(changed)] = -0.0f;
            EXPECT_TRUE(CCorvexLatencyFilter::ChangesWithZeroAdded(values.data(), count, false));
            if (hasAVX2)
            {
                EXPECT_TRUE(CCorvexLatencyFilter::ChangesWithZeroAdded(values.data(), count, true));
            }
            values[static_cast<size_t>(changed)] = kKept[changed % 8];
        }
    }
}

} // namespace
} // namespace PluginsFilters
