/*
 * Checks that a circular sample table rounds its size up to a power of two (100 gives 128, mask
 * 127), keeps its storage on a smaller Reserve, and copies samples and position.
 */
#include "Mirren/Audio/DSP/Algorithm/CircularAudioBuffer.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

TEST(CircularAudioBufferTest, SizesRoundUpAndReserveKeepsALargerTable)
{
    CCircularAudioBuffer table(100);
    EXPECT_EQ(table.GetSize(), 128);
    EXPECT_EQ(table.GetMask(), 127);
    EXPECT_EQ(table.GetData()[127], 0.0f);
    table.GetData()[5] = 0.5f;
    table.SetPosition(9);

    const float* storage = table.GetData();
    EXPECT_FALSE(table.Reserve(64));
    EXPECT_EQ(table.GetData(), storage);

    const CCircularAudioBuffer copy(table);
    EXPECT_EQ(copy.GetData()[5], 0.5f);
    EXPECT_EQ(copy.GetPosition(), 9);

    EXPECT_FALSE(table.Reserve(300));
    EXPECT_EQ(table.GetSize(), 512);
    // A request for 0 leaves the 512 samples alone; 1 gives 2, so Allocate can shrink.
    EXPECT_FALSE(table.Allocate(0));
    EXPECT_EQ(table.GetSize(), 512);
    EXPECT_FALSE(table.Allocate(1));
    EXPECT_EQ(table.GetSize(), 2);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
