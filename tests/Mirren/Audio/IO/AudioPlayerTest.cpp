// The player with its real loading worker: the clip mixed into the output on any channel count,
// trim and mix (also ramped across a block), the play head of short clips, restarts, bypass, the
// transport followed in play, stop, relocation and loop with the rate ratio, relative paths, the
// title in "Info", failed loads and reloading after a new set-up.
#include "Mirren/Audio/IO/AudioPlayer.h"

#include "AudioPlayerTestAccess.h"
#include "ClipTestSupport.h"
#include "FilterTestSupport.h"
#include "WavTestSupport.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::SaveAudioDataAsWav;
using Mirren::Audio::DSP::Filters::CAudioPlayer;
using Mirren::Audio::DSP::Filters::CAudioPlayerTestAccess;
using Mirren::Audio::DSP::Filters::CBusyBackgroundPool;
using Mirren::Audio::Test::CFilterDriver;
using Mirren::Audio::Test::CScratchFolder;
using Mirren::Audio::Test::MakeClip;
using Mirren::System::Testing::CScopedEnvironment;

constexpr int kBlock = 32;
constexpr int kPathString = 0;
// The order is the parameter index passed to SetParam, from kTrim at 0 to kRestartTrigger at 6, so
// a new entry in the middle would shift all that follow.
enum
{
    kTrim,
    kMix,
    kTogglePlay,
    kSync,
    kLoop,
    kPlayFrom,
    kRestartTrigger
};
constexpr int kStatusOutput = 0;
constexpr int kPlayHeadOutput = 1;
constexpr double kNoAudio = 0.0;
constexpr double kPaused = 2.0;
constexpr double kPlaying = 3.0;

// A ramp that repeats every 500 frames, with a small offset per channel: frame 32 of channel 0 is
// 0.032 + 0.001 = 0.033. It stays above zero, so a played clip cannot be mistaken for silence.
float ClipSample(int frame, int channel)
{
    return static_cast<float>(frame % 500) / 1000.0f + 0.001f * static_cast<float>(channel + 1);
}

// Constant over time and different per channel, 0.25 on the first and 0.5 on the second, so an
// expected mix follows from the channel and the clip alone.
float InputSample(int, int channel)
{
    return 0.25f * static_cast<float>(channel + 1);
}

void AppendLittleEndian32(std::vector<char>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Gives the RIFF file a title as tagging programs write one there: an ID3v2.3 tag with a "TIT2"
// frame (Latin-1) in an "id3 " chunk after the data.
void AppendTitle(const std::string& path, const std::string& title)
{
    std::vector<char> bytes;
    {
        // The inner block closes the reading stream before the same path is opened for writing
        // below.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The RIFF size at offset 4 is patched later, so the 12-byte header has to be there. A failed
    // assertion leaves just this helper, and the caller goes on.
    ASSERT_GE(bytes.size(), 12u);
    // The extra byte is the text's encoding mark, the last of the three zeros written before the
    // title.
    const auto frameBytes = static_cast<uint32_t>(title.size() + 1);
    std::vector<char> tag = {'I', 'D', '3', 3, 0, 0};
    // The tag's size after its header, 7 bits a byte.
    const uint32_t tagBytes = 10 + frameBytes;
    // For "Evening Rehearsal", 17 characters, the frame body is 18 bytes and the tag size 28. The
    // frame's own size further down takes 8 bits a byte, as ID3v2.3 has it; the two forms differ
    // from 128 upwards.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<char>((tagBytes >> shift) & 0x7F));
    tag.insert(tag.end(), {'T', 'I', 'T', '2'});
    for (int shift = 24; shift >= 0; shift -= 8)
        tag.push_back(static_cast<char>((frameBytes >> shift) & 0xFF));
    tag.insert(tag.end(), {0, 0, 0});
    tag.insert(tag.end(), title.begin(), title.end());
    bytes.insert(bytes.end(), {'i', 'd', '3', ' '});
    AppendLittleEndian32(bytes, static_cast<uint32_t>(tag.size()));
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    // RIFF chunks start at even offsets. The pad byte is left out of the chunk's own size, written
    // above, but counts in the RIFF size below.
    if (tag.size() % 2 != 0)
        bytes.push_back(0);
    std::vector<char> riffSize;
    AppendLittleEndian32(riffSize, static_cast<uint32_t>(bytes.size() - 8));
    std::copy(riffSize.begin(), riffSize.end(), bytes.begin() + 4);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Ties a scratch folder, a saved clip, the player and its driver together. Member order matters:
// the driver is destroyed before the player it was built on, and the folder after both.
class CPlayerFixture
{
public:
    CPlayerFixture(int channels, int fileChannels, int fileFrames, double fileRate = 48000.0,
                   double rate = 48000.0)
        : channels(channels)
    {
        path = folder.File("Clip.wav");
        // With no frames nothing is written, but the path is loaded all the same, so the fixture
        // starts in the state of a failed load.
        if (fileFrames > 0)
        {
            auto clip = MakeClip(fileChannels, fileFrames, fileRate, ClipSample);
            EXPECT_TRUE(SaveAudioDataAsWav(path.c_str(), *clip));
        }
        player = std::make_unique<CAudioPlayer>(channels);
        driver = std::make_unique<CFilterDriver>(*player, channels, kBlock, rate);
        Load(path);
    }

    // The order matters: the path starts the load, the wait lets the worker finish, and one silent
    // block then brings the new status into the outputs. A check made without that block could
    // read old values. If the clip is playing, the block also moves it on by kBlock frames.
    void Load(const std::string& file)
    {
        driver->SetString(kPathString, file.c_str());
        player->WaitUntilLoaded();
        Silence();
    }

    const std::vector<std::vector<float>>& Block() { return driver->Process(InputSample); }
    void Silence()
    {
        driver->Process([](int, int) { return 0.0f; });
    }

    [[nodiscard]] double Output(int index) const
    {
        return player->GetOutputParamsValues().GetAt(index);
    }

    // Toggle Play is a trigger: it fires at each new value, as a two-position control gives.
    void Toggle()
    {
        // A test that sets the parameter directly leaves toggleValue behind, and a Toggle after
        // that could repeat the current value and fire nothing.
        toggleValue = 1.0 - toggleValue;
        driver->SetParam(kTogglePlay, toggleValue);
    }

    CScratchFolder folder;
    std::string path;
    const int channels;
    std::unique_ptr<CAudioPlayer> player;
    std::unique_ptr<CFilterDriver> driver;
    double toggleValue = 0.0;
};

TEST(AudioPlayerTest, ClipIsMixedIntoTheOutput)
{
    CPlayerFixture fixture(2, 2, 1000);
    EXPECT_EQ(fixture.Output(kStatusOutput), kPaused);
    EXPECT_STREQ(fixture.driver->GetOutputString(0), "Clip");
    fixture.Toggle();
    const auto& out = fixture.Block();
    for (int frame = 0; frame < kBlock; ++frame)
    {
        EXPECT_EQ(out[0][frame], ClipSample(frame, 0));
        EXPECT_EQ(out[1][frame], ClipSample(frame, 1));
    }
    EXPECT_EQ(fixture.Output(kStatusOutput), kPlaying);

    fixture.driver->SetParam(kMix, 50.0);
    fixture.driver->SetParam(kTrim, -20.0);
    const auto& mixed = fixture.Block();
    // The first block used clip frames 0 to 31, so this one starts at 32. A trim of -20 dB is a
    // factor of 0.1, and half the mix gives 0.25 + 0.5 * (0.0033 - 0.25) = 0.12665. Without a ramp
    // the new settings hold from the first sample.
    const double expected = 0.25 + 0.5 * (ClipSample(kBlock, 0) * 0.1 - 0.25);
    EXPECT_NEAR(mixed[0][0], expected, 1e-6);

    fixture.driver->SetParam(kMix, 0.0);
    const auto& dry = fixture.Block();
    EXPECT_EQ(dry[1][5], InputSample(5, 1));
}

TEST(AudioPlayerTest, RampsMoveTrimAndMixPerSampleAndTheOthersAfterTheBlock)
{
    CPlayerFixture fixture(1, 1, 1000);
    fixture.Toggle();
    // This block plays with settled values and moves the clip to frame 32, where the ramped block
    // begins.
    static_cast<void>(fixture.Block());
    Mirren::Audio::DSP::CFilterPropertiesVariations changes;
    changes.Initialize(*fixture.player, 2);
    changes.GetCurrentSet().ClearDirty();
    const struct
    {
        int param;
        double value;
    } kNext[] = {{kTrim, -20.0}, {kMix, 50.0}, {kTogglePlay, 1.0 - fixture.toggleValue}};
    for (const auto& next : kNext)
    {
        changes.GetNextSet().GetParamsValues().SetAt(next.param, next.value);
        changes.GetNextSet()
            .GetDirty(Mirren::Audio::DSP::kInputKindParams)
            .GetAt(next.param)
            .SetDirty();
    }
    ASSERT_TRUE(changes.ComputeVariations(kBlock));
    fixture.driver->inputChanges = &changes;
    const auto& ramped = fixture.Block();
    // The driver holds a plain pointer to a local. Clearing it after one block also makes the next
    // block run without a ramp.
    fixture.driver->inputChanges = nullptr;
    // Sample f has moved f steps: the trim by -20/32 dB each, the mix by -50/32 %. "Toggle
    // Play" is not ramped: the clip plays to the block's end and stops after it.
    for (int frame = 0; frame < kBlock; ++frame)
    {
        // At frame 16 the trim is -10 dB, a factor of 0.316, and the mix 0.75: 0.25 + 0.75 *
        // (0.049 * 0.316 - 0.25) = 0.0741. Frame 0 still has the old values, and the last frame is
        // one step short of the new ones.
        const double trim = std::pow(10.0, -1.0 * frame / kBlock);
        const double mix = 1.0 - 0.5 * frame / kBlock;
        const double expected =
            InputSample(frame, 0) +
            mix * (ClipSample(kBlock + frame, 0) * trim - InputSample(frame, 0));
        EXPECT_NEAR(ramped[0][frame], expected, 1e-6) << frame;
    }
    EXPECT_EQ(fixture.Output(kStatusOutput), kPaused);
    // After the block the values are those asked for.
    const auto& after = fixture.Block();
    // The clip is paused and adds silence, but the mix still applies, so half of the input
    // remains: 0.125.
    EXPECT_NEAR(after[0][0], InputSample(0, 0) * 0.5, 1e-6);
}

TEST(AudioPlayerTest, TogglePlayFiresOnEitherEdgeAndNotOnARepeatedValue)
{
    CPlayerFixture fixture(1, 1, 5000);
    const struct
    {
        double value;
        bool isPlaying;
    } kSteps[] = {{1.0, true}, {0.0, false}, {0.0, false}, {1.0, true}, {1.0, true}, {0.0, false}};
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.value);
        fixture.driver->SetParam(kTogglePlay, step.value);
        // The state is read with no block in between: the trigger acts as the parameter is set.
        EXPECT_EQ(fixture.player->IsPlaying(), step.isPlaying);
    }
    // While the host transport leads, the control's moves are followed without firing, so
    // leaving it fires nothing either.
    fixture.driver->SetParam(kSync, 1.0);
    fixture.driver->SetParam(kTogglePlay, 1.0);
    fixture.driver->SetParam(kSync, 0.0);
    EXPECT_FALSE(fixture.player->IsPlaying());
    // This fires because the value followed under sync was 1. Had that move been ignored, the
    // player would still remember 0 and see no change here.
    fixture.driver->SetParam(kTogglePlay, 0.0);
    EXPECT_TRUE(fixture.player->IsPlaying());
}

TEST(AudioPlayerTest, ChannelLayouts)
{
    const struct
    {
        int channels;
        int fileChannels;
    } kCases[] = {{4, 1}, {4, 2}, {10, 10}, {12, 3}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " outputs, file of " +
                     std::to_string(c.fileChannels));
        CPlayerFixture fixture(c.channels, c.fileChannels, 200);
        fixture.driver->SetParam(kMix, 75.0);
        fixture.Toggle();
        const auto& out = fixture.Block();
        for (int channel = 0; channel < c.channels; ++channel)
        {
            const int fileChannel = c.fileChannels == 1 ? 0 : channel;
            const double in = InputSample(3, channel);
            // An output beyond the file's channels still has its input faded by the mix: the
            // fourth output of the second case keeps 0.25 of its input of 1.0. The first output
            // gets 0.25 + 0.75 * (0.004 - 0.25) = 0.0655.
            const double expected = fileChannel < c.fileChannels
                                        ? in + 0.75 * (ClipSample(3, fileChannel) - in)
                                        : 0.25 * in;
            EXPECT_NEAR(out[channel][3], expected, 1e-6) << "channel " << channel;
        }
    }
}

// A block whose input set is missing, or holds fewer streams than the player has channels, still
// plays the clip into every output: the missing inputs are silence, not a reason to leave the
// outputs with whatever the host had in them.
TEST(AudioPlayerTest, ABlockWithoutItsInputStreamsPlaysTheClipIntoEveryOutput)
{
    for (const int inputStreams : {-1, 1})
    {
        SCOPED_TRACE(inputStreams < 0 ? "no input set" : "one input stream of two");
        CPlayerFixture fixture(2, 2, 200);
        fixture.Toggle();
        // The outputs start at 9, a value that neither input nor clip gives, so a sample the
        // player did not write stands out.
        std::vector<std::vector<float>> buffers(2, std::vector<float>(kBlock, 9.0f));
        std::vector<Mirren::Audio::DSP::CAudioStream> outputViews;
        for (std::vector<float>& buffer : buffers)
            outputViews.emplace_back(buffer.data(), kBlock);
        Mirren::Audio::DSP::CAudioStreams outputs(2, outputViews.data(), false);
        std::vector<float> input(kBlock, 0.0f);
        Mirren::Audio::DSP::CAudioStream inputView(input.data(), kBlock);
        Mirren::Audio::DSP::CAudioStreams inputs(1, &inputView, false);
        Mirren::Audio::DSP::CProcessContext context;
        // The context is filled by hand instead of by the driver, so that the inputs can be null
        // or hold one stream for two channels.
        context.inputs = inputStreams < 0 ? nullptr : &inputs;
        context.outputs = &outputs;
        context.samplesCount = kBlock;
        fixture.player->Process(context);
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < kBlock; ++frame)
                ASSERT_NEAR(buffers[channel][frame], ClipSample(frame, channel), 1e-6)
                    << "channel " << channel << ", frame " << frame;
    }
}

TEST(AudioPlayerTest, OneFrameClipPlaysOnceWithItsHeadAtZero)
{
    CPlayerFixture fixture(1, 1, 1);
    // The play head is a percentage of the last frame's index, so position 500 in 1001 frames
    // reads 50. In a clip of one frame that index is 0, and a division by it must not reach the
    // output as NaN.
    EXPECT_EQ(fixture.Output(kPlayHeadOutput), 0.0);
    fixture.Toggle();
    const auto& out = fixture.Block();
    EXPECT_EQ(out[0][0], ClipSample(0, 0));
    // Past the end the clip is silent and the mix is full, so the input does not come through
    // either: 0, not 0.25.
    EXPECT_EQ(out[0][1], InputSample(1, 0) * 0.0f);
    EXPECT_FALSE(fixture.player->IsPlaying());
    EXPECT_EQ(fixture.Output(kPlayHeadOutput), 0.0);
    EXPECT_TRUE(std::isfinite(fixture.Output(kPlayHeadOutput)));
}

TEST(AudioPlayerTest, RestartMovesToPlayFromAndLoopWraps)
{
    CPlayerFixture fixture(1, 1, 1001);
    fixture.driver->SetParam(kPlayFrom, 50.0);
    fixture.driver->SetParam(kRestartTrigger, 1.0);
    EXPECT_EQ(fixture.player->GetPosition(), 500);
    // The trigger moves the position at once, but the output follows with the next block.
    EXPECT_EQ(fixture.Output(kPlayHeadOutput), 0.0);
    fixture.Silence();
    EXPECT_DOUBLE_EQ(fixture.Output(kPlayHeadOutput), 50.0);

    fixture.driver->SetParam(kLoop, 1.0);
    fixture.Toggle();
    for (int block = 0; block < 20; ++block)
        fixture.Silence();
    EXPECT_TRUE(fixture.player->IsPlaying());
    // 500 + 20 * 32 = 1140 wraps once, to 139.
    EXPECT_EQ(fixture.player->GetPosition(), (500 + 20 * kBlock) % 1001);

    fixture.driver->SetParam(kLoop, 0.0);
    for (int block = 0; block < 40; ++block)
        fixture.Silence();
    EXPECT_FALSE(fixture.player->IsPlaying());
    // From 139, forty blocks cover 1280 frames, more than are left. The clip stops one past its
    // last frame and is not rewound.
    EXPECT_EQ(fixture.player->GetPosition(), 1001);
}

// Without sync a bypass pauses the clip where it stands and its end plays it from the start; a
// flag set again as it is changes nothing, and while the transport leads a bypass neither pauses
// nor restarts.
TEST(AudioPlayerTest, BypassPausesAndItsEndPlaysFromTheStart)
{
    CPlayerFixture fixture(1, 1, 5000);
    fixture.Toggle();
    for (int block = 0; block < 3; ++block)
        fixture.Silence();
    ASSERT_TRUE(fixture.player->IsPlaying());
    const int64_t reached = fixture.player->GetPosition();
    ASSERT_EQ(reached, 3 * kBlock);

    fixture.player->SetStateFlag(true);
    EXPECT_FALSE(fixture.player->IsPlaying());
    fixture.Silence();
    EXPECT_EQ(fixture.player->GetPosition(), reached);
    EXPECT_EQ(fixture.Output(kStatusOutput), kPaused);

    fixture.player->SetStateFlag(false);
    EXPECT_TRUE(fixture.player->IsPlaying());
    EXPECT_EQ(fixture.player->GetPosition(), 0);
    const auto& out = fixture.Block();
    EXPECT_EQ(out[0][0], ClipSample(0, 0));
    EXPECT_EQ(out[0][kBlock - 1], ClipSample(kBlock - 1, 0));

    fixture.Toggle();
    fixture.Silence();
    ASSERT_FALSE(fixture.player->IsPlaying());
    // The clip is now paused by the toggle, with the flag already false. Taking the next call for
    // the end of a bypass would restart it from 0.
    const int64_t paused = fixture.player->GetPosition();
    fixture.player->SetStateFlag(false);
    EXPECT_FALSE(fixture.player->IsPlaying()) << "the flag did not change";
    EXPECT_EQ(fixture.player->GetPosition(), paused);

    fixture.driver->SetParam(kSync, 1.0);
    fixture.driver->transport.isPlaying = true;
    fixture.Silence();
    ASSERT_TRUE(fixture.player->IsPlaying());
    const int64_t synced = fixture.player->GetPosition();
    fixture.player->SetStateFlag(true);
    EXPECT_TRUE(fixture.player->IsPlaying());
    fixture.player->SetStateFlag(false);
    EXPECT_TRUE(fixture.player->IsPlaying());
    EXPECT_EQ(fixture.player->GetPosition(), synced);
}

TEST(AudioPlayerTest, PlaybackSyncFollowsTheHostPlayState)
{
    CPlayerFixture fixture(1, 1, 5000);
    fixture.driver->SetParam(kSync, 1.0);
    // With sync on, the toggle does not start the clip; the host, still stopped, decides.
    fixture.Toggle();
    fixture.Silence();
    EXPECT_FALSE(fixture.player->IsPlaying());
    fixture.driver->transport.isPlaying = true;
    fixture.Silence();
    EXPECT_TRUE(fixture.player->IsPlaying());
    EXPECT_EQ(fixture.Output(kStatusOutput), kPlaying);
    fixture.driver->transport.isPlaying = false;
    fixture.Silence();
    EXPECT_FALSE(fixture.player->IsPlaying());
    // One block was played: the clip moves in the very block that sees the transport start, and
    // stands still in the one that sees it stop.
    EXPECT_EQ(fixture.player->GetPosition(), kBlock);
}

TEST(AudioPlayerTest, PositionSyncUsesTheRateRatio)
{
    // 2 s at 44100 Hz played at 48000 Hz.
    CPlayerFixture fixture(1, 1, 88200, 44100.0, 48000.0);
    fixture.driver->SetParam(kSync, 2.0);
    auto& transport = fixture.driver->transport;
    transport.positionSamples = 48000;
    fixture.Silence();
    // Host positions are scaled by 44100 / 48000, so 48000 becomes 44100. The clip is moved even
    // though the transport is stopped.
    EXPECT_EQ(fixture.player->GetPosition(), 44100);

    // Relocation while playing.
    transport.isPlaying = true;
    transport.positionSamples = 24000;
    fixture.Silence();
    EXPECT_TRUE(fixture.player->IsPlaying());
    // 24000 scales to 22050, and the block just processed may have moved the position on from
    // there, so a range of one block is accepted.
    EXPECT_GE(fixture.player->GetPosition(), 22050);
    EXPECT_LE(fixture.player->GetPosition(), 22050 + kBlock);
    // Playing on without a jump follows the expected position: no relocation.
    const int64_t before = fixture.player->GetPosition();
    transport.positionSamples += kBlock;
    fixture.Silence();
    EXPECT_GT(fixture.player->GetPosition(), before);

    // Past the end: wrapped with loop, stopped without.
    fixture.driver->SetParam(kLoop, 1.0);
    transport.isPlaying = false;
    transport.positionSamples = 144000;
    fixture.Silence();
    // 144000 scales to 132300, past the 88200 frames, and wraps to 44100.
    EXPECT_EQ(fixture.player->GetPosition(), 132300 % 88200);
    fixture.driver->SetParam(kLoop, 0.0);
    transport.isPlaying = true;
    transport.positionSamples = 144000 + 4800;
    fixture.Silence();
    EXPECT_FALSE(fixture.player->IsPlaying());
    // 148800 scales to 136710. Without loop, a host position past the end stops the clip and sends
    // it to 0, unlike a clip that runs out by itself, which stays one past its last frame.
    EXPECT_EQ(fixture.player->GetPosition(), 0);
}

TEST(AudioPlayerTest, FileThatCannotBeLoadedShowsNoAudio)
{
    for (const bool isOverlong : {false, true})
    {
        SCOPED_TRACE(isOverlong);
        CPlayerFixture fixture(2, 2, 100);
        ASSERT_EQ(fixture.Output(kStatusOutput), kPaused);
        // Longer than any path the system opens, the player keeps no room for it.
        fixture.Load(isOverlong ? std::string(CAudioPlayer::kMaxPathBytes, 'a')
                                : fixture.folder.File("missing.wav"));
        EXPECT_EQ(fixture.Output(kStatusOutput), kNoAudio);
        EXPECT_STREQ(fixture.driver->GetOutputString(0), "No Audio");
        fixture.Toggle();
        const auto& out = fixture.Block();
        // Without audio the toggle starts nothing, and the output is silence, not the input of
        // 0.25.
        EXPECT_EQ(out[0][0], 0.0f);
    }
}

// A relative "File Path" names a file in the user's documents folder, whatever steps it takes
// there.
TEST(AudioPlayerTest, ARelativePathIsFoundInTheDocumentsFolder)
{
    CScratchFolder documents;
    const std::filesystem::path takes = documents.File("Takes");
    std::filesystem::create_directories(takes);
    ASSERT_TRUE(
        SaveAudioDataAsWav((takes / "Chorus.wav").c_str(), *MakeClip(1, 300, 48000.0, ClipSample)));
    CScopedEnvironment environment;
    // Set before the relative paths are loaded, as they are looked up under this folder, the
    // parent of "Takes".
    environment.Set("XDG_DOCUMENTS_DIR", takes.parent_path().c_str());
    CPlayerFixture fixture(1, 1, 0);
    ASSERT_EQ(fixture.Output(kStatusOutput), kNoAudio);
    for (const char* relative : {"Takes/Chorus.wav", "./Takes/../Takes/Chorus.wav"})
    {
        SCOPED_TRACE(relative);
        fixture.Load(relative);
        EXPECT_EQ(fixture.Output(kStatusOutput), kPaused);
        EXPECT_STREQ(fixture.driver->GetOutputString(0), "Chorus");
    }
    fixture.Toggle();
    const auto& out = fixture.Block();
    EXPECT_EQ(out[0][7], ClipSample(7, 0));
}

// A title tag names the clip in "Info"; without one the file's name does.
TEST(AudioPlayerTest, ATitleTagReachesInfo)
{
    CPlayerFixture fixture(2, 2, 1000);
    ASSERT_STREQ(fixture.driver->GetOutputString(0), "Clip");
    // The file's name and the title differ, so the string in "Info" tells which one was used. The
    // tag has to be in the file before the load.
    const std::string tagged = fixture.folder.File("Take 3.wav");
    ASSERT_TRUE(SaveAudioDataAsWav(tagged.c_str(), *MakeClip(2, 600, 48000.0, ClipSample)));
    AppendTitle(tagged, "Evening Rehearsal");
    fixture.Load(tagged);
    EXPECT_EQ(fixture.Output(kStatusOutput), kPaused);
    EXPECT_STREQ(fixture.driver->GetOutputString(0), "Evening Rehearsal");
}

TEST(AudioPlayerTest, NewSetUpLoadsTheFileAgain)
{
    CPlayerFixture fixture(2, 2, 1000);
    Mirren::Audio::DSP::CFilterInitConfig config;
    config.maxBlockSize = kBlock;
    // The load runs on the worker, hence the wait; the silent block then refreshes the status.
    fixture.player->Initialize(44100.0, config);
    fixture.player->WaitUntilLoaded();
    fixture.Silence();
    EXPECT_EQ(fixture.Output(kStatusOutput), kPaused);
}

// A path forwarded while the worker waits for a thread, then a set-up that changes nothing: the
// set-up replaces the worker task, and the load still happens.
TEST(AudioPlayerTest, APathForwardedJustBeforeASetUpWithoutChangeIsLoaded)
{
    CPlayerFixture fixture(2, 2, 1000);
    const std::string other = fixture.folder.File("Other.wav");
    ASSERT_TRUE(SaveAudioDataAsWav(other.c_str(), *MakeClip(2, 500, 48000.0, ClipSample)));
    {
        CBusyBackgroundPool busy;
        // The path is set through the driver and not with Load, whose wait would need the worker
        // to run while the pool is kept busy.
        fixture.driver->SetString(kPathString, other.c_str());
        Mirren::Audio::DSP::CFilterInitConfig config;
        config.maxBlockSize = kBlock;
        fixture.player->Initialize(48000.0, config);
    }
    // The pool is free again once the block above ends. The wait has a limit, so a lost load fails
    // the test after 20 seconds instead of hanging it.
    EXPECT_TRUE(CAudioPlayerTestAccess::WaitForLoads(*fixture.player, std::chrono::seconds(20)))
        << "the forwarded path waits for another trigger";
    fixture.Silence();
    EXPECT_EQ(fixture.Output(kStatusOutput), kPaused);
    EXPECT_STREQ(fixture.driver->GetOutputString(0), "Other");
}

} // namespace
