// Special folders and the module's folders, found through a home and XDG variables that point
// into a temporary folder: no test here touches the real home.
#include "Mirren/System/SpecialFolders.h"

#include "FileTestSupport.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ModuleFileInfo.h"
#include "Mirren/System/ModuleFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

namespace System = Mirren::System;
using Mirren::System::Testing::CScopedEnvironment;
using Mirren::System::Testing::CTempFolder;

// Points the user folders at a temporary home, asks for each kind of folder and compares the
// returned code or bool, the stored text and what is then on disk. The queries hand back a heap
// array through an out pointer, which the caller frees once its text has been compared.
// Environment variables have to be set before the query they are meant to steer. The final test
// works from a base path it passes in, so it needs neither the fixture nor its variables.
constexpr const char* kMaker = "Halvern Audio";

// The text a query stored, "<null>" when it stored none.
std::string SpecialFoldersOwned(char* text)
{
    // Frees with delete[], so a query has to allocate with new[], and a pointer may be passed in
    // only once.
    const std::unique_ptr<char[]> owned(text);
    // Null and empty stay distinct: a test that expects "" fails when the query stored nothing at
    // all.
    return owned ? std::string(owned.get()) : std::string("<null>");
}

// The test program's name: the framework is linked into it, so it is the module.
std::string ModuleName()
{
    return System::CModuleFileInfo().GetFileName();
}

// Every test runs with a home of its own and no XDG folders.
class SpecialFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no query runs while HOME
        // still names the real home.
        ASSERT_FALSE(home.Path().empty());
        environment.Set("HOME", home.Path().c_str());
        // A value inherited from the session would win over HOME and move the folders out of the
        // temporary one.
        environment.Set("XDG_DOCUMENTS_DIR", nullptr);
        environment.Set("XDG_CONFIG_HOME", nullptr);
    }

    CTempFolder home;
    // Declared after home and therefore destroyed first, while the temporary folder still exists.
    CScopedEnvironment environment;
};

TEST_F(SpecialFoldersTest, UserFoldersUnderHomeAreCreated)
{
    // Starts as null so that a query that stores nothing shows up as "<null>" instead of an
    // indeterminate pointer being freed.
    char* documents = nullptr;
    EXPECT_EQ(System::GetDocumentsFolderPath(&documents), System::kFolderResultOk);
    EXPECT_EQ(SpecialFoldersOwned(documents), home / "Documents");
    // The test never makes this folder, so finding it shows that the query did.
    EXPECT_TRUE(System::DirectoryExists((home / "Documents").c_str()));

    char* settings = nullptr;
    EXPECT_EQ(System::GetApplicationDataFolderPath(&settings), System::kFolderResultOk);
    EXPECT_EQ(SpecialFoldersOwned(settings), home / ".config");
    EXPECT_TRUE(System::DirectoryExists((home / ".config").c_str()));
}

TEST_F(SpecialFoldersTest, XdgVariablesMoveTheUserFolders)
{
    // The trailing slash is dropped from the result and the space is kept: "my docs/" comes back
    // as "my docs".
    environment.Set("XDG_DOCUMENTS_DIR", (home / "my docs/").c_str());
    // Neither conf nor conf/deep exists yet, so the query has to create the missing parent as
    // well.
    environment.Set("XDG_CONFIG_HOME", (home / "conf/deep").c_str());

    char* documents = nullptr;
    EXPECT_EQ(System::GetDocumentsFolderPath(&documents), System::kFolderResultOk);
    EXPECT_EQ(SpecialFoldersOwned(documents), home / "my docs");
    char* settings = nullptr;
    EXPECT_EQ(System::GetApplicationDataFolderPath(&settings), System::kFolderResultOk);
    EXPECT_EQ(SpecialFoldersOwned(settings), home / "conf/deep");
    EXPECT_TRUE(System::DirectoryExists((home / "conf/deep").c_str()));
}

TEST_F(SpecialFoldersTest, ProductDocumentsFolderNestsVendorAndProduct)
{
    environment.Set("XDG_DOCUMENTS_DIR", (home / "docs").c_str());
    // The rows share one folder tree, so their order matters. The first must find the product
    // folder missing, the second creates it. An empty vendor drops its level, and with both names
    // null the documents folder itself is the answer.
    const struct
    {
        const char* vendor;
        const char* product;
        bool create;
        int result;
        // An empty path means that the query stores an empty text, not null, and that there is no
        // folder to look for.
        std::string path;
    } kCases[] = {
        {kMaker, "Halvern's Corvex", false, System::kFolderResultNotFound, ""},
        {kMaker, "Halvern's Corvex", true, System::kFolderResultOk,
         home / "docs/Halvern Audio/Halvern's Corvex"},
        {"", "Solo", true, System::kFolderResultOk, home / "docs/Solo"},
        {nullptr, nullptr, false, System::kFolderResultOk, home / "docs"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        char* folder = nullptr;
        EXPECT_EQ(System::GetProductDocumentsFolder(c.vendor, c.product, &folder, c.create),
                  c.result);
        EXPECT_EQ(SpecialFoldersOwned(folder), c.path);
        if (!c.path.empty())
        {
            EXPECT_TRUE(System::DirectoryExists(c.path.c_str()));
        }
    }
}

TEST_F(SpecialFoldersTest, UnusableVariablesAreIgnored)
{
    // Relative values would depend on the current folder; empty ones mean unset.
    environment.Set("XDG_DOCUMENTS_DIR", "relative/docs");
    environment.Set("XDG_CONFIG_HOME", "");

    char* documents = nullptr;
    EXPECT_EQ(System::GetDocumentsFolderPath(&documents), System::kFolderResultOk);
    // The result is the same as with the variable unset; the relative value is not joined to
    // anything.
    EXPECT_EQ(SpecialFoldersOwned(documents), home / "Documents");
    char* settings = nullptr;
    EXPECT_EQ(System::GetApplicationDataFolderPath(&settings), System::kFolderResultOk);
    EXPECT_EQ(SpecialFoldersOwned(settings), home / ".config");
}

TEST_F(SpecialFoldersTest, FolderThatCannotBeCreatedGivesAnEmptyText)
{
    // A plain file where a parent folder is needed makes creation fail for every user, root
    // included, which removed write permission would not.
    Mirren::System::Testing::MakeFile(home / "blocker");
    environment.Set("XDG_CONFIG_HOME", (home / "blocker/conf").c_str());

    char* settings = nullptr;
    EXPECT_EQ(System::GetApplicationDataFolderPath(&settings), System::kFolderResultNotCreated);
    // Even a failed query stores an allocated, empty text, so the caller still has an array to
    // free.
    const std::unique_ptr<char[]> owned(settings);
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned.get(), "");

    // With no place to store a text, the query reports a code of its own.
    EXPECT_EQ(System::GetDocumentsFolderPath(nullptr), System::kFolderResultNoOutput);
}

TEST_F(SpecialFoldersTest, BufferHoldsAtLeastTheUsualPathSize)
{
    // Each name stays under the 255-byte limit of common Linux file systems, while both with the
    // slash between them add 401 characters to the home path.
    constexpr size_t kNameBytes = 200;
    const std::string longFolder =
        home / (std::string(kNameBytes, 'x') + "/" + std::string(kNameBytes, 'y'));
    environment.Set("XDG_DOCUMENTS_DIR", longFolder.c_str());
    char* documents = nullptr;
    EXPECT_EQ(System::GetDocumentsFolderPath(&documents), System::kFolderResultOk);
    // A path beyond the usual size arrives whole.
    EXPECT_EQ(SpecialFoldersOwned(documents), longFolder);
}

TEST_F(SpecialFoldersTest, ProgramFolders)
{
    char* programs = nullptr;
    EXPECT_EQ(System::GetProgramFilesFolderPath(&programs), System::kFolderResultOk);
    EXPECT_EQ(SpecialFoldersOwned(programs), "/usr/lib");
    char* programs64 = nullptr;
    EXPECT_EQ(System::GetProgramFilesX64FolderPath(&programs64), System::kFolderResultOk);
    EXPECT_EQ(SpecialFoldersOwned(programs64), "/usr/lib");
    char* programs32 = nullptr;
    // The 32-bit folder depends on the machine, so the result is kept and both outcomes are
    // accepted, provided that code, text and disk agree.
    const int result = System::GetProgramFilesX86FolderPath(&programs32);
    const std::string folder32 = SpecialFoldersOwned(programs32);
    EXPECT_EQ(folder32, result == System::kFolderResultOk ? "/usr/lib32" : "");
    EXPECT_EQ(result == System::kFolderResultOk, System::DirectoryExists("/usr/lib32"));
}

TEST_F(SpecialFoldersTest, ModuleFoldersUnderTheUserFolders)
{
    const std::string module = ModuleName();
    // With an empty name the expected paths below would end at the parent folder and prove nothing
    // about the module's level.
    ASSERT_FALSE(module.empty());

    char* settings = nullptr;
    EXPECT_TRUE(System::GetModuleApplicationDataFolderPath(kMaker, &settings, true));
    const std::string expectedSettings = home / ".config/Halvern Audio/" + module;
    EXPECT_EQ(SpecialFoldersOwned(settings), expectedSettings);
    EXPECT_TRUE(System::DirectoryExists(expectedSettings.c_str()));

    char* documents = nullptr;
    // A null maker drops its level, and without create the path is still returned although the
    // module's folder is not there.
    EXPECT_TRUE(System::GetModuleDocumentsFolderPath(nullptr, &documents, false));
    EXPECT_EQ(SpecialFoldersOwned(documents), home / "Documents/" + module);
    EXPECT_FALSE(System::FileExists((home / "Documents/" + module).c_str()));

    char* skins = nullptr;
    // The module's name plays no part here: the subfolder sits directly under the maker.
    EXPECT_TRUE(System::GetDocumentsSubfolderPath(kMaker, "Skins", &skins, true));
    EXPECT_EQ(SpecialFoldersOwned(skins), home / "Documents/Halvern Audio/Skins");
    EXPECT_TRUE(System::DirectoryExists((home / "Documents/Halvern Audio/Skins").c_str()));
}

TEST_F(SpecialFoldersTest, ModuleFoldersFailWhenTheUserFolderIsUnknown)
{
    Mirren::System::Testing::MakeFile(home / "blocker");
    environment.Set("XDG_CONFIG_HOME", (home / "blocker/conf").c_str());
    char* settings = nullptr;
    EXPECT_FALSE(System::GetModuleApplicationDataFolderPath(kMaker, &settings, true));
    // The text is empty rather than a partial path such as "/Halvern Audio/" plus the module name.
    EXPECT_EQ(SpecialFoldersOwned(settings), "");
    // The documents folder is usable here, so the missing output pointer alone causes the failure,
    // and it must do so before any folder is made.
    EXPECT_FALSE(System::GetDocumentsSubfolderPath(kMaker, "Skins", nullptr, true));
    EXPECT_FALSE(System::FileExists((home / "Documents/Halvern Audio").c_str()));
}

TEST(BuildFolderPathTest, JoinsAndCreatesOneLevelEach)
{
    const CTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // The base does not exist before the first row, which therefore makes base, Maker and Leaf in
    // turn. A trailing slash on the base is not doubled, and an empty or null sub-folder drops its
    // level.
    const struct
    {
        std::string base;
        const char* subFolder;
        const char* leafFolder;
        std::string path;
    } kCases[] = {
        {temp / "base", "Maker", "Leaf", temp / "base/Maker/Leaf"},
        {temp / "base/", "", "Leaf", temp / "base/Leaf"},
        {temp / "base", nullptr, "Other", temp / "base/Other"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        char* out = nullptr;
        System::BuildFolderPath(c.base.c_str(), c.subFolder, c.leafFolder, &out, true);
        EXPECT_EQ(SpecialFoldersOwned(out), c.path);
        EXPECT_TRUE(System::DirectoryExists(c.path.c_str()));
    }
    // One level each: a sub-folder two levels deep under a missing parent is not made.
    char* out = nullptr;
    System::BuildFolderPath(temp.Path().c_str(), "x/y", "z", &out, true);
    // The whole path is stored although its folders could not be made, so the text alone does not
    // show success. This check also frees the array, and out must be overwritten before it is read
    // again.
    EXPECT_EQ(SpecialFoldersOwned(out), temp / "x/y/z");
    EXPECT_FALSE(System::FileExists((temp / "x").c_str()));
    // Without create nothing is made.
    System::BuildFolderPath(temp.Path().c_str(), "p", "q", &out, false);
    EXPECT_EQ(SpecialFoldersOwned(out), temp / "p/q");
    EXPECT_FALSE(System::FileExists((temp / "p").c_str()));
}

} // namespace
