// Copies of the frame-by-frame work area: a filter's clone must get slots of its own.
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::DSP
{
namespace
{

// Fills a work area, copies it and reads the copy through the same accessors, first with a layout
// of one input and three outputs of doubles, then with one that holds nothing. The values set
// differ from slot to slot, so a block that was not copied would show up.
TEST(FilterChannelWorkAreaTest, CopyHasTheSameSlotsInBlocksOfItsOwn)
{
    CFilterChannelWorkArea area;
    area.ConstructFilterChannelArrays<double>({.inputs = 1, .outputs = 3, .bits = 4});
    const float sample = 0.5f;
    area.GetChannels<double>()[2] = 0.25;
    area.GetInputSlots()[0] = {&sample, 1, 7};
    area.GetOutputSlots()[2].increment = 2;

    // Non-const: the slot accessors are the frame loop's writable ones.
    CFilterChannelWorkArea copied(area);
    // The source gives up its arrays before the checks, so a copy that merely pointed at them
    // could not pass.
    area.DestroyFilterChannelArrays();

    EXPECT_EQ(copied.GetChannelsCount(), 3);
    EXPECT_EQ(copied.GetChannels<float>(), nullptr) << "the frame type must stay double";
    ASSERT_NE(copied.GetChannels<double>(), nullptr);
    EXPECT_EQ(copied.GetChannels<double>()[2], 0.25);
    ASSERT_EQ(copied.GetInputsCount(), 1);
    EXPECT_EQ(copied.GetInputSlots()[0].data, &sample);
    EXPECT_EQ(copied.GetInputSlots()[0].position, 7);
    ASSERT_EQ(copied.GetOutputsCount(), 3);
    EXPECT_EQ(copied.GetOutputSlots()[2].increment, 2);
    // Four bits give 2^4 - 1 = 15, and the zero bits of the next test give 0.
    EXPECT_EQ(copied.GetMask(), 15);
}

TEST(FilterChannelWorkAreaTest, CopyOfAnEmptyAreaIsEmpty)
{
    CFilterChannelWorkArea area;
    // A negative count of inputs must end up as 0, not as a size.
    area.ConstructFilterChannelArrays<float>({.inputs = -2, .outputs = 0, .bits = 0});
    const CFilterChannelWorkArea copy(area);
    EXPECT_EQ(copy.GetChannelsCount(), 0);
    EXPECT_EQ(copy.GetInputsCount(), 0);
    EXPECT_EQ(copy.GetOutputsCount(), 0);
    EXPECT_EQ(copy.GetMask(), 0);
}

} // namespace
} // namespace Mirren::Audio::DSP
