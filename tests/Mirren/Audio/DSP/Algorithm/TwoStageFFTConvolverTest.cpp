// The two-stage convolver: its block sizes and stages, the timing of the far tail hand-over, and
// its output against a direct convolution for any split of the signal, in place or not.
#include "Mirren/Audio/DSP/Algorithm/TwoStageFFTConvolver.h"

#include "ConvolverTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using ConvolverTest::DirectConvolution;
using ConvolverTest::MaxDifference;
using ConvolverTest::Noise;
using ConvolverTest::Feed;
using fftconvolver::TwoStageFFTConvolver;

TEST(TwoStageFFTConvolverTest, BlockSizes)
{
    const std::vector<float> ir = Noise(10, 1u);
    const struct
    {
        size_t head;
        size_t tail;
        bool isAccepted;
        size_t expectedHead;
        size_t expectedTail;
    } kCases[] = {
        {100, 1000, true, 128, 1024},
        {4096, 512, true, 512, 4096},
        {1, 64, true, 1, 64},
        {0, 64, false, 0, 0},
        {64, 0, false, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.head << " " << c.tail);
        TwoStageFFTConvolver engine;
        EXPECT_EQ(engine.Init(c.head, c.tail, ir.data(), ir.size(), 1), c.isAccepted);
        EXPECT_EQ(engine.GetHeadBlockSize(), c.expectedHead);
        EXPECT_EQ(engine.GetTailBlockSize(), c.expectedTail);
        EXPECT_EQ(engine.GetIRLength(), c.isAccepted ? ir.size() : 0u);
    }
}

TEST(TwoStageFFTConvolverTest, IRLengthFollowsTheEngineState)
{
    const std::vector<float> ir = Noise(300, 2u);
    TwoStageFFTConvolver engine;
    EXPECT_EQ(engine.GetIRLength(), 0u);
    ASSERT_TRUE(engine.Init(16, 64, ir.data(), ir.size(), 1));
    EXPECT_EQ(engine.GetIRLength(), 300u);
    EXPECT_FALSE(engine.Init(0, 64, ir.data(), ir.size(), 1));
    EXPECT_EQ(engine.GetIRLength(), 0u);
    ASSERT_TRUE(engine.Init(16, 64, ir.data(), ir.size(), 1));
    EXPECT_TRUE(engine.Init(16, 64, ir.data(), 0, 1));
    EXPECT_EQ(engine.GetIRLength(), 0u);
    const std::vector<float> x = Noise(200, 3u);
    EXPECT_EQ(Feed(engine, x, {50}, false), std::vector<float>(x.size(), 0.0f));
    ASSERT_TRUE(engine.Init(16, 64, ir.data(), ir.size(), 1));
    engine.Reset();
    EXPECT_EQ(engine.GetIRLength(), 0u);
}

// Counts the hand-overs of the far tail and the samples processed before each.
class CCountingConvolver : public TwoStageFFTConvolver
{
public:
    void Process(const float* input, float* output, size_t len)
    {
        for (size_t i = 0; i < len; ++i)
        {
            TwoStageFFTConvolver::Process(input + i, output + i, 1);
            ++samples;
        }
    }

    std::vector<size_t> startsAt;
    int waits = 0;
    size_t samples = 0;

protected:
    void StartTailProcessing() noexcept override
    {
        EXPECT_EQ(waits, static_cast<int>(startsAt.size()) + 1);
        startsAt.push_back(samples + 1);
        TwoStageFFTConvolver::StartTailProcessing();
    }
    void WaitForTailProcessing() noexcept override
    {
        if (samples > 0)
            ++waits;
    }
};

// The tail stages exist only where the IR reaches them; the far tail is handed over once per
// tail block, the first time when a whole tail block has been processed.
TEST(TwoStageFFTConvolverTest, StagesFollowTheResponseLength)
{
    const size_t t = 64;
    const struct
    {
        size_t irLen;
        bool hasNear;
        bool hasFar;
    } kCases[] = {{t, false, false}, {t + 1, true, false}, {2 * t, true, false},
                  {2 * t + 1, true, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.irLen);
        const std::vector<float> ir = Noise(c.irLen, 4u);
        CCountingConvolver engine;
        ASSERT_TRUE(engine.Init(16, t, ir.data(), ir.size(), 1));
        EXPECT_EQ(engine.HasNearTail(), c.hasNear);
        EXPECT_EQ(engine.HasFarTail(), c.hasFar);
        const std::vector<float> x = Noise(4 * t, 5u);
        std::vector<float> y(x.size());
        engine.Process(x.data(), y.data(), x.size());
        EXPECT_LT(MaxDifference(y, DirectConvolution(x, ir)), 1e-4f);
        const std::vector<size_t> expected =
            c.hasFar ? std::vector<size_t>{t, 2 * t, 3 * t, 4 * t} : std::vector<size_t>{};
        EXPECT_EQ(engine.startsAt, expected);
    }
}

// A unit impulse gives the response from the first sample on, across all three stages.
TEST(TwoStageFFTConvolverTest, ImpulseGivesTheResponse)
{
    const std::vector<float> ir = Noise(3000, 6u);
    std::vector<float> impulse(4000, 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> expected(impulse.size(), 0.0f);
    std::copy(ir.begin(), ir.end(), expected.begin());
    TwoStageFFTConvolver engine;
    ASSERT_TRUE(engine.Init(64, 512, ir.data(), ir.size(), 1));
    EXPECT_LT(MaxDifference(Feed(engine, impulse, {64}, false), expected), 1e-5f);
}

// Call lengths that divide the head block, ones that do not, and ones longer than the tail
// block, in place and not, with head sizes that are and are not powers of two.
TEST(TwoStageFFTConvolverTest, EqualsDirectConvolutionForAnySplit)
{
    const std::vector<float> x = Noise(6000, 7u);
    const std::vector<float> ir = Noise(2500, 8u);
    const std::vector<float> expected = DirectConvolution(x, ir);
    const std::vector<std::vector<size_t>> splits = {{64}, {1}, {63}, {65}, {197}, {1300}, {0}};
    for (const size_t head : {size_t{64}, size_t{50}})
    {
        for (const auto& split : splits)
        {
            for (const bool inPlace : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "head " << head << " call " << split[0]
                                                << " inPlace " << inPlace);
                TwoStageFFTConvolver engine;
                ASSERT_TRUE(engine.Init(head, 256, ir.data(), ir.size(), 1));
                EXPECT_LT(MaxDifference(Feed(engine, x, split, inPlace), expected), 2e-4f);
            }
        }
    }
}

TEST(TwoStageFFTConvolverTest, ClearStateAndCopy)
{
    const std::vector<float> ir = Noise(1000, 9u);
    const std::vector<float> first = Noise(700, 10u);
    const std::vector<float> second = Noise(1500, 11u);
    TwoStageFFTConvolver engine;
    ASSERT_TRUE(engine.Init(32, 128, ir.data(), ir.size(), 1));
    static_cast<void>(Feed(engine, first, {50}, false));

    TwoStageFFTConvolver copy;
    copy.CopyFrom(engine);
    EXPECT_EQ(copy.GetIRLength(), engine.GetIRLength());
    const std::vector<float> fromSource = Feed(engine, second, {30}, false);
    EXPECT_EQ(Feed(copy, second, {30}, false), fromSource);

    engine.ClearState();
    const std::vector<float> silence(600, 0.0f);
    EXPECT_EQ(Feed(engine, silence, {64}, false), silence);
    engine.ClearState();
    TwoStageFFTConvolver fresh;
    ASSERT_TRUE(fresh.Init(32, 128, ir.data(), ir.size(), 1));
    EXPECT_EQ(Feed(engine, second, {30}, false), Feed(fresh, second, {30}, false));
}

} // namespace
