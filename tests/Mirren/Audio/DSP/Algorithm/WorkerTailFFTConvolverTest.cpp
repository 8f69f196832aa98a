// The far tail stage on real worker threads gives the same samples as on the audio thread, and
// the engine can be cleared, re-initialised and destroyed while a tail block may be running.
#include "Mirren/Audio/DSP/Algorithm/WorkerTailFFTConvolver.h"

#include "ConvolverTestSupport.h"

#include "Mirren/System/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using ConvolverTest::DirectConvolution;
using ConvolverTest::MaxDifference;
using ConvolverTest::Noise;
using ConvolverTest::Feed;
using Mirren::Audio::DSP::Algorithm::CWorkerTailFFTConvolver;

constexpr int kWorkerThreads = 2;

TEST(WorkerTailFFTConvolverTest, EqualsTheSameEngineOnOneThread)
{
    Mirren::System::CWorkerThreadsPool pool(kWorkerThreads, Mirren::System::kAudioPoolPriority);
    const std::vector<float> ir = Noise(5000, 1u);
    const std::vector<float> x = Noise(20000, 2u);
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace);
        CWorkerTailFFTConvolver engine(pool);
        ASSERT_TRUE(engine.Init(64, 512, ir.data(), ir.size(), 1));
        fftconvolver::TwoStageFFTConvolver reference;
        ASSERT_TRUE(reference.Init(64, 512, ir.data(), ir.size(), 1));
        const std::vector<float> y = Feed(engine, x, {64}, inPlace);
        EXPECT_EQ(y, Feed(reference, x, {64}, inPlace));
        EXPECT_LT(MaxDifference(y, DirectConvolution(x, ir)), 5e-4f);
    }
}

// Each of these touches the far tail's buffers, so each must wait for a run in progress.
TEST(WorkerTailFFTConvolverTest, ChangesWaitForARunningTail)
{
    Mirren::System::CWorkerThreadsPool pool(kWorkerThreads, Mirren::System::kAudioPoolPriority);
    const std::vector<float> ir = Noise(3000, 3u);
    const std::vector<float> x = Noise(1024, 4u);
    CWorkerTailFFTConvolver engine(pool);
    ASSERT_TRUE(engine.Init(32, 256, ir.data(), ir.size(), 1));
    static_cast<void>(Feed(engine, x, {256}, false));
    engine.ClearState();
    static_cast<void>(Feed(engine, x, {256}, false));
    ASSERT_TRUE(engine.Init(32, 256, ir.data(), ir.size(), 1));
    static_cast<void>(Feed(engine, x, {256}, false));
    engine.Reset();
    ASSERT_TRUE(engine.Init(32, 256, ir.data(), ir.size(), 1));
    static_cast<void>(Feed(engine, x, {256}, false));
}

} // namespace
