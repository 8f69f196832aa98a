// The recorder's and the player's audio side allocate and free nothing, while their workers
// write files and load clips, and while the player's worker holds up the paths it is offered:
// the allocations of the test thread alone are counted.
#include "Mirren/Audio/IO/AudioPlayer.h"
#include "Mirren/Audio/IO/FileRecorder.h"

#include "AudioPlayerTestAccess.h"
#include "ClipTestSupport.h"
#include "FilterTestSupport.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace
{

thread_local bool isThreadTracked = false;
std::atomic<int> trackedAllocations{0};
std::atomic<int> trackedFrees{0};

void* Allocate(std::size_t size)
{
    if (isThreadTracked)
        trackedAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void Free(void* memory) noexcept
{
    if (memory != nullptr && isThreadTracked)
        trackedFrees.fetch_add(1, std::memory_order_relaxed);
    std::free(memory);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
// Every form that frees through operator delete is replaced, so that the whole program
// (the other tests of this executable included) allocates and frees in one matching way.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    Free(memory);
}
void operator delete(void* memory) noexcept
{
    Free(memory);
}
void operator delete[](void* memory) noexcept
{
    Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    Free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    Free(memory);
}

namespace
{

using Mirren::Audio::Test::CFilterDriver;

// Runs call with this thread's allocations counted; the counts of that call.
template<class Call>
std::pair<int, int> Tracked(Call call)
{
    trackedAllocations.store(0);
    trackedFrees.store(0);
    isThreadTracked = true;
    call();
    isThreadTracked = false;
    return {trackedAllocations.load(), trackedFrees.load()};
}

float RealTimeAllocationSignal(int frame, int channel)
{
    return static_cast<float>((frame * 7 + channel) % 100) / 100.0f;
}

TEST(RealTimeAllocationTest, RecordingBlocksAllocateNothing)
{
    const Mirren::Audio::Test::CScratchFolder folder;
    Mirren::Audio::DSP::Filters::CFileRecorder::Config config;
    config.fileName = "Take";
    config.directory = folder.File("").c_str();
    Mirren::Audio::DSP::Filters::CFileRecorder recorder(config);
    CFilterDriver driver(recorder, 2, 64, 48000.0);
    for (int take = 0; take < 2; ++take)
    {
        driver.SetParam(0, 2.0);
        for (int block = 0; block < 40; ++block)
        {
            const auto counts = Tracked([&] { driver.Process(RealTimeAllocationSignal); });
            EXPECT_EQ(counts, std::make_pair(0, 0)) << "block " << block;
            if (block % 4 == 3)
                recorder.WaitUntilWritten();
        }
        driver.SetParam(0, 0.0);
        EXPECT_EQ(Tracked([&] { driver.Process(RealTimeAllocationSignal); }), std::make_pair(0, 0));
        recorder.WaitUntilWritten();
    }
    EXPECT_EQ(recorder.GetDroppedFramesCount(), 0);
}

TEST(RealTimeAllocationTest, PlayingAndSwappingClipsAllocatesNothing)
{
    const Mirren::Audio::Test::CScratchFolder folder;
    const std::string first = folder.File("first.wav");
    const std::string second = folder.File("second.wav");
    ASSERT_TRUE(Mirren::Audio::SaveAudioDataAsWav(
        first.c_str(), *Mirren::Audio::Test::MakeClip(2, 4410, 44100.0, RealTimeAllocationSignal)));
    ASSERT_TRUE(Mirren::Audio::SaveAudioDataAsWav(
        second.c_str(),
        *Mirren::Audio::Test::MakeClip(1, 4800, 48000.0, RealTimeAllocationSignal)));
    Mirren::Audio::DSP::Filters::CAudioPlayer player(2);
    CFilterDriver driver(player, 2, 64, 48000.0);
    driver.SetString(0, first.c_str());
    player.WaitUntilLoaded();
    driver.SetParam(4, 1.0);
    driver.SetParam(2, 1.0);
    for (const std::string* next : {&second, &first, &second})
    {
        for (int block = 0; block < 20; ++block)
            EXPECT_EQ(Tracked([&] { driver.Process(RealTimeAllocationSignal); }),
                      std::make_pair(0, 0));
        driver.PrepareString(0, next->c_str());
        EXPECT_EQ(Tracked([&] { driver.UpdateInputs(); }), std::make_pair(0, 0));
        player.WaitUntilLoaded();
    }
    EXPECT_TRUE(player.IsPlaying());
}

TEST(RealTimeAllocationTest, PathsOfferedWhileTheWorkerHoldsTheHandOverAllocateAndFreeNothing)
{
    constexpr double kStatusLoading = 1.0;
    const Mirren::Audio::Test::CScratchFolder folder;
    const std::string paths[] = {folder.File("first.wav"), folder.File("second.wav"),
                                 folder.File("third.wav"), folder.File("fourth.wav")};
    for (const std::string& path : paths)
    {
        ASSERT_TRUE(Mirren::Audio::SaveAudioDataAsWav(
            path.c_str(),
            *Mirren::Audio::Test::MakeClip(2, 4800, 48000.0, RealTimeAllocationSignal)));
    }
    Mirren::Audio::DSP::Filters::CAudioPlayer player(2);
    CFilterDriver driver(player, 2, 64, 48000.0);
    driver.SetString(0, paths[0].c_str());
    player.WaitUntilLoaded();
    driver.Process(RealTimeAllocationSignal);
    EXPECT_STREQ(driver.GetOutputString(0), "first");

    // Another thread holds the hand-over, as the worker does while it takes a path.
    Mirren::Audio::DSP::Filters::CHeldHandOver handOver(player);
    // Each new path replaces the one still held; the driver lets go of each older text, so a
    // reference the player kept would now be the last one, freed here.
    for (int next = 1; next < 4; ++next)
    {
        SCOPED_TRACE(next);
        driver.PrepareString(0, paths[next].c_str());
        const auto counts = Tracked(
            [&]
            {
                driver.UpdateInputs();
                for (int block = 0; block < 3; ++block)
                    driver.Process(RealTimeAllocationSignal);
            });
        EXPECT_EQ(counts, std::make_pair(0, 0));
        EXPECT_EQ(player.GetOutputParamsValues().GetAt(0), kStatusLoading);
    }
    handOver.Release();

    // Only the newest path is loaded once the hand-over is free again.
    player.WaitUntilLoaded();
    driver.Process(RealTimeAllocationSignal);
    EXPECT_STREQ(driver.GetOutputString(0), "fourth");
}

} // namespace
