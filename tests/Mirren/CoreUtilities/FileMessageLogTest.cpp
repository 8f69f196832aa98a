// The file message log: lines written, flags kept, and the same flags without a file.
#include "Mirren/CoreUtilities/FileMessageLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

using namespace Mirren::Core;
using Mirren::CoreUtilities::CFileMessageLog;

std::string ReadFile(const std::string& path)
{
    // Binary mode turns off the translation of line ends, so the comparisons see the exact bytes:
    // a line must end in a single newline character on every platform.
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Joins without adding a separator, so the temporary directory must already end in one.
std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name;
}

TEST(FileMessageLogTest, WritesOneLinePerMessageAndReplacesOldContent)
{
    const std::string path = TempPath("FileMessageLogTest_lines.txt");
    {
        // The inner scope closes this stream, so the old content is on disk before the log opens
        // the same path.
        std::ofstream old(path);
        old << "content of an earlier run\n";
    }
    {
        // This scope closes the log before the last read and the removal. Windows would normally
        // refuse to delete a file that is still open.
        CFileMessageLog log(path.c_str());
        ASSERT_TRUE(log.HasFile());
        // Opening replaces the old content, but only a logged message counts as writing.
        EXPECT_FALSE(log.HasBeenWritten());
        log.Log(kMessageTypeWarning, "skin.xml line 3: unknown attribute 'colr'", 0);
        // Each line is in the file as soon as it is logged.
        EXPECT_EQ(ReadFile(path), "skin.xml line 3: unknown attribute 'colr'\n");
        log.Log(kMessageTypeInformation, "100% loaded", 9); // the text is not a format
        // A null text is logged as an empty line and becomes the last message, replacing "100%
        // loaded".
        log.Log(kMessageTypeWarning, nullptr, 0);
        EXPECT_TRUE(log.HasBeenWritten());
        EXPECT_TRUE(log.HasMessages());
        EXPECT_STREQ(log.GetLastMessage(), "");
        EXPECT_STREQ(log.GetPath(), path.c_str());
    }
    // The first of the two final newlines ends "100% loaded", the second is the whole line of the
    // null message.
    EXPECT_EQ(ReadFile(path), "skin.xml line 3: unknown attribute 'colr'\n100% loaded\n\n");
    std::remove(path.c_str());
}

TEST(FileMessageLogTest, FlagsFollowTheTypes)
{
    // The last two rows use types without a flag: they set none of the three, yet the log still
    // reports that it has messages.
    const struct
    {
        int32_t type;
        bool hasError;
        bool hasWarning;
        bool hasInformation;
    } kCases[] = {
        {kMessageTypeError, true, false, false},
        {kMessageTypeWarning, false, true, false},
        {kMessageTypeInformation, false, false, true},
        {3, false, false, false},
        {-1, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        // A new log for each row, since flags add up within one log. The null path keeps the disk
        // out of it.
        CFileMessageLog log(nullptr);
        EXPECT_FALSE(log.HasMessages());
        log.Log(c.type, "message", 0);
        EXPECT_TRUE(log.HasMessages());
        EXPECT_EQ(log.HasError(), c.hasError);
        EXPECT_EQ(log.HasWarning(), c.hasWarning);
        EXPECT_EQ(log.HasInformation(), c.hasInformation);
    }
}

TEST(FileMessageLogTest, WithoutAPathKeepsFlagsAndTheLastMessageAndWritesNothing)
{
    CFileMessageLog log(nullptr);
    EXPECT_FALSE(log.HasFile());
    log.Log(kMessageTypeError, "first", 0);
    log.Log(kMessageTypeInformation, "last", 0);
    // The later information message adds its flag without clearing the error, while the last
    // message is simply replaced.
    EXPECT_TRUE(log.HasError());
    EXPECT_TRUE(log.HasInformation());
    EXPECT_FALSE(log.HasWarning());
    EXPECT_FALSE(log.HasBeenWritten());
    EXPECT_STREQ(log.GetLastMessage(), "last");
    EXPECT_STREQ(log.GetPath(), "");
}

TEST(FileMessageLogTest, AFileThatCannotBeOpenedLeavesALogWithoutFile)
{
    // The parent folder does not exist, and opening a file for writing does not create folders, so
    // the open fails.
    const std::string path = TempPath("no such folder/FileMessageLogTest.txt");
    CFileMessageLog log(path.c_str());
    EXPECT_FALSE(log.HasFile());
    log.Log(kMessageTypeWarning, "still recorded", 0);
    EXPECT_TRUE(log.HasWarning());
    // Recording and writing are separate: the warning is kept, but nothing reached a file.
    EXPECT_FALSE(log.HasBeenWritten());
    EXPECT_STREQ(log.GetLastMessage(), "still recorded");
}

} // namespace
