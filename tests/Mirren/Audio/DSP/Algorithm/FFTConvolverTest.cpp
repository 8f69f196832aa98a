// The uniformly partitioned convolver against a direct convolution, for any split of the signal
// into calls, in place or not, and its empty, cleared and copied states.
#include "Mirren/Audio/DSP/Algorithm/FFTConvolver.h"

#include "ConvolverTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using ConvolverTest::DirectConvolution;
using ConvolverTest::MaxDifference;
using ConvolverTest::Noise;
using ConvolverTest::Feed;
using fftconvolver::FFTConvolver;

// Three ways to reach an engine with no partitions: a refused block size, an empty response, and a
// Reset after a good Init. Processing must still work in each case and write exact zeros.
TEST(FFTConvolverTest, EmptyEnginesOutputSilence)
{
    const std::vector<float> ir = Noise(100, 1u);
    const std::vector<float> x = Noise(300, 2u);
    FFTConvolver noBlock;
    // Block size 0 makes Init return false, while the zero-length response below is accepted with
    // true. Callers therefore can't use the return value to tell whether there is anything to
    // convolve.
    EXPECT_FALSE(noBlock.Init(0, ir.data(), ir.size(), 1));
    FFTConvolver noIR;
    EXPECT_TRUE(noIR.Init(64, ir.data(), 0, 1));
    FFTConvolver reset;
    ASSERT_TRUE(reset.Init(64, ir.data(), ir.size(), 1));
    reset.Reset();
    FFTConvolver* engines[] = {&noBlock, &noIR, &reset};
    for (FFTConvolver* engine : engines)
    {
        EXPECT_EQ(engine->GetPartitionCount(), 0u);
        const std::vector<float> y = Feed(*engine, x, {64}, false);
        EXPECT_EQ(y, std::vector<float>(x.size(), 0.0f));
    }
}

TEST(FFTConvolverTest, BlockSizeAndPartitions)
{
    const struct
    {
        size_t blockSize;
        size_t irLen;
        // The requested size is rounded up to a power of two, so 100 becomes 128 and 128 stays as
        // it is.
        size_t expectedBlock;
        // The response length divided by the rounded block, rounded up: 3 * 128 + 1 = 385 samples
        // need a fourth partition for the one sample left over.
        size_t expectedPartitions;
    } kCases[] = {
        {1, 5, 1, 5},
        {100, 256, 128, 2},
        {128, 3 * 128, 128, 3},
        {128, 3 * 128 + 1, 128, 4},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.blockSize);
        const std::vector<float> ir = Noise(c.irLen, 3u);
        FFTConvolver engine;
        ASSERT_TRUE(engine.Init(c.blockSize, ir.data(), ir.size(), 1));
        EXPECT_EQ(engine.GetBlockSize(), c.expectedBlock);
        EXPECT_EQ(engine.GetPartitionCount(), c.expectedPartitions);
    }
}

// The output of each input sample is complete in the same call, whatever the call lengths.
TEST(FFTConvolverTest, ImpulseGivesTheResponseWithoutLatency)
{
    // With blocks of 64, 1000 samples span 16 partitions, the last one only partly filled.
    const std::vector<float> ir = Noise(1000, 4u);
    std::vector<float> impulse(1500, 0.0f);
    impulse[0] = 1.0f;
    // The 500 zeros after the response check that the output ends with it. A delay of even one
    // sample would shift the whole curve and break the bound.
    std::vector<float> expected(impulse.size(), 0.0f);
    std::copy(ir.begin(), ir.end(), expected.begin());
    for (const size_t callLength : {size_t{1}, size_t{37}, size_t{0}})
    {
        SCOPED_TRACE(callLength);
        FFTConvolver engine;
        ASSERT_TRUE(engine.Init(64, ir.data(), ir.size(), 1));
        EXPECT_LT(MaxDifference(Feed(engine, impulse, {callLength}, false), expected), 1e-5f);
    }
}

// Block sizes that divide the call lengths and ones that do not, in place and not; an IR that
// ends in zeros and one read with a stride.
TEST(FFTConvolverTest, EqualsDirectConvolutionForAnySplit)
{
    const std::vector<float> x = Noise(5000, 6u);
    std::vector<float> ir = Noise(777, 7u);
    // Only 577 of the 777 samples stay nonzero. The expected output is computed with the zeros
    // included, so it holds whether or not an engine skips the empty tail.
    std::fill(ir.end() - 200, ir.end(), 0.0f);
    const std::vector<float> expected = DirectConvolution(x, ir);
    for (const size_t blockSize : {size_t{1}, size_t{100}, size_t{128}})
    {
        // Repeats the rounding done by Init, so that the splits below are placed around the block
        // the engine really uses.
        const size_t b = blockSize == 100 ? 128 : blockSize;
        // For b = 128 the calls are 127, 128 and 389 samples long: just short of a block, exactly
        // one, and several plus a remainder. At b = 1 the guard gives 1, because b - 1 would
        // repeat the final 0 entry.
        const std::vector<std::vector<size_t>> splits = {
            {x.size()}, {1}, {b - 1 > 0 ? b - 1 : 1}, {b}, {3 * b + 5}, {0}};
        for (const auto& split : splits)
        {
            for (const bool inPlace : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "block " << blockSize << " call " << split[0]
                                                << " inPlace " << inPlace);
                FFTConvolver engine;
                ASSERT_TRUE(engine.Init(blockSize, ir.data(), ir.size(), 1));
                EXPECT_LT(MaxDifference(Feed(engine, x, split, inPlace), expected), 2e-4f);
            }
        }
    }
}

TEST(FFTConvolverTest, ReadsTheResponseWithItsStride)
{
    const std::vector<float> ir = Noise(300, 8u);
    // The slots between the response samples hold 9, so reading with the wrong stride changes the
    // result far beyond the tolerance.
    std::vector<float> interleaved(2 * ir.size(), 9.0f);
    for (size_t i = 0; i < ir.size(); ++i)
        interleaved[2 * i] = ir[i];
    const std::vector<float> x = Noise(1000, 9u);
    FFTConvolver engine;
    // The length counts response samples, 300 here, not the 600 floats in the buffer.
    ASSERT_TRUE(engine.Init(64, interleaved.data(), ir.size(), 2));
    EXPECT_LT(MaxDifference(Feed(engine, x, {50}, false), DirectConvolution(x, ir)), 1e-4f);
}

// After ClearState the engine behaves as freshly initialised; a copy continues as its source.
TEST(FFTConvolverTest, ClearStateAndCopy)
{
    const std::vector<float> ir = Noise(500, 10u);
    const std::vector<float> first = Noise(700, 11u);
    const std::vector<float> second = Noise(900, 12u);
    FFTConvolver engine;
    ASSERT_TRUE(engine.Init(64, ir.data(), ir.size(), 1));
    // 700 samples are 10 blocks of 64 plus 60, so the engine stops partway through a block and the
    // copy must carry over that partial block too.
    static_cast<void>(Feed(engine, first, {50}, false));

    FFTConvolver copy;
    copy.CopyFrom(engine);
    // The source runs first. If the two engines shared buffers, this call would disturb the copy's
    // output below. Both do the same arithmetic on the same split, so exact equality is expected.
    const std::vector<float> fromSource = Feed(engine, second, {30}, false);
    EXPECT_EQ(Feed(copy, second, {30}, false), fromSource);

    engine.ClearState();
    const std::vector<float> silence(300, 0.0f);
    // The response rings for 499 samples after its last input, longer than these 300 samples of
    // silence, so history that survived ClearState would show here.
    EXPECT_EQ(Feed(engine, silence, {64}, false), silence);
    // The silence left the engine 44 samples into a block. Clearing again puts it back at a block
    // start, which the exact comparison with a fresh engine relies on.
    engine.ClearState();
    FFTConvolver fresh;
    ASSERT_TRUE(fresh.Init(64, ir.data(), ir.size(), 1));
    EXPECT_EQ(Feed(engine, second, {30}, false), Feed(fresh, second, {30}, false));
}

TEST(FFTConvolverTest, ZeroLengthCallChangesNothing)
{
    const std::vector<float> ir = Noise(200, 13u);
    const std::vector<float> x = Noise(400, 14u);
    FFTConvolver engine;
    ASSERT_TRUE(engine.Init(32, ir.data(), ir.size(), 1));
    float untouched = 42.0f;
    // The output is a single float, so any write at all would replace the 42. The run that follows
    // shows that the empty call did not advance the engine either.
    engine.Process(x.data(), &untouched, 0);
    EXPECT_EQ(untouched, 42.0f);
    EXPECT_LT(MaxDifference(Feed(engine, x, {17}, false), DirectConvolution(x, ir)), 1e-4f);
}

} // namespace
