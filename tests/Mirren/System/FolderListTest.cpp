// Folder lists: resolving relative paths and finding files in an ordered list of folders, the
// preferred folder first.
#include "Mirren/System/FolderList.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

namespace System = Mirren::System;
using Mirren::Core::CCharString;
using Mirren::System::Testing::CTempFolder;
using Mirren::System::Testing::MakeFile;

TEST(FolderListTest, AppendFoldersFromList)
{
    System::CFolderList folders;
    // The pieces are "/a/", "", "b\c/./", "." and "/d//e". The empty one and "." add no folder;
    // the others are stored normalised as "/a", "b/c" and "/d/e".
    System::AppendFoldersFromList(folders, "/a/;;b\\c/./;.;/d//e", ';');
    // Appends behind the folders already there. "y/.." cancels itself out and is dropped like ".",
    // leaving "x" and "z".
    System::AppendFoldersFromList(folders, "x,y/..,z", ',');
    System::AppendFoldersFromList(folders, nullptr, ';');
    System::AppendFoldersFromList(folders, "", ';');
    // Fatal on a mismatch, because the loop below runs to the size of the list and would read past
    // the five expected entries if there were more.
    ASSERT_EQ(folders.size(), 5u);
    const char* const kExpected[] = {"/a", "b/c", "/d/e", "x", "z"};
    for (size_t i = 0; i < folders.size(); ++i)
        EXPECT_STREQ(folders[i].c_str(), kExpected[i]);
}

TEST(FolderListTest, GetFolderTakesAnIndexOutOfRangeAsTheFirst)
{
    System::CFolderList folders;
    EXPECT_TRUE(System::IsFolderListEmpty(folders));
    // An empty list has no first folder to fall back on, so the answer is null.
    EXPECT_EQ(System::GetFolder(folders, 0), nullptr);
    System::AppendFoldersFromList(folders, "/a;/b", ';');
    EXPECT_FALSE(System::IsFolderListEmpty(folders));
    EXPECT_STREQ(System::GetFolder(folders, 1), "/b");
    // With two folders the valid indices are 0 and 1; 2 is just past the end and -1 just before
    // the start, and both give the first.
    EXPECT_STREQ(System::GetFolder(folders, 2), "/a");
    EXPECT_STREQ(System::GetFolder(folders, -1), "/a");
}

TEST(FolderListTest, ResolvePathInFolders)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // The folder "first" is never created, so cases that need an existing file must get past index
    // 0.
    MakeFile(temp / "second/skin.xml");
    MakeFile(temp / "third/skin.xml");
    const System::CFolderList folders = {CCharString((temp / "first").c_str()),
                                         CCharString((temp / "second").c_str()),
                                         CCharString((temp / "third").c_str())};
    // Here index is the expected return value and result the expected text of the path afterwards,
    // as the call rewrites its argument in place.
    const struct
    {
        const char* path;
        bool mustExist;
        int preferredIndex;
        int index;
        std::string result;
    } kCases[] = {
        // Without existence the preferred folder, else the first, always gives a candidate.
        {"skin.xml", false, 2, 2, temp / "third/skin.xml"},
        {"./skin.xml", false, -1, 0, temp / "first/skin.xml"},
        {"skin.xml", false, 3, 0, temp / "first/skin.xml"},
        // With existence, the preferred folder first, then the others in list order.
        {"skin.xml", true, 2, 2, temp / "third/skin.xml"},
        {"skin.xml", true, 0, 1, temp / "second/skin.xml"},
        {"skin.xml", true, 7, 1, temp / "second/skin.xml"},
        {"missing.xml", true, 1, -1, "missing.xml"},
        // An absolute path is left alone, not even normalised.
        {"/abs/./x.xml", false, 0, -1, "/abs/./x.xml"},
        {"\\abs\\x.xml", false, 0, -1, "\\abs\\x.xml"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.path) + " preferring " + std::to_string(c.preferredIndex));
        CCharString path(c.path);
        // For example, preferring 0 with existence required finds nothing in "first" and moves on
        // to "second", giving 1. Preferring 7, outside the three folders, gives the same. When no
        // folder has the file, the answer is -1 and the path keeps its text.
        EXPECT_EQ(System::ResolvePathInFolders(folders, path, c.mustExist, c.preferredIndex),
                  c.index);
        EXPECT_EQ(std::string(path.c_str()), c.result);
    }
    CCharString path("skin.xml");
    // Even without requiring existence, an empty list offers no candidate: the answer is -1 and
    // the path stays as it was.
    EXPECT_EQ(System::ResolvePathInFolders(System::CFolderList(), path, false, 0), -1);
    EXPECT_STREQ(path.c_str(), "skin.xml");
}

TEST(FolderListTest, FindFileInFolders)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // This match lies two levels below its folder while the one in "third" lies directly in it, so
    // the cases show that list order counts for more than depth.
    MakeFile(temp / "second/deep/er/Reverb.so");
    MakeFile(temp / "third/Reverb.so");
    const System::CFolderList folders = {CCharString((temp / "first").c_str()),
                                         CCharString((temp / "second").c_str()),
                                         CCharString((temp / "third").c_str())};
    // With preference 2 the search takes "third" although "second" also has a match; with -1, or
    // with 0 where "first" has none, it takes "second". "dir/" and "" hold no file name to seek,
    // so they give -1 and stay unchanged.
    const struct
    {
        const char* path;
        int preferredIndex;
        int index;
        std::string result;
    } kCases[] = {
        // Only the file name of the path is sought.
        {"old/place/Reverb.so", 2, 2, temp / "third/Reverb.so"},
        {"Reverb.so", -1, 1, temp / "second/deep/er/Reverb.so"},
        {"Reverb.so", 0, 1, temp / "second/deep/er/Reverb.so"},
        {"Missing.so", 1, -1, "Missing.so"},
        {"dir/", 0, -1, "dir/"},
        {"", 0, -1, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.path) + " preferring " + std::to_string(c.preferredIndex));
        CCharString path(c.path);
        EXPECT_EQ(System::FindFileInFolders(folders, path, c.preferredIndex, nullptr), c.index);
        EXPECT_EQ(std::string(path.c_str()), c.result);
    }
}

TEST(FolderListTest, MakePathRelativeToFolders)
{
    System::CFolderList folders;
    // "/data/skins" lies inside "/data", so the first case is below both folders. It must give
    // index 0 and "dark/main.xml", not index 1 and "skins/dark/main.xml".
    System::AppendFoldersFromList(folders, "/data/skins;/data;/other", ';');
    const struct
    {
        const char* path;
        int index;
        const char* result;
    } kCases[] = {
        {"/data/skins/dark/main.xml", 0, "dark/main.xml"},
        {"/data/./presets/a.xml", 1, "presets/a.xml"},
        {"/elsewhere/./a.xml", -1, "/elsewhere/a.xml"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        CCharString path(c.path);
        // The path is normalised before the comparison shows: "/data/./presets/a.xml" becomes
        // "presets/a.xml" under index 1. A path below none of the folders gives -1 but is still
        // normalised, unlike an absolute path given to ResolvePathInFolders.
        EXPECT_EQ(System::MakePathRelativeToFolders(folders, path), c.index);
        EXPECT_STREQ(path.c_str(), c.result);
    }
}

} // namespace
