/*
 * Exercises copying, clearing, adding, inverting, comparing and inspecting audio streams. A stream
 * is a pointer with a count, an offset and an increment, plus a silent flag that can disagree with
 * the samples behind it; much of the checking is about keeping the two consistent. Work streams
 * are run twice from equal starting states, once directly and once behind a forwarding wrapper,
 * and both flags and samples must match. The other tests use buffers with known contents, often
 * filled again after a stream was marked silent, so that stale samples would show up if they were
 * read.
 */
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/EmptyStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

// Contiguous channels over buffers of their own, each filled with a value per channel.
class CTestStreams
{
public:
    // Channel c is filled with firstValue + c, so a mix-up of channels changes the result. The
    // outer vector gets its final size first, since the streams keep pointers into the inner
    // buffers.
    CTestStreams(int channels, int samples, float firstValue = 0.0f)
        : buffers(static_cast<size_t>(channels)), streams(new CAudioStream[channels])
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            auto& buffer = buffers[static_cast<size_t>(channel)];
            buffer.assign(static_cast<size_t>(samples), firstValue + static_cast<float>(channel));
            streams[channel] = CAudioStream(buffer.data(), samples);
        }
        // The vector is given the same array that operator[] indexes, so a flag set through one is
        // seen through the other.
        vector = std::make_unique<CAudioStreams>(channels, streams, true);
    }

    CAudioStreams& Get() { return *vector; }
    CAudioStream& operator[](int channel) { return streams[channel]; }
    // Gives the raw samples without going through the stream, so a test can look behind the silent
    // flag or write past it.
    std::vector<float>& Buffer(int channel) { return buffers[static_cast<size_t>(channel)]; }

private:
    std::vector<std::vector<float>> buffers;
    CAudioStream* streams;
    std::unique_ptr<CAudioStreams> vector;
};

// A work stream seen only through the interface: the stream functions take their path for
// streams of any kind on it, against which their work-stream path must give the same result.
class CForwardingStream : public virtual IAudioStream
{
public:
    // Keeps a reference, so the wrapped stream must outlive the wrapper.
    explicit CForwardingStream(CDynamicAudioStream& stream) : stream(stream) {}

    [[nodiscard]] float* GetData() noexcept override { return stream.GetData(); }
    [[nodiscard]] const float* GetData() const noexcept override
    {
        // A const method does not make the object behind a reference member const. Without
        // as_const this would call the non-const GetData of the work stream.
        return std::as_const(stream).GetData();
    }
    [[nodiscard]] int GetSamplesCount() const noexcept override { return stream.GetSamplesCount(); }
    [[nodiscard]] int GetIncrement() const noexcept override { return stream.GetIncrement(); }
    [[nodiscard]] bool IsSilent() const noexcept override { return stream.IsSilent(); }
    void SetSilent(bool silent) noexcept override { stream.SetSilent(silent); }

private:
    CDynamicAudioStream& stream;
};

// What a work stream's flag says against what its samples hold.
enum class EWorkState
{
    Audible,
    Silent,
    // Deferred clearing: flagged silent over stale samples not yet zeroed.
    SilentOverStale,
    // Deferred clearing: flagged audible over stale samples that are to be zeroed.
    AudibleOverStale,
};

// samples samples of base + k / 64, then the state.
void Prepare(CDynamicAudioStream& stream, EWorkState state, int samples, float base)
{
    // The order matters: the samples are written while the stream is still in its plain state,
    // then the clearing mode is chosen, and the flag is changed last so that the chosen mode
    // decides what happens to the samples. The values are sums of small binary fractions, so they
    // are exact in float and can be compared with EXPECT_EQ.
    stream.SetSamplesCount(samples, false);
    float* data = stream.GetData();
    for (int sample = 0; sample < samples; ++sample)
        data[sample] = base + static_cast<float>(sample) / 64.0f;
    stream.SetClearDeferred(state == EWorkState::SilentOverStale ||
                            state == EWorkState::AudibleOverStale);
    if (state != EWorkState::Audible)
        stream.SetSilent(true);
    // Going silent and back to audible in deferred mode leaves a clear owed under an audible flag.
    if (state == EWorkState::AudibleOverStale)
        stream.SetSilent(false);
}

// Flags first (reading performs a pending clear), then the samples as a reader gets them.
void ExpectSameStream(const CDynamicAudioStream& actual, const CDynamicAudioStream& expected)
{
    EXPECT_EQ(actual.IsSilent(), expected.IsSilent());
    EXPECT_EQ(actual.IsClearPending(), expected.IsClearPending());
    // An ASSERT leaves just this helper, not the calling test; here it keeps the loop from running
    // past the shorter stream.
    ASSERT_EQ(actual.GetSamplesCount(), expected.GetSamplesCount());
    for (int sample = 0; sample < actual.GetSamplesCount(); ++sample)
        EXPECT_EQ(actual.GetData()[sample], expected.GetData()[sample]) << "sample " << sample;
}

// Goes through 4 source states, 4 target states, 2 source lengths and 3 sample counts, 96
// combinations in total. For each, a copy and a clear must leave the same state behind on both
// paths.
TEST(AudioStreamFunctionsTest, WorkStreamCopiesAndClearsMatchTheInterfacePath)
{
    constexpr EWorkState kStates[] = {EWorkState::Audible, EWorkState::Silent,
                                      EWorkState::SilentOverStale, EWorkState::AudibleOverStale};
    constexpr int kTargetSamples = 8;
    for (const EWorkState sourceState : kStates)
    {
        for (const EWorkState targetState : kStates)
        {
            // A source of 12 samples is longer than the target, so copying 8 fills the target but
            // covers just part of the source.
            for (const int sourceSamples : {8, 12})
            {
                // The whole target, a part of it that leaves three samples over, and a call that
                // has nothing to do.
                for (const int n : {kTargetSamples, 5, 0})
                {
                    SCOPED_TRACE(testing::Message()
                                 << "source " << static_cast<int>(sourceState) << "/"
                                 << sourceSamples << ", target " << static_cast<int>(targetState)
                                 << ", n " << n);
                    CDynamicAudioStream direct[2];
                    CDynamicAudioStream forwarded[2];
                    // Both pairs are prepared afresh for each combination, because the calls
                    // change flags and pending clears as well as samples.
                    for (CDynamicAudioStream* pair : {direct, forwarded})
                    {
                        Prepare(pair[0], sourceState, sourceSamples, 0.5f);
                        Prepare(pair[1], targetState, kTargetSamples, -0.25f);
                    }
                    CopyAudioStream(direct[0], direct[1], n);
                    CForwardingStream source(forwarded[0]);
                    CForwardingStream target(forwarded[1]);
                    CopyAudioStream(source, target, n);
                    ExpectSameStream(direct[1], forwarded[1]);
                    // The source is compared too, since reading it can carry out its pending
                    // clear.
                    ExpectSameStream(direct[0], forwarded[0]);

                    CDynamicAudioStream cleared;
                    CDynamicAudioStream clearedForwarded;
                    Prepare(cleared, targetState, kTargetSamples, -0.25f);
                    Prepare(clearedForwarded, targetState, kTargetSamples, -0.25f);
                    ClearAudioStream(cleared, n);
                    CForwardingStream clearTarget(clearedForwarded);
                    ClearAudioStream(clearTarget, n);
                    ExpectSameStream(cleared, clearedForwarded);
                }
            }
        }
    }
}

// Sums and cross-fades read a work source through its own type: whatever its flag says over
// stale samples, they must take what the interface gives and leave the source as it would.
TEST(AudioStreamFunctionsTest, WorkStreamReadsMatchTheInterfacePath)
{
    constexpr EWorkState kStates[] = {EWorkState::Audible, EWorkState::Silent,
                                      EWorkState::SilentOverStale, EWorkState::AudibleOverStale};
    constexpr int kSamples = 8;
    for (const EWorkState sourceState : kStates)
    {
        for (const EWorkState targetState : {EWorkState::Audible, EWorkState::Silent})
        {
            SCOPED_TRACE(testing::Message() << "source " << static_cast<int>(sourceState)
                                            << ", target " << static_cast<int>(targetState));
            CDynamicAudioStream direct[3];
            CDynamicAudioStream forwarded[3];
            for (CDynamicAudioStream* streams : {direct, forwarded})
            {
                Prepare(streams[0], sourceState, kSamples, 0.5f);
                Prepare(streams[1], targetState, kSamples, -0.25f);
                Prepare(streams[2], EWorkState::Audible, kSamples, 0.125f);
            }
            AddAudioStream(direct[0], direct[1], kSamples);
            CForwardingStream source(forwarded[0]);
            CForwardingStream target(forwarded[1]);
            AddAudioStream(source, target, kSamples);
            ExpectSameStream(direct[1], forwarded[1]);
            ExpectSameStream(direct[0], forwarded[0]);

            float gain = 0.25f;
            float forwardedGain = 0.25f;
            (void)CrossfadeAudioStream(direct[0], direct[2], direct[2], kSamples, gain, 0.125f);
            // Stream 2 is both the second input and the target, so the fade runs in place. From
            // 0.25 in steps of 0.125 the gain reaches 1 after six samples, so the last two are
            // taken at the end of the ramp.
            CForwardingStream fadeFrom(forwarded[0]);
            CForwardingStream fadeTo(forwarded[2]);
            (void)CrossfadeAudioStream(fadeFrom, fadeTo, fadeTo, kSamples, forwardedGain, 0.125f);
            EXPECT_EQ(gain, forwardedGain);
            ExpectSameStream(direct[2], forwarded[2]);
        }
    }
}

// A parallel group copies its work-stream sums into a chain's view, and filters clear the
// views they are handed: both are read on their own types, whatever kinds of stream a view
// holds. Each target must get its own source, the ones beyond the sources cleared.
TEST(AudioStreamFunctionsTest, WorkStreamVectorsIntoViewsCopyAndClearEachChannel)
{
    constexpr int kSamples = 8;
    CDynamicAudioStreams sources;
    // Source channel c holds 10 * c + k / 64 at sample k, which tells both the channel and the
    // position of a copied sample. Channel 1 is then marked silent.
    sources.SetCount(3, true);
    for (int channel = 0; channel < 3; ++channel)
        Prepare(sources.GetVector()[channel], EWorkState::Audible, kSamples, 10.0f * channel);
    sources.GetVector()[1].SetSilent(true);
    CDynamicAudioStream workTargets[3];
    for (CDynamicAudioStream& target : workTargets)
        Prepare(target, EWorkState::Audible, kSamples, -1.0f);
    std::vector<float> plainBuffer(kSamples, -1.0f);
    CAudioStream plainTarget(plainBuffer.data(), kSamples);
    CAudioStreamsView targets;
    targets.Reserve(4);
    targets.SetCount(4);
    // The entries mix stream types: view channel 1 is the plain stream, while channels 2 and 3 are
    // workTargets[1] and workTargets[2]. Channel 3 has no source.
    targets.SetEntry(0, workTargets[0]);
    targets.SetEntry(1, plainTarget);
    targets.SetEntry(2, workTargets[1]);
    targets.SetEntry(3, workTargets[2]);

    CopyAudioStreamsAndClearRest(sources, targets, kSamples);
    // The plain target is silent because its source is, and workTargets[2] because there is no
    // source channel 3 for it.
    EXPECT_TRUE(plainTarget.IsSilent());
    EXPECT_TRUE(workTargets[2].IsSilent());
    for (int sample = 0; sample < kSamples; ++sample)
    {
        SCOPED_TRACE(sample);
        const float step = static_cast<float>(sample) / 64.0f;
        EXPECT_EQ(workTargets[0].GetData()[sample], step);
        EXPECT_EQ(plainBuffer[sample], 0.0f);
        EXPECT_EQ(workTargets[1].GetData()[sample], 20.0f + step);
        EXPECT_EQ(workTargets[2].GetData()[sample], 0.0f);
    }

    // Fewer samples than the streams hold: zeros over the first ones, every stream audible.
    Prepare(workTargets[0], EWorkState::Audible, kSamples, 1.0f);
    std::fill(plainBuffer.begin(), plainBuffer.end(), 1.0f);
    plainTarget.SetSilent(false);
    // Five of eight samples are cleared, so index 4 is the last zero and index 5 the first kept
    // value: 1 in the plain stream, 1 + 5/64 in the work stream.
    ClearAudioStreams(targets, 5);
    for (const IAudioStream* stream :
         {static_cast<IAudioStream*>(&workTargets[0]), static_cast<IAudioStream*>(&plainTarget)})
    {
        EXPECT_FALSE(stream->IsSilent());
        EXPECT_EQ(stream->GetData()[4], 0.0f);
        EXPECT_EQ(stream->GetData()[5], 1.0f + (stream == &plainTarget ? 0.0f : 5.0f / 64.0f));
    }
}

// Streams of other kinds next to work streams: strided views and one-value streams.
TEST(AudioStreamFunctionsTest, CopiesBetweenWorkStreamsAndOtherKinds)
{
    CDynamicAudioStream work;
    Prepare(work, EWorkState::Audible, 4, 0.5f);
    std::vector<float> interleaved(8, 0.75f);
    // Offset 1 and increment 2 select indices 1, 3, 5 and 7; the even ones must keep 0.75.
    CAudioStream odd(interleaved.data(), 4, 1, 2);
    CopyAudioStream(work, odd, 4);
    EXPECT_EQ(interleaved, (std::vector<float>{0.75f, 0.5f, 0.75f, 0.515625f, 0.75f, 0.53125f,
                                               0.75f, 0.546875f}));

    CDynamicAudioStream fromView;
    Prepare(fromView, EWorkState::Silent, 4, 0.0f);
    // Sample 3 of the strided view is interleaved[7], the 0.546875 copied there before. Audible
    // input must also take the silent flag off the target.
    CopyAudioStream(odd, fromView, 4);
    EXPECT_FALSE(fromView.IsSilent());
    EXPECT_EQ(fromView.GetData()[3], 0.546875f);

    // A one-value stream holding -0 reads as silent: the target is marked silent.
    CEmptyStream value(4);
    value.GetData()[0] = -0.0f;
    CopyAudioStream(value, fromView, 4);
    EXPECT_TRUE(fromView.IsSilent());
    value.GetData()[0] = 0.125f;
    // The single value is spread over the four samples, and the target, silent from the copy
    // before, becomes audible again.
    CopyAudioStream(value, fromView, 4);
    EXPECT_FALSE(fromView.IsSilent());
    for (int sample = 0; sample < 4; ++sample)
        EXPECT_EQ(fromView.GetData()[sample], 0.125f);

    // A work stream into a one-value stream stores sample 0 once.
    CopyAudioStream(work, value, 4);
    EXPECT_EQ(value.GetData()[0], 0.5f);
    ClearAudioStream(value, 4);
    EXPECT_TRUE(value.IsSilent());
}

TEST(AudioStreamFunctionsTest, CopyOfASilentSource)
{
    CTestStreams source(1, 512, 0.5f);
    source[0].SetSilent(true);
    // Stale samples behind the flag must never reach the target.
    std::fill(source.Buffer(0).begin(), source.Buffer(0).end(), 0.5f);

    CTestStreams whole(1, 512, 0.75f);
    // Covering the whole target lets the copy mark it silent.
    CopyAudioStream(source[0], whole[0], 512);
    EXPECT_TRUE(whole[0].IsSilent());

    CTestStreams part(1, 512, 0.75f);
    // With 256 of 512 samples the flag cannot be used, because the second half still holds 0.75.
    // The copy writes zeros instead and the target stays audible.
    CopyAudioStream(source[0], part[0], 256);
    EXPECT_FALSE(part[0].IsSilent());
    EXPECT_EQ(part.Buffer(0)[0], 0.0f);
    EXPECT_EQ(part.Buffer(0)[255], 0.0f);
    EXPECT_EQ(part.Buffer(0)[256], 0.75f);
}

TEST(AudioStreamFunctionsTest, CopyOntoItselfChangesNothing)
{
    CTestStreams streams(1, 8, 0.5f);
    CopyAudioStream(streams[0], streams[0], 8);
    CAudioStream alias(streams.Buffer(0).data(), 8);
    alias.SetSilent(false);
    // Two different stream objects over one buffer: comparing the objects' addresses would not
    // reveal that source and target are the same samples.
    CopyAudioStream(alias, streams[0], 8);
    EXPECT_EQ(streams.Buffer(0)[7], 0.5f);
    EXPECT_FALSE(streams[0].IsSilent());
    // A target marked silent that reads the source's own samples holds them: it is not silent
    // after the copy.
    CAudioStream silentAlias(streams.Buffer(0).data(), 8);
    silentAlias.SetSilent(true);
    // Turning the view silent zeroed the shared buffer, so the source needs a nonzero sample again
    // before the copy.
    streams.Buffer(0)[7] = 0.5f;
    CopyAudioStream(alias, silentAlias, 8);
    EXPECT_FALSE(silentAlias.IsSilent());
}

TEST(AudioStreamFunctionsTest, CopiesAcrossChannelCounts)
{
    CTestStreams mono(1, 16, 0.5f);
    CTestStreams three(3, 16, 0.0f);
    // With fewer sources than targets, the last source channel also feeds the remaining targets.
    CopyAudioStreams(mono.Get(), three.Get(), 16);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(three.Buffer(channel)[15], 0.5f) << channel;

    CTestStreams none(0, 16);
    CTestStreams untouched(2, 16, 0.25f);
    // Without any source channel there is nothing to repeat, so this copy leaves the targets as
    // they were, channel 1 at 0.25 + 1.
    CopyAudioStreams(none.Get(), untouched.Get(), 16);
    EXPECT_FALSE(untouched[0].IsSilent());
    EXPECT_EQ(untouched.Buffer(1)[0], 1.25f);

    CopyAudioStreamsAndClearRest(none.Get(), untouched.Get(), 16);
    EXPECT_TRUE(untouched[0].IsSilent());
    EXPECT_TRUE(untouched[1].IsSilent());
    EXPECT_EQ(untouched.Buffer(1)[0], 0.0f);

    CTestStreams stereo(2, 16, 0.5f);
    CTestStreams four(4, 16, 0.25f);
    // Unlike CopyAudioStreams, this does not repeat the last channel: targets 2 and 3 are cleared
    // over the 8 samples. Channel 1 holds the source's 1.5 up to index 7 and its own 1.25 from
    // index 8.
    CopyAudioStreamsAndClearRest(stereo.Get(), four.Get(), 8);
    EXPECT_EQ(four.Buffer(1)[7], 1.5f);
    EXPECT_EQ(four.Buffer(1)[8], 1.25f);
    EXPECT_EQ(four.Buffer(3)[7], 0.0f); // a partial clear writes zeros
    EXPECT_FALSE(four[3].IsSilent());
}

TEST(AudioStreamFunctionsTest, AdditionsSpreadTheLastChannel)
{
    CTestStreams stereo(2, 32, 1.0f);  // channels hold 1 and 2
    CTestStreams four(4, 32, 10.0f);   // 10, 11, 12, 13
    AddAudioStreams(stereo.Get(), four.Get(), 32);
    // Channels 0 and 1 get 10 + 1 and 11 + 2; channels 2 and 3 get the last source channel, so 12
    // + 2 and 13 + 2.
    const float kExpected[] = {11.0f, 13.0f, 14.0f, 15.0f};
    for (int channel = 0; channel < 4; ++channel)
    {
        SCOPED_TRACE(channel);
        EXPECT_EQ(four.Buffer(channel)[0], kExpected[channel]);
        EXPECT_EQ(four.Buffer(channel)[31], kExpected[channel]);
    }
}

TEST(AudioStreamFunctionsTest, SilentStreamsInAdditions)
{
    // A silent source adds nothing and leaves a silent target silent.
    CTestStreams source(1, 8, 0.5f);
    CTestStreams target(1, 8, 0.0f);
    source[0].SetSilent(true);
    target[0].SetSilent(true);
    AddAudioStream(source[0], target[0], 8);
    EXPECT_TRUE(target[0].IsSilent());

    // Adding into a silent target adds into zeros, whatever the buffer held.
    source[0].SetSilent(false);
    std::fill(source.Buffer(0).begin(), source.Buffer(0).end(), 0.5f);
    // The target is still marked silent here, so its 7s do not count: the sum must be 0.5 and not
    // 7.5.
    std::fill(target.Buffer(0).begin(), target.Buffer(0).end(), 7.0f);
    AddAudioStream(source[0], target[0], 8);
    EXPECT_FALSE(target[0].IsSilent());
    EXPECT_EQ(target.Buffer(0)[7], 0.5f);

    // Adding zero samples changes nothing; the target keeps the 0.5 from before.
    AddAudioStream(source[0], target[0], 0);
    EXPECT_EQ(target.Buffer(0)[0], 0.5f);
}

// Increment 0 holds one float: copies, clears and additions touch it once, inversion negates it
// once, and a missing channel reads as zero.
TEST(AudioStreamFunctionsTest, StrideZero)
{
    // The second element is a guard: it must still be 9 after operations that claim 64 samples.
    float one[2] = {0.0f, 9.0f};
    CAudioStream constant(one, 64, 0, 0);
    CTestStreams ramp(1, 64);
    for (int k = 0; k < 64; ++k)
        ramp.Buffer(0)[static_cast<size_t>(k)] = static_cast<float>(k + 1);

    // The ramp starts at 1, and its first sample is what gets stored. The addition below again
    // takes just that sample, so 1 + 1 = 2 rather than a sum over the ramp.
    CopyAudioStream(ramp[0], constant, 64);
    EXPECT_EQ(one[0], 1.0f);
    EXPECT_EQ(one[1], 9.0f);
    AddAudioStream(ramp[0], constant, 64);
    EXPECT_EQ(one[0], 2.0f);

    // Another stream over the same float. Negating it once per sample would be an even 64 times
    // and give 2 again, so -2 proves a single negation.
    CAudioStreams constants(1, new CAudioStream[1]{CAudioStream(one, 64, 0, 0)}, true);
    InvertAudioStreams(constants, 64);
    EXPECT_EQ(one[0], -2.0f);

    // Ten of 64 samples is a partial clear, yet the one shared float is set to zero.
    ClearAudioStream(constant, 10);
    EXPECT_EQ(one[0], 0.0f);
    EXPECT_EQ(one[1], 9.0f);

    // A constant source spreads its value.
    CEmptyStream source(64);
    *source.GetData() = 0.25f;
    CopyAudioStream(source, ramp[0], 64);
    EXPECT_EQ(ramp.Buffer(0)[63], 0.25f);
    AddAudioStream(source, ramp[0], 64);
    EXPECT_EQ(ramp.Buffer(0)[0], 0.5f);
}

TEST(AudioStreamFunctionsTest, StridedCopyAndAdd)
{
    // Seven frames of two channels in one buffer: channel 0 takes the even indices, channel 1 the
    // odd ones.
    std::vector<float> interleaved(2 * 7, 0.0f);
    CAudioStreams stereo(2, new CAudioStream[2]{CAudioStream(interleaved.data(), 7, 0, 2),
                                                CAudioStream(interleaved.data(), 7, 1, 2)},
                         true);
    CTestStreams planar(2, 7, 1.0f);
    CopyAudioStreams(planar.Get(), stereo, 7);
    // Adding the same source on top of its copy doubles it: 1 becomes 2 and 2 becomes 4, without
    // one channel leaking into the other.
    AddAudioStreams(planar.Get(), stereo, 7);
    for (int frame = 0; frame < 7; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_EQ(interleaved[static_cast<size_t>(2 * frame)], 2.0f);
        EXPECT_EQ(interleaved[static_cast<size_t>(2 * frame + 1)], 4.0f);
    }
}

TEST(AudioStreamFunctionsTest, Clears)
{
    CTestStreams streams(1, 8, 0.5f);
    ClearAudioStream(streams[0], 8);
    EXPECT_TRUE(streams[0].IsSilent());
    EXPECT_EQ(streams.Buffer(0)[0], 0.0f); // the view zeroes when it turns silent

    std::fill(streams.Buffer(0).begin(), streams.Buffer(0).end(), 0.5f);
    ClearAudioStream(streams[0], 8);       // already silent: only the flag is asked
    EXPECT_EQ(streams.Buffer(0)[0], 0.5f);

    // A partial clear of a silent stream turns it audible: the first three samples are zeroed, and
    // from index 3 on the buffer content counts again.
    ClearAudioStream(streams[0], 3);
    EXPECT_FALSE(streams[0].IsSilent());
    EXPECT_EQ(streams.Buffer(0)[2], 0.0f);
    EXPECT_EQ(streams.Buffer(0)[3], 0.5f);

    SilenceAudioStreams(streams.Get());
    EXPECT_TRUE(streams[0].IsSilent());
    EXPECT_EQ(streams.Buffer(0)[7], 0.0f);
}

// Separate samples are silent up to and including the threshold by magnitude, while a value shared
// through increment 0 must lie strictly below it. Hence a shared zero at threshold 0 is not
// silent. The tail length is the index of the last sample above the threshold plus one, so 0.6 at
// index 1 gives 2; a shared value gives either 0 or the full count.
TEST(AudioStreamFunctionsTest, SilenceTests)
{
    const struct
    {
        const char* name;
        std::vector<float> samples;
        int increment;
        float threshold;
        bool silent;
        int tail;
    } kCases[] = {
        {"zeros at threshold 0", {0, 0, 0, 0}, 2, 0.0f, true, 0},
        {"shared zero at threshold 0", {0}, 0, 0.0f, false, 4},
        {"shared value at threshold", {0.5f}, 0, 0.5f, false, 4},
        {"shared value below threshold", {0.25f}, 0, 0.5f, true, 0},
        {"sample at threshold", {0, 0.5f, 0, 0}, 1, 0.5f, true, 0},
        {"sample above threshold", {0, 0.6f, 0, 0}, 1, 0.5f, false, 2},
        {"negative sample", {0, 0, -1e-9f, 0}, 1, 1e-10f, false, 3},
        {"tiny samples", {1e-10f, -1e-10f, 0, 1e-10f}, 1, 1e-10f, true, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> buffer = c.samples;
        // Four samples at increment 2 reach index 6, beyond the listed values. The resize comes
        // before the stream takes the pointer, as it may move the buffer.
        buffer.resize(8, 0.0f);
        CAudioStream stream(buffer.data(), 4, 0, c.increment);
        EXPECT_EQ(IsAudioStreamSilent(stream, c.threshold), c.silent);
        EXPECT_EQ(GetAudioStreamTailLength(stream, c.threshold), c.tail);
    }

    CTestStreams streams(2, 16, 0.0f); // channel 1 holds 1.0
    EXPECT_FALSE(AreAudioStreamsSilent(streams.Get(), 1e-10f));
    // The longest tail of the channels counts: channel 0 is zero and gives 0, channel 1 gives 16.
    EXPECT_EQ(GetAudioStreamsTailLength(streams.Get(), 0.5f), 16);
    // The flag alone settles it for channel 1, even at threshold 0.
    streams[1].SetSilent(true);
    EXPECT_TRUE(AreAudioStreamsSilent(streams.Get(), 1e-10f));
    EXPECT_EQ(GetAudioStreamsTailLength(streams.Get(), 0.0f), 0);
    CTestStreams none(0, 0);
    EXPECT_TRUE(AreAudioStreamsSilent(none.Get(), 0.0f));
}

TEST(AudioStreamFunctionsTest, Equality)
{
    CTestStreams a(1, 8, 0.5f);
    CTestStreams b(1, 8, 0.5f);
    CTestStreams shorter(1, 4, 0.5f);
    // A count of -1 compares the streams whole, lengths included, so the shorter one differs; an
    // explicit count of 4 looks at just those samples.
    EXPECT_TRUE(AudioStreamEqual(a[0], b[0], -1));
    EXPECT_FALSE(AudioStreamEqual(a[0], shorter[0], -1));
    EXPECT_TRUE(AudioStreamEqual(a[0], shorter[0], 4));
    // A NaN against 0.5 does not count as a difference, but it does not end the comparison either:
    // the changed sample 7 after it is still found.
    b.Buffer(0)[6] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(AudioStreamEqual(a[0], b[0], 8));
    b.Buffer(0)[7] = 0.25f;
    EXPECT_FALSE(AudioStreamEqual(a[0], b[0], 8));
    EXPECT_TRUE(AudioStreamEqual(a[0], b[0], 7));

    // A stream without a buffer, and a silent one whatever its buffer holds, read as zeros.
    CAudioStream empty(nullptr, 8);
    CTestStreams zeros(1, 8, 0.0f);
    EXPECT_FALSE(AudioStreamEqual(empty, a[0], 8));
    EXPECT_TRUE(AudioStreamEqual(empty, zeros[0], 8));
    CTestStreams stale(1, 8, 0.5f);
    stale[0].SetSilent(true);
    // Samples written past the flag, as a stream marked silent in deferred mode keeps them.
    std::fill(stale.Buffer(0).begin(), stale.Buffer(0).end(), 0.5f);
    EXPECT_TRUE(AudioStreamEqual(stale[0], zeros[0], 8));

    CTestStreams two(2, 8, 0.5f);
    // The channel counts differ, which makes the vectors unequal although their first channels
    // match. Two vectors without channels are equal.
    EXPECT_FALSE(AudioStreamsEqual(a.Get(), two.Get(), 8));
    CTestStreams none(0, 0);
    CTestStreams alsoNone(0, 0);
    EXPECT_TRUE(AudioStreamsEqual(none.Get(), alsoNone.Get(), 8));
}

// Overlap is judged by the range from the first to the last sample, not by the samples hit. The
// interleaved pair spans 0 to 14 and 1 to 15, so it overlaps without sharing a sample. Going
// backwards from 15, eight samples end at 8 and miss the range 0 to 7, while nine end at 7 and
// touch it.
TEST(AudioStreamFunctionsTest, Overlap)
{
    std::vector<float> buffer(16);
    const struct
    {
        const char* name;
        int firstOffset, firstCount, firstIncrement;
        int secondOffset, secondCount, secondIncrement;
        bool overlap;
    } kCases[] = {
        {"interleaved pair", 0, 8, 2, 1, 8, 2, true},
        {"adjacent halves", 0, 8, 1, 8, 8, 1, false},
        {"touching at one sample", 0, 8, 1, 7, 8, 1, true},
        {"empty stream", 0, 0, 1, 0, 8, 1, false},
        {"backwards stride", 15, 8, -1, 0, 8, 1, false},
        {"backwards stride into it", 15, 9, -1, 0, 8, 1, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CAudioStream first(buffer.data(), c.firstCount, c.firstOffset, c.firstIncrement);
        const CAudioStream second(buffer.data(), c.secondCount, c.secondOffset,
                                  c.secondIncrement);
        EXPECT_EQ(AudioStreamsOverlap(first, second), c.overlap);
        // The arguments are swapped as well, since the answer must not depend on their order.
        EXPECT_EQ(AudioStreamsOverlap(second, first), c.overlap);
    }
}

TEST(AudioStreamFunctionsTest, InterleaveDetection)
{
    constexpr int kFrames = 10;
    std::vector<float> buffer(3 * kFrames);
    CAudioStreams stereo(2, new CAudioStream[2]{CAudioStream(buffer.data(), kFrames, 0, 2),
                                                CAudioStream(buffer.data(), kFrames, 1, 2)},
                         true);
    int64_t length = -1;
    EXPECT_EQ(GetInterleavedBuffer(stereo, &length), buffer.data());
    // The last sample of channel 1 is at 1 + 2 * 9 = 19, so the length is 20 floats. Channel index
    // 2 does not exist and gives -1.
    EXPECT_EQ(length, 2 * kFrames);
    EXPECT_EQ(GetInterleavedOffset(stereo, 1), 1);
    EXPECT_EQ(GetInterleavedOffset(stereo, 2), -1);

    // Channels listed in another order still share one buffer.
    CAudioStreams swapped(2, new CAudioStream[2]{CAudioStream(buffer.data(), kFrames, 2, 3),
                                                 CAudioStream(buffer.data(), kFrames, 0, 3)},
                          true);
    EXPECT_EQ(GetInterleavedBuffer(swapped, &length), buffer.data());
    // Two of three interleaved channels are listed. The length runs from the lowest channel to the
    // end of the highest one: 2 + 27 + 1 = 30.
    EXPECT_EQ(length, 2 + 3 * (kFrames - 1) + 1);
    EXPECT_EQ(GetInterleavedOffset(swapped, 0), 2);

    CTestStreams single(1, kFrames);
    // A single contiguous channel counts as interleaved with its own buffer and length.
    EXPECT_EQ(GetInterleavedBuffer(single.Get(), &length), single.Buffer(0).data());
    EXPECT_EQ(length, kFrames);

    CTestStreams separate(2, kFrames);
    EXPECT_EQ(GetInterleavedBuffer(separate.Get(), &length), nullptr);
    EXPECT_EQ(GetInterleavedOffset(separate.Get(), 0), -1);

    CTestStreams none(0, 0);
    // The length pointer may be left out.
    EXPECT_EQ(GetInterleavedBuffer(none.Get()), nullptr);
}

TEST(AudioStreamFunctionsTest, InvertAndSanitize)
{
    CTestStreams streams(2, 4, 0.0f); // 0 and 1
    streams[1].SetSilent(true);
    std::fill(streams.Buffer(1).begin(), streams.Buffer(1).end(), 1.0f);
    InvertAudioStreams(streams.Get(), 4);
    // Negating 0 gives -0, which compares equal to 0, so the sign bit has to be looked at.
    EXPECT_TRUE(std::signbit(streams.Buffer(0)[0]));
    EXPECT_EQ(streams.Buffer(1)[0], 1.0f); // silent over the whole length: left alone
    // Over two of four samples the silent stream is not skipped: indices 0 and 1 are negated,
    // index 2 keeps 1, and the stream becomes audible.
    InvertAudioStreams(streams.Get(), 2);
    EXPECT_EQ(streams.Buffer(1)[1], -1.0f);
    EXPECT_EQ(streams.Buffer(1)[2], 1.0f);
    EXPECT_FALSE(streams[1].IsSilent());

    const float kDirty[] = {std::numeric_limits<float>::infinity(), std::nanf(""), 1e-40f, -0.0f,
                            0.5f, -std::numeric_limits<float>::infinity()};
    std::vector<float> buffer(std::begin(kDirty), std::end(kDirty));
    CAudioStreams dirty(1, new CAudioStream[1]{CAudioStream(buffer.data(), 6)}, true);
    SanitizeAudioStreams(dirty);
    // Infinities, NaN, the subnormal 1e-40 and -0 become +0, while 0.5 passes unchanged. The sign
    // is tested separately below because a remaining -0 would pass the comparison.
    const float kClean[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
    for (size_t k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(buffer[k], kClean[k]);
        EXPECT_FALSE(std::signbit(buffer[k]));
    }
}

} // namespace
} // namespace Mirren::Audio::DSP
