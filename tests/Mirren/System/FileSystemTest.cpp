// Existence, folder creation of whole paths and the recursive file search, on real folders in a
// private temporary folder.
#include "Mirren/System/FileSystem.h"

#include "FileTestSupport.h"
#include "Mirren/System/DirectoryWalker.h"
#include "Mirren/System/FindFileCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

namespace System = Mirren::System;
using Mirren::System::Testing::CTempFolder;
using Mirren::System::Testing::MakeFile;

// Searches and hands back the found path, "" when nothing was found.
std::string Find(const std::string& folder, const char* name,
                 System::IFindFileCheck* check = nullptr)
{
    char* found = nullptr;
    const bool isFound = System::FindFileRecursive(folder.c_str(), name, &found, check);
    const std::unique_ptr<char[]> owned(found);
    EXPECT_EQ(isFound, found != nullptr);
    return owned ? std::string(owned.get()) : std::string();
}

// The names of a folder's entries in the system's order, "." and ".." left out.
std::vector<std::string> ListingOrder(const std::string& folder)
{
    std::vector<std::string> names;
    System::CDirectoryWalker walker(folder.c_str());
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const std::string name = walker.GetCurrent();
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

// Accepts files whose name ends with the suffix and records every question it was asked.
class CSuffixCheck : public System::IFindFileCheck
{
public:
    explicit CSuffixCheck(std::string suffix) : suffix(std::move(suffix)) {}

    bool IsMatch(const char* folderPath, const char* fileName) override
    {
        asked.push_back(std::string(folderPath) + "|" + fileName);
        return std::string_view(fileName).ends_with(suffix);
    }

    std::vector<std::string> asked;

private:
    std::string suffix;
};

TEST(FileSystemTest, ExistenceOfFilesAndFolders)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "dir/file.txt");
    ASSERT_EQ(symlink("missing-target", (temp / "dangling").c_str()), 0);

    EXPECT_TRUE(System::FileExists((temp / "dir/file.txt").c_str()));
    EXPECT_TRUE(System::FileExists((temp / "dir").c_str()));
    EXPECT_FALSE(System::FileExists((temp / "nothing").c_str()));
    EXPECT_FALSE(System::FileExists((temp / "dangling").c_str()));
    EXPECT_FALSE(System::FileExists(nullptr));
    // '\' reads as '/'.
    EXPECT_TRUE(System::FileExists((temp.Path() + "\\dir\\file.txt").c_str()));

    EXPECT_TRUE(System::DirectoryExists((temp / "dir").c_str()));
    EXPECT_FALSE(System::DirectoryExists((temp / "dir/file.txt").c_str()));
    EXPECT_FALSE(System::DirectoryExists((temp / "nothing").c_str()));
    EXPECT_FALSE(System::DirectoryExists(nullptr));
}

TEST(FileSystemTest, CreateFolderMakesOneLevel)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    EXPECT_TRUE(System::CreateFolder((temp / "one").c_str()));
    EXPECT_TRUE(System::DirectoryExists((temp / "one").c_str()));
    // Already there counts as done.
    EXPECT_TRUE(System::CreateFolder((temp / "one").c_str()));
    EXPECT_FALSE(System::CreateFolder((temp / "a/b").c_str()));
    EXPECT_FALSE(System::FileExists((temp / "a").c_str()));
    EXPECT_FALSE(System::CreateFolder(nullptr));
}

TEST(FileSystemTest, CreateDirectoryPathMakesEveryMissingLevel)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const struct
    {
        std::string path;
        std::string made;
    } kCases[] = {
        {temp / "a/b/c", temp / "a/b/c"},
        {temp / "a/b/d/e/", temp / "a/b/d/e"},
        {temp.Path() + "\\x\\y\\.\\z", temp / "x/y/z"},
        {temp / "p/../q/r", temp / "q/r"},
        {temp.Path(), temp.Path()},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(System::CreateDirectoryPath(c.path.c_str()));
        EXPECT_TRUE(System::DirectoryExists(c.made.c_str()));
    }
}

TEST(FileSystemTest, CreateDirectoryPathFailsBelowAFile)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "file");
    EXPECT_FALSE(System::CreateDirectoryPath((temp / "file/sub/leaf").c_str()));
    EXPECT_FALSE(System::FileExists((temp / "file/sub").c_str()));
    EXPECT_FALSE(System::CreateDirectoryPath(""));
    EXPECT_FALSE(System::CreateDirectoryPath(nullptr));
}

TEST(FileSystemTest, CreateDirectoryPathOfARelativePath)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    const bool isCreated = System::CreateDirectoryPath("rel/a/b");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(isCreated);
    EXPECT_TRUE(System::DirectoryExists((temp / "rel/a/b").c_str()));
}

TEST(FileSystemTest, FindFileRecursiveFindsAtAnyDepth)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "a/b/c/deep.txt");
    MakeFile(temp / "a/other.txt");

    EXPECT_EQ(Find(temp.Path(), "deep.txt"), temp / "a/b/c/deep.txt");
    EXPECT_EQ(Find(temp.Path() + "/", "other.txt"), temp / "a/other.txt");
    // Case matters, folders are not files, and a missing folder holds nothing.
    EXPECT_EQ(Find(temp.Path(), "DEEP.txt"), "");
    EXPECT_EQ(Find(temp.Path(), "b"), "");
    EXPECT_EQ(Find(temp / "missing", "deep.txt"), "");
    // Without a place for the path, the answer alone.
    EXPECT_TRUE(System::FindFileRecursive(temp.Path().c_str(), "deep.txt", nullptr, nullptr));
}

TEST(FileSystemTest, FindFileRecursiveTakesTheFirstMatchInDepthFirstListingOrder)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // Every entry of the top folder leads to the sought name, so the system's first entry decides
    // whatever its order: a folder listed before the file wins with its deeper match. (Folders
    // that list newest first put a folder first here.)
    MakeFile(temp / "target");
    for (const char* name : {"d1", "d2", "d3"})
        MakeFile(temp / (std::string(name) + "/sub/target"));

    const std::vector<std::string> order = ListingOrder(temp.Path());
    ASSERT_EQ(order.size(), 4u);
    const std::string& first = order.front();
    const std::string expected =
        first == "target" ? temp / "target" : temp / (first + "/sub/target");
    EXPECT_EQ(Find(temp.Path(), "target"), expected);
}

TEST(FileSystemTest, FindFileRecursiveAsksTheCheckWithFolderAndName)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "plugins/readme.txt");
    MakeFile(temp / "plugins/sub/Reverb.so");

    CSuffixCheck check(".so");
    EXPECT_EQ(Find(temp.Path(), "ignored with a check", &check), temp / "plugins/sub/Reverb.so");
    EXPECT_NE(
        std::find(check.asked.begin(), check.asked.end(), temp / "plugins/sub" + "|Reverb.so"),
        check.asked.end());
    // Folders are never offered to the check.
    for (const std::string& question : check.asked)
        EXPECT_EQ(question.find("|sub"), std::string::npos) << question;

    CSuffixCheck none(".dll");
    EXPECT_EQ(Find(temp.Path(), "Reverb.so", &none), "");
    EXPECT_EQ(none.asked.size(), 2u);
}

TEST(FileSystemTest, FindFileRecursiveDoesNotFollowLinkedFolders)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    MakeFile(temp / "outside/only-here.txt");
    MakeFile(temp / "tree/a/file.txt");
    // A cycle (a link to the tree's own top, and one to its parent) and a link out of the tree.
    ASSERT_EQ(symlink((temp / "tree").c_str(), (temp / "tree/a/loop").c_str()), 0);
    ASSERT_EQ(symlink("..", (temp / "tree/a/up").c_str()), 0);
    ASSERT_EQ(symlink((temp / "outside").c_str(), (temp / "tree/linked").c_str()), 0);

    EXPECT_EQ(Find(temp / "tree", "no such file"), "");
    EXPECT_EQ(Find(temp / "tree", "only-here.txt"), "");
    EXPECT_EQ(Find(temp / "tree", "file.txt"), temp / "tree/a/file.txt");
}

} // namespace
