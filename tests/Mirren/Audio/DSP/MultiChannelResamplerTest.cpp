// The multi-channel resampler on libsamplerate: priming delays per quality and their edges,
// 44.1 kHz to 48 kHz frame counts, delay and frequency, the output room it offers, input frames
// and channels limited by the streams given.
#include "Mirren/Audio/DSP/MultiChannelResampler.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/EmptyStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

using Mirren::Audio::DSP::CAudioStream;
using Mirren::Audio::DSP::CAudioStreams;
using Mirren::Audio::DSP::CMultiChannelResampler;

constexpr double kInputRate = 44100.0;
constexpr double kOutputRate = 48000.0;
// About 1.0884 output frames per input frame: a block of 441 frames, 10 ms of input, gives 480 on
// average.
constexpr double kRatio = kOutputRate / kInputRate;
constexpr int kBlockFrames = 441;
// Marks output samples that no conversion wrote.
constexpr float kUntouched = 1.0e30f;

// Buffers and the streams over them, one per channel.
struct CStreamSet
{
    CStreamSet(int channels, int frames, float fill)
        : buffers(static_cast<size_t>(channels),
                  std::vector<float>(static_cast<size_t>(frames), fill))
    {
        for (std::vector<float>& buffer : buffers)
            streams.emplace_back(buffer.data(), frames);
        // The stream array is complete before its address is handed over, since emplace_back can
        // move the array while it grows. The buffers come first of all, because the streams point
        // into them and resizing a buffer later could leave its stream with an old address.
        vector = std::make_unique<CAudioStreams>(channels, streams.data(), false);
    }
    std::vector<std::vector<float>> buffers;
    std::vector<CAudioStream> streams;
    std::unique_ptr<CAudioStreams> vector;
};

// One channel of input through a primed resampler in blocks, every frame generated appended.
std::vector<float> Convert(CMultiChannelResampler& resampler, const std::vector<float>& input,
                           double ratio, std::vector<int>* generatedPerBlock = nullptr)
{
    // The most a block is due, rounded up. With less room the output would be cut short and the
    // counts collected here would no longer follow the ratio.
    const int room = static_cast<int>(std::ceil(kBlockFrames * ratio));
    std::vector<float> output;
    // Whole blocks only: up to 440 frames at the end are dropped, while one second at 44.1 kHz is
    // exactly 100 blocks and loses none. The resampler carries its state from one block to the
    // next, so the caller primes it once beforehand.
    for (size_t start = 0; start + kBlockFrames <= input.size(); start += kBlockFrames)
    {
        CStreamSet in(1, kBlockFrames, 0.0f);
        std::copy(input.begin() + static_cast<long>(start),
                  input.begin() + static_cast<long>(start) + kBlockFrames, in.buffers[0].begin());
        CStreamSet out(1, room, kUntouched);
        const int generated = resampler.Process(*in.vector, *out.vector, kBlockFrames, ratio);
        if (generatedPerBlock != nullptr)
            generatedPerBlock->push_back(generated);
        // Behind the generated frames the buffer still holds the fill value, which would ruin any
        // peak or frequency measured on the result.
        output.insert(output.end(), out.buffers[0].begin(), out.buffers[0].begin() + generated);
    }
    return output;
}

// The phase follows from the frame index, so blocks cut one after another from a single result
// join without a jump. The amplitude is 0.5, which leaves room below 1 for overshoot in the
// conversion.
std::vector<float> Sine(double frequency, double rate, int frames)
{
    std::vector<float> x(static_cast<size_t>(frames));
    for (int j = 0; j < frames; ++j)
        x[static_cast<size_t>(j)] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * j / rate));
    return x;
}

// Frequency from the rising zero crossings between sample `from` and the end, each placed by
// linear interpolation.
double MeasuredFrequency(const std::vector<float>& x, size_t from, double rate)
{
    // -1 means that no crossing was found yet; a real position is never negative.
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t j = from + 1; j < x.size(); ++j)
    {
        // The earlier sample must be strictly negative, so the divisor below cannot be zero, and a
        // sample of exactly 0 counts once. Values of -0.1 and 0.3 place the crossing 0.25 of a
        // frame after the earlier sample.
        if (x[j - 1] < 0.0f && x[j] >= 0.0f)
        {
            const double at = static_cast<double>(j - 1) + x[j - 1] / (x[j - 1] - x[j]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // One crossing encloses no period. The 0 returned then fails the caller's comparison, where
    // the formula below would divide by zero.
    if (crossings < 2)
        return 0.0;
    // The crossings enclose one period fewer than their number: three at 10, 58 and 106 give 48000
    // * 2 / 96 = 1000 Hz.
    return rate * (crossings - 1) / (last - first);
}

TEST(MultiChannelResamplerTest, BetterQualitiesDelayLongerAndOthersAreMedium)
{
    double delays[3] = {};
    for (int quality = 0; quality < 3; ++quality)
    {
        CMultiChannelResampler resampler(2, quality);
        EXPECT_EQ(resampler.GetQuality(), quality);
        delays[quality] = resampler.Prime(kRatio);
    }
    EXPECT_GT(delays[0], 0.0);
    EXPECT_LT(delays[0], delays[1]);
    EXPECT_LT(delays[1], delays[2]);
    CMultiChannelResampler other(2, 5);
    // Quality 5 is outside 0 to 2 and must behave as quality 1. The delays are compared exactly,
    // as both come from the same conversion.
    EXPECT_EQ(other.Prime(kRatio), delays[1]);
}

TEST(MultiChannelResamplerTest, PrimeEdges)
{
    // libsamplerate takes ratios from 1/256 to 256, so 1000 is refused. NaN has a row of its own
    // because every ordered comparison with it is false, so a check such as ratio <= 0 would let
    // it through.
    const struct
    {
        const char* name;
        int channels;
        double ratio;
        bool isFailure;
    } kCases[] = {
        {"up by 2", 2, 2.0, false},
        {"down by 2", 2, 0.5, false},
        {"beyond the converters' range", 1, 1000.0, true},
        {"zero", 1, 0.0, true},
        {"negative", 1, -2.0, true},
        {"not a number", 1, std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMultiChannelResampler resampler(c.channels, 1);
        const double delay = resampler.Prime(c.ratio);
        if (c.isFailure)
            EXPECT_EQ(delay, -1.0);
        else
            EXPECT_GT(delay, 0.0);
    }
    // Having no channels is not a failure: the delay is 0, not -1, and a negative channel count is
    // taken as zero.
    CMultiChannelResampler none(0, 1);
    EXPECT_EQ(none.Prime(kRatio), 0.0);
    CMultiChannelResampler negative(-3, 1);
    EXPECT_EQ(negative.GetChannelsCount(), 0);
    EXPECT_EQ(negative.Prime(kRatio), 0.0);
}

// Once primed, every input frame gives 48/44.1 output frames, and an impulse comes out after
// the delay that priming returned.
TEST(MultiChannelResamplerTest, FrameCountsAndDelayFrom44100To48000)
{
    for (int quality = 0; quality < 3; ++quality)
    {
        SCOPED_TRACE(quality);
        CMultiChannelResampler resampler(1, quality);
        const double delay = resampler.Prime(kRatio);
        std::vector<float> input(static_cast<size_t>(kInputRate), 0.0f);
        // With the impulse in the very first frame, the index of the output's peak is the delay
        // itself, with nothing to subtract.
        input[0] = 1.0f;
        std::vector<int> generated;
        const std::vector<float> output = Convert(resampler, input, kRatio, &generated);
        for (int count : generated)
            EXPECT_LE(count, static_cast<int>(std::ceil(kBlockFrames * kRatio)));
        // One second of input should give one second of output, 48000 frames; the 2 allow for a
        // fraction still pending at either end.
        EXPECT_NEAR(static_cast<double>(output.size()), kOutputRate, 2.0);
        size_t peak = 0;
        for (size_t j = 0; j < output.size(); ++j)
        {
            if (std::abs(output[j]) > std::abs(output[peak]))
                peak = j;
        }
        // The delay counts output frames and may be fractional, while a peak is found at a whole
        // index, so the two may differ by half a frame.
        EXPECT_NEAR(static_cast<double>(peak), delay, 0.5);
    }
}

TEST(MultiChannelResamplerTest, SineKeepsItsFrequency)
{
    for (int quality = 0; quality < 3; ++quality)
    {
        SCOPED_TRACE(quality);
        CMultiChannelResampler resampler(1, quality);
        ASSERT_GT(resampler.Prime(kRatio), 0.0);
        const std::vector<float> output =
            Convert(resampler, Sine(1000.0, kInputRate, static_cast<int>(kInputRate)), kRatio);
        // The first 2000 output frames are skipped to leave out the filter's start. Over the
        // roughly 46000 that remain, 0.05 Hz in 1000 amounts to a drift of about 2.3 frames, so
        // input lost or repeated at block borders would soon show.
        EXPECT_NEAR(MeasuredFrequency(output, 2000, kOutputRate), 1000.0, 0.05);
    }
}

// The room offered is ceil(frames × ratio), or the output stream's length when shorter: no
// sample beyond it is written.
TEST(MultiChannelResamplerTest, OutputRoomFollowsTheRatioAndTheStream)
{
    // Ratio 1.001 shows the rounding up: 100 frames are due 100.1, so the room is 101. In the last
    // row the stream's 50 frames are fewer than the 150 the ratio asks for, and the stream
    // decides.
    const struct
    {
        double ratio;
        int streamFrames;
        int room;
    } kCases[] = {
        {1.5, 1000, 150},
        {1.001, 1000, 101},
        {2.0, 1000, 200},
        {1.5, 50, 50},
    };
    constexpr int kFrames = 100;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.ratio);
        SCOPED_TRACE(c.streamFrames);
        CMultiChannelResampler resampler(1, 0);
        ASSERT_GT(resampler.Prime(c.ratio), 0.0);
        // The memory is longer than the largest room and outlives all 20 blocks, so one look at
        // its tail afterwards covers every call.
        std::vector<float> backing(1000, kUntouched);
        CAudioStream outStream(backing.data(), c.streamFrames);
        CAudioStreams outputs(1, &outStream, false);
        const std::vector<float> sine = Sine(100.0, 10000.0, 20 * kFrames);
        int largest = 0;
        for (int block = 0; block < 20; ++block)
        {
            std::vector<float> samples(sine.begin() + block * kFrames,
                                       sine.begin() + (block + 1) * kFrames);
            CAudioStream inStream(samples.data(), kFrames);
            CAudioStreams inputs(1, &inStream, false);
            // A single block need not fill the room: at 1.001 most give 100 frames, and the tenths
            // add up to an extra one about every tenth block. The largest count over 20 blocks is
            // therefore what is compared.
            largest = std::max(largest, resampler.Process(inputs, outputs, kFrames, c.ratio));
        }
        EXPECT_EQ(largest, c.room);
        for (size_t j = static_cast<size_t>(c.room); j < backing.size(); ++j)
            ASSERT_EQ(backing[j], kUntouched) << j;
    }
}

// A count beyond the shortest input stream converts that stream's frames only: what lies behind
// its end in memory (here loud values, far outside the sine's) is never read.
TEST(MultiChannelResamplerTest, InputFramesStopAtTheShortestInputStream)
{
    CMultiChannelResampler resampler(1, 0);
    ASSERT_GT(resampler.Prime(kRatio), 0.0);
    constexpr int kBlocks = 4;
    const std::vector<float> sine = Sine(1000.0, kInputRate, kBlocks * kBlockFrames);
    // Room for twice the stream's frames, so that the output cannot be what limits the conversion.
    const int room = static_cast<int>(std::ceil(2 * kBlockFrames * kRatio));
    int total = 0;
    for (int block = 0; block < kBlocks; ++block)
    {
        std::vector<float> backing(2 * kBlockFrames, 1000.0f);
        std::copy(sine.begin() + block * kBlockFrames, sine.begin() + (block + 1) * kBlockFrames,
                  backing.begin());
        CAudioStream shortStream(backing.data(), kBlockFrames);
        CAudioStreams inputs(1, &shortStream, false);
        CStreamSet out(1, room, kUntouched);
        // The count passed is 882 while the stream has 441 frames. Reading on would bring in the
        // 1000.0 values, and the output would leave the range of 1 checked below.
        const int generated = resampler.Process(inputs, *out.vector, 2 * kBlockFrames, kRatio);
        ASSERT_LE(generated, room);
        for (int j = 0; j < generated; ++j)
            ASSERT_LE(std::abs(out.buffers[0][static_cast<size_t>(j)]), 1.0f) << block << ", " << j;
        total += generated;
    }
    // About the frames of four streams, not of eight.
    EXPECT_LT(total, static_cast<int>(std::ceil(kBlocks * kBlockFrames * kRatio)) + 1);
    // The lower bound keeps a resampler that gives little or nothing from passing: four blocks are
    // due about 1920 frames, and more than 1323 are required.
    EXPECT_GT(total, 3 * kBlockFrames);
}

// Channels beyond the converters, the inputs or the outputs are left alone; an output that is
// not contiguous is left out, and a converter that refuses the ratio gives nothing.
TEST(MultiChannelResamplerTest, ChannelsFollowTheStreamsGiven)
{
    CMultiChannelResampler resampler(2, 0);
    ASSERT_GT(resampler.Prime(kRatio), 0.0);
    const int room = static_cast<int>(std::ceil(kBlockFrames * kRatio));
    CStreamSet in(3, kBlockFrames, 0.25f);
    CStreamSet one(1, room, kUntouched);
    // Two converters, three inputs and one output: the smallest count decides, so one channel is
    // converted.
    EXPECT_GT(resampler.Process(*in.vector, *one.vector, kBlockFrames, kRatio), 0);
    EXPECT_NE(one.buffers[0][0], kUntouched);

    CStreamSet three(3, room, kUntouched);
    // Now the two converters are the limit. The third output must keep its fill although an input
    // exists for it.
    EXPECT_GT(resampler.Process(*in.vector, *three.vector, kBlockFrames, kRatio), 0);
    EXPECT_NE(three.buffers[1][0], kUntouched);
    EXPECT_EQ(three.buffers[2][0], kUntouched);

    std::vector<float> interleaved(2 * static_cast<size_t>(room), kUntouched);
    // A stride of 2 puts the stream's frames at every second float. As its only output is left
    // out, the call reports 0 frames and the memory keeps its fill.
    CAudioStream strided(interleaved.data(), room, 0, 2);
    CAudioStreams stridedOutputs(1, &strided, false);
    EXPECT_EQ(resampler.Process(*in.vector, stridedOutputs, kBlockFrames, kRatio), 0);
    EXPECT_EQ(interleaved[0], kUntouched);

    CStreamSet refused(2, room, kUntouched);
    // Priming succeeded at another ratio, so this refusal comes from the processing call itself,
    // which reports it as 0 frames rather than a negative number.
    EXPECT_EQ(resampler.Process(*in.vector, *refused.vector, kBlockFrames, 1000.0), 0);
}

// A constant stream (one value for every frame) converts as the same samples laid out would.
TEST(MultiChannelResamplerTest, ConstantInputConvertsLikeItsSamples)
{
    CMultiChannelResampler laidOut(1, 1);
    CMultiChannelResampler constant(1, 1);
    ASSERT_EQ(laidOut.Prime(kRatio), constant.Prime(kRatio));
    const int room = static_cast<int>(std::ceil(kBlockFrames * kRatio));
    for (int block = 0; block < 10; ++block)
    {
        SCOPED_TRACE(block);
        CStreamSet samples(1, kBlockFrames, 0.5f);
        // The one value written through GetData stands for all 441 frames, so it must not be read
        // as an array of that length.
        Mirren::Audio::DSP::CEmptyStreams valueStreams(1, kBlockFrames);
        *valueStreams.GetAt(0).GetData() = 0.5f;
        CStreamSet expected(1, room, kUntouched);
        CStreamSet actual(1, room, kUntouched);
        const int expectedCount =
            laidOut.Process(*samples.vector, *expected.vector, kBlockFrames, kRatio);
        // Equal counts are asserted first, as the loop below reads both buffers up to the same
        // index. Over ten blocks each resampler also carries its own history, so a difference in
        // one block can surface in the next.
        ASSERT_EQ(constant.Process(valueStreams, *actual.vector, kBlockFrames, kRatio),
                  expectedCount);
        for (int j = 0; j < expectedCount; ++j)
            ASSERT_NEAR(actual.buffers[0][static_cast<size_t>(j)],
                        expected.buffers[0][static_cast<size_t>(j)], 1e-6f)
                << j;
    }
}

// The player asks for one output frame a call and moves on by the input frames used: if the
// counts were wrong, input would be skipped or repeated and the sine would not keep its
// frequency.
TEST(MultiChannelResamplerTest, BufferCallsReturnTheInputFramesUsed)
{
    CMultiChannelResampler resampler(2, 0);
    ASSERT_GT(resampler.Prime(kRatio), 0.0);
    const std::vector<float> sine = Sine(1000.0, kInputRate, static_cast<int>(kInputRate));
    std::vector<float> output[2];
    size_t position = 0;
    // The 40000 output frames need about 36750 of the 44100 input frames, so the output limit is
    // meant to end the loop well before the sine runs out.
    while (position + 1 < sine.size() && output[0].size() < 40000)
    {
        const float* inputs[2] = {sine.data() + position, sine.data() + position};
        // The call returns input frames used, not output frames made, so the fill value is the one
        // sign of whether a frame was written.
        float frames[2] = {kUntouched, kUntouched};
        float* outputs[2] = {&frames[0], &frames[1]};
        const int used =
            resampler.Process(inputs, outputs, static_cast<int>(sine.size() - position), 1, kRatio);
        // Zero is a valid answer: with more output than input frames, a call may produce its frame
        // from input taken earlier. The position then stays, and the next call offers the same
        // input again.
        ASSERT_GE(used, 0);
        position += static_cast<size_t>(used);
        for (int channel = 0; channel < 2; ++channel)
        {
            if (frames[channel] != kUntouched)
                output[channel].push_back(frames[channel]);
        }
    }
    EXPECT_NEAR(MeasuredFrequency(output[0], 2000, kOutputRate), 1000.0, 0.05);
    // Both channels read the same input, so their outputs must match bit for bit, in length as
    // well as in value.
    EXPECT_EQ(output[0], output[1]);
    // Null channel arrays are answered with 0 frames used, although both counts are positive.
    EXPECT_EQ(resampler.Process(nullptr, nullptr, 10, 1, kRatio), 0);
}

// Each channel of one converter comes out as it would alone, also for blocks longer than the
// resampler's interleaving passes: a channel swapped, shifted or mixed into another shows.
TEST(MultiChannelResamplerTest, ChannelsConvertAsTheyWouldAlone)
{
    constexpr int kChannels = 3;
    constexpr int kLongBlock = 2500;
    // 2500 frames are due about 2721.1, so the room is 2722.
    const int room = static_cast<int>(std::ceil(kLongBlock * kRatio));
    // The three frequencies lie far apart, so a channel that received another's samples would
    // differ by far more than the tolerance.
    const std::vector<float> sources[kChannels] = {Sine(1000.0, kInputRate, 4 * kLongBlock),
                                                   Sine(3100.0, kInputRate, 4 * kLongBlock),
                                                   Sine(50.0, kInputRate, 4 * kLongBlock)};
    for (int channel = 0; channel < kChannels; ++channel)
    {
        SCOPED_TRACE(channel);
        // Each channel is compared on a fresh pair, so both resamplers start from the same primed
        // state and see the same number of blocks. The equal delays asserted below show that
        // priming does not depend on the channel count.
        CMultiChannelResampler together(kChannels, 1);
        CMultiChannelResampler alone(1, 1);
        ASSERT_EQ(together.Prime(kRatio), alone.Prime(kRatio));
        for (int block = 0; block < 4; ++block)
        {
            CStreamSet in(kChannels, kLongBlock, 0.0f);
            for (int source = 0; source < kChannels; ++source)
                std::copy_n(sources[source].begin() + block * kLongBlock, kLongBlock,
                            in.buffers[static_cast<size_t>(source)].begin());
            CStreamSet one(1, kLongBlock, 0.0f);
            std::copy_n(sources[channel].begin() + block * kLongBlock, kLongBlock,
                        one.buffers[0].begin());
            CStreamSet all(kChannels, room, kUntouched);
            CStreamSet single(1, room, kUntouched);
            const int count = together.Process(*in.vector, *all.vector, kLongBlock, kRatio);
            ASSERT_EQ(alone.Process(*one.vector, *single.vector, kLongBlock, kRatio), count);
            // At this ratio a primed block must give more frames than it takes; without this
            // check, two empty results would agree and pass.
            ASSERT_GT(count, kLongBlock);
            for (int j = 0; j < count; ++j)
                ASSERT_NEAR(all.buffers[static_cast<size_t>(channel)][static_cast<size_t>(j)],
                            single.buffers[0][static_cast<size_t>(j)], 1e-5f)
                    << "block " << block << " frame " << j;
        }
    }
}

} // namespace
