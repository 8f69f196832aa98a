// Private font files with a fixture font whose family nothing installs: added, the family
// resolves to the file; removed, it falls back, other private files staying. A skin's font
// elements by table of attributes and outcomes, and the clearing of what a skin recorded.
#include "Mirren/AppEngine/PrivateFontFiles.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Platform/DeviceContext.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Text.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace Mirren::AppEngine
{
namespace
{

const std::string kFixtureMono =
    std::string(CORVEX_FIXTURES_DIR) + "/fonts/private/CorvexFixtureMono.ttf";
const std::string kFixtureMonoBold =
    std::string(CORVEX_FIXTURES_DIR) + "/fonts/private/CorvexFixtureMonoBold.ttf";
const std::string kMissingFont = std::string(CORVEX_FIXTURES_DIR) + "/fonts/private/missing.ttf";

// The width of the text in a 12-pixel font of the family.
int MeasureFamilyWidth(const char* family, const char* text)
{
    Platform::CLogFont description;
    description.height = -12;
    description.weight = Platform::FontWeight::Normal;
    std::strncpy(description.faceName, family, Platform::kFaceNameBytes - 1);
    const Platform::GdiHandle font = Platform::CreateFontIndirect(description);
    const Platform::DcHandle dc = Platform::CreateCompatibleDC(Platform::kNoDc);
    const Platform::GdiHandle previous = Platform::SelectObject(dc, font);
    Platform::CRect rect{0, 0, 1000, 1000};
    Platform::DrawText(dc, text, -1, rect, Platform::Dt::CalcRect | Platform::Dt::SingleLine);
    Platform::SelectObject(dc, previous);
    Platform::DeleteDC(dc);
    Platform::DeleteObject(font);
    return rect.GetWidth();
}

// A family resolves to the monospaced fixture when a narrow letter is as wide as a broad one;
// the fallback face (DejaVu Sans) is proportional.
bool ResolvesToMonospacedFixture(const char* family)
{
    return MeasureFamilyWidth(family, "iiiiiiii") == MeasureFamilyWidth(family, "MMMMMMMM");
}

class PrivateFontFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        ASSERT_TRUE(std::filesystem::exists(kFixtureMono));
        ASSERT_FALSE(ResolvesToMonospacedFixture("Corvex Fixture Mono"))
            << "the fixture family must not be installed";
    }
    void TearDown() override
    {
        // Private fonts belong to the process: nothing stays for the next test.
        while (RemovePrivateFontFile(kFixtureMono.c_str()) != 0)
        {
        }
        while (RemovePrivateFontFile(kFixtureMonoBold.c_str()) != 0)
        {
        }
    }
};

TEST_F(PrivateFontFilesTest, AddedFileResolvesItsFamilyUntilRemovedOthersStaying)
{
    ASSERT_TRUE(AddPrivateFontFile(kFixtureMono.c_str()));
    ASSERT_TRUE(AddPrivateFontFile(kFixtureMonoBold.c_str()));
    EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono Bold"));

    EXPECT_NE(RemovePrivateFontFile(kFixtureMono.c_str()), 0);
    EXPECT_FALSE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono Bold"))
        << "the other private file stays";
    EXPECT_EQ(RemovePrivateFontFile(kFixtureMono.c_str()), 0) << "no longer added";
}

TEST_F(PrivateFontFilesTest, AMissingOrEmptyPathAddsNothing)
{
    EXPECT_FALSE(AddPrivateFontFile(kMissingFont.c_str()));
    EXPECT_FALSE(AddPrivateFontFile(""));
    EXPECT_FALSE(AddPrivateFontFile(nullptr));
    EXPECT_EQ(RemovePrivateFontFile(kMissingFont.c_str()), 0);
    EXPECT_EQ(RemovePrivateFontFile(nullptr), 0);
}

struct CFontElementCase
{
    const char* name;
    // Null leaves the attribute out.
    const char* file;
    const char* ignoreMissing;
    bool isSuccess;
    // The error logged, "" for none.
    std::string error;
    bool isRecorded;
};

TEST_F(PrivateFontFilesTest, AFontElementByTableOfAttributes)
{
    const std::string missing = kMissingFont;
    const CFontElementCase cases[] = {
        {"loadable", kFixtureMono.c_str(), nullptr, true, "", true},
        {"loadable, ignore_missing set", kFixtureMono.c_str(), "true", true, "", true},
        {"no file", nullptr, "true", false, "Cannot load font. \"file\" attribute missing.", false},
        {"missing, ignored", missing.c_str(), "true", true, "", false},
        {"missing, not ignored", missing.c_str(), nullptr, false,
            "Could not load font " + missing, false},
        {"missing, ignore_missing 1", missing.c_str(), "1", false,
            "Could not load font " + missing, false},
        {"missing, ignore_missing TRUE", missing.c_str(), "TRUE", false,
            "Could not load font " + missing, false},
    };
    for (const CFontElementCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        Containers::CNamedAttributes attributes;
        if (row.file != nullptr)
            attributes.SetValue("file", row.file);
        if (row.ignoreMissing != nullptr)
            attributes.SetValue("ignore_missing", row.ignoreMissing);
        CoreUtilities::CMemMessageLog log;
        LoadedFontFiles loaded;
        EXPECT_EQ(LoadSkinFontFile(attributes, log, loaded), row.isSuccess);
        if (row.error.empty())
        {
            EXPECT_EQ(log.GetTotalCount(), 0u);
        }
        else
        {
            ASSERT_EQ(log.GetTotalCount(), 1u);
            EXPECT_EQ(log.GetEntries()[0].type, Core::kMessageTypeError);
            EXPECT_STREQ(log.GetEntries()[0].message.c_str(), row.error.c_str());
        }
        ASSERT_EQ(loaded.size(), row.isRecorded ? 1u : 0u);
        if (row.isRecorded)
        {
            EXPECT_STREQ(loaded[0].c_str(), row.file);
        }
        RemoveSkinFontFiles(loaded);
        EXPECT_TRUE(loaded.empty());
        EXPECT_FALSE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    }
}

TEST_F(PrivateFontFilesTest, ASkinsFontsAreRecordedPerElementAndClearedInOrder)
{
    Containers::CNamedAttributes mono;
    mono.SetValue("file", kFixtureMono.c_str());
    Containers::CNamedAttributes bold;
    bold.SetValue("file", kFixtureMonoBold.c_str());
    CoreUtilities::CMemMessageLog log;
    LoadedFontFiles loaded;
    ASSERT_TRUE(LoadSkinFontFile(mono, log, loaded));
    ASSERT_TRUE(LoadSkinFontFile(bold, log, loaded));
    // The same file again: added and recorded once more, so clearing takes both adds back.
    ASSERT_TRUE(LoadSkinFontFile(mono, log, loaded));
    EXPECT_EQ(log.GetTotalCount(), 0u);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_STREQ(loaded[0].c_str(), kFixtureMono.c_str());
    EXPECT_STREQ(loaded[1].c_str(), kFixtureMonoBold.c_str());
    EXPECT_STREQ(loaded[2].c_str(), kFixtureMono.c_str());
    EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));

    // Another skin without fonts clears nothing of this one's.
    LoadedFontFiles none;
    RemoveSkinFontFiles(none);
    EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono Bold"));

    RemoveSkinFontFiles(loaded);
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    EXPECT_FALSE(ResolvesToMonospacedFixture("Corvex Fixture Mono Bold"));
}

// Skins that name the same file (the bundled fonts are named by the main skin, the about box
// and every slot editor): closing one leaves the file to the others, in either closing order.
TEST_F(PrivateFontFilesTest, AFileSeveralSkinsLoadedStaysUntilTheLastOfThemIsCleared)
{
    Containers::CNamedAttributes mono;
    mono.SetValue("file", kFixtureMono.c_str());
    CoreUtilities::CMemMessageLog log;
    for (const bool isFirstClearedFirst : {true, false})
    {
        SCOPED_TRACE(isFirstClearedFirst ? "first cleared first" : "last cleared first");
        LoadedFontFiles first;
        LoadedFontFiles second;
        ASSERT_TRUE(LoadSkinFontFile(mono, log, first));
        ASSERT_TRUE(LoadSkinFontFile(mono, log, second));
        RemoveSkinFontFiles(isFirstClearedFirst ? first : second);
        EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
        RemoveSkinFontFiles(isFirstClearedFirst ? second : first);
        EXPECT_FALSE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    }
}

// A skin whose font file could not be loaded takes nothing back: the file, there by now and
// loaded by another skin, stays for that one.
TEST_F(PrivateFontFilesTest, AFailedLoadTakesNothingFromASkinThatLoadedTheFileLater)
{
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::path(testing::TempDir()) / ("late-font-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path late = folder / "Late.ttf";
    fs::remove(late);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("file", late.c_str());
    attributes.SetValue("ignore_missing", "true");
    CoreUtilities::CMemMessageLog log;
    LoadedFontFiles failed;
    EXPECT_TRUE(LoadSkinFontFile(attributes, log, failed));
    fs::copy_file(kFixtureMono, late);
    LoadedFontFiles loaded;
    ASSERT_TRUE(LoadSkinFontFile(attributes, log, loaded));
    RemoveSkinFontFiles(failed);
    EXPECT_TRUE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    RemoveSkinFontFiles(loaded);
    EXPECT_FALSE(ResolvesToMonospacedFixture("Corvex Fixture Mono"));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
} // namespace Mirren::AppEngine
