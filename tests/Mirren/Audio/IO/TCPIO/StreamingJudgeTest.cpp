// Whether a connection streams, from when its blocks come and how long each lasts: a stream at
// the full rate does, silent or not (the judge sees only lengths); a peer that trickles a block
// now and then, or sends one burst, does not; a sender that stopped stops streaming within the
// window.
#include "Mirren/Audio/IO/TCPIO/StreamingJudge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using JudgeClock = CStreamingJudge::Clock;

struct CArrivalPattern
{
    std::string name;
    // A block of blockSeconds every period from 0 to streamFor (or just one at 0 when period is
    // 0), asked at askAt.
    JudgeClock::duration period;
    double blockSeconds;
    JudgeClock::duration streamFor;
    JudgeClock::duration askAt;
    bool isStreaming;
};

class StreamingJudgeTest : public ::testing::TestWithParam<CArrivalPattern>
{
};

TEST_P(StreamingJudgeTest, JudgesTheArrivals)
{
    const CArrivalPattern& pattern = GetParam();
    CStreamingJudge judge;
    const JudgeClock::time_point start = JudgeClock::now();
    if (pattern.period == JudgeClock::duration::zero())
        judge.Note(start, pattern.blockSeconds);
    else
        for (JudgeClock::duration at{}; at <= pattern.streamFor; at += pattern.period)
            judge.Note(start + at, pattern.blockSeconds);
    EXPECT_EQ(judge.IsStreaming(start + pattern.askAt), pattern.isStreaming);
}

constexpr double kBlock = 256.0 / 48000.0;
const auto kBlockPeriod = std::chrono::duration_cast<JudgeClock::duration>(
    std::chrono::duration<double>(kBlock));

INSTANTIATE_TEST_SUITE_P(
    Patterns, StreamingJudgeTest,
    ::testing::Values(
        CArrivalPattern{"FullRate", kBlockPeriod, kBlock, 5s, 5s, true},
        CArrivalPattern{"FullRateJustBegun", kBlockPeriod, kBlock, 60ms, 60ms, true},
        CArrivalPattern{"FirstBlocksOnly", kBlockPeriod, kBlock, 20ms, 20ms, false},
        // Blocks that come four at a time, as a busy machine reads them.
        CArrivalPattern{"FullRateInFours", 4 * kBlockPeriod, 4 * kBlock, 5s, 5s, true},
        CArrivalPattern{"SixtyPercent", kBlockPeriod * 10 / 6, kBlock, 5s, 5s, true},
        CArrivalPattern{"QuarterRate", kBlockPeriod * 4, kBlock, 5s, 5s, false},
        CArrivalPattern{"TrickleEveryOneAndAHalfSeconds", 1500ms, 1024.0 / 48000.0, 9s, 9s, false},
        // However long a block claims to be.
        CArrivalPattern{"LongBlocksNowAndThen", 1500ms, 10.0, 9s, 9s, false},
        CArrivalPattern{"OneBurst", 0ms, 30.0, 0s, 600ms, false},
        CArrivalPattern{"StoppedOneAndAHalfSecondsAgo", kBlockPeriod, kBlock, 5s, 6500ms, false},
        CArrivalPattern{"StoppedAHalfSecondAgo", kBlockPeriod, kBlock, 5s, 5500ms, true},
        CArrivalPattern{"NothingYet", 0ms, 0.0, 0s, 1s, false}),
    [](const ::testing::TestParamInfo<CArrivalPattern>& info) { return info.param.name; });

TEST(StreamingJudgeClearTest, AClearedJudgeHasHeardNothing)
{
    CStreamingJudge judge;
    const JudgeClock::time_point start = JudgeClock::now();
    for (JudgeClock::duration at{}; at <= 3s; at += kBlockPeriod)
        judge.Note(start + at, kBlock);
    ASSERT_TRUE(judge.IsStreaming(start + 3s));
    judge.Clear();
    EXPECT_FALSE(judge.HasAudio());
    EXPECT_FALSE(judge.IsStreaming(start + 3s));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
