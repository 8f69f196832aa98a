// The delay shown for a stream against measurements that jitter, drift, swing, stray and step,
// over 30 s of blocks at 48 kHz.
#include "Mirren/Audio/IO/TCPIO/SteadyDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

constexpr double kSteadyRate = 48000.0;
constexpr int kSteadyRunSeconds = 30;

struct CShownRun
{
    int64_t finalShown = -1;
    // The block indices at which the shown delay changed after the first one.
    std::vector<int> moves;
};

CShownRun RunSteady(int blockLength, const std::function<int64_t(int)>& measured,
                    bool isSawing = false)
{
    CSteadyDelay steady;
    CShownRun run;
    const int blocks = static_cast<int>(kSteadyRunSeconds * kSteadyRate / blockLength);
    for (int block = 0; block < blocks; ++block)
    {
        const int64_t before = steady.GetShown();
        const int64_t shown = steady.Take(measured(block), blockLength, kSteadyRate, isSawing);
        if (before >= 0 && shown != before)
            run.moves.push_back(block);
        run.finalShown = shown;
    }
    return run;
}

// Blocks in one hold span, the block that completes it counted.
int SteadyHoldBlocks(int blockLength)
{
    return static_cast<int>((CSteadyDelay::kHoldSeconds * kSteadyRate + blockLength - 1) /
                            blockLength);
}

TEST(SteadyDelayTest, OnlyAMoveOfMoreThanThreeQuartersOfABlockThatStaysIsShown)
{
    constexpr int kBlock = 256;
    const int hold = SteadyHoldBlocks(kBlock);
    // A step at one second: the block index where it begins.
    const int step = static_cast<int>(kSteadyRate / kBlock);
    // The middle of the kept measurements follows a step once half of them are new: a move
    // shows a hold after that, and not before the hold.
    const int latestMove = step + hold + CSteadyDelay::kKeptMeasures / 2;
    // Drift of a sample every 25 blocks: the middle lies more than three quarters of a block
    // away from 193 * 25 blocks plus half the kept ones on.
    const int drifted = 193 * 25;
    const struct
    {
        const char* name;
        std::function<int64_t(int)> measured;
        int64_t shown;
        // How far the final delay shown may lie from shown.
        int64_t tolerance;
        // No move, or one within these blocks.
        bool isMoved;
        int earliestMove;
        int latestMove;
    } kCases[] = {
        {"steady", [](int) { return 1000; }, 1000, 0, false, 0, 0},
        {"jitter of up to a block either side",
         [](int b) { return b == 0 ? 1000 : 1000 + (b * 97) % 512 - 256; }, 1000, 0, false, 0, 0},
        // Not said to saw, its first measurement the lowest: while the measurements settle, the
        // lower middle of the newest four is shown at once, within a block of the saw's middle,
        // and never moves after.
        {"a block of 1024 sawing across blocks of 256, not said to",
         [](int b) { return 1024 + 256 * (b % 4); }, 1280, 0, true, 2, 3},
        {"two clocks drifting a sample every 100 blocks", [](int b) { return 1000 + b / 100; },
         1000, 0, false, 0, 0},
        {"swings of more than a block to either side",
         [](int b) { return b == 0 ? 1000 : (b % 2 == 0 ? 700 : 1300); }, 1000, 0, false, 0, 0},
        {"a far stray block every 50", [](int b) { return b % 50 == 49 ? 50000 : 1000; }, 1000, 0,
         false, 0, 0},
        // What a busy machine's late wake-ups make of the measurement for a while.
        {"a step of three quarters of a block", [step](int b) { return b < step ? 1000 : 1192; },
         1000, 0, false, 0, 0},
        // What a re-start that leaves the stream a block later makes.
        {"a step of a block that stays", [step](int b) { return b < step ? 1000 : 1256; }, 1256, 0,
         true, step + hold - 1, latestMove},
        {"a step of two blocks, back within half a second",
         [step](int b) { return b >= step && b < step + step / 2 ? 1512 : 1000; }, 1000, 0, false,
         0, 0},
        {"a step of two blocks that stays", [step](int b) { return b < step ? 1000 : 1512; }, 1512,
         0, true, step + hold - 1, latestMove},
        {"a step down that stays, with jitter within a block",
         [step](int b) { return b < step ? 3000 : 1000 + (b * 31) % 200; }, 1100, 100, true,
         step + hold - 1, latestMove},
        {"drift that adds up to more than three quarters of a block",
         [](int b) { return 1000 + b / 25; }, 1000 + (drifted + hold) / 25, 3, true,
         drifted + hold - 1, drifted + hold + 16},
    };
    for (const auto& c : kCases)
    {
        const CShownRun run = RunSteady(kBlock, c.measured);
        EXPECT_NEAR(static_cast<double>(run.finalShown), static_cast<double>(c.shown),
                    static_cast<double>(c.tolerance))
            << c.name;
        if (!c.isMoved)
        {
            EXPECT_TRUE(run.moves.empty()) << c.name << ": moved at block " << run.moves[0];
            continue;
        }
        ASSERT_EQ(run.moves.size(), 1u) << c.name;
        EXPECT_GE(run.moves[0], c.earliestMove) << c.name;
        EXPECT_LE(run.moves[0], c.latestMove) << c.name;
    }
}

// The hold is sound played, whatever the block length; the first measurement is shown at once
// and a cleared delay takes the next one at once again.
TEST(SteadyDelayTest, TheHoldIsCountedInSamplesAndAClearStartsAfresh)
{
    for (const int block : {64, 256, 480, 1024})
    {
        const int step = CSteadyDelay::kSettlingMeasures + 10;
        const CShownRun run = RunSteady(block, [step](int b) { return b < step ? 5000 : 9000; });
        ASSERT_EQ(run.moves.size(), 1u) << block;
        EXPECT_GE(run.moves[0], step + SteadyHoldBlocks(block) - 1) << block;
        EXPECT_LE(run.moves[0], step + SteadyHoldBlocks(block) + CSteadyDelay::kKeptMeasures / 2)
            << block;
        EXPECT_EQ(run.finalShown, 9000) << block;
    }
    CSteadyDelay steady;
    EXPECT_EQ(steady.GetShown(), -1);
    EXPECT_EQ(steady.Take(777, 256, kSteadyRate), 777);
    EXPECT_EQ(steady.Take(5000, 256, kSteadyRate), 777);
    // Nothing to go by: a block of no length, no rate, no measurement.
    EXPECT_EQ(steady.Take(5000, 0, kSteadyRate), 777);
    EXPECT_EQ(steady.Take(5000, 256, 0.0), 777);
    EXPECT_EQ(steady.Take(-1, 256, kSteadyRate), 777);
    steady.Clear();
    EXPECT_EQ(steady.GetShown(), -1);
    EXPECT_EQ(steady.Take(5000, 256, kSteadyRate), 5000);
}

// Measurements that saw across blocks of another length show nothing until enough of them stand
// behind the first middle, which is then the saw's own: no move is needed to mend a first delay
// taken at one end of the saw.
TEST(SteadyDelayTest, ASawShowsItsMiddleFromTheFirst)
{
    const auto saw = [](int b) { return 1024 + 256 * (b % 4); };
    const CShownRun run = RunSteady(256, saw, true);
    EXPECT_TRUE(run.moves.empty()) << "moved at block " << run.moves[0];
    EXPECT_EQ(run.finalShown, 1408);
    CSteadyDelay steady;
    for (int block = 0; block + 1 < CSteadyDelay::kFirstShownMeasures; ++block)
        EXPECT_EQ(steady.Take(saw(block), 256, kSteadyRate, true), -1) << block;
    EXPECT_EQ(steady.Take(saw(CSteadyDelay::kFirstShownMeasures - 1), 256, kSteadyRate, true),
              1408);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// A stream heard only in pieces, each a second later than the delay shown, with the buffer
// filling again between them: the move goes on through the blocks not played and is shown once a
// second has passed, not only after a second of pieces; blocks not played while nothing is in
// the making move nothing.
TEST(SteadyDelayTest, AMoveGoesOnWhileTheBufferFillsAgain)
{
    constexpr int kBlock = 512;
    constexpr int64_t kFirst = 10000;
    constexpr int64_t kLater = kFirst + 48000;
    CSteadyDelay steady;
    for (int block = 0; block < 40; ++block)
        ASSERT_EQ(steady.Take(kFirst, kBlock, kSteadyRate), kFirst);
    // Filling again at the same delay: nothing moves, however long.
    for (int block = 0; block < 200; ++block)
        ASSERT_EQ(steady.Wait(kBlock, kSteadyRate), kFirst);
    // Pieces of 5 blocks played a second later, 15 not played between them.
    int blocksToMove = 0;
    for (int piece = 0; piece < 20 && steady.GetShown() == kFirst; ++piece)
    {
        for (int block = 0; block < 5 && steady.GetShown() == kFirst; ++block, ++blocksToMove)
            (void)steady.Take(kLater, kBlock, kSteadyRate);
        for (int block = 0; block < 15 && steady.GetShown() == kFirst; ++block, ++blocksToMove)
            (void)steady.Wait(kBlock, kSteadyRate);
    }
    EXPECT_EQ(steady.GetShown(), kLater);
    // The middle of the 32 kept measurements turns at the 17th later one, in the fourth piece;
    // a second of blocks after that (94 of 512 samples), however few of them played: where only
    // the played ones counted, 19 pieces more.
    EXPECT_LE(blocksToMove * kBlock, 4 * 20 * kBlock + 48000);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// A new stretch of the stream (a re-start after a drop-out) that plays later is shown from its
// first measurement: nothing plays later than the delay shown; one that plays earlier is held as
// any move; and within a stretch a later measurement is held too (the buffer plays on: its delay
// heard has not moved). Before, a re-start two blocks later was shown a second after it began,
// and later four blocks after it.
TEST(SteadyDelayTest, ANewStretchShowsALaterDelayAtOnceAndHoldsAnEarlierOne)
{
    constexpr int kBlock = 512;
    const int hold = SteadyHoldBlocks(kBlock);
    CSteadyDelay steady;
    for (int block = 0; block < 40; ++block)
        ASSERT_EQ(steady.Take(1000, kBlock, kSteadyRate), 1000);
    steady.ForgetMeasures();
    for (int block = 0; block < CSteadyDelay::kSettlingMeasures; ++block)
        EXPECT_EQ(steady.Take(2024, kBlock, kSteadyRate), 2024) << block;
    // Within the stretch, once its measurements settled, later again: held.
    for (int block = 0; block + 2 < hold; ++block)
        ASSERT_EQ(steady.Take(3048, kBlock, kSteadyRate), 2024) << block;
    // A new stretch that plays earlier: held too, then shown.
    steady.ForgetMeasures();
    int blocks = 0;
    while (steady.Take(1000, kBlock, kSteadyRate) != 1000 && blocks < 4 * hold)
        ++blocks;
    EXPECT_GE(blocks, hold - 1);
}

// The first measurement of a new stretch that strayed later is taken back as soon as the next
// ones stand where the stream plays; measurements that saw across blocks of another length (one
// alone may lie anywhere on the saw) show a later stretch only once four stand there.
TEST(SteadyDelayTest, ANewStretchsStrayFirstMeasurementIsTakenBackAndASawWaitsForFour)
{
    constexpr int kBlock = 512;
    CSteadyDelay steady;
    for (int block = 0; block < 40; ++block)
        ASSERT_EQ(steady.Take(1000, kBlock, kSteadyRate), 1000);
    steady.ForgetMeasures();
    EXPECT_EQ(steady.Take(2024, kBlock, kSteadyRate), 2024);
    for (int block = 0; block < 8; ++block)
        EXPECT_EQ(steady.Take(1000, kBlock, kSteadyRate), 1000) << block;

    CSteadyDelay sawing;
    for (int block = 0; block < 40; ++block)
        static_cast<void>(sawing.Take(1000, kBlock, kSteadyRate, true));
    ASSERT_EQ(sawing.GetShown(), 1000);
    sawing.ForgetMeasures();
    for (int block = 0; block + 1 < CSteadyDelay::kFirstLaterMeasures; ++block)
        EXPECT_EQ(sawing.Take(2024, kBlock, kSteadyRate, true), 1000) << block;
    EXPECT_EQ(sawing.Take(2024, kBlock, kSteadyRate, true), 2024);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// What a re-connection or a re-start on a busy machine measures while the schedules are found
// anew: the sender's blocks came late at first, so its schedule is found earlier block by block
// and the measurements climb to the delay heard, which does not move. The figure follows at once,
// a few blocks behind, and never above the delay heard; once the measurements settled, a later one
// is held again. Before, the first measurement stayed shown for a second after a Clear (the climb
// seen on two busy cores: 32,160 to 35,232 samples in four blocks, 43 ms under the lag heard).
TEST(SteadyDelayTest, MeasurementsThatClimbWhileTheySettleAreFollowedAtOnce)
{
    constexpr int kBlock = 512;
    constexpr int64_t kHeard = 35232;
    const struct
    {
        const char* name;
        std::function<int64_t(int)> measured;
        // The block from which the figure must stand within a block of the delay heard.
        int followedBy;
    } kClimbs[] = {
        {"1,024 samples a block for four blocks",
         [](int b) { return kHeard - 1024 * std::max(3 - b, 0); }, 6},
        {"a block every third block",
         [](int b) { return kHeard - kBlock * std::max(4 - b / 3, 0); }, 14},
    };
    for (const auto& climb : kClimbs)
        for (const bool isAfterDropout : {false, true})
        {
            const std::string name = std::string(climb.name) +
                                     (isAfterDropout ? ", after a drop-out" : ", after a clear");
            CSteadyDelay steady;
            if (isAfterDropout)
            {
                for (int block = 0; block < 100; ++block)
                    ASSERT_EQ(steady.Take(20000, kBlock, kSteadyRate), 20000);
                steady.ForgetMeasures();
            }
            int64_t shown = -1;
            for (int block = 0; block < 200; ++block)
            {
                shown = steady.Take(climb.measured(block), kBlock, kSteadyRate);
                ASSERT_LE(shown, kHeard) << name << " " << block;
                if (block >= climb.followedBy)
                {
                    ASSERT_GE(shown, kHeard - kBlock) << name << " " << block;
                }
            }
            // Settled: a block later again is held.
            for (int block = 0; block < 10; ++block)
                EXPECT_EQ(steady.Take(kHeard + 2 * kBlock, kBlock, kSteadyRate), shown) << name;
        }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
