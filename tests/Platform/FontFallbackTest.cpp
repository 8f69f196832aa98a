// Text in a script the chosen font lacks: Chinese and Japanese characters drawn in DejaVu Sans
// come from a font of the machine that has them (its first file with every character, added for
// the test), with their ink inside their boxes, their widths measured from the face that draws
// them, and a character no font has left to the font's own.
#include "Platform/FontFallback.h"

#include "Platform/Brush.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Text.h"
#include "tests/Platform/GdiTestSupport.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using namespace Platform;
using Platform::Testing::CMemoryDc;
using Platform::Testing::MakeDib;

// Chinese and Japanese (kanji and a kana) beside Latin.
constexpr const char* kMixedText = "Bühne 東京 の 日本語";

CLogFont Describe(const char* face, int height)
{
    CLogFont description;
    description.height = height;
    description.weight = FontWeight::Normal;
    std::strncpy(description.faceName, face, kFaceNameBytes - 1);
    return description;
}

// The test fonts (DejaVu alone), with the machine's CJK font added for the test.
class CFontFallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        cjkFile = Corvex::Testing::FindMachineFont(
            Corvex::Testing::kCjkTestCharacters, std::size(Corvex::Testing::kCjkTestCharacters));
        if (cjkFile.empty())
            GTEST_SKIP() << "no font of this machine has Chinese and Japanese characters (the "
                            "set-up installs "
                         << Corvex::Testing::kCjkFontPackage << ")";
        ASSERT_GT(AddFontResourceEx(cjkFile.c_str(), FontResource::Private, nullptr), 0);
    }

    void TearDown() override
    {
        if (!cjkFile.empty())
            RemoveFontResourceEx(cjkFile.c_str(), FontResource::Private, nullptr);
    }

    // The width DrawText measures for the text in the font.
    static int MeasureWidth(DcHandle dc, const std::string& text)
    {
        CRect rect{0, 0, 2000, 100};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), rect,
                 Dt::CalcRect | Dt::SingleLine | Dt::NoPrefix);
        return rect.GetWidth();
    }

    // Where a line of the text in the font reaches after its first bytes (DrawText leaves a
    // line's trailing spaces out of its width, not out of the places of what follows them).
    static double MeasureAdvance(GdiHandle font, const std::string& text)
    {
        cairo_surface_t* const scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* const context = cairo_create(scratch);
        SelectFontIntoCairo(font, context);
        cairo_text_extents_t extents{};
        GetTextExtents(context, text, extents);
        cairo_destroy(context);
        cairo_surface_destroy(scratch);
        return extents.x_advance;
    }

    std::string cjkFile;
};

// What the musician saw as empty boxes: each character's box holds the strokes of its glyph in
// its middle, where the box of a missing glyph is empty; each is as wide as the face
// that has it makes it (one em), not as wide as a missing glyph's box.
TEST_F(CFontFallbackTest, CjkCharactersAreDrawnInkedInsideTheirBoxes)
{
    constexpr int kEm = 32;
    const GdiHandle font = CreateFontIndirect(Describe("DejaVu Sans", -kEm));
    const auto dib = MakeDib(700, 60, 32, true);
    const CMemoryDc memory(dib.handle);
    const DcHandle dc = memory.Get();
    const GdiHandle previous = SelectObject(dc, font);
    CTextMetrics metrics;
    ASSERT_TRUE(GetTextMetrics(dc, metrics));
    const GdiHandle white = CreateSolidBrush(MakeRgb(255, 255, 255));
    FillRect(dc, {0, 0, 700, 60}, static_cast<std::uintptr_t>(white));
    DeleteObject(white);
    SetBkMode(dc, BackgroundMode::Transparent);
    CRect rect{0, 0, 700, 60};
    DrawText(dc, kMixedText, -1, rect, Dt::SingleLine | Dt::NoPrefix);

    const std::string text = kMixedText;
    const char* const characters[] = {"東", "京", "の", "日", "本", "語"};
    std::size_t searched = 0;
    for (const char* character : characters)
    {
        SCOPED_TRACE(character);
        const std::size_t at = text.find(character, searched);
        ASSERT_NE(at, std::string::npos);
        searched = at + std::strlen(character);
        const auto left = static_cast<int>(MeasureAdvance(font, text.substr(0, at)));
        const auto right = static_cast<int>(MeasureAdvance(font, text.substr(0, searched)));
        EXPECT_NEAR(right - left, kEm, 1) << "not measured in a face that has the character";
        // The middle third of the box, across and down the em above the baseline: a missing
        // glyph's box is an outline around it.
        int inked = 0;
        for (int y = metrics.ascent - kEm * 2 / 3; y < metrics.ascent - kEm / 3; ++y)
            for (int x = left + (right - left) / 3; x < right - (right - left) / 3; ++x)
                inked += GetPixel(dc, x, y) != MakeRgb(255, 255, 255) ? 1 : 0;
        EXPECT_GE(inked, 12) << "the middle of the character's box is empty";
    }
    EXPECT_EQ(MeasureWidth(dc, "東京の日本語"), 6 * kEm);
    SelectObject(dc, previous);
    DeleteObject(font);
}

// The draw surface's path: a toy face asked by family, in bold. The characters come out as the
// CJK face itself draws them in that weight, pixel for pixel, and measure as it measures them.
TEST_F(CFontFallbackTest, AFaceAskedByFamilyDrawsAsTheFaceThatHasTheCharacters)
{
    FcPattern* const parsed = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(cjkFile.c_str()),
                                              0, nullptr, nullptr);
    ASSERT_NE(parsed, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(parsed, FC_FAMILY, 0, &family), FcResultMatch);
    const std::string cjkFamily = reinterpret_cast<const char*>(family);
    FcPatternDestroy(parsed);

    const auto render = [](const char* faceFamily, cairo_text_extents_t& extents)
    {
        cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 200, 60);
        cairo_t* const context = cairo_create(surface);
        cairo_select_font_face(context, faceFamily, CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(context, 30.0);
        cairo_move_to(context, 10.0, 40.0);
        ShowText(context, "東京の");
        GetTextExtents(context, "東京の", extents);
        cairo_surface_flush(surface);
        const unsigned char* const data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::string pixels(reinterpret_cast<const char*>(data), stride * 60);
        cairo_destroy(context);
        cairo_surface_destroy(surface);
        return pixels;
    };
    cairo_text_extents_t fallen{};
    cairo_text_extents_t direct{};
    const std::string drawn = render("DejaVu Sans", fallen);
    const std::string expected = render(cjkFamily.c_str(), direct);
    EXPECT_NE(drawn.find_first_not_of('\0'), std::string::npos) << "nothing was drawn";
    EXPECT_TRUE(drawn == expected) << "not drawn as " << cjkFamily << " draws it";
    EXPECT_DOUBLE_EQ(fallen.x_advance, direct.x_advance);
    EXPECT_DOUBLE_EQ(fallen.width, direct.width);
    EXPECT_DOUBLE_EQ(fallen.y_bearing, direct.y_bearing);
}

// A character no font of the machine has stays with the font's own missing-glyph box, between
// characters that are drawn, and the face of the context is the font's own after the text.
TEST_F(CFontFallbackTest, ACharacterNoFontHasKeepsTheFontsOwnBox)
{
    cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 200, 60);
    cairo_t* const context = cairo_create(surface);
    cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, 20.0);
    cairo_font_face_t* const own = cairo_get_font_face(context);
    // U+10FFFD lies in a private-use plane that no font fills.
    cairo_text_extents_t missing{};
    cairo_text_extents(context, "\xF4\x8F\xBF\xBD", &missing);
    cairo_text_extents_t alone{};
    GetTextExtents(context, "\xF4\x8F\xBF\xBD", alone);
    EXPECT_DOUBLE_EQ(alone.x_advance, missing.x_advance);
    cairo_text_extents_t a{};
    cairo_text_extents(context, "a", &a);
    cairo_text_extents_t mixed{};
    GetTextExtents(context, "a\xF4\x8F\xBF\xBD東a", mixed);
    EXPECT_NEAR(mixed.x_advance, 2 * a.x_advance + missing.x_advance + 20.0, 0.5);
    cairo_move_to(context, 5.0, 30.0);
    ShowText(context, "a\xF4\x8F\xBF\xBD東a");
    double x = 0.0;
    double y = 0.0;
    cairo_get_current_point(context, &x, &y);
    EXPECT_NEAR(x, 5.0 + mixed.x_advance, 1e-6);
    EXPECT_EQ(cairo_get_font_face(context), own);
    EXPECT_EQ(cairo_status(context), CAIRO_STATUS_SUCCESS);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

} // namespace
