// Text shaped where the drawing layer draws it: an Arabic word drawn with its letters joined (the
// glyphs of their initial, medial and final forms and the lam-alef ligature, placed right to
// left), not in the isolated forms a character-by-character mapping gives; Latin text keeps the
// glyphs and advances it always had; the caret offsets of a text follow its shaped widths.
#include "Platform/FontFallback.h"
#include "Platform/TextShaping.h"

#include "Platform/Font.h"
#include "Platform/GdiFlags.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

namespace TextShapingTestLocal
{

using namespace Platform;

constexpr double kFontSize = 24.0;

class CTextShapingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 300, 60);
        context = cairo_create(surface);
        CLogFont description;
        description.height = -static_cast<int>(kFontSize);
        description.weight = FontWeight::Normal;
        std::strncpy(description.faceName, "DejaVu Sans", kFaceNameBytes - 1);
        font = CreateFontIndirect(description);
        ASSERT_TRUE(SelectFontIntoCairo(font, context));
    }

    void TearDown() override
    {
        cairo_destroy(context);
        cairo_surface_destroy(surface);
    }

    // The glyphs a character-by-character mapping gives: each letter in its isolated form.
    std::vector<unsigned long> MapCharacters(const std::string& text) const
    {
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        EXPECT_EQ(cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(context), 0.0, 0.0,
                                                   text.c_str(), static_cast<int>(text.size()),
                                                   &glyphs, &count, nullptr, nullptr, nullptr),
                  CAIRO_STATUS_SUCCESS);
        std::vector<unsigned long> indices;
        for (int at = 0; at < count; ++at)
            indices.push_back(glyphs[at].index);
        cairo_glyph_free(glyphs);
        return indices;
    }

    // The pixels of the text drawn by draw at the left of a cleared surface.
    template<typename TDraw>
    std::vector<unsigned char> Render(const TDraw& draw)
    {
        cairo_save(context);
        cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
        cairo_paint(context);
        cairo_restore(context);
        cairo_move_to(context, 20.0, 40.0);
        draw();
        cairo_surface_flush(surface);
        const unsigned char* const data = cairo_image_surface_get_data(surface);
        return std::vector<unsigned char>(
            data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface));
    }

    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    GdiHandle font = kNoGdiObject;
};

TEST_F(CTextShapingTest, AnArabicWordIsDrawnJoinedRightToLeft)
{
    // "بيت" (house): beh, yeh, teh, which join as initial, medial and final forms.
    const std::string word = "\xD8\xA8\xD9\x8A\xD8\xAA";
    const std::vector<unsigned long> isolated = MapCharacters(word);
    ASSERT_EQ(isolated.size(), 3u);
    CShapedText shaped;
    ASSERT_TRUE(ShapeText(context, word, shaped));
    ASSERT_EQ(shaped.glyphs.size(), 3u);
    // Drawn right to left: the last letter first, at the left.
    EXPECT_EQ(shaped.clusters, (std::vector<std::size_t>{4, 2, 0}));
    for (std::size_t at = 0; at < 3; ++at)
    {
        SCOPED_TRACE(at);
        const unsigned long joined = shaped.glyphs[2 - at].index;
        EXPECT_NE(joined, isolated[at]) << "the letter kept its isolated form";
        EXPECT_NE(joined, 0u);
    }
    EXPECT_LT(shaped.glyphs[0].x, shaped.glyphs[1].x);
    EXPECT_LT(shaped.glyphs[1].x, shaped.glyphs[2].x);

    // Lam and alef become one glyph.
    ASSERT_TRUE(ShapeText(context, "\xD9\x84\xD8\xA7", shaped));
    EXPECT_EQ(shaped.glyphs.size(), 1u);

    // What ShowText draws is not the unjoined letters cairo's own text call draws.
    const std::vector<unsigned char> drawn = Render([&] { ShowText(context, word); });
    const std::vector<unsigned char> unjoined =
        Render([&] { cairo_show_text(context, word.c_str()); });
    EXPECT_NE(drawn, unjoined) << "the word is drawn in unjoined forms";
    EXPECT_NE(drawn, Render([] {})) << "nothing was drawn";
}

TEST_F(CTextShapingTest, LatinTextKeepsItsGlyphsAndAdvances)
{
    for (const std::string text : {"office fifty AV Wa", "Bühne 42, \"To\" ffi"})
    {
        SCOPED_TRACE(text);
        CShapedText shaped;
        ASSERT_TRUE(ShapeText(context, text, shaped));
        std::vector<unsigned long> indices;
        for (const cairo_glyph_t& glyph : shaped.glyphs)
            indices.push_back(glyph.index);
        EXPECT_EQ(indices, MapCharacters(text)) << "no ligatures";
        cairo_text_extents_t plain{};
        cairo_text_extents(context, text.c_str(), &plain);
        EXPECT_NEAR(shaped.advance, plain.x_advance, 1e-6) << "no kerning";
        // ShowText draws what cairo's own text call draws.
        EXPECT_EQ(Render([&] { ShowText(context, text); }),
                  Render([&] { cairo_show_text(context, text.c_str()); }));
    }
}

TEST_F(CTextShapingTest, CaretOffsetsFollowTheShapedWidths)
{
    const std::string text = "ab \xD8\xA8\xD9\x8A\xD8\xAA 7";
    const std::vector<double> offsets = GetCaretOffsets(context, text);
    ASSERT_EQ(offsets.size(), text.size() + 1);
    cairo_text_extents_t whole{};
    GetTextExtents(context, text, whole);
    EXPECT_NEAR(offsets.back(), whole.x_advance, 1e-6);
    cairo_text_extents_t prefix{};
    GetTextExtents(context, "ab ", prefix);
    EXPECT_NEAR(offsets[3], prefix.x_advance, 1e-6);
    for (std::size_t at = 1; at < offsets.size(); ++at)
        EXPECT_GE(offsets[at], offsets[at - 1]) << at;
    // The second byte of a character stands where the character ends.
    EXPECT_DOUBLE_EQ(offsets[4], offsets[5]);
    EXPECT_GT(offsets[5], offsets[3]);
}

} // namespace TextShapingTestLocal
