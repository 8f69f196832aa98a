// The skins folder scan that fills the skin menus, and the stored form of skin paths that lets a
// state saved by one installation load under another.
#include "Mirren/Audio/PluginGUI/SkinFiles.h"
#include "SkinPathsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// The skins folders of one installation.
Testing::CSkinTestPaths SkinFoldersH150(const std::string& factory, const std::string& user)
{
    // The data folder and the default skin stay empty because the path functions take the data
    // folder as an argument of their own.
    return Testing::CSkinTestPaths("", "", factory, user);
}

// The scan reads the real file system, so every test builds its tree below a temporary root with
// AddFile and compares the found paths with Path.
class SkinFolderScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart, and the test's name keeps the tests of one
        // process apart.
        root = std::filesystem::temp_directory_path() /
               ("h150-skins-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left files under the same name, and they would
        // change the counts.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void AddFile(const std::string& relative)
    {
        const auto path = root / relative;
        // An output stream does not create missing folders. Without this the file would silently
        // not be written.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a scan looks for it.
        std::ofstream(path) << "<SKIN/>";
    }
    std::string Path(const std::string& relative) const { return (root / relative).string(); }

    std::filesystem::path root;
};

// Holds copies as std::string, so the checks compare text and not pointers.
struct ScannedSkinH150
{
    std::string name;
    std::string path;
};

std::vector<ScannedSkinH150> SkinsOf(SkinFolder& folder)
{
    std::vector<ScannedSkinH150> skins;
    auto& items = folder.GetItemCollection();
    // Reads the folder's own items; skins in its sub-folders have to be asked for through
    // GetFolderCollection.
    for (int i = 0; i < items.GetCount(); ++i)
        skins.push_back({items.GetVector()[i].name.c_str(), items.GetVector()[i].path.c_str()});
    return skins;
}

TEST_F(SkinFolderScanTest, RecursiveScanListsOneLevelOfSubFolders)
{
    AddFile("alpha.xml");
    AddFile("Shouting.XML");
    AddFile("notes.txt");
    AddFile("single/one.xml");
    AddFile("pair.v2/b.xml");
    AddFile("pair.v2/a.xml");
    AddFile("deep/inner/hidden.xml");
    std::filesystem::create_directories(root / "empty");

    SkinFolder list("User Skins");
    // The four are alpha.xml, single/one.xml and the two of pair.v2. The upper-case extension, the
    // text file, the empty folder and the skin two levels down do not count.
    EXPECT_EQ(ScanSkinFolder(root.c_str(), list, true), 4);

    const std::vector<ScannedSkinH150> skins = SkinsOf(list);
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[0].name, "Alpha");
    EXPECT_EQ(skins[0].path, Path("alpha.xml"));
    // A sub-folder with one skin is that skin, named after the folder.
    EXPECT_EQ(skins[1].name, "Single");
    EXPECT_EQ(skins[1].path, Path("single/one.xml"));

    auto& folders = list.GetFolderCollection();
    ASSERT_EQ(folders.GetCount(), 1);
    SkinFolder& pair = folders.GetVector()[0];
    // The folder's display name loses what follows its last dot.
    EXPECT_STREQ(pair.GetName(), "Pair");
    const std::vector<ScannedSkinH150> inPair = SkinsOf(pair);
    ASSERT_EQ(inPair.size(), 2u);
    // b.xml was written first, so the list follows the names and not the order of creation.
    EXPECT_EQ(inPair[0].name, "A");
    EXPECT_EQ(inPair[0].path, Path("pair.v2/a.xml"));
    EXPECT_EQ(inPair[1].name, "B");
    EXPECT_EQ(pair.GetFolderCollection().GetCount(), 0);
}

TEST_F(SkinFolderScanTest, FlatScanIgnoresSubFolders)
{
    AddFile("zeta.xml");
    AddFile("alpha.xml");
    AddFile("sub/other.xml");

    SkinFolder list;
    // With false as the last argument, sub/other.xml is neither counted nor listed, although a
    // recursive scan would take it as a skin named after its folder.
    EXPECT_EQ(ScanSkinFolder(root.c_str(), list, false), 2);
    const std::vector<ScannedSkinH150> skins = SkinsOf(list);
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[0].name, "Alpha");
    EXPECT_EQ(skins[1].name, "Zeta");
    EXPECT_EQ(list.GetFolderCollection().GetCount(), 0);
}

TEST_F(SkinFolderScanTest, MissingOrEmptyFolderFindsNothing)
{
    // One list serves the three calls, so the checks at the end show that none of them added
    // anything.
    SkinFolder list;
    EXPECT_EQ(ScanSkinFolder(nullptr, list, true), 0);
    EXPECT_EQ(ScanSkinFolder("", list, true), 0);
    EXPECT_EQ(ScanSkinFolder(Path("absent").c_str(), list, true), 0);
    EXPECT_EQ(list.GetItemCollection().GetCount(), 0);
    EXPECT_EQ(list.GetFolderCollection().GetCount(), 0);
}

TEST(PortableSkinPathTest, FoldersBecomeMarkers)
{
    const Testing::CSkinTestPaths paths = SkinFoldersH150("/opt/a/Skins/", "/home/u/Skins/");
    struct Case
    {
        const char* path;
        const char* stored;
    };
    // The second case resolves "." and ".." before the folder is matched, and the last reads
    // backslashes as separators. A path outside both folders is stored unchanged.
    const Case cases[] = {
        {"/opt/a/Skins/Dark.xml", "%FACTORY_SKINS_PATH%/Dark.xml"},
        {"/opt/a/Skins/./sub/../Dark.xml", "%FACTORY_SKINS_PATH%/Dark.xml"},
        {"/home/u/Skins/mine/Mine.xml", "%USER_SKINS_PATH%/mine/Mine.xml"},
        {"/elsewhere/Other.xml", "/elsewhere/Other.xml"},
        {"\\opt\\a\\Skins\\Dark.xml", "%FACTORY_SKINS_PATH%/Dark.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The data folder is also a prefix of the factory paths, yet the marker wins: the result
        // is not "Skins/Dark.xml".
        EXPECT_STREQ(MakePortableSkinPath(c.path, &paths, "/opt/a").c_str(), c.stored);
    }
}

TEST(PortableSkinPathTest, WithoutPathsTheDataFolderIsStrippedExactly)
{
    // Without paths there are no markers. The data folder and the separator after it are cut off,
    // which leaves a relative path.
    EXPECT_STREQ(MakePortableSkinPath("/opt/a/Skins/Dark.xml", nullptr, "/opt/a").c_str(),
                 "Skins/Dark.xml");
    // Another case is another folder here.
    EXPECT_STREQ(MakePortableSkinPath("/OPT/a/Skins/Dark.xml", nullptr, "/opt/a").c_str(),
                 "/OPT/a/Skins/Dark.xml");
    EXPECT_STREQ(ResolvePortableSkinPath("Skins/Dark.xml", nullptr, "/opt/b").c_str(),
                 "/opt/b/Skins/Dark.xml");
}

TEST(PortableSkinPathTest, StoredPathLoadsUnderAnotherInstallation)
{
    const Testing::CSkinTestPaths first = SkinFoldersH150("/opt/a/Skins/", "/home/u/A Skins/");
    const Testing::CSkinTestPaths second =
        SkinFoldersH150("/usr/share/b/Skins/", "/home/v/B Skins/");
    struct Case
    {
        const char* saved;
        const char* loaded;
    };
    const Case cases[] = {
        {"/opt/a/Skins/Dark.xml", "/usr/share/b/Skins/Dark.xml"},
        {"/home/u/A Skins/mine/Mine.xml", "/home/v/B Skins/mine/Mine.xml"},
        {"/elsewhere/Other.xml", "/elsewhere/Other.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.saved);
        // Saving uses the first installation and loading the second. "/opt/a/Skins/Dark.xml" is
        // stored as "%FACTORY_SKINS_PATH%/Dark.xml" and comes back as
        // "/usr/share/b/Skins/Dark.xml".
        const Core::CCharString stored = MakePortableSkinPath(c.saved, &first, "/opt/a");
        EXPECT_STREQ(ResolvePortableSkinPath(stored.c_str(), &second, "/opt/b").c_str(),
                     c.loaded);
    }
    // A relative path without marker is read against the data folder.
    EXPECT_STREQ(ResolvePortableSkinPath("Skins/x/../Dark.xml", &second, "/opt/b").c_str(),
                 "/opt/b/Skins/Dark.xml");
}

} // namespace
} // namespace Mirren::Audio::Plugin
