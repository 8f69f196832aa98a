// Where the LoadURL action's response file goes, and its write-then-rename.
#include "Mirren/AppEngine/ModelActions/LoadURLResponseFile.h"

#include "tests/Mirren/AppEngine/ModelActions/LoadURLTestServer.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Mirren::AppEngine::ModelActions
{
namespace
{

using Testing::ReadWholeFile;

// A requested path is first resolved to a full one under a base folder, and a response file is
// then opened for it, written and committed. The tests use real files in a temporary folder. Until
// Commit the target keeps its old content, and a file object destroyed without it leaves no trace
// in the folder.
TEST(LoadURLResponseFileTest, PathsResolveUnderTheDataFolderAndNeverClimb)
{
    Mirren::System::Testing::CTempFolder base;
    // Only a whole ".." component is refused, also in an absolute path or between backslashes, so
    // "a/..x/x.." passes. A base that ends in a slash does not get a second one.
    const struct
    {
        std::string path;
        std::string baseFolder;
        bool isResolved;
        std::string resolved;
    } kCases[] = {
        {"/tmp/x.bin", base.Path(), true, "/tmp/x.bin"},
        {"downloads/x.bin", base.Path(), true, base / "downloads/x.bin"},
        {"x.bin", base.Path() + "/", true, base / "x.bin"},
        {"x.bin", "", false, ""}, // never the process's current folder
        {"", base.Path(), false, ""},
        {"../x.bin", base.Path(), false, ""},
        {"a/../../x.bin", base.Path(), false, ""},
        {"/tmp/..", base.Path(), false, ""},
        {"a\\\\..\\\\x.bin", base.Path(), false, ""},
        {"a/..x/x..", base.Path(), true, base / "a/..x/x.."},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        // A refused path must leave the caller's text untouched.
        std::string resolved = "unchanged";
        EXPECT_EQ(ResolveLoadURLFilePath(c.path, c.baseFolder, resolved), c.isResolved);
        EXPECT_EQ(resolved, c.isResolved ? c.resolved : "unchanged");
    }
}

TEST(LoadURLResponseFileTest, TheTargetChangesOnlyAtCommit)
{
    Mirren::System::Testing::CTempFolder folder;
    const std::string target = folder / "target";
    std::ofstream(target) << "old";
    for (const bool commits : {false, true})
    {
        SCOPED_TRACE(commits);
        {
            // Lives in a block of its own, so that its destructor has run before the folder is
            // checked. The count of 1 then shows that no temporary file remains, with or without a
            // commit.
            CLoadURLResponseFile file;
            ASSERT_TRUE(file.Open(target));
            file.Write("new", 3);
            EXPECT_EQ(ReadWholeFile(target), "old");
            if (commits)
            {
                EXPECT_TRUE(file.Commit());
            }
        }
        EXPECT_EQ(ReadWholeFile(target), commits ? "new" : "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(LoadURLResponseFileTest, AFileThatCannotBeMadeIsNoFile)
{
    Mirren::System::Testing::CTempFolder folder;
    CLoadURLResponseFile file;
    EXPECT_FALSE(file.Open(folder / "missing/target"));
    EXPECT_FALSE(file.IsOpen());
    // Writing after a failed Open must do no harm, and Commit then reports the failure.
    file.Write("x", 1);
    EXPECT_FALSE(file.Commit());
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions
