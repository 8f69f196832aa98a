// The audio clip: copies that outlive their source, loading by extension with and without
// resampling, saving as 32-bit float WAVE files, and whole-clip resampling.
#include "Mirren/Audio/IO/AudioData.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/IO/AudioDataResampler.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::LoadAudioData;
using Mirren::Audio::ResampleAudioData;
using Mirren::Audio::SaveAudioDataAsWav;
using namespace Mirren::Audio::Test;

// A stereo clip sharing one interleaved buffer (channel 0 owns it).
std::unique_ptr<CAudioData> AudioDataMakeInterleaved(int frames, double rate)
{
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(rate);
    audio->SetSamplesCount(frames);
    audio->SetChannelsCount(2);
    float* buffer = new float[static_cast<size_t>(frames) * 2];
    for (int frame = 0; frame < frames; ++frame)
    {
        buffer[frame * 2] = SourceSample(frame, 0);
        buffer[frame * 2 + 1] = SourceSample(frame, 1);
    }
    // Both channels point into one array and differ by start offset, so sample i of channel 1 sits
    // at 1 + 2 * i and its sample 3 is buffer[7]. Exactly one of them may own the array: two
    // owners would free it twice.
    audio->SetChannel(0, buffer, frames, 0, 2, true);
    audio->SetChannel(1, buffer, frames, 1, 2, false);
    return audio;
}

// Reads a sample through the stream's own step, so the same call works on interleaved and
// contiguous clips. The index is not checked here; the caller keeps it below the sample count.
float AudioDataSample(const CAudioData& audio, int channel, int index)
{
    const auto& stream = audio.GetStreams().GetAt(channel);
    return stream.GetData()[static_cast<ptrdiff_t>(index) * stream.GetIncrement()];
}

TEST(AudioDataTest, CopyOfAnInterleavedClipOutlivesItsSource)
{
    auto source = AudioDataMakeInterleaved(16, 44100.0);
    const CAudioData copy(*source);
    // The source goes before anything is read from the copy. A copy that still pointed into the
    // source's buffer would read freed memory from here on.
    source.reset();
    EXPECT_EQ(copy.GetSamplesCount(), 16);
    EXPECT_EQ(copy.GetSampleRate(), 44100.0);
    EXPECT_NE(Mirren::Audio::DSP::GetInterleavedBuffer(copy.GetStreams()), nullptr);
    for (int index = 0; index < 16; ++index)
    {
        EXPECT_EQ(AudioDataSample(copy, 0, index), SourceSample(index, 0));
        EXPECT_EQ(AudioDataSample(copy, 1, index), SourceSample(index, 1));
    }
    // The cast picks the constructor that takes the interface instead of the copy constructor.
    // That route lays the channels out contiguously, so channel 1 now steps by 1 while its samples
    // stay the same.
    const CAudioData planar(static_cast<const Mirren::Audio::DSP::IAudioData&>(copy));
    EXPECT_EQ(planar.GetStreams().GetAt(1).GetIncrement(), 1);
    EXPECT_EQ(AudioDataSample(planar, 1, 15), SourceSample(15, 1));
}

TEST(AudioDataTest, LoadsByExtensionIgnoringCase)
{
    const CScratchFolder folder;
    const std::string fixture = FixturePath("pcm16-stereo.wav");
    // All the cases hold the same bytes, so the name and the override alone decide. A dot in a
    // folder's name must not pass for an extension, and ".Wav" gets a ".dat" file read as a WAVE
    // file.
    const struct
    {
        const char* name;
        const char* extensionOverride;
        bool isLoaded;
    } kCases[] = {
        {"upper.WAV", nullptr, true},      {"plain.wav", nullptr, true},
        {"other.wave", nullptr, false},    {"noextension", nullptr, false},
        {"sound.aiff", nullptr, false},    {"forced.dat", ".Wav", true},
        {"folder.d/name", nullptr, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // copy_file throws when its target exists, and the cases share one scratch folder, so the
        // names in the table must stay distinct.
        std::filesystem::copy_file(fixture, path);
        // A target rate of 0 keeps the file at its own rate, as the 8000 Hz and 48 frames below
        // show. The loader returns a raw pointer that the caller has to own.
        const std::unique_ptr<CAudioData> audio(
            LoadAudioData(path.c_str(), 0.0, c.extensionOverride));
        ASSERT_EQ(audio != nullptr, c.isLoaded);
        if (!audio)
            continue;
        ASSERT_EQ(audio->GetChannelsCount(), 2);
        EXPECT_EQ(audio->GetSampleRate(), 8000.0);
        EXPECT_EQ(audio->GetSamplesCount(), 48);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& stream = audio->GetStreams().GetAt(channel);
            EXPECT_EQ(stream.GetIncrement(), 1);
            EXPECT_EQ(stream.GetSamplesCount(), 48);
            for (int index = 0; index < 48; ++index)
                ASSERT_EQ(stream.GetData()[index], SourceSample(index, channel));
        }
    }
    EXPECT_EQ(LoadAudioData(nullptr), nullptr);
    EXPECT_EQ(LoadAudioData(folder.File("missing.wav").c_str()), nullptr);
}

TEST(AudioDataTest, LoadsAFileWithoutFrames)
{
    const CScratchFolder folder;
    const std::string path = folder.File("empty.wav");
    CAudioData empty;
    empty.SetSampleRate(22050.0);
    empty.SetChannelsCount(3);
    // Saving reports false for a clip of no frames, yet the header is still written: 12 bytes of
    // RIFF header, 24 of format chunk and 8 of data chunk header make the 44.
    EXPECT_FALSE(SaveAudioDataAsWav(path.c_str(), empty));
    EXPECT_EQ(std::filesystem::file_size(path), 44u);
    const std::unique_ptr<CAudioData> audio(LoadAudioData(path.c_str()));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetChannelsCount(), 3);
    EXPECT_EQ(audio->GetSampleRate(), 22050.0);
    EXPECT_EQ(audio->GetSamplesCount(), 0);
}

TEST(AudioDataTest, ResamplesOnlyToAnotherRate)
{
    const std::string path = FixturePath("pcm16-stereo.wav");
    const std::unique_ptr<CAudioData> same(LoadAudioData(path.c_str(), 8000.0));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetSamplesCount(), 48);
    EXPECT_EQ(AudioDataSample(*same, 1, 47), SourceSample(47, 1));

    const std::unique_ptr<CAudioData> doubled(LoadAudioData(path.c_str(), 16000.0));
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->GetSampleRate(), 16000.0);
    // 48 frames at twice the rate make at most 96. The lower bound lets up to five frames be
    // missing from the converted result.
    EXPECT_GT(doubled->GetSamplesCount(), 90);
    EXPECT_LE(doubled->GetSamplesCount(), 96);
    EXPECT_EQ(doubled->GetStreams().GetAt(1).GetSamplesCount(), doubled->GetSamplesCount());
}

TEST(AudioDataTest, SavesA32BitFloatFile)
{
    const CScratchFolder folder;
    const std::string path = folder.File("saved.wav");
    auto audio = AudioDataMakeInterleaved(20, 48000.0);
    ASSERT_TRUE(SaveAudioDataAsWav(path.c_str(), *audio));
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // 20 frames of 2 channels at 4 bytes make 160 bytes of data after the header. The RIFF size
    // below leaves out its own first 8 bytes: 204 - 8 = 196.
    ASSERT_EQ(bytes.size(), 44u + 20 * 2 * 4);
    EXPECT_EQ(bytes[20], 3);                // IEEE float
    EXPECT_EQ(bytes[22], 2);                // channels
    EXPECT_EQ(GetLE32(bytes, 24), 48000u);  // rate
    EXPECT_EQ(GetLE32(bytes, 28), 384000u); // bytes per second
    EXPECT_EQ(bytes[32], 8);                // block align
    EXPECT_EQ(bytes[34], 32);               // bits per sample
    EXPECT_EQ(GetLE32(bytes, 4), 36u + 160u);
    EXPECT_EQ(GetLE32(bytes, 40), 160u);

    // An independent decoder reads the file as well, so a mistake shared by the saver and the
    // loader would still show. It returns the frames interleaved, hence 40 values.
    const std::vector<float> soxSamples = DecodeWithSox(path);
    ASSERT_EQ(soxSamples.size(), 40u);
    for (int frame = 0; frame < 20; ++frame)
    {
        EXPECT_EQ(soxSamples[frame * 2], SourceSample(frame, 0));
        EXPECT_EQ(soxSamples[frame * 2 + 1], SourceSample(frame, 1));
    }
    const std::unique_ptr<CAudioData> loaded(LoadAudioData(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(AudioDataSample(*loaded, 1, 19), SourceSample(19, 1));

    // The header stores the rate as an integer, and the fraction is dropped: 44100.7 becomes
    // 44100, not 44101. Saving again to the same path replaces the earlier file.
    audio->SetSampleRate(44100.7);
    ASSERT_TRUE(SaveAudioDataAsWav(path.c_str(), *audio));
    EXPECT_EQ(GetLE32(ReadFileBytes(path), 24), 44100u);

    EXPECT_FALSE(SaveAudioDataAsWav(nullptr, *audio));
    EXPECT_FALSE(SaveAudioDataAsWav(folder.File("no/such/folder.wav").c_str(), *audio));
    audio->SetSampleRate(std::nan(""));
    EXPECT_FALSE(SaveAudioDataAsWav(path.c_str(), *audio));
}

// A sine of the given frequency, mono and planar.
std::unique_ptr<CAudioData> MakeSine(int frames, double rate, double frequency)
{
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(rate);
    audio->SetSamplesCount(frames);
    audio->SetChannelsCount(1);
    float* buffer = new float[static_cast<size_t>(frames)];
    for (int index = 0; index < frames; ++index)
        buffer[index] =
            static_cast<float>(std::sin(2 * std::numbers::pi * frequency * index / rate));
    audio->SetChannel(0, buffer, frames, 0, 1, true);
    return audio;
}

TEST(AudioDataTest, ResamplesAWholeSecond)
{
    const auto source = MakeSine(44100, 44100.0, 1000.0);
    const std::unique_ptr<CAudioData> result(ResampleAudioData(*source, 48000.0, 1));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetSampleRate(), 48000.0);
    EXPECT_LE(result->GetSamplesCount(), 48000);
    EXPECT_GE(result->GetSamplesCount(), 47900);
    // The sine keeps its frequency at the new rate, away from the converter's edges.
    for (int index = 1000; index < 1100; ++index)
        ASSERT_NEAR(AudioDataSample(*result, 0, index),
                    std::sin(2 * std::numbers::pi * 1000.0 * index / 48000.0), 1e-3);
}

TEST(AudioDataTest, InterleavedClipResamplesInOneBufferPerChannelOrder)
{
    // Channel 1 first in the frame: each channel's samples must stay on that channel.
    auto audio = std::make_unique<CAudioData>();
    constexpr int kFrames = 4800;
    audio->SetSampleRate(48000.0);
    audio->SetSamplesCount(kFrames);
    audio->SetChannelsCount(2);
    float* buffer = new float[kFrames * 2];
    for (int frame = 0; frame < kFrames; ++frame)
    {
        buffer[frame * 2] = 0.0f;
        buffer[frame * 2 + 1] = 0.5f;
    }
    // Channel 0 starts at the second float of each frame, and the owner is channel 1, whose data
    // begins at the start of the array. Code that takes channel 0 for the buffer's start would mix
    // up the two here.
    audio->SetChannel(0, buffer, kFrames, 1, 2, false);
    audio->SetChannel(1, buffer, kFrames, 0, 2, true);
    const std::unique_ptr<CAudioData> result(ResampleAudioData(*audio, 24000.0, 0));
    ASSERT_NE(result, nullptr);
    EXPECT_NE(Mirren::Audio::DSP::GetInterleavedBuffer(result->GetStreams()), nullptr);
    EXPECT_EQ(result->GetStreams().GetAt(0).GetIncrement(), 2);
    // Halving the rate leaves about 2400 frames, so index 1200 is mid-clip, away from the edges.
    // The signals are constants, so swapped channels would read 0 and 0.5 the other way round.
    EXPECT_NEAR(AudioDataSample(*result, 0, 1200), 0.5f, 1e-3);
    EXPECT_NEAR(AudioDataSample(*result, 1, 1200), 0.0f, 1e-3);
}

TEST(AudioDataTest, EmptyClipResamplesToAnEmptyClip)
{
    CAudioData empty;
    empty.SetSampleRate(44100.0);
    empty.SetChannelsCount(2);
    const std::unique_ptr<CAudioData> result(ResampleAudioData(empty, 48000.0, 1));
    // A clip without samples is valid input: the result is a clip at the new rate, not the null
    // that marks a refusal.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetChannelsCount(), 2);
    EXPECT_EQ(result->GetSampleRate(), 48000.0);
    EXPECT_EQ(result->GetSamplesCount(), 0);
}

TEST(AudioDataTest, ResamplingRefusesWhatItCannotConvert)
{
    // A hundred samples are enough to pass the limit of an int below: at 1e8 times the rate they
    // would become 1e10, against 2147483647.
    const auto source = MakeSine(100, 44100.0, 1000.0);
    EXPECT_EQ(ResampleAudioData(*source, 0.0, 1), nullptr);
    EXPECT_EQ(ResampleAudioData(*source, -48000.0, 1), nullptr);
    // A result of more samples than a channel counts in an int is refused before it is sized.
    EXPECT_EQ(ResampleAudioData(*source, 44100.0 * 1e8, 1), nullptr);
    // Without a source rate there is no ratio to convert by, and without channels there is nothing
    // to convert. Both give null, unlike a clip that merely has no samples.
    CAudioData withoutRate;
    withoutRate.SetChannelsCount(1);
    EXPECT_EQ(ResampleAudioData(withoutRate, 48000.0, 1), nullptr);
    CAudioData withoutChannels;
    withoutChannels.SetSampleRate(44100.0);
    EXPECT_EQ(ResampleAudioData(withoutChannels, 48000.0, 1), nullptr);
}

// A file of many decoding passes loads with each channel contiguous and holding its own
// samples: a pass spread to the wrong frame or channel shows against sox's decoding.
TEST(AudioDataTest, LoadsALongFileIntoContiguousChannels)
{
    const CScratchFolder folder;
    const std::string path = folder.File("long.wav");
    // Three seconds at 8000 Hz give 24000 frames. The -D option turns dithering off, and a 24-bit
    // sample fits a float exactly, so the two decodings can be compared for equality.
    const std::string make =
        "sox -D -n -r 8000 -c 3 -b 24 -e signed-integer '" + path + "' synth 3 noise 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::vector<float> expected = DecodeWithSox(path);
    ASSERT_EQ(expected.size(), 3u * 24000u);
    std::unique_ptr<CAudioData> audio(LoadAudioData(path.c_str()));
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->GetSamplesCount(), 24000);
    ASSERT_EQ(audio->GetChannelsCount(), 3);
    for (int channel = 0; channel < 3; ++channel)
    {
        SCOPED_TRACE(channel);
        const auto& stream = audio->GetStreams().GetAt(channel);
        ASSERT_EQ(stream.GetIncrement(), 1);
        ASSERT_EQ(stream.GetSamplesCount(), 24000);
        // The expected values are interleaved: channel 1 of frame 2 is value 2 * 3 + 1 = 7. With
        // noise, a shifted frame does not match its neighbour as a steady signal would.
        for (int frame = 0; frame < 24000; ++frame)
            ASSERT_EQ(stream.GetData()[frame], expected[static_cast<size_t>(frame) * 3 + channel])
                << frame;
    }
    // A copy owns its own samples: the loaded clip's block goes with it.
    const CAudioData copy(*audio);
    // The last decoded value belongs to channel 2 of frame 23999, since 23999 * 3 + 2 = 71999, the
    // final index of the 72000.
    const float last = expected.back();
    audio.reset();
    EXPECT_EQ(copy.GetStreams().GetAt(2).GetData()[23999], last);
}

// A planar clip converts through one converter for all channels: each channel keeps its own
// signal, in a clip of contiguous channels.
TEST(AudioDataTest, PlanarClipResamplesEachChannelOnItsOwn)
{
    constexpr int kFrames = 44100;
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(44100.0);
    audio->SetSamplesCount(kFrames);
    audio->SetChannelsCount(2);
    // The frequencies differ, so a swap or a filter state shared between the channels would show
    // as a wrong waveform.
    const double frequencies[2] = {1000.0, 250.0};
    for (int channel = 0; channel < 2; ++channel)
    {
        float* samples = new float[kFrames];
        for (int frame = 0; frame < kFrames; ++frame)
            samples[frame] = static_cast<float>(
                std::sin(2 * std::numbers::pi * frequencies[channel] * frame / 44100.0));
        audio->SetChannel(channel, samples, kFrames, 0, 1, true);
    }
    const std::unique_ptr<CAudioData> result(ResampleAudioData(*audio, 48000.0, 1));
    ASSERT_NE(result, nullptr);
    EXPECT_LE(result->GetSamplesCount(), 48000);
    EXPECT_GE(result->GetSamplesCount(), 47900);
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE(channel);
        EXPECT_EQ(result->GetStreams().GetAt(channel).GetIncrement(), 1);
        EXPECT_EQ(result->GetStreams().GetAt(channel).GetSamplesCount(),
                  result->GetSamplesCount());
        // Both ends are left out, where the converter's edges disturb the sine. At 48000 Hz the
        // 1000 Hz sine repeats every 48 samples; a step of 97 is two periods plus one sample, so
        // the checks move through all its phases.
        for (int index = 1000; index < 47000; index += 97)
            ASSERT_NEAR(AudioDataSample(*result, channel, index),
                        std::sin(2 * std::numbers::pi * frequencies[channel] * index / 48000.0),
                        1e-3)
                << index;
    }
}

} // namespace
