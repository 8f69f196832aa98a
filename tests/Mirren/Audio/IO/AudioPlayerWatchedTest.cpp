// The player's audio side under the real-time watch: each block a watched span while new paths
// arrive, the worker loads them (or holds the hand-over) and the audio thread swaps the records
// in. Run under the watch (the test command does so in strict mode), no block may wait in the
// kernel, sleep, allocate or free.
#include "Mirren/Audio/IO/AudioPlayer.h"

#include "AudioPlayerTestAccess.h"
#include "ClipTestSupport.h"
#include "FilterTestSupport.h"
#include "WavTestSupport.h"
#include "tests/Support/RealTimeWatchTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

using Mirren::Audio::DSP::Filters::CAudioPlayer;
using Mirren::Audio::Test::CFilterDriver;

constexpr int kAudioPlayerWatchedBlock = 64;
constexpr int kBlocksPerPath = 40;
constexpr int kLoopParam = 4;
constexpr int kTogglePlayParam = 2;

float Signal(int frame, int channel)
{
    return static_cast<float>((frame * 5 + channel) % 64) / 64.0f;
}

// Blocks of which the first hands the driver's new path over; the violations recorded in them.
uint64_t PlayWatched(CFilterDriver& driver)
{
    uint64_t violations = 0;
    for (int block = 0; block < kBlocksPerPath; ++block)
    {
        const uint64_t before = Corvex::RTWatch::GetViolationCount();
        {
            const Corvex::RTWatch::CWatchedSpan span;
            if (block == 0)
                driver.UpdateInputs();
            driver.Process(Signal);
        }
        violations += Corvex::RTWatch::GetViolationCount() - before;
    }
    return violations;
}

TEST(AudioPlayerWatchedTest, NewPathsAndSwappedClipsNeverWaitAllocateOrFree)
{
    if (!Mirren::Testing::IsRealTimeWatchLoaded())
        GTEST_SKIP() << "the real-time watch is not loaded (the test command preloads it)";
    const Mirren::Audio::Test::CScratchFolder folder;
    const std::string paths[] = {folder.File("first.wav"), folder.File("second.wav"),
                                 folder.File("third.wav")};
    for (const std::string& path : paths)
    {
        ASSERT_TRUE(Mirren::Audio::SaveAudioDataAsWav(
            path.c_str(), *Mirren::Audio::Test::MakeClip(2, 9600, 44100.0, Signal)));
    }
    CAudioPlayer player(2);
    CFilterDriver driver(player, 2, kAudioPlayerWatchedBlock, 48000.0);
    driver.SetString(0, paths[0].c_str());
    player.WaitUntilLoaded();
    driver.SetParam(kLoopParam, 1.0);
    driver.SetParam(kTogglePlayParam, 1.0);
    // Outside the spans: the first calls bind their symbols.
    driver.Process(Signal);

    // The worker loads each path while the blocks go on; the loaded clip is swapped in by the
    // first block of the next round.
    for (int round = 1; round <= 6; ++round)
    {
        SCOPED_TRACE(round);
        driver.PrepareString(0, paths[round % 3].c_str());
        EXPECT_EQ(PlayWatched(driver), 0u);
        player.WaitUntilLoaded();
    }

    // The hand-over held, as the worker holds it while it takes a path: the path waits.
    Mirren::Audio::DSP::Filters::CHeldHandOver handOver(player);
    driver.PrepareString(0, paths[1].c_str());
    EXPECT_EQ(PlayWatched(driver), 0u);
    handOver.Release();
    player.WaitUntilLoaded();
    driver.Process(Signal);
    EXPECT_STREQ(driver.GetOutputString(0), "second");
}

} // namespace
