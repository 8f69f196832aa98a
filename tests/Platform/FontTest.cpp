// Fonts: descriptions round trip, metrics of DejaVu Sans at a few heights, the system message
// font, DrawText measuring and drawing, and a private font file added and taken away again.
#include "Platform/Font.h"

#include "Platform/Brush.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Text.h"
#include "tests/Platform/GdiTestSupport.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace
{

using namespace Platform;
using Platform::Testing::CMemoryDc;
using Platform::Testing::MakeDib;

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

CLogFont FontDescribe(const char* face, int height, int weight = FontWeight::Normal)
{
    CLogFont description;
    description.height = height;
    description.weight = weight;
    std::strncpy(description.faceName, face, kFaceNameBytes - 1);
    return description;
}

class CFontTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Corvex::Testing::UseTestFonts()); }

    // The width DrawText measures for the text in the font.
    static int MeasureWidth(GdiHandle font, const char* text)
    {
        const DcHandle dc = CreateCompatibleDC(kNoDc);
        const GdiHandle previous = SelectObject(dc, font);
        CRect rect{0, 0, 1000, 1000};
        DrawText(dc, text, -1, rect, Dt::CalcRect | Dt::SingleLine);
        SelectObject(dc, previous);
        DeleteDC(dc);
        return rect.GetWidth();
    }
};

TEST_F(CFontTest, DescriptionRoundTrips)
{
    CLogFont description = FontDescribe("", -12);
    // Forty characters: the face keeps 31 of them.
    std::memset(description.faceName, 'x', sizeof(description.faceName));
    description.weight = FontWeight::Bold;
    description.italic = 1;
    description.underline = 1;
    description.strikeOut = 1;
    description.quality = FontQuality::ClearType;
    const GdiHandle font = CreateFontIndirect(description);
    CLogFont back;
    ASSERT_EQ(GetObject(font, sizeof(back), &back), static_cast<int>(sizeof(back)));
    EXPECT_EQ(std::string(back.faceName), std::string(31, 'x'));
    EXPECT_EQ(back.height, -12);
    EXPECT_EQ(back.weight, FontWeight::Bold);
    EXPECT_EQ(back.italic, 1);
    EXPECT_EQ(back.underline, 1);
    EXPECT_EQ(back.strikeOut, 1);
    EXPECT_EQ(back.quality, FontQuality::ClearType);
    EXPECT_EQ(GetObjectType(font), ObjectType::Font);
    DeleteObject(font);
    // A cell height keeps its sign.
    const GdiHandle cell = CreateFontIndirect(FontDescribe("DejaVu Sans", 20));
    ASSERT_NE(GetObject(cell, sizeof(back), &back), 0);
    EXPECT_EQ(back.height, 20);
    EXPECT_EQ(GetObject(cell, 4, &back), 0);
    DeleteObject(cell);
}

TEST_F(CFontTest, MetricsOfDejaVuSans)
{
    // DejaVu Sans: ascent 1901 and descent 483 of 2048 units to the em, rounded to pixels;
    // a positive height is the cell, shared out by ascent and descent.
    const struct
    {
        int height;
        int ascent;
        int descent;
        int cell;
        int internalLeading;
    } kCases[] = {
        {-12, 11, 3, 14, 2},
        {-16, 15, 4, 19, 3},
        {-24, 22, 6, 28, 4},
        {20, 16, 4, 20, 3},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.height);
        const GdiHandle font = CreateFontIndirect(FontDescribe("DejaVu Sans", c.height));
        const DcHandle dc = CreateCompatibleDC(kNoDc);
        const GdiHandle previous = SelectObject(dc, font);
        CTextMetrics metrics;
        ASSERT_TRUE(GetTextMetrics(dc, metrics));
        EXPECT_EQ(metrics.ascent, c.ascent);
        EXPECT_EQ(metrics.descent, c.descent);
        EXPECT_EQ(metrics.height, c.cell);
        EXPECT_EQ(metrics.internalLeading, c.internalLeading);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(font);
    }
}

TEST_F(CFontTest, SystemMessageFont)
{
    CNonClientMetrics metrics;
    ASSERT_TRUE(SystemParametersInfo(Spi::GetNonClientMetrics, sizeof(metrics), &metrics, 0));
    EXPECT_STREQ(metrics.messageFont.faceName, "DejaVu Sans");
    EXPECT_EQ(metrics.messageFont.height, -12);
    metrics.size = 8;
    EXPECT_FALSE(SystemParametersInfo(Spi::GetNonClientMetrics, 0, &metrics, 0));
    // A new context has the message font selected.
    const DcHandle dc = CreateCompatibleDC(kNoDc);
    CLogFont selected;
    GetObject(GetCurrentObject(dc, ObjectType::Font), sizeof(selected), &selected);
    EXPECT_STREQ(selected.faceName, "DejaVu Sans");
    EXPECT_EQ(selected.height, -12);
    DeleteDC(dc);
}

TEST_F(CFontTest, DrawTextMeasuresAndDrawsLines)
{
    const GdiHandle font = CreateFontIndirect(FontDescribe("DejaVu Sans", -12));
    const int spaceWord = MeasureWidth(font, "alpha beta");
    const auto dib = MakeDib(200, 60, 32, true);
    const CMemoryDc memory(dib.handle);
    const DcHandle dc = memory.Get();
    const GdiHandle previous = SelectObject(dc, font);
    CTextMetrics metrics;
    GetTextMetrics(dc, metrics);

    // Narrower than both words: two lines, as wide as the wider word.
    CRect rect{5, 5, 5 + spaceWord - 1, 5};
    const int height = DrawText(dc, "alpha beta", -1, rect, Dt::CalcRect | Dt::WordBreak);
    EXPECT_EQ(height, 2 * metrics.height);
    EXPECT_EQ(rect.bottom, 5 + 2 * metrics.height);
    EXPECT_LT(rect.GetWidth(), spaceWord);
    EXPECT_EQ(rect.GetWidth(), std::max(MeasureWidth(font, "alpha"), MeasureWidth(font, "beta")));
    // Wide enough: one line.
    rect = {0, 0, spaceWord, 0};
    EXPECT_EQ(DrawText(dc, "alpha beta", -1, rect, Dt::CalcRect | Dt::WordBreak),
        metrics.height);
    EXPECT_EQ(rect.GetWidth(), spaceWord);
    // A word wider than the rectangle widens it.
    rect = {0, 0, 10, 0};
    DrawText(dc, "alphabet", -1, rect, Dt::CalcRect | Dt::WordBreak);
    EXPECT_EQ(rect.GetWidth(), MeasureWidth(font, "alphabet"));

    // Drawing: black text on white, transparent, inside its rectangle only.
    const GdiHandle white = CreateSolidBrush(MakeRgb(255, 255, 255));
    FillRect(dc, {0, 0, 200, 60}, static_cast<std::uintptr_t>(white));
    DeleteObject(white);
    SetBkMode(dc, BackgroundMode::Transparent);
    rect = {10, 10, 110, 40};
    DrawText(dc, "alpha beta", -1, rect, Dt::WordBreak | Dt::NoPrefix);
    int inked = 0;
    int outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const bool isInk = GetPixel(dc, x, y) != MakeRgb(255, 255, 255);
            const bool isInside = x >= 10 && x < 110 && y >= 10 && y < 40;
            inked += isInk && isInside ? 1 : 0;
            outside += isInk && !isInside ? 1 : 0;
        }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(outside, 0);
    SelectObject(dc, previous);
    DeleteObject(font);
}

TEST_F(CFontTest, PrivateFontFileIsAddedThenFallsBack)
{
    // DejaVu Sans Mono is left out of the test configuration; a copy of its files is added.
    namespace fs = std::filesystem;
    // A folder of this run's own under the temporary folder, so that no run writes where it was
    // started or meets another run's files.
    const fs::path folder =
        fs::path(testing::TempDir()) / ("private-fonts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path regular = folder / "PrivateMono.ttf";
    const fs::path bold = folder / "PrivateMonoBold.ttf";
    fs::copy_file(fs::path(kDejaVuFolder) / "DejaVuSansMono.ttf", regular,
        fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(kDejaVuFolder) / "DejaVuSansMono-Bold.ttf", bold,
        fs::copy_options::overwrite_existing);
    const GdiHandle mono = CreateFontIndirect(FontDescribe("DejaVu Sans Mono", -12));
    const GdiHandle sans = CreateFontIndirect(FontDescribe("DejaVu Sans", -12));
    // Every glyph of a monospaced face is as wide as 'M'; in DejaVu Sans 'i' is far narrower.
    const int fallbackWidth = MeasureWidth(sans, "iiiiiiii");
    ASSERT_EQ(MeasureWidth(mono, "iiiiiiii"), fallbackWidth);

    ASSERT_EQ(AddFontResourceEx(regular.c_str(), FontResource::Private, nullptr), 1);
    ASSERT_EQ(AddFontResourceEx(bold.c_str(), FontResource::Private, nullptr), 1);
    const int monoWidth = MeasureWidth(mono, "iiiiiiii");
    EXPECT_GT(monoWidth, 2 * fallbackWidth);
    EXPECT_EQ(monoWidth, MeasureWidth(mono, "MMMMMMMM"));

    // Taking the bold file away keeps the regular one.
    EXPECT_TRUE(RemoveFontResourceEx(bold.c_str(), FontResource::Private, nullptr));
    EXPECT_EQ(MeasureWidth(mono, "iiiiiiii"), monoWidth);
    // A file added by two users stays until both have taken it back.
    ASSERT_EQ(AddFontResourceEx(regular.c_str(), FontResource::Private, nullptr), 1);
    EXPECT_TRUE(RemoveFontResourceEx(regular.c_str(), FontResource::Private, nullptr));
    EXPECT_EQ(MeasureWidth(mono, "iiiiiiii"), monoWidth);
    EXPECT_TRUE(RemoveFontResourceEx(regular.c_str(), FontResource::Private, nullptr));
    EXPECT_EQ(MeasureWidth(mono, "iiiiiiii"), fallbackWidth);
    EXPECT_FALSE(RemoveFontResourceEx(regular.c_str(), FontResource::Private, nullptr));
    EXPECT_EQ(AddFontResourceEx((folder / "missing.ttf").c_str(), FontResource::Private, nullptr),
        0);
    DeleteObject(mono);
    DeleteObject(sans);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
