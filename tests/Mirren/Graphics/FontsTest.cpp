// Font descriptions, owned and shared fonts, the font manager's sharing and the default font.
#include "Mirren/Graphics/FontManager.h"

#include "Mirren/Graphics/FontConversion.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/Graphics/SharedFont.h"
#include "Platform/DeviceContext.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Desktop.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::Graphics
{
namespace
{

// Lets a test ask about a raw handle value it kept after the owner was gone: once the object is
// deleted, its type no longer reads as Font. The ownership checks below rest on this.
bool IsLiveFont(Platform::GdiHandle font)
{
    return Platform::GetObjectType(font) == Platform::ObjectType::Font;
}

Platform::CLogFont ReadLogFont(Platform::GdiHandle font)
{
    Platform::CLogFont logFont;
    // GetObject returns the number of bytes it wrote, so anything but the full size means the
    // handle is not a font or the structure was filled only in part.
    EXPECT_EQ(Platform::GetObject(font, sizeof(logFont), &logFont),
              static_cast<int>(sizeof(logFont)));
    return logFont;
}

// Sets only face, size and size mode. Everything else keeps its default, so two calls with the
// same arguments give equal descriptions.
CFontDescription Describe(const char* face, int size, int sizeMode = kFontSizeCharacterHeight)
{
    CFontDescription description;
    description.SetFace(face);
    description.SetSize(size, sizeMode);
    return description;
}

// Counts the notifications of a description.
class CChangeCounter
{
public:
    // The description must outlive the counter, which keeps a reference to it and uses that again
    // when destroyed.
    explicit CChangeCounter(CFontDescription& description) : description(description)
    {
        description.changed.AddListener(command);
    }
    // The listener is a member and dies with the counter, so it has to be taken off first or the
    // description would keep notifying a destroyed command.
    ~CChangeCounter() { description.changed.RemoveListener(command); }

    int count = 0;

private:
    void Count() { ++count; }

    CFontDescription& description;
    Core::TCommand<CChangeCounter> command{this, &CChangeCounter::Count};
};

class FontsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        // A fatal failure in SetUp keeps the test body from running, so no test measures against a
        // missing font.
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    }
};

TEST_F(FontsTest, SettersNotifyOnlyOnChange)
{
    CFontDescription description = Describe("DejaVu Sans", 12);
    // Attached after Describe has run its setters, so the count starts from 0 with the description
    // already filled.
    CChangeCounter counter(description);
    description.SetSize(12, kFontSizeCharacterHeight);
    description.SetFace("DejaVu Sans");
    // Describe never sets a weight, so the default is already in place and this changes nothing.
    description.SetWeight(CFontDescription::kDefaultWeight);
    description.CopyFrom(Describe("DejaVu Sans", 12));
    EXPECT_EQ(counter.count, 0);
    // The size stays 12 and only the mode differs, which is enough for one notification.
    description.SetSize(12, kFontSizeCellHeight);
    EXPECT_EQ(counter.count, 1);
    // Many fields, one notification.
    CFontDescription other = Describe("DejaVu Serif", 20);
    other.SetItalic(true);
    description.CopyFrom(other);
    EXPECT_EQ(counter.count, 2);
    EXPECT_TRUE(description.Equals(other));
    description.Reset();
    EXPECT_EQ(counter.count, 3);
    EXPECT_STREQ(description.GetFace(), "");
    EXPECT_EQ(description.GetQuality(), kFontQualityAntialiased);
}

// The sign follows the LOGFONT convention: a negative height asks for a character height, a
// positive one for a cell height that includes the internal leading. Size 12 thus becomes -12 or
// 12.
TEST_F(FontsTest, SizeModeGivesTheSignOfTheHeight)
{
    const struct
    {
        int sizeMode;
        int height;
    } kCases[] = {{kFontSizeCharacterHeight, -12}, {kFontSizeCellHeight, 12}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.sizeMode);
        CFont font(Describe("DejaVu Sans", 12, c.sizeMode));
        EXPECT_EQ(ReadLogFont(font.GetHandle()).height, c.height);
    }
}

TEST_F(FontsTest, CharacterHeightLeavesOutTheLeading)
{
    const Platform::DcHandle dc = Platform::CreateCompatibleDC(Platform::kNoDc);
    ASSERT_NE(dc, Platform::kNoDc);
    const CFont byCharacter(Describe("DejaVu Sans", 12, kFontSizeCharacterHeight));
    EXPECT_EQ(byCharacter.GetCharacterHeight(dc), 12.0);

    const CFont byCell(Describe("DejaVu Sans", 12, kFontSizeCellHeight));
    const Platform::GdiHandle previous = Platform::SelectObject(dc, byCell.GetHandle());
    Platform::CTextMetrics metrics;
    ASSERT_TRUE(Platform::GetTextMetrics(dc, metrics));
    // The font goes out of the device context before either is destroyed, since a font should not
    // be deleted while selected.
    Platform::SelectObject(dc, previous);
    // With no leading, both size modes would give 12 and the next check could not tell them apart.
    EXPECT_GT(metrics.internalLeading, 0);
    EXPECT_EQ(byCell.GetCharacterHeight(dc), 12.0 - metrics.internalLeading);

    CFont empty;
    // Without a handle there is nothing to measure, and the height is 0 rather than an error.
    empty.SetHandle(Platform::kNoGdiObject);
    EXPECT_EQ(empty.GetCharacterHeight(dc), 0.0);
    Platform::DeleteDC(dc);
}

// The limit counts bytes, not characters. 29 letters and a two-byte character make exactly 31 and
// fit; 30 letters and the same character would need 32, so the cut falls back to 30.
TEST_F(FontsTest, LongFaceIsCutTo31BytesBetweenCharacters)
{
    const struct
    {
        std::string face;
        std::string reachesTheSystem;
    } kCases[] = {
        {std::string(40, 'F'), std::string(31, 'F')},
        // A character that ends on byte 31 is kept whole.
        {std::string(29, 'F') + "\xC3\xA9" + "xyz", std::string(29, 'F') + "\xC3\xA9"},
        // Characters of two, three and four bytes that straddle byte 31 are left out whole.
        {std::string(30, 'F') + "\xC3\xA9" + "x", std::string(30, 'F')},
        {std::string(29, 'F') + "\xE2\x82\xAC" + "x", std::string(29, 'F')},
        {std::string(30, 'F') + "\xE2\x82\xAC" + "x", std::string(30, 'F')},
        {std::string(28, 'F') + "\xF0\x9D\x84\x9E" + "x", std::string(28, 'F')},
        {std::string(30, 'F') + "\xF0\x9D\x84\x9E", std::string(30, 'F')},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.face);
        CFont font(Describe(c.face.c_str(), 12));
        // Read back from the system's font, because the cut shows in what reaches the system.
        EXPECT_EQ(std::string(ReadLogFont(font.GetHandle()).faceName), c.reachesTheSystem);
    }
}

TEST_F(FontsTest, OwnedFontHandsOverAndTakesHandles)
{
    CFontDescription description = Describe("DejaVu Sans", 14);
    description.SetWeight(700);
    const Platform::GdiHandle made = CreateFontFromDescription(description);
    ASSERT_TRUE(IsLiveFont(made));
    {
        // Taking a handle also fills the description from it, so face, weight and size can be read
        // without having been set here.
        CFont font(made);
        EXPECT_EQ(font.GetHandle(), made);
        EXPECT_STREQ(font.GetDescription().GetFace(), "DejaVu Sans");
        EXPECT_EQ(font.GetDescription().GetWeight(), 700);
        EXPECT_EQ(font.GetDescription().GetSize(), 14);
    }
    // The font owned it.
    EXPECT_FALSE(IsLiveFont(made));

    CFont font(Describe("DejaVu Sans", 10));
    // Detach passes ownership to the caller. The font then reports no handle, and does not build a
    // new one until its description changes.
    const Platform::GdiHandle detached = font.Detach();
    ASSERT_TRUE(IsLiveFont(detached));
    EXPECT_EQ(font.GetHandle(), Platform::kNoGdiObject);
    const Platform::GdiHandle replacement = CreateFontFromDescription(description);
    font.SetHandle(replacement);
    EXPECT_TRUE(IsLiveFont(detached));
    // Setting no handle deletes the owned one and empties the face.
    font.SetHandle(Platform::kNoGdiObject);
    EXPECT_FALSE(IsLiveFont(replacement));
    EXPECT_STREQ(font.GetDescription().GetFace(), "");
    // The test owns the detached handle, so it must delete it; success also shows that the font
    // had left it alone.
    EXPECT_TRUE(Platform::DeleteObject(detached));
    // A change of the description makes a handle again.
    font.GetDescription().SetFace("DejaVu Sans");
    EXPECT_TRUE(IsLiveFont(font.GetHandle()));
}

TEST_F(FontsTest, EqualDescriptionsShareOneHandleUntilTheLast)
{
    // Declared before the shared fonts so that it is destroyed after them, as they give their
    // entries back to it on destruction.
    CFontManager manager;
    Platform::GdiHandle shared = Platform::kNoGdiObject;
    {
        CSharedFont a(&manager, Describe("DejaVu Sans", 12));
        CSharedFont b(&manager, Describe("DejaVu Sans", 12));
        shared = a.GetHandle();
        EXPECT_TRUE(IsLiveFont(shared));
        EXPECT_EQ(b.GetHandle(), shared);
        EXPECT_EQ(manager.GetEntryCount(), 1);
    }
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_FALSE(IsLiveFont(shared));
}

TEST_F(FontsTest, FacesDifferingInCaseAreTwoEntries)
{
    CFontManager manager;
    CSharedFont upper(&manager, Describe("Arial", 12));
    CSharedFont lower(&manager, Describe("arial", 12));
    EXPECT_NE(upper.GetHandle(), lower.GetHandle());
    EXPECT_EQ(manager.GetEntryCount(), 2);
    // The hash covers the face only.
    EXPECT_EQ(Describe("Arial", 12).Hash(), Describe("Arial", 30).Hash());
}

TEST_F(FontsTest, ChangedSharedFontReleasesTheOldRecordOnlyWhenLast)
{
    CFontManager manager;
    CSharedFont changing(&manager, Describe("DejaVu Sans", 12));
    // Held by pointer so that it can be destroyed in the middle of the test, before the other
    // font.
    auto keeping = std::make_unique<CSharedFont>(&manager, Describe("DejaVu Sans", 12));
    const Platform::GdiHandle old = changing.GetHandle();
    EXPECT_EQ(keeping->GetHandle(), old);

    changing.GetDescription().SetSize(16, kFontSizeCharacterHeight);
    const Platform::GdiHandle renewed = changing.GetHandle();
    EXPECT_NE(renewed, old);
    // The other font still uses size 12, so the old handle survives beside the new one for size
    // 16, which makes two entries.
    EXPECT_TRUE(IsLiveFont(old));
    EXPECT_EQ(manager.GetEntryCount(), 2);

    keeping.reset();
    // This holds only if the changed font gave up its share of the old record; otherwise the entry
    // would still have a user.
    EXPECT_FALSE(IsLiveFont(old));
    EXPECT_EQ(manager.GetEntryCount(), 1);
    // Releasing what the manager never held does nothing.
    manager.Release(Describe("None", 1));
    EXPECT_EQ(manager.GetEntryCount(), 1);
}

TEST_F(FontsTest, DefaultFontIsTheMessageFontBuiltOnce)
{
    IFont& font = GetDefaultFont();
    // Repeated calls return the same object, and the description function refers to that font's
    // own description, not a copy.
    EXPECT_EQ(&GetDefaultFont(), &font);
    EXPECT_EQ(&GetDefaultFontDescription(), &font.GetDescription());
    EXPECT_STREQ(font.GetDescription().GetFace(), "DejaVu Sans");
    EXPECT_EQ(font.GetDescription().GetSize(), 12);
    EXPECT_EQ(font.GetDescription().GetSizeMode(), kFontSizeCharacterHeight);
    const Platform::GdiHandle handle = font.GetHandle();
    EXPECT_TRUE(IsLiveFont(handle));
    EXPECT_EQ(GetDefaultFont().GetHandle(), handle);
}

} // namespace
} // namespace Mirren::Graphics
