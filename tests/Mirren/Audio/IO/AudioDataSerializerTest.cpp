// The audio clip as named entries: round trips of interleaved, silent and planar clips, the
// incremental form against a reference clip, and malformed entry sets (as a peer could send
// them) that must be refused without reading out of bounds or allocating what nothing backs.
#include "Mirren/Audio/IO/AudioDataSerializer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::ReadAudioData;
using Mirren::Audio::WriteAudioData;
using Mirren::Serialization::CMemDataObject;
using namespace Mirren::Audio::Test;

// Writes clips into records, reads them back and compares, then edits valid records entry by entry
// to see which ones the reader refuses. MakeInterleaved and MakePlanar supply the two layouts,
// which use different entries: one shared sample block, or one block per channel. With 32 frames
// and two channels the shared block is 64 floats, and the limits in the case tables are built
// around that number. The last test passes explicit bounds to the reader, which are stricter than
// its checks without them.
constexpr int kFrames = 32;

// A record whose missing entries mean "unchanged".
class CIncrementalRecord final : public CMemDataObject
{
public:
    [[nodiscard]] bool IsIncremental() const override { return true; }
};

// Both channels look into one buffer of 64 floats, channel 0 at the even indices and channel 1 at
// the odd ones.
std::unique_ptr<CAudioData> MakeInterleaved()
{
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(48000.0);
    audio->SetSamplesCount(kFrames);
    audio->SetChannelsCount(2);
    float* buffer = new float[kFrames * 2];
    for (int frame = 0; frame < kFrames; ++frame)
    {
        buffer[frame * 2] = SourceSample(frame, 0);
        buffer[frame * 2 + 1] = SourceSample(frame, 1);
    }
    // Only channel 0 is marked as owner. If both were, the shared buffer would be freed twice; if
    // neither, it would leak.
    audio->SetChannel(0, buffer, kFrames, 0, 2, true);
    audio->SetChannel(1, buffer, kFrames, 1, 2, false);
    return audio;
}

// Each channel owns a separate contiguous buffer. A silent second channel is still filled with
// real samples, so a test can tell whether the flag or the data was followed.
std::unique_ptr<CAudioData> MakePlanar(bool isSecondSilent)
{
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(44100.0);
    audio->SetSamplesCount(kFrames);
    audio->SetChannelsCount(2);
    for (int channel = 0; channel < 2; ++channel)
    {
        float* buffer = new float[kFrames];
        for (int frame = 0; frame < kFrames; ++frame)
            buffer[frame] = SourceSample(frame, channel);
        audio->SetChannel(channel, buffer, kFrames, 0, 1, true, channel == 1 && isSecondSilent);
    }
    return audio;
}

// Ignores the silent flag and reads the buffer itself, so a zero expected from a silent channel
// must really be stored there. The data pointer already includes the channel's offset, so only the
// increment is applied. The index is widened first to keep the product out of int range trouble.
float Sample(const CAudioData& audio, int channel, int index)
{
    const auto& stream = audio.GetStreams().GetAt(channel);
    return stream.GetData()[static_cast<ptrdiff_t>(index) * stream.GetIncrement()];
}

// Asks for the size with a null buffer, then reads into a vector of that size. A missing entry
// gives an empty vector.
std::vector<uint8_t> ReadBytesEntry(CMemDataObject& record, const char* name)
{
    uint64_t size = 0;
    if (!record.ReadBytesInto(name, nullptr, size))
        return {};
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(record.ReadBytesInto(name, bytes.data(), size));
    return bytes;
}

TEST(AudioDataSerializerTest, InterleavedStereoRoundTrip)
{
    const auto audio = MakeInterleaved();
    CMemDataObject record;
    ASSERT_TRUE(WriteAudioData(record, *audio));
    bool isInterleaved = false;
    ASSERT_TRUE(record.ReadBool("interleaved", isInterleaved));
    EXPECT_TRUE(isInterleaved);
    const std::vector<uint8_t> samples = ReadBytesEntry(record, "samples");
    // 32 frames of 2 channels at 4 bytes each make 256 bytes, so the shared buffer is stored once
    // and not once per channel.
    ASSERT_EQ(samples.size(), kFrames * 2 * sizeof(float));

    const std::unique_ptr<CAudioData> read(ReadAudioData(record));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSampleRate(), 48000.0);
    EXPECT_EQ(read->GetSamplesCount(), kFrames);
    const auto& streams = read->GetStreams();
    EXPECT_EQ(Mirren::Audio::DSP::GetInterleavedOffset(streams, 0), 0);
    EXPECT_EQ(Mirren::Audio::DSP::GetInterleavedOffset(streams, 1), 1);
    EXPECT_EQ(streams.GetAt(1).GetIncrement(), 2);
    EXPECT_EQ(Sample(*read, 1, kFrames - 1), SourceSample(kFrames - 1, 1));

    CMemDataObject again;
    ASSERT_TRUE(WriteAudioData(again, *read));
    // Writing the clip that was read must give the same bytes, which also shows that the samples
    // kept their places in the shared buffer.
    EXPECT_EQ(ReadBytesEntry(again, "samples"), samples);
}

TEST(AudioDataSerializerTest, SilentInterleavedClipCarriesNoSamples)
{
    auto audio = MakeInterleaved();
    Mirren::Audio::DSP::SilenceAudioStreams(audio->GetStreams());
    CMemDataObject record;
    ASSERT_TRUE(WriteAudioData(record, *audio));
    EXPECT_FALSE(record.HasEntry("samples"));
    int64_t length = 0;
    // With no sample bytes to measure, the length entry alone tells the reader how large the
    // shared buffer was: 64 floats.
    ASSERT_TRUE(record.ReadInt64("interleavedDataLength", length));
    EXPECT_EQ(length, kFrames * 2);
    const std::unique_ptr<CAudioData> read(ReadAudioData(record));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetStreams().GetAt(0).IsSilent());
    EXPECT_EQ(Sample(*read, 1, 5), 0.0f);
}

TEST(AudioDataSerializerTest, PlanarClipWithASilentChannel)
{
    const auto audio = MakePlanar(true);
    CMemDataObject record;
    ASSERT_TRUE(WriteAudioData(record, *audio));
    EXPECT_TRUE(record.HasEntry("audioChannel0Samples"));
    // The channel's buffer does hold samples, but its flag keeps them out of the record.
    EXPECT_FALSE(record.HasEntry("audioChannel1Samples"));
    const std::unique_ptr<CAudioData> read(ReadAudioData(record));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Sample(*read, 0, 7), SourceSample(7, 0));
    EXPECT_TRUE(read->GetStreams().GetAt(1).IsSilent());
    EXPECT_EQ(Sample(*read, 1, 7), 0.0f);
}

// A planar channel with a stride is written contiguous: its buffer need not hold increment x
// samples floats.
TEST(AudioDataSerializerTest, StridedPlanarChannelIsWrittenContiguous)
{
    CAudioData audio;
    audio.SetSampleRate(8000.0);
    audio.SetSamplesCount(4);
    audio.SetChannelsCount(2);
    // Four samples at stride 2 sit at indices 0, 2, 4 and 6, so 7 floats are enough. Copying 4 x 2
    // = 8 floats would read one past the end.
    audio.SetChannel(0, new float[7]{1, 0, 2, 0, 3, 0, 4}, 4, 0, 2, true);
    audio.SetChannel(1, new float[4]{5, 6, 7, 8}, 4, 0, 1, true);
    CMemDataObject record;
    ASSERT_TRUE(WriteAudioData(record, audio));
    const std::unique_ptr<CAudioData> read(ReadAudioData(record));
    ASSERT_NE(read, nullptr);
    // The stride is not kept: the four samples come back side by side.
    EXPECT_EQ(read->GetStreams().GetAt(0).GetIncrement(), 1);
    EXPECT_EQ(Sample(*read, 0, 3), 4.0f);
    EXPECT_EQ(Sample(*read, 1, 3), 8.0f);
}

TEST(AudioDataSerializerTest, EmptyClipsStopAfterTheirCounts)
{
    // Either count being zero makes the clip empty: no channels with 100 samples, or three
    // channels with none. The record then needs no layout or channel entries, although a clip with
    // samples is refused without them.
    for (const int channels : {0, 3})
    {
        SCOPED_TRACE(channels);
        CMemDataObject record;
        ASSERT_TRUE(record.WriteInt32("channelsCount", channels));
        ASSERT_TRUE(record.WriteInt64("samplesCount", channels == 0 ? 100 : 0));
        ASSERT_TRUE(record.WriteDouble("sampleRate", 48000.0));
        const std::unique_ptr<CAudioData> read(ReadAudioData(record));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetChannelsCount(), channels);
    }
}

TEST(AudioDataSerializerTest, EmptyIncrementalRecordReproducesTheReference)
{
    for (const bool isInterleaved : {true, false})
    {
        SCOPED_TRACE(isInterleaved);
        const std::unique_ptr<CAudioData> reference =
            isInterleaved ? MakeInterleaved() : MakePlanar(true);
        // The record has no entries at all, so the rate, counts, layout and samples must all come
        // from the reference.
        CIncrementalRecord record;
        const std::unique_ptr<CAudioData> read(ReadAudioData(record, reference.get()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetSampleRate(), reference->GetSampleRate());
        EXPECT_EQ(read->GetSamplesCount(), kFrames);
        // The layout is inherited too: a shared buffer exists only when the reference had one.
        EXPECT_EQ(Mirren::Audio::DSP::GetInterleavedBuffer(read->GetStreams()) != nullptr,
                  isInterleaved);
        // Only the planar reference was made with a silent second channel.
        EXPECT_EQ(read->GetStreams().GetAt(1).IsSilent(), !isInterleaved);
        EXPECT_TRUE(Mirren::Audio::DSP::AudioStreamsEqual(read->GetStreams(),
                                                          reference->GetStreams(), kFrames));
        // Not incremental: the reference is not consulted.
        CMemDataObject plain;
        EXPECT_EQ(ReadAudioData(plain, reference.get()), nullptr);
    }
}

// Changes to a valid record, each of which makes it malformed.
struct CMalformedCase
{
    const char* what;
    // Selects the layout of the valid starting record, since entries such as the shared samples
    // exist in one layout only.
    bool isInterleaved;
    std::function<void(CMemDataObject&)> change;
};

TEST(AudioDataSerializerTest, MalformedRecordsAreRefused)
{
    // Four floats are 16 bytes, far short of the 256 the shared block needs or the 128 of a planar
    // channel.
    const std::vector<float> fourFloats(4, 0.25f);
    // The range cases follow from the last index a channel reaches, offset + 31 x increment, which
    // must stay below 64. Channel 1 normally ends at 1 + 62 = 63; offset 2 moves that to 64, one
    // too far, and increment 3 to 94. A count of 33 takes channel 0 to 64. The huge values check
    // that such products are not computed in a type they overflow, and that a silent clip, which
    // carries no bytes to check against, cannot demand an enormous buffer.
    const CMalformedCase kCases[] = {
        {"missing channel count", true, [](auto& r) { r.RemoveEntry("channelsCount"); }},
        {"missing samples count", true, [](auto& r) { r.RemoveEntry("samplesCount"); }},
        {"missing rate", true, [](auto& r) { r.RemoveEntry("sampleRate"); }},
        {"missing interleaved", true, [](auto& r) { r.RemoveEntry("interleaved"); }},
        {"missing samples", true, [](auto& r) { r.RemoveEntry("samples"); }},
        {"missing increment", false, [](auto& r) { r.RemoveEntry("audioChannel1Increment"); }},
        {"missing offset", true, [](auto& r) { r.RemoveEntry("audioChannel1Offset"); }},
        {"missing planar samples", false, [](auto& r) { r.RemoveEntry("audioChannel0Samples"); }},
        {"negative channel count", true, [](auto& r) { (void)r.WriteInt32("channelsCount", -1); }},
        {"huge channel count", true, [](auto& r) { (void)r.WriteInt32("channelsCount", 1 << 30); }},
        {"negative samples count", true, [](auto& r) { (void)r.WriteInt64("samplesCount", -5); }},
        {"samples count beyond an int", true,
         [](auto& r) { (void)r.WriteInt64("samplesCount", int64_t{1} << 40); }},
        {"samples count beyond the buffer", true,
         [](auto& r) { (void)r.WriteInt64("samplesCount", kFrames + 1); }},
        {"rate not a number", true,
         [](auto& r) { (void)r.WriteDouble("sampleRate", std::nan("")); }},
        {"offset past the buffer", true,
         [](auto& r) { (void)r.WriteInt32("audioChannel1Offset", 2); }},
        {"negative offset", true, [](auto& r) { (void)r.WriteInt32("audioChannel1Offset", -1); }},
        {"increment 0", true, [](auto& r) { (void)r.WriteInt32("audioChannel0Increment", 0); }},
        {"increment past the buffer", true,
         [](auto& r) { (void)r.WriteInt32("audioChannel1Increment", 3); }},
        {"huge increment", false,
         [](auto& r) { (void)r.WriteInt32("audioChannel0Increment", 1 << 30); }},
        {"short shared samples", true,
         [&](auto& r) { (void)r.WriteBytes("samples", fourFloats.data(), 16); }},
        {"short planar samples", false,
         [&](auto& r) { (void)r.WriteBytes("audioChannel0Samples", fourFloats.data(), 16); }},
        {"silent with a huge length", true,
         [](auto& r)
         {
             (void)r.WriteBool("silent", true);
             (void)r.WriteInt64("interleavedDataLength", int64_t{1} << 40);
         }},
        {"silent with a length the channels overrun", true,
         [](auto& r)
         {
             (void)r.WriteBool("silent", true);
             (void)r.WriteInt64("interleavedDataLength", kFrames);
         }},
        {"silent planar channel of a huge count", false,
         [](auto& r)
         {
             (void)r.WriteInt64("samplesCount", 1 << 30);
             (void)r.WriteBool("audioChannel0Silent", true);
             (void)r.WriteBool("audioChannel1Silent", true);
             (void)r.WriteInt32("audioChannel0Increment", 4);
         }},
    };
    for (const CMalformedCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh clip and record, so changes do not add up. Neither planar
        // channel is silent here, so both have sample entries to damage.
        const auto audio = c.isInterleaved ? MakeInterleaved() : MakePlanar(false);
        CMemDataObject record;
        ASSERT_TRUE(WriteAudioData(record, *audio));
        // The record must be readable before the change; otherwise the refusal below could have
        // another cause.
        ASSERT_NE(std::unique_ptr<CAudioData>(ReadAudioData(record)), nullptr);
        c.change(record);
        EXPECT_EQ(std::unique_ptr<CAudioData>(ReadAudioData(record)), nullptr);
    }
}

// A reader serving a peer: every buffer the clip makes, backed by entries or not, stays within
// channels x samples of the clip, and the counts within the bounds, whatever the entries claim.
TEST(AudioDataSerializerTest, BoundedReadHoldsEveryBufferToChannelsTimesSamples)
{
    // One float more than the 64 that two channels of 32 samples can use.
    const std::vector<float> extraFloat(kFrames * 2 + 1, 0.25f);
    // Builds a change that turns the clip silent, removes its samples and claims the given length.
    // The inner lambda copies the length because it runs after this call has returned.
    const auto silentLength = [](int64_t length)
    {
        return [length](CMemDataObject& r)
        {
            (void)r.WriteBool("silent", true);
            (void)r.RemoveEntry("samples");
            (void)r.WriteInt64("interleavedDataLength", length);
        };
    };
    // The bounds are the channel count followed by the samples count, here exactly those of the
    // test clips.
    const Mirren::Audio::CAudioDataBounds kStereo{2, kFrames};
    // Accepted and refused cases sit side by side at the limit: a silent length of 64 floats
    // passes and 65 does not. Without the accepted ones, a reader that refused everything would
    // pass.
    const struct
    {
        const char* what;
        bool isInterleaved;
        std::function<void(CMemDataObject&)> change;
        Mirren::Audio::CAudioDataBounds bounds;
        bool isAccepted;
    } kCases[] = {
        {"interleaved as written", true, [](auto&) {}, kStereo, true},
        {"planar as written", false, [](auto&) {}, kStereo, true},
        {"silent, length channels x samples", true, silentLength(kFrames * 2), kStereo, true},
        {"silent, one float more", true, silentLength(kFrames * 2 + 1), kStereo, false},
        {"silent, 2^26 floats", true, silentLength(int64_t{1} << 26), kStereo, false},
        {"samples entry one float longer", true,
         [&](auto& r) { (void)r.WriteBytes("samples", extraFloat.data(), extraFloat.size() * 4); },
         kStereo, false},
        {"silent planar channels of stride 2", false,
         [](auto& r)
         {
             // At stride 2 a channel spans indices 0 to 62, or 63 floats. Two such buffers take
             // 126, well over the 64 allowed, although the samples themselves would fit.
             for (const char* channel : {"audioChannel0", "audioChannel1"})
             {
                 (void)r.WriteBool((std::string(channel) + "Silent").c_str(), true);
                 (void)r.WriteInt32((std::string(channel) + "Increment").c_str(), 2);
             }
         },
         kStereo, false},
        {"more channels than the bound", true, [](auto&) {}, {1, kFrames}, false},
        {"more samples than the bound", false, [](auto&) {}, {2, kFrames - 1}, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const auto audio = c.isInterleaved ? MakeInterleaved() : MakePlanar(false);
        CMemDataObject record;
        ASSERT_TRUE(WriteAudioData(record, *audio));
        c.change(record);
        // No reference is given, so the outcome depends on the record and the bounds alone.
        const std::unique_ptr<CAudioData> read(ReadAudioData(record, nullptr, &c.bounds));
        EXPECT_EQ(read != nullptr, c.isAccepted);
        if (read != nullptr)
        {
            EXPECT_EQ(read->GetSamplesCount(), kFrames);
        }
    }
}

} // namespace
