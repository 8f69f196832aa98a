/*
 * Checks how channel layouts and their buses are built, copied, compared and searched. A process
 * info has main channels and buses of its own and also holds a list of configurations, and many of
 * the tests are about deriving the former from the latter. Builders and constructors fill both,
 * UpdateMainChannels and UpdateMainBuses recompute the main part on request, and the finder
 * returns a position in the list. Two helpers carry the repeated checks, one for channel counts
 * and one for default buses.
 */
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Layout = std::vector<std::pair<int, int>>;

// Pairs are (inputs, outputs) in list order, so comparing two layouts checks the order too. Names
// and buses are left out and need checks of their own.
Layout GetLayout(const IProcessInfo& processInfo)
{
    Layout layout;
    const CIOConfigurations& configurations = processInfo.GetIOConfigurations();
    for (int index = 0; index < configurations.GetCount(); ++index)
    {
        const IIOConfiguration& configuration = configurations.GetAt(index);
        layout.emplace_back(configuration.GetInputsInfo().GetCount(),
                            configuration.GetOutputsInfo().GetCount());
    }
    return layout;
}

// Every side with channels has exactly one bus named after the side that spans them all, and a
// side without channels has none.
void ExpectDefaultBuses(const IIOConfiguration& configuration)
{
    const int inputs = configuration.GetInputsInfo().GetCount();
    const int outputs = configuration.GetOutputsInfo().GetCount();
    const CBusInfos& inputBuses = configuration.GetInputBusesInfo();
    const CBusInfos& outputBuses = configuration.GetOutputBusesInfo();
    // A fatal assertion leaves only this helper, not the calling test. It keeps GetAt(0) below
    // from running on an empty list, and it needs the function to return void.
    ASSERT_EQ(inputBuses.GetCount(), inputs > 0 ? 1 : 0);
    ASSERT_EQ(outputBuses.GetCount(), outputs > 0 ? 1 : 0);
    if (inputs > 0)
    {
        EXPECT_STREQ(inputBuses.GetAt(0).GetName(), "Input");
        EXPECT_EQ(inputBuses.GetAt(0).GetFirstChannel(), 0);
        EXPECT_EQ(inputBuses.GetAt(0).GetChannelsCount(), inputs);
    }
    if (outputs > 0)
    {
        EXPECT_STREQ(outputBuses.GetAt(0).GetName(), "Output");
        EXPECT_EQ(outputBuses.GetAt(0).GetFirstChannel(), 0);
        EXPECT_EQ(outputBuses.GetAt(0).GetChannelsCount(), outputs);
    }
}

TEST(ProcessInfoBuildersTest, ConfigurationsFromCounts)
{
    // With three arguments both counts climb by the step up to their maximum, inputs fastest: 6,4
    // step 2 lists inputs 2, 4, 6 for 2 outputs, then again for 4. For 3,2 step 2 the next input
    // count, 4, is past 3, so only 2/2 remains. A step of 0, or no outputs, gives an empty list
    // while the main counts stay as asked. A single N gives equal pairs from 1/1 to N/N, and a
    // negative N acts as 0.
    const struct
    {
        const char* name;
        CProcessInfo processInfo;
        int mainInputs;
        int mainOutputs;
        Layout layout;
    } kCases[] = {
        {"N=2", CreateWithConfigurations(2), 2, 2, {{1, 1}, {2, 2}}},
        {"N=0", CreateWithConfigurations(0), 0, 0, {}},
        {"N=-3", CreateWithConfigurations(-3), 0, 0, {}},
        {"4,2 step 2", CreateWithConfigurations(4, 2, 2), 4, 2, {{2, 2}, {4, 2}}},
        {"6,4 step 2", CreateWithConfigurations(6, 4, 2), 6, 4,
         {{2, 2}, {4, 2}, {6, 2}, {2, 4}, {4, 4}, {6, 4}}},
        {"3,2 step 2", CreateWithConfigurations(3, 2, 2), 3, 2, {{2, 2}}},
        {"2,2 step 0", CreateWithConfigurations(2, 2, 0), 2, 2, {}},
        {"2,0 step 1", CreateWithConfigurations(2, 0, 1), 2, 0, {}},
        {"inputs 2", CreateWithInputConfigurations(2), 2, 0, {{1, 0}, {2, 0}}},
        {"inputs 0", CreateWithInputConfigurations(0), 0, 0, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.processInfo.GetName(), "Main");
        EXPECT_EQ(c.processInfo.GetInputsInfo().GetCount(), c.mainInputs);
        EXPECT_EQ(c.processInfo.GetOutputsInfo().GetCount(), c.mainOutputs);
        EXPECT_EQ(c.processInfo.GetDefaultIOConfigurationIndex(), -1);
        EXPECT_EQ(GetLayout(c.processInfo), c.layout);
        ExpectDefaultBuses(c.processInfo);
        const CIOConfigurations& configurations = c.processInfo.GetIOConfigurations();
        for (int index = 0; index < configurations.GetCount(); ++index)
        {
            SCOPED_TRACE(index);
            EXPECT_STREQ(configurations.GetAt(index).GetName(), "");
            ExpectDefaultBuses(configurations.GetAt(index));
        }
    }
}

TEST(IOConfigurationTest, ExplicitBusesAreLaidOutInSequence)
{
    // The first channels the caller stored are wrong on purpose: the sizes decide.
    const CBusInfo inputBuses[] = {CBusInfo("Main", 7, 2), CBusInfo("Side", 0, 2),
                                   CBusInfo("Aux", 1, 1)};
    // The sizes 2 + 2 + 1 fill the five inputs exactly, so each bus begins where the previous one
    // ends: 0, 2, 4.
    const CIOConfiguration configuration(5, 2, "Bus", nullptr, nullptr, 3, 0, inputBuses,
                                         nullptr);
    const CBusInfos& buses = configuration.GetInputBusesInfo();
    ASSERT_EQ(buses.GetCount(), 3);
    const struct { const char* name; int first; int count; } kExpected[] = {
        {"Main", 0, 2}, {"Side", 2, 2}, {"Aux", 4, 1}};
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_STREQ(buses.GetAt(index).GetName(), kExpected[index].name);
        EXPECT_EQ(buses.GetAt(index).GetFirstChannel(), kExpected[index].first);
        EXPECT_EQ(buses.GetAt(index).GetChannelsCount(), kExpected[index].count);
    }
    // The output side asked for no buses but has channels: it gets its default bus.
    ASSERT_EQ(configuration.GetOutputBusesInfo().GetCount(), 1);
    EXPECT_STREQ(configuration.GetOutputBusesInfo().GetAt(0).GetName(), "Output");
}

TEST(IOConfigurationTest, ChannelNamesComeFromTheArrays)
{
    const CInputInfo inputs[] = {CInputInfo("L"), CInputInfo("R")};
    const COutputInfo outputs[] = {COutputInfo("Mono")};
    const CIOConfiguration configuration(2, 1, "Named", inputs, outputs);
    EXPECT_STREQ(configuration.GetName(), "Named");
    EXPECT_STREQ(configuration.GetInputsInfo().GetAt(1).GetName(), "R");
    EXPECT_STREQ(configuration.GetOutputsInfo().GetAt(0).GetName(), "Mono");

    const CIOConfiguration outputsOnly(0, 2);
    ExpectDefaultBuses(outputsOnly);

    // The cast selects the constructor that takes an interface pointer; the same constructor turns
    // null into an empty configuration below.
    CIOConfiguration copy(static_cast<const IIOConfiguration*>(&configuration));
    EXPECT_STREQ(copy.GetInputsInfo().GetAt(0).GetName(), "L");
    EXPECT_TRUE(AreIOConfigurationsEqual(copy, configuration));
    const CIOConfiguration fromNull(static_cast<const IIOConfiguration*>(nullptr));
    EXPECT_EQ(fromNull.GetInputsInfo().GetCount(), 0);

    // Assigning a smaller configuration drops the surplus channels and buses.
    copy = outputsOnly;
    EXPECT_EQ(copy.GetInputsInfo().GetCount(), 0);
    EXPECT_EQ(copy.GetInputBusesInfo().GetCount(), 0);
    EXPECT_EQ(copy.GetOutputsInfo().GetCount(), 2);
}

TEST(ProcessInfoTest, ExplicitConfigurationsGiveTheLargestMain)
{
    const CIOConfiguration configurations[] = {CIOConfiguration(2, 2), CIOConfiguration(6, 2)};
    // The main counts are the maxima of each side, 6 inputs and 2 outputs, and the last argument
    // is the default index. Main buses are not built here; they stay empty until UpdateMainBuses
    // runs.
    CProcessInfo processInfo(2, configurations, 1);
    EXPECT_STREQ(processInfo.GetName(), "Main");
    EXPECT_EQ(processInfo.GetInputsInfo().GetCount(), 6);
    EXPECT_EQ(processInfo.GetOutputsInfo().GetCount(), 2);
    EXPECT_EQ(processInfo.GetInputBusesInfo().GetCount(), 0);
    EXPECT_EQ(processInfo.GetOutputBusesInfo().GetCount(), 0);
    EXPECT_EQ(processInfo.GetDefaultIOConfigurationIndex(), 1);
    EXPECT_EQ(GetLayout(processInfo), (Layout{{2, 2}, {6, 2}}));

    // Both configurations have one input bus: the one with more channels wins.
    UpdateMainBuses(processInfo);
    ASSERT_EQ(processInfo.GetInputBusesInfo().GetCount(), 1);
    EXPECT_EQ(processInfo.GetInputBusesInfo().GetAt(0).GetChannelsCount(), 6);
    ASSERT_EQ(processInfo.GetOutputBusesInfo().GetCount(), 1);
    EXPECT_EQ(processInfo.GetOutputBusesInfo().GetAt(0).GetChannelsCount(), 2);

    const CProcessInfo empty(0, nullptr, -1);
    EXPECT_EQ(empty.GetInputsInfo().GetCount(), 0);
    EXPECT_EQ(empty.GetIOConfigurations().GetCount(), 0);
}

TEST(ProcessInfoTest, MainBusesFollowTheConfigurationWithMostBuses)
{
    const CBusInfo twoBuses[] = {CBusInfo("Main", 0, 2), CBusInfo("Side", 0, 2)};
    // The sides are decided separately, and bus count comes before channel count. For inputs "SC"
    // wins with two buses although the first entry has 8 channels; for outputs each entry has one
    // bus, so channels decide and 6 beats 2.
    const CIOConfiguration configurations[] = {
        CIOConfiguration(8, 2),                                               // 1 bus, 8 in
        CIOConfiguration(4, 2, "SC", nullptr, nullptr, 2, 0, twoBuses, nullptr), // 2 buses
        CIOConfiguration(4, 6),                                               // 6 out
    };
    CProcessInfo processInfo(3, configurations, -1);
    UpdateMainBuses(processInfo);
    const CBusInfos& inputBuses = processInfo.GetInputBusesInfo();
    ASSERT_EQ(inputBuses.GetCount(), 2);
    EXPECT_STREQ(inputBuses.GetAt(1).GetName(), "Side");
    EXPECT_EQ(inputBuses.GetAt(1).GetFirstChannel(), 2);
    ASSERT_EQ(processInfo.GetOutputBusesInfo().GetCount(), 1);
    EXPECT_EQ(processInfo.GetOutputBusesInfo().GetAt(0).GetChannelsCount(), 6);

    // Without configurations the main buses stay as they are.
    CProcessInfo alone(2, 2);
    UpdateMainBuses(alone);
    ExpectDefaultBuses(alone);
}

TEST(ProcessInfoTest, UpdateMainChannelsFollowsTheConfigurations)
{
    // The 8/8 given here is replaced, not kept as a minimum. Each side takes its own maximum, here
    // from different entries: max(2, 3) = 3 inputs and max(4, 1) = 4 outputs.
    CProcessInfo processInfo(8, 8);
    processInfo.AddIOConfiguration(CIOConfiguration(2, 4));
    processInfo.AddIOConfiguration(CIOConfiguration(3, 1));
    UpdateMainChannels(processInfo);
    EXPECT_EQ(processInfo.GetInputsInfo().GetCount(), 3);
    EXPECT_EQ(processInfo.GetOutputsInfo().GetCount(), 4);

    // A name given before a shrink must not reappear on a later grow.
    processInfo.GetInputsInfo().GetAt(0).SetName("kept");
    processInfo.GetIOConfigurations().SetCount(0, false);
    UpdateMainChannels(processInfo);
    // The inputs are cut to zero by hand, so the grow to 2 below starts from nothing whatever the
    // update made of an empty list.
    processInfo.GetInputsInfo().SetCount(0, false);
    processInfo.AddIOConfiguration(CIOConfiguration(2, 2));
    UpdateMainChannels(processInfo);
    EXPECT_STREQ(processInfo.GetInputsInfo().GetAt(0).GetName(), "");
}

TEST(ProcessInfoTest, CopiesAreDeep)
{
    CProcessInfo source = CreateWithConfigurations(2);
    source.SetDefaultIOConfigurationIndex(1);
    CProcessInfo copy(source);
    // The cast picks the constructor that takes the interface, so copying by class and by
    // interface are both covered.
    const CProcessInfo fromInterface(static_cast<const IProcessInfo&>(source));
    // Takes a nested configuration from 2 to 7 inputs; a copy that shared its list would show 7/2
    // in place of 2/2.
    source.GetIOConfigurations().GetAt(1).GetInputsInfo().SetCount(7, false);
    source.SetName("changed");

    const CProcessInfo* const copies[] = {&copy, &fromInterface};
    for (const CProcessInfo* processInfo : copies)
    {
        EXPECT_STREQ(processInfo->GetName(), "Main");
        EXPECT_EQ(processInfo->GetDefaultIOConfigurationIndex(), 1);
        EXPECT_EQ(GetLayout(*processInfo), (Layout{{1, 1}, {2, 2}}));
    }
    copy = source;
    EXPECT_STREQ(copy.GetName(), "changed");
    EXPECT_EQ(GetLayout(copy), (Layout{{1, 1}, {7, 2}}));
}

TEST(ProcessInfoTest, ExactFinderTreatsMinusOneAsAny)
{
    const CBusInfo twoBuses[] = {CBusInfo("Main", 0, 2), CBusInfo("Side", 0, 2)};
    CProcessInfo processInfo = CreateWithConfigurations(4, 2, 2); // [2/2, 4/2]
    // Lands at index 2 with the same channel counts as entry 1 but two input buses in place of
    // one, so only the bus arguments can steer the search to it.
    processInfo.AddIOConfiguration(
        CIOConfiguration(4, 2, "SC", nullptr, nullptr, 2, 0, twoBuses, nullptr));
    // The search returns the first entry that agrees with each number given. All -1 therefore
    // finds entry 0, and 3/2 finds none, as a larger layout is not taken in its place. A 0 is a
    // real count, not a wildcard: no entry here has zero input buses, so the last row gives -1.
    const struct { int in; int out; int inBuses; int outBuses; int index; } kCases[] = {
        {2, 2, 1, 1, 0},
        {4, 2, -1, -1, 1},  // the first of the two 4/2 layouts
        {4, 2, 2, -1, 2},
        {-1, -1, 2, 1, 2},
        {-1, -1, -1, -1, 0},
        {3, 2, -1, -1, -1},
        {4, 2, 0, -1, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.in << "/" << c.out << " " << c.inBuses << "/"
                                        << c.outBuses);
        EXPECT_EQ(FindIOConfiguration(processInfo, c.in, c.out, c.inBuses, c.outBuses), c.index);
    }
    const CIOConfigurations& list = processInfo.GetIOConfigurations();
    EXPECT_FALSE(AreIOConfigurationsEqual(list.GetAt(1), list.GetAt(2)));
    // The configuration's own name does not count in the comparison: this one is called "other",
    // the listed one has an empty name.
    EXPECT_TRUE(AreIOConfigurationsEqual(list.GetAt(1), CIOConfiguration(4, 2, "other")));
    CIOConfiguration renamedBus(4, 2);
    // Bus names do count: renaming the default "Input" bus is enough to make two 4/2
    // configurations differ.
    renamedBus.GetInputBusesInfo().GetAt(0).SetName("Main");
    EXPECT_FALSE(AreIOConfigurationsEqual(list.GetAt(1), renamedBus));
}

} // namespace
} // namespace Mirren::Audio::DSP
