// The queue of a sender's holes between the receive ring's writer and its reader.
#include "Mirren/Audio/IO/TCPIO/StreamHoles.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// Holes at 1,000 (512 samples) and 3,000 (1,024), one at 5,000 noted and taken back: the reader
// passes each where its position is reached, not before, and the taken-back one counts nothing.
TEST(StreamHolesTest, TheReaderPassesEachHoleAtItsPosition)
{
    CStreamHoles holes;
    holes.Note(1000, 512);
    holes.Note(3000, 1024);
    holes.Note(5000, 512);
    holes.Note(5000, -512);
    EXPECT_EQ(holes.GetNoted(), 1536);
    struct CCase
    {
        int64_t read;
        int64_t passed;
    };
    const CCase cases[] = {{0, 0},       {999, 0},     {1000, 512}, {2999, 512},
                           {3000, 1536}, {5000, 1536}, {9000, 1536}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(holes.Pass(c.read), c.passed);
        EXPECT_EQ(holes.GetPassed(), c.passed);
    }
}

// More holes waiting than the queue keeps: none is lost; those beyond it count at the newest
// kept one's position, and the queue takes holes again once the reader passed them.
TEST(StreamHolesTest, HolesBeyondTheQueueCountAtTheNewestKeptOne)
{
    CStreamHoles holes;
    for (int hole = 0; hole < CStreamHoles::kKept + 10; ++hole)
        holes.Note(int64_t{hole + 1} * 1000, 1);
    const int64_t newestKept = int64_t{CStreamHoles::kKept} * 1000;
    EXPECT_EQ(holes.Pass(newestKept - 1), CStreamHoles::kKept - 1);
    EXPECT_EQ(holes.Pass(newestKept), CStreamHoles::kKept + 10);
    holes.Note(newestKept + 100000, 7);
    EXPECT_EQ(holes.Pass(newestKept + 99999), CStreamHoles::kKept + 10);
    EXPECT_EQ(holes.Pass(newestKept + 100000), CStreamHoles::kKept + 17);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
