// Folder walks: every entry the system lists, with folder and link flags, in the system's order
// and sorted for display.
#include "Mirren/System/DirectoryWalker.h"

#include "FileTestSupport.h"
#include "Mirren/System/SortedDirectoryWalker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace System = Mirren::System;
using Mirren::System::Testing::CTempFolder;
using Mirren::System::Testing::MakeFile;

struct CEntryFlags
{
    bool isDirectory = false;
    bool isSymbolicLink = false;
    // Lets whole maps of entries be compared in one expectation.
    bool operator==(const CEntryFlags&) const = default;
};

std::map<std::string, CEntryFlags> ListWithFlags(const std::string& folder)
{
    // Keyed by name because the system's order is not predictable, so the comparison must not
    // depend on it.
    std::map<std::string, CEntryFlags> entries;
    System::CDirectoryWalker walker(folder.c_str());
    for (walker.First(); !walker.IsDone(); walker.Next())
        entries[walker.GetCurrent()] = {walker.IsDirectory(), walker.IsSymbolicLink()};
    return entries;
}

// When folderFlags is given, it grows in step with the names: the flag at an index belongs to the
// name at the same index. It is not cleared first, so callers pass an empty vector.
std::vector<std::string> ListSorted(const std::string& folder, int sortMode,
                                    std::vector<bool>* folderFlags = nullptr)
{
    std::vector<std::string> names;
    System::CSortedDirectoryWalker walker(folder.c_str(), sortMode);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        names.emplace_back(walker.GetCurrent());
        if (folderFlags != nullptr)
            folderFlags->push_back(walker.IsDirectory());
    }
    return names;
}

TEST(DirectoryWalkerTest, ListsEveryEntryWithItsKind)
{
    const CTempFolder temp;
    // An empty path would make the walker list the current folder, so the test has to stop here if
    // there is no temporary one.
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "file.txt");
    MakeFile(temp / ".hidden");
    // Also creates the folder "dir" on the way, which the links and the expected entries below
    // depend on.
    MakeFile(temp / "dir/inner");
    // A relative target is resolved from the folder that holds the link, so these links find their
    // neighbours whatever the current folder is. symlink does not require its target to exist,
    // which makes the dangling one possible.
    ASSERT_EQ(symlink("dir", (temp / "dir-link").c_str()), 0);
    ASSERT_EQ(symlink("file.txt", (temp / "file-link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (temp / "dangling").c_str()), 0);

    // IsDirectory follows links while IsSymbolicLink describes the entry itself, so "dir-link" has
    // both flags. "dangling" is no folder, as there is nothing behind it.
    const std::map<std::string, CEntryFlags> expected = {
        {".", {true, false}},         {"..", {true, false}},       {"file.txt", {false, false}},
        {".hidden", {false, false}},  {"dir", {true, false}},      {"dir-link", {true, true}},
        {"file-link", {false, true}}, {"dangling", {false, true}},
    };
    EXPECT_EQ(ListWithFlags(temp.Path()), expected);
    // '\' reads as '/'.
    EXPECT_EQ(ListWithFlags(temp.Path() + "\\dir").count("inner"), 1u);
}

TEST(DirectoryWalkerTest, StatesBeforeDuringAndAfterAWalk)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "only");

    System::CDirectoryWalker walker(temp.Path().c_str());
    // Before First the walker is in the same state as after the end: done, with an empty name.
    EXPECT_TRUE(walker.IsDone());
    EXPECT_STREQ(walker.GetCurrent(), "");

    walker.First();
    ASSERT_FALSE(walker.IsDone());
    walker.MoveToEnd();
    EXPECT_TRUE(walker.IsDone());
    EXPECT_STREQ(walker.GetCurrent(), "");
    EXPECT_FALSE(walker.IsDirectory());
    // Next at the end must not take up the walk that MoveToEnd broke off.
    walker.Next();
    EXPECT_TRUE(walker.IsDone());

    // First starts over: the same three entries each time.
    for (int round = 0; round < 2; ++round)
    {
        int count = 0;
        for (walker.First(); !walker.IsDone(); walker.Next())
            ++count;
        // Three, because "." and ".." are listed beside "only".
        EXPECT_EQ(count, 3);
    }
}

TEST(DirectoryWalkerTest, FolderThatCannotBeListedGivesAnEmptyWalk)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "file");
    for (const std::string& folder : {temp / "missing", temp / "file"})
    {
        SCOPED_TRACE(folder);
        System::CDirectoryWalker walker(folder.c_str());
        // First reports no error: a missing path and the path of a file both give a walk that is
        // done at once. A folder without files differs, as it still lists "." and "..".
        walker.First();
        EXPECT_TRUE(walker.IsDone());
        System::CSortedDirectoryWalker sorted(folder.c_str(), System::kSortByStem);
        sorted.First();
        EXPECT_TRUE(sorted.IsDone());
        EXPECT_STREQ(sorted.GetCurrent(), "");
    }
}

TEST(DirectoryWalkerTest, EmptyFolderWalksTheCurrentFolder)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "here");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    // The listing is complete before the previous folder is restored, and the check waits until
    // after that, because the current folder belongs to the whole process and other tests share
    // it.
    const std::map<std::string, CEntryFlags> entries = ListWithFlags("");
    std::filesystem::current_path(previous);
    EXPECT_EQ(entries.count("here"), 1u);
}

TEST(DirectoryWalkerTest, SortedListingsInByteAndStemOrder)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    for (const char* name : {"b", "Preset 2.xml", "a", "Preset.xml", "B", "Preset 10.xml"})
        MakeFile(temp / name);
    // Adds a folder "Preset" beside the file "Preset.xml", two entries with the same stem.
    MakeFile(temp / "Preset/inside");

    // In byte order capitals come before small letters, and the space (0x20) comes before the dot
    // (0x2E), which puts "Preset 10.xml" ahead of "Preset.xml".
    EXPECT_EQ(ListSorted(temp.Path(), System::kSortByBytes),
              (std::vector<std::string>{".", "..", "B", "Preset", "Preset 10.xml", "Preset 2.xml",
                                        "Preset.xml", "a", "b"}));
    std::vector<bool> isFolder;
    // Stems are compared first, so "Preset.xml" with the stem "Preset" now comes before "Preset
    // 10.xml". Digits still compare as text, which leaves 10 before 2.
    EXPECT_EQ(ListSorted(temp.Path(), System::kSortByStem, &isFolder),
              (std::vector<std::string>{".", "..", "B", "Preset", "Preset.xml", "Preset 10.xml",
                                        "Preset 2.xml", "a", "b"}));
    // Folders stay mixed with files, each with its own flag.
    EXPECT_EQ(isFolder,
              (std::vector<bool>{true, true, false, true, false, false, false, false, false}));
    // Any other mode sorts by bytes.
    EXPECT_EQ(ListSorted(temp.Path(), 7), ListSorted(temp.Path(), System::kSortByBytes));
}

TEST(DirectoryWalkerTest, SortedListingIsTakenAtFirst)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "a");

    System::CSortedDirectoryWalker walker(temp.Path().c_str(), System::kSortByStem);
    EXPECT_TRUE(walker.IsDone());
    walker.First();
    // First stands on ".", so two steps lead past "." and ".." to "a".
    walker.Next();
    walker.Next();
    ASSERT_FALSE(walker.IsDone());
    // The pointer has to stay valid through the new file, MoveToEnd and the end of the walk. It is
    // not read after the next First, which takes a new listing.
    const char* name = walker.GetCurrent();
    EXPECT_STREQ(name, "a");

    // A file made during the walk appears only when the folder is listed again.
    MakeFile(temp / "b");
    walker.MoveToEnd();
    EXPECT_TRUE(walker.IsDone());
    EXPECT_STREQ(name, "a");
    walker.Next();
    EXPECT_TRUE(walker.IsDone());
    int count = 0;
    for (walker.First(); !walker.IsDone(); walker.Next())
        ++count;
    // ".", "..", "a" and now "b".
    EXPECT_EQ(count, 4);
}

TEST(DirectoryWalkerTest, StemOrder)
{
    // Equal stems fall back to the rest of the name, so "a" comes before "a.b", while "a.y"
    // precedes "ab.x" because the stem "a" is shorter than "ab". Equal names give false both ways,
    // as a strict order for sorting requires. With signed bytes 0xC3 would be negative and sort
    // before "z".
    const struct
    {
        const char* x;
        const char* y;
        bool isXFirst;
    } kCases[] = {
        {"Preset.xml", "Preset 2.xml", true},
        {"Preset 2.xml", "Preset.xml", false},
        {"Preset 10.xml", "Preset 2.xml", true},
        {".", "..", true},
        {"..", ".", false},
        {"..", "a", true},
        {"a", "a.b", true},
        {"a.b", "a", false},
        {"a.y", "ab.x", true},
        {"ab.x", "a.y", false},
        {"B", "a", true},
        {"a", "a", false},
        {"a.x", "a.x", false},
        // Bytes compare unsigned: a multi-byte character sorts after ASCII.
        {"\xC3\xA9.x", "z.x", false},
        {"z.x", "\xC3\xA9.x", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        EXPECT_EQ(System::CSortedDirectoryWalker::IsBeforeInStemOrder(c.x, c.y), c.isXFirst);
    }
}

} // namespace
