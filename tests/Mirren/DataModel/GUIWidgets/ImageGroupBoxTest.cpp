// The image group box: the layout of its nine pieces from their image sizes, repeat and stretch,
// seamless inner edges at a fractional device scale, translucency, the opaque area cut from the
// clip, hit tests and the widget's mouse sensitivity.
#include "Mirren/DataModel/GUIWidgets/ImageGroupBox.h"

#include "tests/Mirren/Graphics/GraphicsListener.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GraphicResources.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/Graphics/SurfaceHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;

// The word (0xAARRGGBB, premultiplied) of each image pixel.
using CGroupBoxPixels = std::function<std::uint32_t(int x, int y)>;

// An image painted from a pixel function, as is and as bitmaps for device scales (nearest).
class CGroupBoxImage final : public Graphics::ISharedImageResource
{
public:
    // The pixels parameter is moved into the member, and MakeBitmap then reads the members, so
    // size and pixels must be initialised before bitmap.
    CGroupBoxImage(C2DSize size, CGroupBoxPixels pixels, bool isTransparent = false)
        : size(size), pixels(std::move(pixels)), isTransparent(isTransparent),
          bitmap(MakeBitmap(1.0))
    {
    }

    void Draw(Graphics::IDrawSurface& surface) override
    {
        // Nearest filtering keeps each word of the pixel function exact, with no blended colours
        // at the border between two halves, so tests can compare whole pixel words.
        surface.GetSource().SetBitmap(*bitmap, 0.0, 0.0, Graphics::kExtendNone,
                                      Graphics::kFilterNearest);
        // The surface keeps one current path; clearing it first keeps a shape left by an earlier
        // caller out of this fill.
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0.0, 0.0, size.width, size.height);
        surface.FillPath();
    }
    bool HitTest(const C2DPoint& point) override
    {
        return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
    }
    // Reports success but leaves the pixels as they are; a test can check the returned answer, not
    // a faded picture.
    bool SetOpacity(double) override { return true; }
    C2DSize GetSize() const override { return size; }
    // Each call paints a new bitmap from the pixel function instead of scaling the stored one, and
    // release() gives up ownership of it to the caller.
    Graphics::ISharedBitmap* GetBitmapForScale(double scale) override
    {
        return MakeBitmap(scale).release();
    }
    // This is the flag given at construction, not something derived from the pixels: an image with
    // translucent words has to be built with true to report them.
    bool HasTransparency() override { return isTransparent; }
    void SetPadEdges(bool) override {}
    const void* GetNativeImage() const override { return bitmap.get(); }

private:
    // Samples the pixel function at a device scale. A side of 5 at scale 1.5 gives 7.5, rounded to
    // 8 device pixels, and device column 7 reads source column 7 / 1.5 = 4.67, truncated to 4. The
    // clamp to the last row and column keeps the pixel function from being asked outside the
    // image.
    std::unique_ptr<Graphics::CDIBBitmap> MakeBitmap(double scale) const
    {
        const C2DSize scaled{static_cast<int>(std::round(size.width * scale)),
                             static_cast<int>(std::round(size.height * scale))};
        auto made = std::make_unique<Graphics::CDIBBitmap>(scaled);
        // The bits are written as 32-bit words with rows packed one after the other, so a row
        // starts at y times the scaled width.
        auto* const words = static_cast<std::uint32_t*>(made->GetBits());
        for (int y = 0; y < scaled.height; ++y)
            for (int x = 0; x < scaled.width; ++x)
                words[y * scaled.width + x] =
                    pixels(std::min(size.width - 1, static_cast<int>(x / scale)),
                           std::min(size.height - 1, static_cast<int>(y / scale)));
        return made;
    }

    C2DSize size;
    CGroupBoxPixels pixels;
    bool isTransparent;
    // Must stay declared after size and pixels: members are initialised in declaration order, and
    // the constructor paints this one from them.
    std::unique_ptr<Graphics::CDIBBitmap> bitmap;
};

CGroupBoxPixels SolidGroupBoxPixels(std::uint32_t word)
{
    return [word](int, int) { return word; };
}

// Nine opaque pieces of the given image sizes (0 x 0: no image), each in its own colour, with
// the top edge striped: its left half red, its right half blue.
constexpr std::array<std::uint32_t, 9> kPieceWords = {0xFF404040u, 0xFFFF0000u, 0xFF808080u,
                                                      0xFF00C000u, 0xFFFFFF00u, 0xFF00C0C0u,
                                                      0xFFC000C0u, 0xFF806000u, 0xFF202080u};

// Pieces are numbered row by row: 0 to 2 the top, 3 to 5 the middle, 6 to 8 the bottom, so the
// corners are 0, 2, 6 and 8 and the centre is 4. It only sets images; the box takes their sizes
// into its layout at the next SetSize, so the tests that check geometry call that afterwards.
void FillGroupBox(CImageGroupBoxGraphics& box, const std::array<C2DSize, 9>& imageSizes)
{
    for (int piece = 0; piece < 9; ++piece)
    {
        const C2DSize size = imageSizes[piece];
        if (size.width == 0 || size.height == 0)
            continue;
        CGroupBoxPixels pixels = SolidGroupBoxPixels(kPieceWords[piece]);
        // The two halves make repeating and stretching tell apart, which a single colour could
        // not. With a width of 10, half is 5: columns 0 to 4 are red and 5 to 9 blue.
        if (piece == 1)
            pixels = [half = size.width / 2](int x, int) {
                return x < half ? 0xFFFF0000u : 0xFF0000FFu;
            };
        box.SetPieceImage(piece, new CGroupBoxImage(size, std::move(pixels)));
    }
}

constexpr std::array<C2DSize, 9> kAllTens = {
    C2DSize{10, 10}, C2DSize{10, 10}, C2DSize{10, 10}, C2DSize{10, 10}, C2DSize{10, 10},
    C2DSize{10, 10}, C2DSize{10, 10}, C2DSize{10, 10}, C2DSize{10, 10}};

// One box size with the expected position and size of each piece, both arrays indexed by piece
// number.
struct CGroupBoxLayoutCase
{
    C2DSize box;
    std::array<C2DPoint, 9> positions;
    std::array<C2DSize, 9> sizes;
};

TEST(ImageGroupBoxGraphicsTest, PiecesAreLaidOutFromTheirImageSizes)
{
    // With images of 10 x 10 the right column starts at 100 - 10 = 90, the bottom row at 60 - 10 =
    // 50, and 80 x 40 is left for the centre. In the 15 x 15 box the right column starts at 15 -
    // 10 = 5, and the middle width of 15 - 20 = -5 is held at 0, while the middle pieces still
    // start at 10.
    const std::vector<CGroupBoxLayoutCase> cases = {
        {{100, 60},
         {{{0, 0}, {10, 0}, {90, 0}, {0, 10}, {10, 10}, {90, 10}, {0, 50}, {10, 50}, {90, 50}}},
         {{{10, 10}, {80, 10}, {10, 10}, {10, 40}, {80, 40}, {10, 40}, {10, 10}, {80, 10},
           {10, 10}}}},
        // Smaller than two corners: no edges or centre between them, the corners overlap.
        {{15, 15},
         {{{0, 0}, {10, 0}, {5, 0}, {0, 10}, {10, 10}, {5, 10}, {0, 5}, {10, 5}, {5, 5}}},
         {{{10, 10}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 10}}}},
    };
    for (const CGroupBoxLayoutCase& each : cases)
    {
        SCOPED_TRACE(::testing::Message() << each.box.width << " x " << each.box.height);
        CImageGroupBoxGraphics box;
        FillGroupBox(box, kAllTens);
        box.SetSize(each.box);
        for (int piece = 0; piece < 9; ++piece)
        {
            EXPECT_EQ(box.GetPiecePosition(piece), each.positions[piece]) << "piece " << piece;
            EXPECT_EQ(box.GetPieceSize(piece), each.sizes[piece]) << "piece " << piece;
            // The size the box reports and the size of the piece's own graphics are checked
            // separately, since the layout has to reach the piece that does the drawing.
            EXPECT_EQ(box.GetPiece(piece).GetSize(), each.sizes[piece]) << "piece " << piece;
        }
    }
}

TEST(ImageGroupBoxGraphicsTest, ImagesSetAfterTheLayoutWaitForTheNextSize)
{
    CImageGroupBoxGraphics box;
    // Laid out without images the borders are zero wide, so the centre takes all 50 x 40 and piece
    // 8 sits at the far corner.
    box.SetSize({50, 40});
    // Attached after the first SetSize, so the count below holds just the redraws of the nine
    // images, one for each.
    Graphics::Testing::CGraphicsListener listener(box);
    FillGroupBox(box, kAllTens);
    EXPECT_EQ(listener.redraws.size(), 9u);
    EXPECT_EQ(box.GetPieceSize(4), (C2DSize{50, 40}));
    EXPECT_EQ(box.GetPiecePosition(8), (C2DPoint{50, 40}));
    // One more pixel of height is a real size change and lays the pieces out again: the centre
    // becomes 50 - 20 = 30 by 41 - 20 = 21.
    box.SetSize({50, 41});
    EXPECT_EQ(box.GetPieceSize(4), (C2DSize{30, 21}));
    EXPECT_EQ(box.GetPiecePosition(8), (C2DPoint{40, 31}));
}

// The top edge of a 100 x 60 box read along its middle row: R red, B blue, other letters for
// anything else.
std::string ReadGroupBoxTopEdge(const Graphics::Testing::CImageTarget& target)
{
    // Columns 10 to 89 are the 80 between the two corners, and row 5 lies inside the edge's height
    // of 10.
    std::string line;
    for (int x = 10; x < 90; ++x)
    {
        const std::uint32_t pixel = target.Pixel(x, 5);
        line += pixel == 0xFFFF0000u ? 'R' : pixel == 0xFF0000FFu ? 'B' : '?';
    }
    return line;
}

TEST(ImageGroupBoxGraphicsTest, EdgesRepeatTheirImageOrStretchIt)
{
    // The edge is 80 wide and its image 10, so repeating gives eight tiles of five red and five
    // blue, while stretching gives one image with 40 of each.
    std::string repeated;
    for (int tile = 0; tile < 8; ++tile)
        repeated += "RRRRRBBBBB";
    const std::string stretched = std::string(40, 'R') + std::string(40, 'B');

    CImageGroupBoxGraphics box;
    FillGroupBox(box, kAllTens);
    box.SetSize({100, 60});
    // Checked before drawing, because the first picture is that of the default mode.
    EXPECT_EQ(box.GetFillMode(), Graphics::CImageGraphics::kTile);
    Graphics::Testing::CImageTarget tiled(100, 60);
    box.Draw(*tiled.surface);
    EXPECT_EQ(ReadGroupBoxTopEdge(tiled), repeated);
    // The left edge repeats downwards only, the centre fills its 80 x 40.
    EXPECT_EQ(tiled.Pixel(5, 30), kPieceWords[3]);
    EXPECT_EQ(tiled.Pixel(50, 30), kPieceWords[4]);
    EXPECT_EQ(tiled.Pixel(95, 55), kPieceWords[8]);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(tiled.image,
                                                  "gui/param-widgets/image-group-box-repeat.png"));

    // The second call sets the mode already in force and must not ask for another redraw.
    Graphics::Testing::CGraphicsListener listener(box);
    box.SetFillMode(Graphics::CImageGraphics::kStretch);
    box.SetFillMode(Graphics::CImageGraphics::kStretch);
    EXPECT_EQ(listener.redraws.size(), 1u);
    // Drawn with no SetSize in between: the new mode has to reach the laid out pieces by itself.
    Graphics::Testing::CImageTarget scaled(100, 60);
    box.Draw(*scaled.surface);
    EXPECT_EQ(ReadGroupBoxTopEdge(scaled), stretched);
    EXPECT_EQ(scaled.Pixel(50, 30), kPieceWords[4]);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(
        scaled.image, "gui/param-widgets/image-group-box-stretch.png"));
}

TEST(ImageGroupBoxGraphicsTest, InnerEdgesMeetWithoutSeamsAtAFractionalScale)
{
    // Pieces of 5 pixels put their inner edges at 7.5 device pixels.
    std::array<C2DSize, 9> fives{};
    fives.fill({5, 5});
    CImageGroupBoxGraphics box;
    FillGroupBox(box, fives);
    box.SetSize({25, 15});
    // The box covers 25 * 1.5 = 37.5 by 15 * 1.5 = 22.5 device pixels, rounded up here. The loops
    // below stop at 37 and 22, leaving out the last column and row, which the box covers only by
    // half.
    Graphics::Testing::CImageTarget target(38, 23);
    cairo_surface_set_device_scale(target.image, 1.5, 1.5);
    box.Draw(*target.surface);
    // Flushed so that pending drawing is in the image before its pixels are read. A seam would
    // show as a lower alpha: two edges each covering half of a pixel blend to 0.5 + 0.5 * 0.5 =
    // 0.75, not to full cover.
    cairo_surface_flush(target.image);
    // Every device pixel inside the box is covered fully.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(target.Pixel(x, y) >> 24, 0xFFu) << x << ", " << y;
    EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image,
                                                  "gui/param-widgets/image-group-box-1.5.png"));
}

struct CGroupBoxTranslucencyCase
{
    const char* name;
    std::array<bool, 9> filled;
    bool isTransparent;
};

TEST(ImageGroupBoxGraphicsTest, TranslucencyFollowsWhichPiecesHaveImages)
{
    // The expectation goes by which pieces have images, not by the area they cover: the middle row
    // alone would fill the box, its missing neighbours having no height, yet it counts as
    // transparent. Of these cases only the centre alone and all nine are opaque.
    const std::vector<CGroupBoxTranslucencyCase> cases = {
        {"centre alone", {0, 0, 0, 0, 1, 0, 0, 0, 0}, false},
        {"all nine", {1, 1, 1, 1, 1, 1, 1, 1, 1}, false},
        {"corners alone", {1, 0, 1, 0, 0, 0, 1, 0, 1}, true},
        {"none", {0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"top row missing its middle", {1, 0, 1, 1, 1, 1, 1, 1, 1}, true},
        {"left column missing", {0, 1, 1, 0, 1, 1, 0, 1, 1}, true},
        {"left column half", {0, 1, 1, 1, 1, 1, 0, 1, 1}, true},
        {"middle row alone", {0, 0, 0, 1, 1, 1, 0, 0, 0}, true},
    };
    for (const CGroupBoxTranslucencyCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        std::array<C2DSize, 9> sizes{};
        for (int piece = 0; piece < 9; ++piece)
            sizes[piece] = each.filled[piece] ? C2DSize{10, 10} : C2DSize{0, 0};
        CImageGroupBoxGraphics box;
        FillGroupBox(box, sizes);
        box.SetSize({60, 40});
        EXPECT_EQ(box.IsTransparent(), each.isTransparent);
    }

    CImageGroupBoxGraphics seeThrough;
    // A centre alone is opaque in the cases above, so here the transparency comes from the image's
    // own flag.
    seeThrough.SetPieceImage(4, new CGroupBoxImage({10, 10}, SolidGroupBoxPixels(0x80400000u),
                                                   true));
    seeThrough.SetSize({30, 30});
    EXPECT_TRUE(seeThrough.IsTransparent());
}

// The clip extents left after the box at origin cut its opaque area from a 120 x 80 clip.
Geometry::Rectangle<double> GroupBoxClipAfterCut(CImageGroupBoxGraphics& box, C2DPoint origin,
                                                 const Core::C2DRectangle& area)
{
    // A fresh target for each call starts from the full clip, so earlier cuts do not add up. The
    // extents are a bounding box and shrink only when a cut takes away a whole side.
    Graphics::Testing::CImageTarget target(120, 80);
    box.ExcludeOpaqueArea(*target.surface, origin, area);
    return target.surface->GetClipping().GetClipExtents();
}

TEST(ImageGroupBoxGraphicsTest, TheOpaqueAreaIsCutWholeOrPieceByPiece)
{
    // Opaque: the whole box in one cut, a box covering the clip leaves it empty.
    CImageGroupBoxGraphics whole;
    FillGroupBox(whole, kAllTens);
    whole.SetSize({120, 80});
    Graphics::Testing::CImageTarget covered(120, 80);
    whole.ExcludeOpaqueArea(*covered.surface, {0, 0}, {0, 0, 120, 80});
    EXPECT_TRUE(Graphics::IsClipEmpty(*covered.surface));

    // The left column alone is opaque: cut piece by piece, the clip keeps what lies right of it.
    std::array<C2DSize, 9> leftColumn{};
    // The column is 20 wide and its three pieces together take the full height of 80, so cutting
    // them leaves x from 20 to 120, which is 100 wide.
    leftColumn[0] = leftColumn[3] = leftColumn[6] = {20, 10};
    CImageGroupBoxGraphics column;
    FillGroupBox(column, leftColumn);
    column.SetSize({120, 80});
    // The piecewise cut is the subject here, so the box must not count as opaque as a whole.
    ASSERT_TRUE(column.IsTransparent());
    const auto left = GroupBoxClipAfterCut(column, {0, 0}, {0, 0, 120, 80});
    EXPECT_EQ(left.origin.x, 20.0);
    EXPECT_EQ(left.size.x, 100.0);
    EXPECT_EQ(left.size.y, 80.0);
    // Outside the given area nothing is cut.
    const auto untouched = GroupBoxClipAfterCut(column, {0, 0}, {40, 0, 80, 80});
    // The area begins at x = 40, past the column's end at 20, so the clip keeps its full width.
    EXPECT_EQ(untouched.origin.x, 0.0);
    EXPECT_EQ(untouched.size.x, 120.0);
}

TEST(ImageGroupBoxGraphicsTest, HitsAndOpacityGoThroughThePieces)
{
    std::array<C2DSize, 9> corners{};
    // Piece 8 lies at 40, 20 in the 50 x 30 box, so the point 45, 25 hits it. The point 45, 3
    // falls in the top right corner, which has no image and therefore no hit.
    corners[0] = corners[8] = {10, 10};
    CImageGroupBoxGraphics box;
    FillGroupBox(box, corners);
    box.SetSize({50, 30});
    EXPECT_TRUE(box.HitTest({3, 3}));
    EXPECT_TRUE(box.HitTest({45, 25}));
    EXPECT_FALSE(box.HitTest({25, 15}));
    EXPECT_FALSE(box.HitTest({45, 3}));
    EXPECT_TRUE(box.SetOpacity(0.5));
}

TEST(GUIImageGroupBoxTest, TakesNoMouseInputUntilMadeSensitive)
{
    CGUIImageGroupBox widget;
    EXPECT_FALSE(widget.IsMouseSensitive());
    // The widget must draw the very box that GetBoxGraphics hands out, or changes made through it
    // would not show.
    EXPECT_EQ(widget.GetGraphics(), &widget.GetBoxGraphics());
    widget.SetMouseSensitive(true);
    EXPECT_TRUE(widget.IsMouseSensitive());
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
