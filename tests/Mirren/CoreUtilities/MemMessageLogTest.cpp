// The in-memory message log: what it keeps, how it counts by severity and what removal leaves.
#include "Mirren/CoreUtilities/MemMessageLog.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{

using namespace Mirren::Core;
using Mirren::CoreUtilities::CMemMessageLog;

TEST(MemMessageLogTest, CountsBySeverity)
{
    CMemMessageLog log;
    log.Log(kMessageTypeError, "first error", kMessageLevelEssential);
    log.Log(kMessageTypeError, "second error", kMessageLevelEssential);
    log.Log(kMessageTypeWarning, "a warning", kMessageLevelEssential);
    EXPECT_EQ(log.GetCount(kMessageTypeError), 2u);
    EXPECT_EQ(log.GetCount(kMessageTypeWarning), 1u);
    EXPECT_EQ(log.GetCount(kMessageTypeInformation), 0u);
    EXPECT_EQ(log.GetTotalCount(), 3u);

    // Removes both errors at once. The total falls from 3 to 1, and the count for the type must
    // follow the entries.
    log.RemoveType(kMessageTypeError);
    EXPECT_EQ(log.GetTotalCount(), 1u);
    EXPECT_EQ(log.GetCount(kMessageTypeError), 0u);
    // Stops the test on a wrong size, because the next line reads the first entry.
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_STREQ(log.GetEntries()[0].message.c_str(), "a warning");
}

TEST(MemMessageLogTest, KeepsCopiesInOrderAndRemovalKeepsTheOrderOfTheRest)
{
    CMemMessageLog log;
    std::string text = "one";
    log.Log(kMessageTypeInformation, text.c_str(), 0);
    // Overwrites the caller's string after logging. The entry must still read "one", so the log
    // has to hold its own copy of the text.
    text = "changed after logging";
    log.Log(kMessageTypeError, "two", 0);
    log.Log(kMessageTypeInformation, "three", 5);
    log.Log(7, "four", 0); // a type without a name is still kept and counted
    // A null text is kept as an entry with an empty message, not dropped.
    log.Log(kMessageTypeWarning, nullptr, 0);

    log.RemoveType(kMessageTypeError);
    // Five messages were logged and the single error, "two", was removed. The other four must keep
    // their logging order, with type and level unchanged.
    const struct
    {
        int32_t type;
        const char* message;
        uint32_t level;
    } kExpected[] = {
        {kMessageTypeInformation, "one", 0},
        {kMessageTypeInformation, "three", 5},
        {7, "four", 0},
        {kMessageTypeWarning, "", 0},
    };
    // Ends the test if the sizes differ, so the loop cannot index past the last entry.
    ASSERT_EQ(log.GetEntries().size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i)
    {
        SCOPED_TRACE(i);
        const CMemMessageLog::CEntry& entry = log.GetEntries()[i];
        EXPECT_EQ(entry.type, kExpected[i].type);
        EXPECT_STREQ(entry.message.c_str(), kExpected[i].message);
        EXPECT_EQ(entry.level, kExpected[i].level);
    }
    EXPECT_EQ(log.GetCount(7), 1u);
    EXPECT_EQ(log.GetCount(kMessageTypeInformation), 2u);
}

TEST(MemMessageLogTest, TheDefaultFilterKeepsEveryLevel)
{
    CMemMessageLog log;
    EXPECT_EQ(log.GetLevelFilter(), CMemMessageLog::kAllLevels);
    // The highest level a uint32_t can hold, so no message can be more detailed than the default
    // filter allows.
    log.Log(kMessageTypeError, "deepest detail", UINT32_MAX);
    EXPECT_EQ(log.GetTotalCount(), 1u);
}

TEST(MemMessageLogTest, AFilterIgnoresMoreDetailedLevels)
{
    // The filter is the highest level still kept: 0 and 1 pass, 2 is ignored.
    CMemMessageLog log(1);
    log.Log(kMessageTypeError, "essential", 0);
    log.Log(kMessageTypeError, "detail", 1);
    log.Log(kMessageTypeError, "too detailed", 2);
    // The ignored message is not counted either, and being an error does not exempt it from the
    // filter.
    EXPECT_EQ(log.GetCount(kMessageTypeError), 2u);
    ASSERT_EQ(log.GetEntries().size(), 2u);
    EXPECT_STREQ(log.GetEntries()[1].message.c_str(), "detail");
}

TEST(MemMessageLogTest, ClearRemovesEverythingAndTheLogIsReusable)
{
    CMemMessageLog log;
    log.Log(kMessageTypeError, "old", 0);
    log.Log(kMessageTypeWarning, "old", 0);
    // Must reset the counts by type together with the entries. Otherwise the warning logged next
    // would give a count of 2 instead of 1.
    log.Clear();
    EXPECT_EQ(log.GetTotalCount(), 0u);
    EXPECT_EQ(log.GetCount(kMessageTypeError), 0u);
    log.Log(kMessageTypeWarning, "new", 0);
    EXPECT_EQ(log.GetCount(kMessageTypeWarning), 1u);
    EXPECT_EQ(log.GetTotalCount(), 1u);
}

} // namespace
