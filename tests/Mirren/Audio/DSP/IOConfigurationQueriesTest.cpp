/*
 * Checks how requested channel and bus counts are matched to the layouts an effect offers. Each
 * test builds a process info with a main layout and, where needed, a list of alternatives; the
 * search answers with an index into that list, or -1 for the main layout. The selection writes
 * that index into the init record and cuts requests larger than the chosen layout. The remaining
 * tests cover the fallback for indexes and the counting of explicit and implied buses.
 */
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

// Main inputs / outputs without explicit buses, and a list of in/out configurations with their
// default buses.
CProcessInfo MakeProcessInfo(int inputs, int outputs, std::vector<std::pair<int, int>> list)
{
    CProcessInfo info(inputs, outputs);
    // With the explicit buses removed, only the channel counts describe the main layout, so bus
    // counts on it fall back to one implied bus for a side that has channels.
    info.GetInputBusesInfo().SetCount(0, true);
    info.GetOutputBusesInfo().SetCount(0, true);
    for (const auto& [listInputs, listOutputs] : list)
        info.AddIOConfiguration(CIOConfiguration(listInputs, listOutputs));
    return info;
}

// For a listed layout the distance is the surplus of channels summed over both sides: 4 / 4
// against a wanted 2 / 2 gives 2 + 2 = 4. In the last row 3 / 3 and 2 / 4 both give 2, so the
// first one wins.
TEST(IOConfigurationQueriesTest, FindsTheBestConfigurationForRequestedCounts)
{
    const struct
    {
        std::vector<std::pair<int, int>> list;
        int inputs;
        int outputs;
        int expected;
    } kCases[] = {
        {{{1, 1}, {2, 2}}, 2, 2, 1},  // exact match
        {{{1, 1}, {2, 2}}, 1, 1, 0},
        {{{1, 1}, {2, 2}}, -1, -1, 1}, // -1 means the main configuration's 2 / 2
        {{{4, 4}}, 2, 2, 0},           // distance 4 is below the main configuration's 8
        {{{8, 8}}, 2, 2, -1},          // distance 12 is not
        {{{6, 6}}, 2, 2, 0},           // distance 8 ties, and its buses (0, 0) beat (1, 1)
        {{{1, 2}}, 2, 2, -1},          // fewer inputs than wanted never qualify
        {{{2, 4}, {4, 2}}, 2, 2, 0},   // equal candidates keep the earlier one
        {{{3, 3}, {2, 4}}, 2, 2, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.inputs << "/" << c.outputs << " list of "
                                        << c.list.size() << " first " << c.list[0].first);
        const CProcessInfo info = MakeProcessInfo(2, 2, c.list);
        EXPECT_EQ(FindBestIOConfiguration(info, c.inputs, c.outputs, 0, 0), c.expected);
    }
}

TEST(IOConfigurationQueriesTest, BusCountsBreakTiesOnlyWhenAskedFor)
{
    CProcessInfo info = MakeProcessInfo(4, 4, {});
    // Two 4 / 4 layouts: one bus each side, then two buses each side.
    info.AddIOConfiguration(CIOConfiguration(4, 4));
    const CBusInfo pairs[] = {CBusInfo("A", 0, 2), CBusInfo("B", 2, 2)};
    info.AddIOConfiguration(
        CIOConfiguration(4, 4, nullptr, nullptr, nullptr, 2, 2, pairs, pairs));
    // Both listed layouts match the channels exactly. Only a request for two buses on each side
    // moves the choice to the second; with 0 or 1 the first one stays.
    EXPECT_EQ(FindBestIOConfiguration(info, 4, 4, 2, 2), 1);
    EXPECT_EQ(FindBestIOConfiguration(info, 4, 4, 0, 0), 0);
    EXPECT_EQ(FindBestIOConfiguration(info, 4, 4, 1, 1), 0);
}

TEST(IOConfigurationQueriesTest, SelectionCutsTheRecordToTheChosenLayout)
{
    const CProcessInfo info = MakeProcessInfo(2, 2, {{1, 1}, {2, 2}});
    CFilterInitConfig config;
    config.inputChannels = 1;
    config.outputChannels = 1;
    SelectBestIOConfiguration(info, config);
    EXPECT_EQ(config.selectedConfiguration, 0);
    EXPECT_EQ(config.inputChannels, 1);

    config = CFilterInitConfig();
    // Eight inputs exceed the chosen 2 / 2 layout and are cut to 2, while an output request of -1
    // is kept and not replaced by the layout's count.
    config.inputChannels = 8;
    config.outputChannels = -1;
    SelectBestIOConfiguration(info, config);
    EXPECT_EQ(config.selectedConfiguration, 1);
    EXPECT_EQ(config.inputChannels, 2);
    EXPECT_EQ(config.outputChannels, -1);
}

// The main layout counts as selectable only while the list is empty. Once the list has entries, an
// index outside it, such as 2 or -1 with two entries, yields the main layout.
TEST(IOConfigurationQueriesTest, IndexesDefaultsAndSelectableCount)
{
    CProcessInfo info = MakeProcessInfo(2, 2, {});
    EXPECT_EQ(GetSelectableIOConfigurationsCount(info), 1);
    EXPECT_EQ(NormalizeIOConfigurationIndex(info, 0), -1);
    EXPECT_EQ(&GetDefaultIOConfiguration(info), &static_cast<const IIOConfiguration&>(info));

    info.AddIOConfiguration(CIOConfiguration(1, 1));
    info.AddIOConfiguration(CIOConfiguration(1, 2));
    info.SetDefaultIOConfigurationIndex(1);
    EXPECT_EQ(GetSelectableIOConfigurationsCount(info), 2);
    EXPECT_EQ(NormalizeIOConfigurationIndex(info, 0), 0);
    EXPECT_EQ(GetDefaultIOConfiguration(info).GetOutputsInfo().GetCount(), 2);
    EXPECT_EQ(&GetIOConfigurationAt(info, 0), &info.GetIOConfigurations().GetAt(0));
    EXPECT_EQ(&GetIOConfigurationAt(info, 2), &static_cast<const IIOConfiguration&>(info));
    EXPECT_EQ(&GetIOConfigurationAt(info, -1), &static_cast<const IIOConfiguration&>(info));
}

TEST(IOConfigurationQueriesTest, BusArithmetic)
{
    const CProcessInfo plain = MakeProcessInfo(2, 0, {});
    EXPECT_EQ(GetInputBusesCount(plain), 1);
    EXPECT_EQ(GetOutputBusesCount(plain), 0);
    EXPECT_EQ(GetInputBusChannelsCount(plain, 0), 2);
    EXPECT_EQ(GetInputBusChannelsCount(plain, 1), 0);
    EXPECT_EQ(GetInputBus(plain, 0), nullptr);
    EXPECT_EQ(GetInputBusesForChannels(plain, 0), 0);
    EXPECT_EQ(GetInputBusesForChannels(plain, 2), 1);
    EXPECT_EQ(GetOutputBusesForChannels(plain, 2), 0);

    const CBusInfo pairs[] = {CBusInfo("Main", 0, 2), CBusInfo("Side", 2, 2)};
    const CIOConfiguration buses(4, 2, nullptr, nullptr, nullptr, 2, 0, pairs, nullptr);
    // Buses are taken in order until the channels are covered: 3 channels need both two-channel
    // buses, 2 need one. Zero channels, or 5 where the buses hold only 4, give 1.
    const struct
    {
        int channels;
        int buses;
    } kCases[] = {{3, 2}, {0, 1}, {2, 1}, {4, 2}, {5, 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.channels);
        EXPECT_EQ(GetInputBusesForChannels(buses, c.channels), c.buses);
    }
    ASSERT_NE(GetInputBus(buses, 1), nullptr);
    EXPECT_EQ(GetInputBusChannelsCount(buses, 1), 2);
    EXPECT_EQ(GetInputBus(buses, 2), nullptr);

    // The maximum runs over the layouts: the added one brings two input buses, while no layout has
    // more than one output bus.
    CProcessInfo info = MakeProcessInfo(2, 2, {{2, 2}});
    info.AddIOConfiguration(buses);
    EXPECT_EQ(GetMaxInputBusesCount(info), 2);
    EXPECT_EQ(GetMaxOutputBusesCount(info), 1);
}

} // namespace
} // namespace Mirren::Audio::DSP
