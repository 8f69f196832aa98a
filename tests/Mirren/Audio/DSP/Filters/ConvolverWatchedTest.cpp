// The convolver's blocks under the real-time watch: each block a watched span while the channels
// and far tails run on workers, on workers held elsewhere, or through a crossfade. Run under the
// watch (the test command does so in strict mode), no block may wait in the kernel, sleep,
// allocate or free.
#include "Mirren/Audio/DSP/Filters/Convolver.h"

#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "tests/Mirren/Audio/DSP/Filters/ConvolverTestSupport.h"
#include "tests/Mirren/System/HeldWorkerTestSupport.h"
#include "tests/Support/RealTimeWatchTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Testing::ConvolverTests::CConvolverRig;
using Testing::ConvolverTests::DecayingNoise;
using Testing::ConvolverTests::MakeClip;
using Testing::ConvolverTests::ShareClip;

constexpr int kConvolverWatchedBlock = 64;
constexpr int kBlocks = 1500;
// The second response arrives here, so the blocks after it crossfade both sets.
constexpr int kSwapBlock = 700;

// Blocks over a stereo response long enough for far tails; the violations recorded in them.
uint64_t PlayWatched(System::CWorkerThreadsPool& audioPool)
{
    CConvolverRig rig(2, &audioPool);
    rig.driver.Initialize(2, 2, kConvolverWatchedBlock);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    rig.Load(ShareClip(MakeClip(DecayingNoise(60000, 2, 5), 48000.0)));
    uint32_t noise = 3;
    rig.driver.SetInputSignal(
        [&noise](int, int)
        {
            noise = noise * 1664525u + 1013904223u;
            return static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        });
    // Outside the spans: the first calls bind their symbols.
    rig.driver.Process(kConvolverWatchedBlock);
    uint64_t violations = 0;
    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == kSwapBlock)
            rig.HandOver(ShareClip(MakeClip(DecayingNoise(40000, 2, 6), 48000.0)));
        const uint64_t before = Corvex::RTWatch::GetViolationCount();
        {
            const Corvex::RTWatch::CWatchedSpan span;
            rig.driver.Process(kConvolverWatchedBlock);
        }
        violations += Corvex::RTWatch::GetViolationCount() - before;
    }
    return violations;
}

TEST(ConvolverWatchedTest, BlocksNeverWaitForTheWorkers)
{
    if (!Mirren::Testing::IsRealTimeWatchLoaded())
        GTEST_SKIP() << "the real-time watch is not loaded (the test command preloads it)";
    {
        SCOPED_TRACE("three workers");
        System::CWorkerThreadsPool workers(3, System::kBackgroundPoolPriority, nullptr);
        EXPECT_EQ(PlayWatched(workers), 0u);
    }
    {
        SCOPED_TRACE("held worker");
        System::CWorkerThreadsPool heldPool(1, System::kBackgroundPoolPriority, nullptr);
        const System::Testing::CHeldWorker held(heldPool, true);
        EXPECT_EQ(PlayWatched(heldPool), 0u);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
