// The text drawer: fitting a text to its box, placing it aligned and turned, its automatic size,
// opacity and its answers to text and property changes, and its pixels in reference pictures
// (DejaVu under the test font configuration).
#include "Mirren/Graphics/TextDrawer.h"

#include "GraphicsListener.h"
#include "GraphicsTestSupport.h"
#include "RecordingDrawSurface.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/Graphics/TextMeasure.h"
#include "Platform/Headless/Desktop.h"
#include "tests/Support/TestFonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

using Core::C2DRectangle;
using Core::C2DSize;
using Core::CColor;
using Testing::CGraphicsListener;
using Testing::CImageTarget;
using Testing::CRecordingDrawSurface;
using CTextValue = Core::TValue<const char*, Core::CEventProvider, Core::StringEqualFunctor>;
using TextFormat = CTextDrawer::TextFormat;

// A recording surface whose text has a width chosen per byte, so that fitting can be followed
// exactly: 'b' is 0.3 wide, 'c' 0.4, '.' 3, the continuation bytes of UTF-8 characters 0, every
// other byte 10. Texts are 12 high with the top 10 above the pen. Written texts and translations
// are kept.
class CTextSurface : public CRecordingDrawSurface
{
public:
    std::vector<std::string> written;
    std::vector<Geometry::XYCoordinates> translations;
    Geometry::XYCoordinates lastMove;
    // When set, every text measures so.
    std::optional<Geometry::Rectangle<double>> fixedExtents;

    [[nodiscard]] Geometry::Rectangle<double> GetTextExtents(const char* text,
                                                             TextExtentMode mode) override
    {
        static_cast<void>(CRecordingDrawSurface::GetTextExtents(text, mode));
        if (fixedExtents)
            return *fixedExtents;
        return {{1.0, -10.0}, {Width(text), 12.0}};
    }
    void WriteText(const char* text) override
    {
        CRecordingDrawSurface::WriteText(text);
        written.emplace_back(text);
    }
    void Translate(double x, double y) override
    {
        CRecordingDrawSurface::Translate(x, y);
        translations.push_back({x, y});
    }
    void MoveTo(double x, double y) override
    {
        CRecordingDrawSurface::MoveTo(x, y);
        lastMove = {x, y};
    }

private:
    static double Width(const char* text)
    {
        double width = 0.0;
        for (const char* byte = text; *byte != '\0'; ++byte)
        {
            const unsigned char c = static_cast<unsigned char>(*byte);
            if ((c & 0xC0) == 0x80)
                continue;
            width += c == 'b' ? 0.3 : c == 'c' ? 0.4 : c == '.' ? 3.0 : 10.0;
        }
        return width;
    }
};

class TextDrawerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    }
};

CFont DejaVuFont(int size)
{
    CFontDescription description;
    description.SetFace("DejaVu Sans");
    description.SetSize(size, kFontSizeCharacterHeight);
    return CFont(description);
}

TEST_F(TextDrawerTest, FittingShortensTheTextToTheBox)
{
    const struct
    {
        const char* name;
        int mode;
        int boxWidth;
        const char* text;
        const char* written;
    } kCases[] = {
        // 100.3 wide: the first test rounds up (101 > 100), so it is cut.
        {"a fraction too wide", CTextDrawer::kFitCut, 100, "aaaaaaaaaab", "aaaaaaaaaa"},
        // 100.7, then 100.4, which the later tests round to 100: it fits.
        {"later tests round", CTextDrawer::kFitCut, 100, "aaaaaaaaaacb", "aaaaaaaaaac"},
        {"fits exactly", CTextDrawer::kFitCut, 100, "aaaaaaaaaa", "aaaaaaaaaa"},
        // The longest prefix that fits with the ellipsis: 40 + 9 <= 50.
        {"ellipsis", CTextDrawer::kFitEllipsis, 50, "aaaaaaaaaa", "aaaa..."},
        {"ellipsis alone", CTextDrawer::kFitEllipsis, 12, "aa", "..."},
        {"ellipsis not needed", CTextDrawer::kFitEllipsis, 20, "aa", "aa"},
        // The label is shortened by one character more at each try: vowels go from the end
        // until 70 is reached, then other lower-case letters, the first one of a word never.
        {"abbreviation", CTextDrawer::kFitAbbreviate, 70, "Amplitude", "Amplitd"},
        {"abbreviation keeps the last letter", CTextDrawer::kFitAbbreviate, 30, "Amplitude",
         "Amd"},
        // Spaces go first, then the vowels of each word from the first word on.
        {"abbreviation of words", CTextDrawer::kFitAbbreviate, 80, "Low Cut Freq", "LwCtFreq"},
        // Whole characters are cut: two bytes at a time here.
        {"multi-byte", CTextDrawer::kFitCut, 100, "aaaaaaaaa\xC3\xA9\xC3\xA9", "aaaaaaaaa\xC3\xA9"},
        {"multi-byte ellipsis", CTextDrawer::kFitEllipsis, 20, "\xC3\xA9\xE2\x82\xAC\xC3\xA9",
         "\xC3\xA9..."},
        {"no fitting", CTextDrawer::kFitNone, 10, "aaaaaaaaaab", "aaaaaaaaaab"},
        {"unknown mode", 7, 10, "aaaaaaaaaab", "aaaaaaaaaab"},
        {"empty box", CTextDrawer::kFitCut, 0, "aa", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CTextValue value;
        value.SetValue(c.text);
        CTextDrawer drawer(&value, false);
        drawer.SetSize({c.boxWidth, 20});
        drawer.SetFitText(c.mode);
        CTextSurface surface;
        drawer.Draw(surface);
        EXPECT_THAT(surface.written, ::testing::ElementsAre(c.written));
        // The drawer tells whether it shortened the text, until its next drawing.
        EXPECT_EQ(drawer.IsTextShortened(), std::string(c.written) != c.text);
    }
}

TEST_F(TextDrawerTest, CaseTransformationOfTheShownText)
{
    const struct
    {
        int transform;
        const char* written;
    } kCases[] = {
        {CTextDrawer::kTransformNone, "Mix \xC3\x84ra"},
        {CTextDrawer::kTransformLower, "mix \xC3\xA4ra"},
        {CTextDrawer::kTransformUpper, "MIX \xC3\x84RA"},
        // Modes it does not know change nothing.
        {5, "Mix \xC3\x84ra"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.transform);
        CTextValue value;
        value.SetValue("Mix \xC3\x84ra");
        CTextDrawer drawer(&value, false);
        drawer.SetSize({200, 20});
        drawer.SetTextTransform(c.transform);
        CTextSurface surface;
        drawer.Draw(surface);
        EXPECT_THAT(surface.written, ::testing::ElementsAre(c.written));
    }
}

TEST_F(TextDrawerTest, AlignmentPlacesTheTypographicBox)
{
    // Extents (1, -10) 30 x 12 in a 100 x 50 box; the pen goes to (dx - 1, dy + 10).
    const struct
    {
        int vAlign;
        int hAlign;
        double x;
        double y;
    } kCases[] = {
        {0, 0, -1, 10},
        {0, 1, 34, 10},
        {0, 2, 69, 10},
        {1, 0, -1, 29},
        {1, 1, 34, 29},
        {1, 2, 69, 29},
        {2, 0, -1, 48},
        {2, 1, 34, 48},
        {2, 2, 69, 48},
        // Other values centre vertically and align left.
        {9, 9, -1, 29},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << "v " << c.vAlign << " h " << c.hAlign);
        CTextSurface surface;
        TextFormat format;
        format.vAlign = c.vAlign;
        format.hAlign = c.hAlign;
        DrawTextInRect(surface, "aaa", C2DRectangle(0, 0, 100, 50), format, nullptr);
        EXPECT_EQ(surface.lastMove.x, c.x);
        EXPECT_EQ(surface.lastMove.y, c.y);
        EXPECT_THAT(surface.written, ::testing::ElementsAre("aaa"));
        EXPECT_EQ(surface.calls.front(), "SaveState");
        EXPECT_EQ(surface.calls.back(), "RestoreState");
    }
}

TEST_F(TextDrawerTest, RotatedTextsStartAtTheCornerOfTheirQuadrant)
{
    // A 100 x 50 rectangle at (5, 7); the text aligned right and bottom, so that the pen shows
    // the box (w, h) the turned text gets: (w - 31, h - 2).
    const double kDegenerateHeight = 12.0;
    const double kDiagonalWidth = 50.0 / std::cos(std::numbers::pi / 4) - kDegenerateHeight;
    const struct
    {
        double angle;
        Geometry::XYCoordinates corner;
        Geometry::XYCoordinates box;
    } kCases[] = {
        // Upwards from the bottom-left corner.
        {90, {0, 50}, {50, 100}},
        {180, {100, 50}, {100, 50}},
        {270, {100, 0}, {50, 100}},
        {-90, {100, 0}, {50, 100}},
        // The box's height is the text's, its width what the rest of the height leaves.
        {45, {0, kDiagonalWidth * std::sin(std::numbers::pi / 4)}, {kDiagonalWidth, 12}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.angle);
        CTextSurface surface;
        TextFormat format;
        format.vAlign = 2;
        format.hAlign = 2;
        format.angle = c.angle;
        DrawTextInRect(surface, "aaa", C2DRectangle(5, 7, 100, 50), format, nullptr);
        ASSERT_EQ(surface.translations.size(), 2u);
        EXPECT_EQ(surface.translations[0].x, 5.0);
        EXPECT_EQ(surface.translations[0].y, 7.0);
        EXPECT_NEAR(surface.translations[1].x, c.corner.x, 1e-9);
        EXPECT_NEAR(surface.translations[1].y, c.corner.y, 1e-9);
        EXPECT_THAT(surface.calls,
                    ::testing::Contains("Rotate(" + std::to_string(int(-c.angle)) + ")"));
        EXPECT_NEAR(surface.lastMove.x, c.box.x - 31.0, 1e-9);
        EXPECT_NEAR(surface.lastMove.y, c.box.y - 2.0, 1e-9);
    }
}

TEST_F(TextDrawerTest, AutomaticSizeIsTheTurnedBoxOfTheExtentsWithItsMargin)
{
    CTextValue value;
    value.SetValue("Level");
    CTextDrawer drawer(&value, false);
    // The drawer's own font measures on the given surface, filling the cache.
    CTextSurface surface;
    surface.fixedExtents = Geometry::Rectangle<double>{{0.0, -11.0}, {57.4, 14.8}};
    EXPECT_EQ(drawer.Measure(&surface), C2DSize(60, 18));
    EXPECT_EQ(drawer.GetSize(), C2DSize(0, 0));
    // The cached extents serve the automatic size from now on.
    drawer.SetHVFlagsBoth(true);
    EXPECT_EQ(drawer.GetSize(), C2DSize(60, 18));
    TextFormat format;
    format.angle = 90.0;
    drawer.SetTextFormat(format);
    EXPECT_EQ(drawer.GetSize(), C2DSize(18, 60));
    // Only the height follows: the width stays as set.
    drawer.SetHVFlags(false, true);
    drawer.SetSize({5, 5});
    drawer.SetTextFormat(TextFormat());
    EXPECT_EQ(drawer.GetSize(), C2DSize(5, 18));
}

TEST_F(TextDrawerTest, OpacityOnlyWithoutBackground)
{
    const struct
    {
        bool noBackground;
        bool accepted;
        std::vector<std::string> colours;
    } kCases[] = {
        // The background stays opaque, and so does the text.
        {false, false, {"SetRGB(0, 0, 1)", "Paint", "SetRGB(1, 0, 0)"}},
        {true, true, {"SetRGBA(1, 0, 0, 0.5)"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.noBackground);
        CTextValue value;
        value.SetValue("a");
        CTextDrawer drawer(&value, false);
        drawer.SetRenderFlag(c.noBackground);
        drawer.SetBackgroundColor(CColor(0, 0, 255));
        drawer.SetTextColor(CColor(255, 0, 0));
        EXPECT_EQ(drawer.SetOpacity(0.5), c.accepted);
        EXPECT_EQ(drawer.IsTransparent(), c.noBackground);
        CTextSurface surface;
        drawer.Draw(surface);
        std::vector<std::string> colours;
        for (const std::string& call : surface.calls)
            if (call.starts_with("SetRGB") || call == "Paint")
                colours.push_back(call);
        EXPECT_EQ(colours, c.colours);
    }
}

TEST_F(TextDrawerTest, TextChangesRedrawAndResizeButUpperCaseWaitsForTheNextChange)
{
    const CFont font = DejaVuFont(14);
    CTextValue value;
    value.SetValue("level");
    CTextDrawer drawer(&value, true);
    drawer.SetFont(font);
    const C2DSize first = drawer.GetSize();
    const Geometry::Rectangle<double> measured = MeasureText("level", &font, nullptr, 1.0);
    EXPECT_EQ(first, GetRotatedTextBoxSize(measured.size.x, measured.size.y, 0.0));
    CGraphicsListener listener(drawer);

    value.SetValue("level meter");
    EXPECT_EQ(listener.redraws.size(), 1u);
    EXPECT_EQ(listener.sizeNotifications, 1);
    EXPECT_GT(drawer.GetSize().width, first.width);
    const C2DSize lower = drawer.GetSize();

    drawer.SetTextTransform(CTextDrawer::kTransformUpper);
    EXPECT_EQ(listener.redraws.size(), 2u);
    EXPECT_EQ(drawer.GetSize(), lower);
    // The same format again still redraws and updates the size, now of "LEVEL METER".
    drawer.SetTextFormat(drawer.GetTextFormat());
    EXPECT_EQ(listener.redraws.size(), 3u);
    EXPECT_GT(drawer.GetSize().width, lower.width);

    // Unchanged values do nothing.
    drawer.SetTextTransform(CTextDrawer::kTransformUpper);
    drawer.SetFitText(CTextDrawer::kFitNone);
    drawer.SetTextColor(CColor(0, 0, 0, 9));
    drawer.SetScaleFactor(1.0);
    EXPECT_EQ(listener.redraws.size(), 3u);
}

TEST_F(TextDrawerTest, UnchangedTextIsDrawnWithoutMeasuringAgain)
{
    CTextValue value;
    value.SetValue("aaa");
    CTextDrawer drawer(&value, false);
    drawer.SetSize({100, 20});
    CTextSurface first;
    drawer.Draw(first);
    CTextSurface second;
    drawer.Draw(second);
    const auto isMeasure = [](const std::string& call)
    { return call.starts_with("GetTextExtents"); };
    EXPECT_EQ(std::count_if(first.calls.begin(), first.calls.end(), isMeasure), 1);
    EXPECT_EQ(std::count_if(second.calls.begin(), second.calls.end(), isMeasure), 0);
}

// Each drawer in its own cell of the picture, translated and clipped to it as its owner does, so
// that its background fills the cell only.
void DrawInCell(CImageTarget& target, CTextDrawer& drawer, const C2DRectangle& cell)
{
    target.surface->SaveState();
    target.surface->GetTransform().Translate(cell.x, cell.y);
    target.surface->GetPath().Clear();
    target.surface->GetPath().Rectangle(0.0, 0.0, cell.width, cell.height);
    target.surface->ClipWithPath();
    target.surface->GetPath().Clear();
    drawer.SetSize({cell.width, cell.height});
    drawer.Draw(*target.surface);
    target.surface->RestoreState();
}

TEST_F(TextDrawerTest, AlignedTextsMatchTheirReference)
{
    const CFont font = DejaVuFont(11);
    CImageTarget target(192, 96);
    CTextValue value;
    value.SetValue("Mix");
    for (int v = 0; v < 3; ++v)
    {
        for (int h = 0; h < 3; ++h)
        {
            CTextDrawer drawer(&value, false);
            drawer.SetFont(font);
            drawer.SetBackgroundColor(CColor(static_cast<uint8_t>(200 + 20 * h), 230, 200));
            TextFormat format;
            format.vAlign = v;
            format.hAlign = h;
            drawer.SetTextFormat(format);
            DrawInCell(target, drawer, C2DRectangle(h * 64, v * 32, 63, 31));
        }
    }
    EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, "graphics/text-aligned.png"));
}

TEST_F(TextDrawerTest, RotatedTextsMatchTheirReference)
{
    const CFont font = DejaVuFont(11);
    CImageTarget target(200, 80);
    CTextValue value;
    value.SetValue("Gain");
    const double kAngles[] = {0.0, 90.0, 45.0, 180.0, 270.0};
    for (int i = 0; i < 5; ++i)
    {
        CTextDrawer drawer(&value, false);
        drawer.SetFont(font);
        drawer.SetBackgroundColor(CColor(220, 220, 240));
        TextFormat format;
        format.angle = kAngles[i];
        format.vAlign = 0;
        format.hAlign = 0;
        drawer.SetTextFormat(format);
        DrawInCell(target, drawer, C2DRectangle(i * 40, 0, 39, 80));
    }
    EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, "graphics/text-rotated.png"));
}

TEST_F(TextDrawerTest, FittedTextsMatchTheirReference)
{
    const CFont font = DejaVuFont(11);
    CImageTarget target(96, 80);
    const struct
    {
        const char* text;
        int mode;
    } kRows[] = {
        {"Frequency band", CTextDrawer::kFitCut},
        {"Frequency band", CTextDrawer::kFitEllipsis},
        {"Frequency band", CTextDrawer::kFitAbbreviate},
        // Cut between whole characters of two and three bytes.
        {"\xC3\x9C"
         "berblendung \xE2\x82\xAC\xE2\x82\xAC",
         CTextDrawer::kFitCut},
        {"\xC3\x9C"
         "berblendung \xE2\x82\xAC\xE2\x82\xAC",
         CTextDrawer::kFitEllipsis},
    };
    for (int i = 0; i < 5; ++i)
    {
        CTextValue value;
        value.SetValue(kRows[i].text);
        CTextDrawer drawer(&value, false);
        drawer.SetFont(font);
        drawer.SetBackgroundColor(CColor(240, 230, 200));
        drawer.SetFitText(kRows[i].mode);
        TextFormat format;
        format.hAlign = 0;
        drawer.SetTextFormat(format);
        DrawInCell(target, drawer, C2DRectangle(0, i * 16, 60, 15));
    }
    EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, "graphics/text-fitted.png"));
}

} // namespace
} // namespace Mirren::Graphics
