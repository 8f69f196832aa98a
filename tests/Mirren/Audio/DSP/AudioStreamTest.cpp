/*
 * Checks the rules that tie a stream's samples to its silent flag, for views over a float buffer,
 * work streams and streams where one value stands for all samples, then the vectors that hand
 * streams out by index. Asking a view or work stream for writable data makes it audible, while
 * reading through a const reference leaves the flag alone, so the overload a test calls matters.
 * With deferred clearing on, going silent only marks the zeroing as pending, and the next data
 * access carries it out.
 */
#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/EmptyStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

constexpr float kStale = 0.25f;

// What the silent-flag table of a buffer view promises for one operation, starting from a
// stream of four stale samples whose flag and deferred mode are given.
TEST(AudioStreamTest, SilentFlagRules)
{
    enum class Operation { SetSilentTrue, SetSilentFalse, WritableData, ReadData };
    const struct
    {
        const char* name;
        bool startSilent;
        bool deferred;
        Operation operation;
        bool silentAfter;
        bool pendingAfter;
        // Read straight from the buffer, so a clear still pending shows as the old value: a
        // deferred silence expects the flag set and kStale in memory.
        float sampleAfter;
    } kCases[] = {
        {"silent again", true, false, Operation::SetSilentTrue, true, false, kStale},
        {"silence now", false, false, Operation::SetSilentTrue, true, false, 0.0f},
        {"silence deferred", false, true, Operation::SetSilentTrue, true, true, kStale},
        {"audible again", true, false, Operation::SetSilentFalse, false, false, kStale},
        {"writable on audible", false, false, Operation::WritableData, false, false, kStale},
        {"writable on silent", true, false, Operation::WritableData, false, false, kStale},
        {"read on audible", false, true, Operation::ReadData, false, false, kStale},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> buffer(4, kStale);
        CAudioStream stream(buffer.data(), 4);
        if (c.startSilent)
        {
            stream.SetSilent(true);
            // Zeroed on the way: make it stale again to see what the operation itself does.
            std::fill(buffer.begin(), buffer.end(), kStale);
        }
        // Set only after the starting silence, so that silence was zeroed at once and no pending
        // clear is carried into the operation.
        stream.SetClearDeferred(c.deferred);
        switch (c.operation)
        {
        case Operation::SetSilentTrue: stream.SetSilent(true); break;
        case Operation::SetSilentFalse: stream.SetSilent(false); break;
        case Operation::WritableData: EXPECT_EQ(stream.GetData(), buffer.data()); break;
        case Operation::ReadData:
            EXPECT_EQ(static_cast<const CAudioStream&>(stream).GetData(), buffer.data());
            break;
        }
        EXPECT_EQ(stream.IsSilent(), c.silentAfter);
        EXPECT_EQ(stream.IsClearPending(), c.pendingAfter);
        // Not read through GetData(), which would carry out a pending clear and hide the
        // difference the table looks for.
        EXPECT_EQ(buffer[3], c.sampleAfter);
    }
}

TEST(AudioStreamTest, DeferredClearHappensOnTheNextAccess)
{
    for (const bool writable : {false, true})
    {
        SCOPED_TRACE(writable);
        std::vector<float> buffer(6, kStale);
        // Three samples two floats apart lie at buffer[0], buffer[2] and buffer[4], so buffer[4]
        // is the last one to clear.
        CAudioStream stream(buffer.data(), 3, 0, 2);
        stream.SetClearDeferred(true);
        stream.SetSilent(true);
        EXPECT_EQ(buffer[4], kStale);
        if (writable)
            (void)stream.GetData();
        else
            (void)static_cast<const CAudioStream&>(stream).GetData();
        EXPECT_EQ(buffer[0], 0.0f);
        EXPECT_EQ(buffer[4], 0.0f);
        EXPECT_EQ(buffer[5], kStale); // the other channel of the frame is not this stream's
        EXPECT_FALSE(stream.IsClearPending());
        EXPECT_EQ(stream.IsSilent(), !writable);
    }

    // Making the stream audible drops a pending clear: the samples are the writer's again.
    std::vector<float> buffer(2, kStale);
    CAudioStream stream(buffer.data(), 2);
    stream.SetClearDeferred(true);
    stream.SetSilent(true);
    stream.SetSilent(false);
    (void)stream.GetData();
    EXPECT_EQ(buffer[0], kStale);
}

TEST(AudioStreamTest, StrideZeroSilencesOneFloat)
{
    float values[2] = {kStale, kStale};
    // With a stride of 0 all 100 samples are values[0]; stepping even one float per sample would
    // run past the two-float array.
    CAudioStream stream(values, 100, 0, 0);
    stream.SetSilent(true);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], kStale);
}

TEST(AudioStreamTest, CopiesOwnTheirBufferOnlyWhenTheSourceDoes)
{
    float* owned = new float[5]{1, 2, 3, 4, 5};
    // Two samples from offset 1 with stride 2 are owned[1] and owned[3], so 2 and 4; GetData()
    // already includes the offset. The final true hands the array to the stream, so the test must
    // not delete it.
    CAudioStream source(owned, 2, 1, 2, true);
    CAudioStream copy(source);
    ASSERT_NE(copy.GetData(), source.GetData());
    EXPECT_EQ(copy.GetData()[0], 2.0f);
    EXPECT_EQ(copy.GetData()[2], 4.0f);
    source.GetData()[0] = 9.0f;
    EXPECT_EQ(copy.GetData()[0], 2.0f);

    float borrowed[2] = {1, 2};
    const CAudioStream view(borrowed, 2);
    CAudioStream shared(view);
    EXPECT_EQ(shared.GetData(), borrowed);
    // Assigning from a stream that owns its buffer turns the borrowing one into the owner of a
    // separate copy. The stride of 2 is kept, so index 2 is still the second sample.
    shared = copy;
    EXPECT_NE(shared.GetData(), copy.GetData());
    EXPECT_EQ(shared.GetData()[2], 4.0f);
}

TEST(DynamicAudioStreamTest, EveryFlagChangeZeroes)
{
    CDynamicAudioStream stream;
    stream.SetSamplesCount(4, false);
    std::fill_n(stream.GetData(), 4, kStale);
    stream.SetSilent(true);
    EXPECT_EQ(stream.GetData()[3], 0.0f);
    EXPECT_FALSE(stream.IsSilent()); // the writable access made it audible again

    std::fill_n(stream.GetData(), 4, kStale);
    stream.SetClearDeferred(true);
    stream.SetSilent(true);
    EXPECT_TRUE(stream.IsClearPending());
    const CDynamicAudioStream& reader = stream;
    EXPECT_EQ(reader.GetData()[3], 0.0f);
    EXPECT_TRUE(stream.IsSilent());

    // Turning audible also clears (with deferred clearing on, before the next access).
    stream.SetSilent(false);
    // A view would have dropped its clear at this point; here the change of flag leaves one
    // pending instead.
    EXPECT_TRUE(stream.IsClearPending());
    EXPECT_EQ(stream.GetIncrement(), 1);
}

TEST(DynamicAudioStreamTest, GrowingMakesAudibleAndKeepsSamples)
{
    CDynamicAudioStream stream;
    stream.SetSamplesCount(2, false);
    stream.GetData()[0] = 0.5f;
    stream.GetData()[1] = -0.5f;
    stream.SetSamplesCount(64, false);
    EXPECT_EQ(stream.GetSamplesCount(), 64);
    EXPECT_EQ(stream.GetData()[1], -0.5f);

    stream.SetSilent(true);
    stream.SetSamplesCount(128, false);
    EXPECT_FALSE(stream.IsSilent());

    stream.Clear();
    EXPECT_EQ(stream.GetData()[0], 0.0f);
    EXPECT_EQ(stream.GetData()[127], 0.0f);

    CDynamicAudioStreams streams;
    streams.SetCount(2, false);
    // The mode belongs to the stream assigned to: the source never turns it on, yet it must still
    // be on afterwards, while count and samples come from the source.
    streams.GetVector()[0].SetClearDeferred(true);
    CDynamicAudioStream source;
    source.SetSamplesCount(3, false);
    source.GetData()[2] = 0.75f;
    // No change of flag, since the writable access above already made the source audible; a real
    // change would zero the 0.75 that is checked at the end.
    source.SetSilent(false);
    streams.GetVector()[0] = source;
    EXPECT_TRUE(streams.GetVector()[0].IsClearDeferred());
    EXPECT_EQ(streams.GetAt(0).GetSamplesCount(), 3);
    EXPECT_EQ(streams.GetVector()[0].GetData()[2], 0.75f);
}

TEST(DynamicAudioStreamTest, TypeTestFindsOnlyWorkStreams)
{
    CDynamicAudioStream work;
    work.SetSamplesCount(4, false);
    const IAudioStream& asInterface = work;
    EXPECT_EQ(AsDynamicAudioStream(asInterface), &work);
    IAudioStream& writable = work;
    EXPECT_EQ(AsDynamicAudioStream(writable), &work);

    float buffer[4] = {};
    CAudioStream view(buffer, 4);
    CEmptyStream value(4);
    EXPECT_EQ(AsDynamicAudioStream(static_cast<IAudioStream&>(view)), nullptr);
    EXPECT_EQ(AsDynamicAudioStream(static_cast<const IAudioStream&>(value)), nullptr);
}

TEST(EmptyStreamTest, OneValueStandsForEverySample)
{
    CEmptyStream stream(4096);
    EXPECT_TRUE(stream.IsSilent());
    // A reader that steps by 0 meets the same float 4096 times, so it needs no special case for
    // this stream.
    EXPECT_EQ(stream.GetIncrement(), 0);
    EXPECT_EQ(stream.GetSamplesCount(), 4096);
    stream.GetData()[0] = 0.5f;
    EXPECT_FALSE(stream.IsSilent());
    stream.SetSilent(false);
    EXPECT_EQ(*static_cast<const CEmptyStream&>(stream).GetData(), 0.5f);
    stream.SetSilent(true);
    EXPECT_TRUE(stream.IsSilent());
    EXPECT_EQ(stream.GetData()[0], 0.0f);

    // Silence is worked out from the value, not from the access: -0.0f equals zero, and a NaN
    // counts as silent although a plain value != 0 would call it audible. There is no threshold,
    // so 1e-30f is not silent.
    const struct { float value; bool silent; } kValues[] = {
        {-0.0f, true}, {std::nanf(""), true}, {1e-30f, false}, {-1.0f, false}};
    for (const auto& c : kValues)
    {
        SCOPED_TRACE(c.value);
        *stream.GetData() = c.value;
        EXPECT_EQ(stream.IsSilent(), c.silent);
    }
}

TEST(EmptyStreamTest, VectorHandsOutOneStream)
{
    CEmptyStreams streams(3, 256);
    EXPECT_EQ(streams.GetCount(), 3);
    EXPECT_EQ(&streams.GetAt(0), &streams.GetAt(2));
    streams.SetSamplesCount(512);
    streams.SetCount(8);
    EXPECT_EQ(streams.GetCount(), 8);
    EXPECT_EQ(streams.GetAt(7).GetSamplesCount(), 512);
    EXPECT_TRUE(streams.GetAt(5).IsSilent());
}

TEST(AudioStreamsTest, VectorsOverArrays)
{
    float buffer[8] = {};
    // The vector takes over the array, but its two streams only borrow halves of buffer, which is
    // declared first and so outlives them.
    CAudioStreams owned(
        2, new CAudioStream[2]{CAudioStream(buffer, 4), CAudioStream(buffer + 4, 4)}, true);
    EXPECT_EQ(owned.GetCount(), 2);
    EXPECT_EQ(owned.GetAt(1).GetData(), buffer + 4);
    // A null array makes the count 0 whatever number is given, so a loop over the count never asks
    // for a stream.
    const CAudioStreams none(5, nullptr, false);
    EXPECT_EQ(none.GetCount(), 0);

    Core::Array<CAudioStream> array(3);
    CAudioStreamsAdapter firstTwo(array, 0, 2);
    CAudioStreamsAdapter all(array, 0, CAudioStreamsAdapter::kFollowArraySize);
    EXPECT_EQ(firstTwo.GetCount(), 2);
    EXPECT_EQ(all.GetCount(), 3);
    EXPECT_EQ(&all.GetAt(2), static_cast<IAudioStream*>(&array[2]));
}

} // namespace
} // namespace Mirren::Audio::DSP
