/*
 * Drives a table of per-parameter hold counters and checks when each open gesture is reported as
 * ended. Hold opens a gesture or restarts its counter, and Advance takes the block's samples off
 * and calls back with each index that has run out. Both tests set the hold length before the first
 * Hold and then alternate holds and advances.
 */
#include "Mirren/Audio/Plugin/MIDIControlTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Mirren::Audio::Plugin::CMIDIControlTables;

struct CEnded
{
    int block = 0;
    int index = 0;
    bool operator==(const CEnded& other) const = default;
};

// Blocks of 100 samples with a hold of 250: a gesture closes in the third block after its last
// control change.
TEST(MIDIControlTablesTest, EveryOpenGestureClosesAfterItsHoldWhateverElseIsOpen)
{
    struct CCase
    {
        const char* name;
        // Per block, the parameters held before the block advances.
        std::vector<std::vector<int>> holds;
        // In the order reported. A hold ahead of block 0 has 150 samples left after it, 50 after
        // block 1 and runs out in block 2, hence {2, 3} for parameter 3.
        std::vector<CEnded> ended;
    };
    const std::vector<CCase> cases = {
        {"one gesture", {{3}}, {{2, 3}}},
        {"held again while open", {{3}, {3}, {}}, {{3, 3}}},
        {"the later one outlives the earlier",
         {{0, 7}, {7}, {7}},
         {{2, 0}, {4, 7}}},
        {"opened again after closing", {{1}, {}, {}, {}, {1}}, {{2, 1}, {6, 1}}},
        {"the last parameter", {{9}}, {{2, 9}}},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CMIDIControlTables tables(10, 0);
        tables.SetHoldLength(250);
        std::vector<CEnded> ended;
        for (int block = 0; block < 10; ++block)
        {
            if (static_cast<size_t>(block) < test.holds.size())
            {
                for (const int index : test.holds[static_cast<size_t>(block)])
                    tables.Hold(index);
            }
            tables.Advance(100, [&](int index) { ended.push_back({block, index}); });
        }
        EXPECT_EQ(ended, test.ended);
        for (int index = 0; index < tables.GetInputParamsCount(); ++index)
            EXPECT_EQ(tables.GetHoldCounter(index), 0) << index;
    }
}

TEST(MIDIControlTablesTest, HoldsOutsideTheTableAreIgnored)
{
    CMIDIControlTables tables(2, 0);
    tables.SetHoldLength(10);
    tables.Hold(-1);
    tables.Hold(2);
    int ended = 0;
    tables.Advance(100, [&](int) { ++ended; });
    EXPECT_EQ(ended, 0);
    tables.Hold(1);
    // A hold of 10 ends within one block of 100. Any other index would add 100, so a total of 1
    // also proves which parameter ended.
    tables.Advance(100, [&](int index) { ended += index == 1 ? 1 : 100; });
    EXPECT_EQ(ended, 1);
}

} // namespace
