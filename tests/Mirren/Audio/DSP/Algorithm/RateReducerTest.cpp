// The rate reducer of one channel: held groups at every depth, samples still pending when the
// depth changes played out in order, and the deepest chain running for many cycles.
#include "Mirren/Audio/DSP/Algorithm/RateReducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Algorithm::CRateReducer;

[[nodiscard]] std::vector<double> Feed(CRateReducer& reducer, int first, int count)
{
    std::vector<double> out;
    for (int value = first; value < first + count; ++value)
        out.push_back(reducer.Process(value));
    return out;
}

TEST(RateReducerTest, WithoutStagesSamplesPass)
{
    CRateReducer reducer;
    EXPECT_EQ(Feed(reducer, 1, 4), (std::vector<double>{1, 2, 3, 4}));
}

TEST(RateReducerTest, EachGroupIsHeldAtItsLastSample)
{
    for (int stages = 1; stages <= CRateReducer::kMaxStages; ++stages)
    {
        SCOPED_TRACE(stages);
        CRateReducer reducer;
        reducer.SetStages(stages, 0);
        const int group = 1 << stages;
        const std::vector<double> out = Feed(reducer, 1, 3 * group);
        for (int n = 0; n < 3 * group; ++n)
        {
            // The first group minus one sample passes; then each group's last value is held.
            const double expected = n < group - 1 ? n + 1 : ((n + 1) / group) * group;
            ASSERT_EQ(out[static_cast<size_t>(n)], expected) << n;
        }
    }
}

TEST(RateReducerTest, PendingSamplesPlayOutInOrderAfterTheDepthShrinks)
{
    CRateReducer reducer;
    reducer.SetStages(2, 0);
    EXPECT_EQ(Feed(reducer, 1, 4), (std::vector<double>{1, 2, 3, 4}));
    reducer.SetStages(1, 0);
    EXPECT_EQ(Feed(reducer, 5, 6), (std::vector<double>{4, 4, 4, 6, 6, 8}));
}

// Shrinking from the deepest chain mid-cycle leaves up to 1023 samples pending in stage 0 while
// a new cycle hands back more: the outputs stay samples of the input, never stale storage.
TEST(RateReducerTest, ShrinkFromTheDeepestChainKeepsOutputsFromTheInput)
{
    CRateReducer reducer;
    reducer.SetStages(10, 0);
    (void)Feed(reducer, 1, 1024);
    reducer.SetStages(9, 0);
    const std::vector<double> out = Feed(reducer, 1025, 4096);
    for (size_t n = 0; n < out.size(); ++n)
    {
        ASSERT_GE(out[n], 1024.0) << n;
        ASSERT_LE(out[n], 1025.0 + static_cast<double>(n)) << n;
    }
}

TEST(RateReducerTest, AntiAliasedChainKeepsDcAndResetClears)
{
    CRateReducer reducer;
    reducer.SetStages(3, 6);
    double last = 0.0;
    for (int n = 0; n < 4000; ++n)
        last = reducer.Process(0.5);
    EXPECT_NEAR(last, 0.5, 1e-6);
    reducer.Reset();
    EXPECT_EQ(reducer.GetStageCount(), 3);
    EXPECT_TRUE(reducer.IsAntiAliasing());
    EXPECT_EQ(reducer.GetStage(0).decimator.GetChannelState(0).delayed, 0.0);
    // After a reset the first 2^3 − 1 samples pass unchanged.
    EXPECT_EQ(Feed(reducer, 1, 7), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
}

} // namespace
