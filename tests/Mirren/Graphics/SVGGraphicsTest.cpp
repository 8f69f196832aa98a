// SVG graphics: the document written from inline markup (attributes, escaping, size and viewBox),
// lazy rewriting, fitting, margins, the raster's transparency and hit tests, markup that does not
// parse, and a picture of a small document inside margins.
#include "Mirren/Graphics/SVGGraphics.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/Graphics/SVGSourceGraphics.h"

#include "GraphicsListener.h"
#include "GraphicsTestSupport.h"
#include "RecordingDrawSurface.h"

#include "Platform/Headless/Desktop.h"

#include <cstdint>
#include <string>

namespace Mirren::Graphics
{
namespace SVGGraphicsTesting
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;

// Covers the viewBox of SetSquare from edge to edge, so its raster is opaque, and white is light
// enough to count as a hit.
constexpr const char* kWhiteSquare = "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"white\"/>";

// Sets the pairs in the order given; an empty list gives a root element without attributes.
Containers::CNamedAttributes MakeAttributes(
    std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : pairs)
        attributes.SetValue(name, value);
    return attributes;
}

class SVGGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Headless::Reset(); }

    // Markup of a viewBox of 10 x 10 user units.
    static void SetSquare(CSVGSourceGraphics& graphics, const char* content)
    {
        // The attributes live only until this method returns, while the document is written later.
        // The tests therefore count on SetSource taking over what it needs during the call.
        const Containers::CNamedAttributes attributes = MakeAttributes({{"viewBox", "0 0 10 10"}});
        graphics.SetSource(content, &attributes);
    }
};

// Checks the writer on its own, without a graphics object. Width and height follow the caller's
// attributes, and a computed viewBox is added only where the caller gave none or an empty one. In
// values a bare ampersand is escaped, but a character reference such as the one for 41 hex is kept
// whole.
TEST_F(SVGGraphicsTest, TheDocumentCarriesTheAttributesEscapedAndTheSize)
{
    const struct
    {
        Containers::CNamedAttributes attributes;
        // Whether the size is written. The same 10 by 5 is passed either way, so the cases without
        // it also show that it leaves no trace.
        bool withSize;
        std::string expected;
    } kCases[] = {
        {MakeAttributes({{"fill", "red"}}), true,
         "<svg fill=\"red\" width=\"10.000000\" height=\"5.000000\" "
         "viewBox=\"0 0 10.000000 5.000000\">\n<rect/></svg>\n"},
        {MakeAttributes({{"viewBox", "1 2 3 4"}}), true,
         "<svg viewBox=\"1 2 3 4\" width=\"10.000000\" height=\"5.000000\">\n<rect/></svg>\n"},
        // An empty viewBox is left out where the computed one follows (twice would not parse).
        {MakeAttributes({{"viewBox", ""}}), true,
         "<svg width=\"10.000000\" height=\"5.000000\" "
         "viewBox=\"0 0 10.000000 5.000000\">\n<rect/></svg>\n"},
        {MakeAttributes({{"viewBox", ""}}), false, "<svg viewBox=\"\">\n<rect/></svg>\n"},
        {MakeAttributes({{"title", "a \"b\" & c"}}), false,
         "<svg title=\"a &quot;b&quot; &amp; c\">\n<rect/></svg>\n"},
        {MakeAttributes({{"title", "&#x41; <'>"}}), false,
         "<svg title=\"&#x41; &lt;&apos;&gt;\">\n<rect/></svg>\n"},
        {MakeAttributes({{"fill", ""}}), false, "<svg fill=\"\">\n<rect/></svg>\n"},
        {MakeAttributes({}), false, "<svg>\n<rect/></svg>\n"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(WriteSVGDocument(c.attributes, "<rect/>", c.withSize, 10.0, 5.0), c.expected);
    }
}

// 20 by 10 pixels at scale 2 are 10 by 5 user units: the image measures in user units, the inner
// graphics in pixels.
TEST_F(SVGGraphicsTest, TheSizeOfTheDocumentIsTheInnerSizeInUserUnits)
{
    CSVGSourceGraphics graphics;
    const Containers::CNamedAttributes attributes = MakeAttributes({{"fill", "red"}});
    graphics.SetSource("<rect width=\"4\" height=\"4\"/>", &attributes);
    graphics.SetSize({20, 10});
    graphics.SetScale(2.0);
    // Asking for transparency also has the lazily written document made, so the inner image can be
    // looked at next. The answer is true because a 4 by 4 square leaves part of the 10 by 5 area
    // bare.
    EXPECT_TRUE(graphics.IsTransparent());
    ASSERT_NE(graphics.GetInner().GetImage(), nullptr);
    EXPECT_EQ(graphics.GetInner().GetImage()->GetWidth(), 10.0);
    EXPECT_EQ(graphics.GetInner().GetImage()->GetHeight(), 5.0);
    EXPECT_EQ(graphics.GetInner().GetSize(), C2DSize(20, 10));

    // Margins of 2 and 1 pixels: (20 - 4) / 2 by (10 - 2) / 2 user units.
    graphics.SetHorizontalMargin(2.0);
    graphics.SetVerticalMargin(1.0);
    // Asked again after the margins changed, so that the image read below belongs to the new size.
    EXPECT_TRUE(graphics.IsTransparent());
    EXPECT_EQ(graphics.GetInner().GetImage()->GetWidth(), 8.0);
    EXPECT_EQ(graphics.GetInner().GetImage()->GetHeight(), 4.0);
    EXPECT_EQ(graphics.GetInner().GetSize(), C2DSize(16, 8));
}

// If both the empty viewBox and the computed one were written, the repeated attribute would make
// the markup malformed and the image null. The opaque raster and the hit show that the square is
// really drawn.
TEST_F(SVGGraphicsTest, AnEmptyViewBoxDrawsThroughTheComputedOne)
{
    CSVGSourceGraphics graphics;
    const Containers::CNamedAttributes attributes = MakeAttributes({{"viewBox", ""}});
    graphics.SetSource(kWhiteSquare, &attributes);
    graphics.SetSize({10, 10});
    EXPECT_FALSE(graphics.IsTransparent());
    ASSERT_NE(graphics.GetInner().GetImage(), nullptr);
    EXPECT_TRUE(graphics.HitTest(C2DPoint(5, 5)));
}

// A new image pointer stands for a rewritten document. The pointers are only compared, not
// followed, once a newer document has been asked for.
TEST_F(SVGGraphicsTest, OnlyChangesWriteANewDocument)
{
    CSVGSourceGraphics graphics;
    SetSquare(graphics, kWhiteSquare);
    graphics.SetSize({10, 10});
    graphics.SetColor({10, 20, 30});
    EXPECT_FALSE(graphics.IsTransparent());
    const IConstSVGImage* const first = graphics.GetInner().GetImage();
    ASSERT_NE(first, nullptr);

    Testing::CGraphicsListener listener(graphics);
    // The present colour, scale and margin set once more. The transparency query after them gives
    // a rewrite its chance to happen, so the unchanged pointer means something.
    graphics.SetColor({10, 20, 30});
    graphics.SetScale(1.0);
    graphics.SetHorizontalMargin(0.0);
    EXPECT_FALSE(graphics.IsTransparent());
    EXPECT_EQ(graphics.GetInner().GetImage(), first);
    EXPECT_TRUE(listener.redraws.empty());

    // Content is not compared with what is there: setting the same markup again still asks for one
    // redraw and makes a new document.
    graphics.SetContent(graphics.GetContent());
    EXPECT_EQ(listener.redraws.size(), 1u);
    EXPECT_FALSE(graphics.IsTransparent());
    EXPECT_NE(graphics.GetInner().GetImage(), first);

    const IConstSVGImage* const second = graphics.GetInner().GetImage();
    // One step of blue is enough for a new document, even though the white square does not use the
    // colour.
    graphics.SetColor({10, 20, 31});
    EXPECT_FALSE(graphics.IsTransparent());
    EXPECT_NE(graphics.GetInner().GetImage(), second);
    EXPECT_EQ(graphics.GetColor(), (Core::CColor{10, 20, 31}));
}

TEST_F(SVGGraphicsTest, FittingToTheContentAddsTheMargins)
{
    CSVGSourceGraphics graphics;
    const Containers::CNamedAttributes attributes = MakeAttributes({{"viewBox", "0 0 10 20"}});
    graphics.SetSource(kWhiteSquare, &attributes);
    graphics.SetScale(1.5);
    graphics.SetHorizontalMargin(2.0);
    graphics.SetVerticalMargin(3.0);
    graphics.FitSizeToContent();
    // nearest(10 x 1.5) + 4, nearest(20 x 1.5) + 6.
    EXPECT_EQ(graphics.GetSize(), C2DSize(19, 36));
    EXPECT_EQ(graphics.GetInner().GetSize(), C2DSize(15, 30));

    // Margins of 2 on both sides need 4 pixels and only 3 are there; the inner size stops at 0
    // instead of going to -1, and no point hits.
    graphics.SetSize({3, 3});
    graphics.SetHorizontalMargin(2.0);
    graphics.SetVerticalMargin(2.0);
    EXPECT_EQ(graphics.GetInner().GetSize(), C2DSize(0, 0));
    EXPECT_FALSE(graphics.HitTest({1, 1}));
}

// A graphics counts as transparent as soon as some pixel of its raster is not fully opaque,
// whatever the markup looks like.
TEST_F(SVGGraphicsTest, TransparencyAndHitsComeFromTheRaster)
{
    const struct
    {
        const char* content;
        bool transparent;
    } kCases[] = {
        {kWhiteSquare, false},
        // An antialiased edge inside the area.
        {"<rect width=\"10\" height=\"10\" fill=\"white\"/>"
         "<circle cx=\"5\" cy=\"5\" r=\"3.3\" fill=\"none\" stroke=\"black\" stroke-width=\"0.7\"/>"
         "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"none\"/>",
         false},
        {"<circle cx=\"5\" cy=\"5\" r=\"4.3\" fill=\"white\"/>", true},
        {"<rect x=\"0.5\" y=\"0\" width=\"9.5\" height=\"10\" fill=\"white\"/>", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.content);
        CSVGSourceGraphics graphics;
        SetSquare(graphics, c.content);
        // One user unit is one pixel here, so the rectangle starting at x = 0.5 covers its first
        // column only by half, and the circle of radius 4.3 leaves the corners bare.
        graphics.SetSize({10, 10});
        EXPECT_EQ(graphics.IsTransparent(), c.transparent);
    }

    CSVGSourceGraphics graphics;
    SetSquare(graphics, kWhiteSquare);
    graphics.SetSize({10, 10});
    // The area is half open: pixels 0 to 9 belong to it, while 10 and -1 lie outside.
    EXPECT_TRUE(graphics.HitTest({0, 0}));
    EXPECT_TRUE(graphics.HitTest({9, 9}));
    EXPECT_FALSE(graphics.HitTest({10, 5}));
    EXPECT_FALSE(graphics.HitTest({5, 10}));
    EXPECT_FALSE(graphics.HitTest({-1, 5}));
    // Lightness (red + 2 x green + blue) / 4 must pass a fifth of white (51): green weighs
    // double.
    const struct
    {
        const char* fill;
        bool hits;
    } kFills[] = {
        {"black", false},
        {"#303030", false},
        {"#363636", true},
        {"#006000", false},
        {"#006800", true},
        {"#202080", true},
    };
    // By the formula #303030 gives 48 and misses, #363636 gives 54 and hits. Green 96 alone gives
    // 48 and green 104 gives 52, while #202080 gives (32 + 64 + 128) / 4 = 56.
    for (const auto& f : kFills)
    {
        SCOPED_TRACE(f.fill);
        CSVGSourceGraphics filled;
        SetSquare(filled, (std::string("<rect width=\"10\" height=\"10\" fill=\"") + f.fill +
                           "\"/>").c_str());
        filled.SetSize({10, 10});
        // The fills are opaque, so a miss below comes from the darkness of the colour, not from
        // missing coverage.
        EXPECT_FALSE(filled.IsTransparent());
        EXPECT_EQ(filled.HitTest({5, 5}), f.hits);
    }
}

// The margins leave an inner area of 10 by 10 pixels starting at (3, 2), whose left half is white:
// columns 3 to 7, rows 2 to 11. The points lie at the corners of that half, in the bare half and
// in the margins.
TEST_F(SVGGraphicsTest, HitsAreMovedByTheMarginsAsDrawingIs)
{
    CSVGSourceGraphics graphics;
    SetSquare(graphics, "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"white\"/>");
    graphics.SetHorizontalMargin(3.0);
    graphics.SetVerticalMargin(2.0);
    graphics.SetSize({16, 14});
    Testing::CImageTarget target(16, 14);
    graphics.Draw(*target.surface);
    for (const C2DPoint point : {C2DPoint(1, 1), C2DPoint(3, 2), C2DPoint(7, 11), C2DPoint(8, 5),
                                 C2DPoint(12, 5), C2DPoint(3, 12)})
    {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        EXPECT_EQ(graphics.HitTest(point), target.Pixel(point.x, point.y) == 0xFFFFFFFFu);
    }
    // Fixed answers beside the comparison, which would also hold if nothing were drawn and nothing
    // hit.
    EXPECT_TRUE(graphics.HitTest({3, 2}));
    EXPECT_FALSE(graphics.HitTest({1, 1}));
}

// The rectangle's element is never closed, so the whole document is malformed. The graphics then
// acts as an empty one, without an image, pixels or hits.
TEST_F(SVGGraphicsTest, MarkupThatDoesNotParseShowsNothingUntilItIsMended)
{
    CSVGSourceGraphics graphics;
    SetSquare(graphics, "<rect width=\"10\" height=\"10\" fill=\"white\">");
    graphics.SetHorizontalMargin(2.0);
    graphics.SetVerticalMargin(1.0);
    graphics.SetSize({14, 12});
    Testing::CImageTarget target(14, 12);
    graphics.Draw(*target.surface);
    EXPECT_EQ(graphics.GetInner().GetImage(), nullptr);
    EXPECT_EQ(target.Pixel(7, 6), 0u);
    EXPECT_FALSE(graphics.HitTest({7, 6}));
    EXPECT_TRUE(graphics.IsTransparent());
    EXPECT_FALSE(graphics.SetOpacity(0.5));
    // Without a document only the margins count: 2 x 2 wide and 2 x 1 high.
    graphics.FitSizeToContent();
    EXPECT_EQ(graphics.GetSize(), C2DSize(4, 2));

    // Only the content is replaced; the viewBox given with the broken markup still applies. The
    // size has to be set again because the fitting above shrank it to 4 by 2, which leaves no
    // inner area.
    graphics.SetContent(kWhiteSquare);
    graphics.SetSize({14, 12});
    EXPECT_FALSE(graphics.IsTransparent());
    EXPECT_TRUE(graphics.HitTest({7, 6}));
}

// User units are pixels divided by the scale, so zero or a negative scale has no usable document
// size. The inner size is then 0 by 0, although the margins alone would leave 10 by 14 pixels.
TEST_F(SVGGraphicsTest, AScaleOfZeroOrBelowDrawsNothing)
{
    for (const double scale : {0.0, -1.0})
    {
        SCOPED_TRACE(scale);
        CSVGSourceGraphics graphics;
        SetSquare(graphics, kWhiteSquare);
        graphics.SetHorizontalMargin(2.0);
        graphics.SetSize({14, 14});
        graphics.SetScale(scale);
        Testing::CImageTarget target(14, 14);
        graphics.Draw(*target.surface);
        EXPECT_EQ(target.Pixel(7, 7), 0u);
        EXPECT_EQ(graphics.GetInner().GetSize(), C2DSize(0, 0));
        EXPECT_FALSE(graphics.HitTest({7, 7}));
        EXPECT_TRUE(graphics.IsTransparent());
    }
}

TEST_F(SVGGraphicsTest, ASmallDocumentInsideMarginsMatchesItsReference)
{
    CSVGSourceGraphics graphics;
    // The fill on the root is inherited, so the rounded rectangle, having none of its own, takes
    // the colour from SetColor, while the circle keeps its white.
    const Containers::CNamedAttributes attributes =
        MakeAttributes({{"viewBox", "0 0 20 12"}, {"fill", "currentColor"}});
    graphics.SetSource("<rect x=\"1\" y=\"1\" width=\"18\" height=\"10\" rx=\"3\"/>"
                       "<circle cx=\"10\" cy=\"6\" r=\"4\" fill=\"white\"/>"
                       "<path d=\"M2 11 L18 1\" stroke=\"#204080\" stroke-width=\"1.5\"/>",
                       &attributes);
    graphics.SetColor({200, 60, 20});
    graphics.SetScale(2.0);
    graphics.SetHorizontalMargin(4.0);
    graphics.SetVerticalMargin(3.0);
    graphics.FitSizeToContent();
    // 20 x 2 + 2 x 4 by 12 x 2 + 2 x 3. The target below is laid out for this size, so a mismatch
    // ends the test here.
    ASSERT_EQ(graphics.GetSize(), C2DSize(48, 30));
    Testing::CImageTarget target(52, 34);
    // Leaves a border of 2 pixels around the graphics, so that anything drawn beyond its area
    // shows up in the comparison.
    target.surface->GetTransform().Translate(2.0, 2.0);
    graphics.Draw(*target.surface);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, "graphics/svg-source-margins.png"));
}

} // namespace
} // namespace SVGGraphicsTesting
} // namespace Mirren::Graphics
