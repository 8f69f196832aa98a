// SVG images: the document's size, rasterised sizes and the stretch that fills them, the current
// colour, drawing under a surface's transformation, markup refused, and a reference picture of
// gradients and a dashed stroke.
#include "Mirren/Graphics/SVGImage.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/CairoBridge.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/ImageLoading.h"
#include "Platform/GdiTypes.h"
#include "Platform/Headless/Desktop.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::Graphics
{
namespace
{

namespace fs = std::filesystem;

// A document of the size, filled black from edge to edge.
std::string FilledSVGOfSize(double width, double height)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  "<svg xmlns='http://www.w3.org/2000/svg' width='%g' height='%g'>"
                  "<rect width='100%%' height='100%%'/></svg>",
                  width, height);
    return text;
}

// The word at (x, y) of a 32-bit bitmap (0xAARRGGBB, premultiplied).
std::uint32_t RasterWord(const IBitmap& bitmap, int x, int y)
{
    const std::uint32_t* const words = static_cast<const std::uint32_t*>(bitmap.GetBits());
    return words[static_cast<std::size_t>(y) * bitmap.GetSize().width + x];
}

class SVGImageTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Headless::Reset(); }
};

TEST_F(SVGImageTest, DocumentSizeInPixels)
{
    const struct
    {
        const char* attributes;
        double width;
        double height;
    } kCases[] = {
        {"width='10.4' height='10.5'", 10.4, 10.5},
        // 96 pixels an inch.
        {"width='2in' height='1in'", 192.0, 96.0},
        // No size of its own: the view box's.
        {"viewBox='0 0 30 20'", 30.0, 20.0},
        {"width='100%' height='100%' viewBox='0 0 30 20'", 30.0, 20.0},
        {"", 0.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attributes);
        const std::string text =
            std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.attributes + "/>";
        const std::unique_ptr<IConstSVGImage> image(CreateSVGImageFromText(text.c_str(), {}));
        ASSERT_NE(image, nullptr);
        // Lengths are parsed as single-precision numbers.
        EXPECT_NEAR(image->GetWidth(), c.width, 1e-5);
        EXPECT_NEAR(image->GetHeight(), c.height, 1e-5);
    }
}

TEST_F(SVGImageTest, RasterisedSidesRoundHalfAwayFromZeroAndTheDrawingFillsThem)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double width;
        double height;
        double scale;
        int rasterWidth; // 0: no bitmap
        int rasterHeight;
    } kCases[] = {
        // Drawn with scale factors 10 / 10.4 and 11 / 10.5: the black still reaches every edge.
        {10.4, 10.5, 1.0, 10, 11},
        {10.0, 10.0, 1.25, 13, 13},
        {0.5, 2.0, 1.0, 1, 2},
        {0.4, 5.0, 1.0, 0, 0},
        {5.0, 0.4, 1.0, 0, 0},
        {10.0, 10.0, 0.0, 0, 0},
        {10.0, 10.0, kNaN, 0, 0},
        // The cap of outside input, and one past it (also when reached by the scale).
        {16384.0, 1.0, 1.0, 16384, 1},
        {16385.0, 1.0, 1.0, 0, 0},
        {1.0, 100.0, 200.0, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        const std::unique_ptr<IConstSVGImage> image(
            CreateSVGImageFromText(FilledSVGOfSize(c.width, c.height).c_str(), {}));
        ASSERT_NE(image, nullptr);
        bool hasAlpha = c.rasterWidth > 0;
        const CBitmap raster(RasterizeSVGImage(*image, c.scale, &hasAlpha));
        EXPECT_EQ(raster.GetSize().width, c.rasterWidth);
        EXPECT_EQ(raster.GetSize().height, c.rasterHeight);
        // Filled edge to edge: opaque; no bitmap counts as transparent.
        EXPECT_EQ(hasAlpha, c.rasterWidth == 0);
    }
}

TEST_F(SVGImageTest, HorizontalStretchPlacesAnEdgeOnAPixelBoundary)
{
    // 5.2 of 10.4 wide, stretched into 10 pixels: exactly the first 5 columns.
    const std::unique_ptr<IConstSVGImage> image(
        CreateSVGImageFromText("<svg xmlns='http://www.w3.org/2000/svg' width='10.4' "
                               "height='10.5'><rect width='5.2' height='10.5'/></svg>",
                               {}));
    ASSERT_NE(image, nullptr);
    bool hasAlpha = false;
    const CBitmap raster(RasterizeSVGImage(*image, 1.0, &hasAlpha));
    ASSERT_EQ(raster.GetSize().width, 10);
    EXPECT_TRUE(hasAlpha);
    for (int y = 0; y < 11; ++y)
    {
        SCOPED_TRACE(y);
        EXPECT_EQ(RasterWord(raster, 4, y), 0xFF000000u);
        EXPECT_LE(RasterWord(raster, 5, y) >> 24, 2u);
    }
}

TEST_F(SVGImageTest, CurrentColorStandsForTheGivenColourUntilTheDocumentChangesIt)
{
    const CRGBColor kGiven{0, 128, 255};
    const struct
    {
        const char* rootAttributes;
        const char* body;
        std::uint32_t pixel;
    } kCases[] = {
        {"", "<rect width='4' height='4' fill='currentColor'/>", 0xFF0080FF},
        {"", "<rect width='4' height='4' stroke='currentColor' stroke-width='8' fill='none'/>",
         0xFF0080FF},
        {"color='#ff0000'", "<rect width='4' height='4' fill='currentColor'/>", 0xFFFF0000},
        {"", "<g color='#00ff00'><rect width='4' height='4' fill='currentColor'/></g>",
         0xFF00FF00},
        {"", "<rect width='4' height='4' style='color: #0000ff' fill='currentColor'/>",
         0xFF0000FF},
        {"", "<style>svg { color: #ff00ff }</style><rect width='4' height='4' fill='currentColor'/>",
         0xFFFF00FF},
        // The colour of an element that does not use it changes nothing.
        {"", "<rect width='4' height='4' fill='#123456'/>", 0xFF123456},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.body);
        const std::string text = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='4' "
                                             "height='4' ") +
            c.rootAttributes + ">" + c.body + "</svg>";
        const std::unique_ptr<IConstSVGImage> image(CreateSVGImageFromText(text.c_str(), kGiven));
        ASSERT_NE(image, nullptr);
        const CBitmap raster(RasterizeSVGImage(*image, 1.0));
        ASSERT_EQ(raster.GetSize().width, 4);
        EXPECT_EQ(RasterWord(raster, 2, 2), c.pixel);
    }

    // A file is parsed with black.
    const fs::path file =
        fs::path(testing::TempDir()) / ("current-color-" + std::to_string(::getpid()) + ".svg");
    std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                           "<rect width='4' height='4' fill='currentColor'/></svg>";
    const CBitmap fromFile(RasterizeSVGFile(file.c_str(), 1.0));
    fs::remove(file);
    ASSERT_EQ(fromFile.GetSize().width, 4);
    EXPECT_EQ(RasterWord(fromFile, 2, 2), 0xFF000000u);
}

TEST_F(SVGImageTest, DrawsUnderTheSurfacesTransformationAndLeavesItsSource)
{
    const std::unique_ptr<IConstSVGImage> image(
        CreateSVGImageFromText("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                               "<rect width='4' height='4' fill='#00ff00'/></svg>",
                               {}));
    ASSERT_NE(image, nullptr);
    Testing::CImageTarget target(16, 16);
    target.surface->GetSource().SetRGBA(1.0, 0.0, 0.0, 1.0);
    target.surface->GetTransform().Translate(8.0, 8.0);
    target.surface->GetTransform().Scale(2.0, 2.0);
    image->Draw(*target.surface);
    EXPECT_EQ(target.Pixel(7, 7), 0u);
    EXPECT_EQ(target.Pixel(8, 8), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(15, 15), 0xFF00FF00u);
    // The surface's red source is still selected, and its path empty.
    target.surface->GetPath().Rectangle(0.0, 0.0, 1.0, 1.0);
    target.surface->FillPath();
    EXPECT_EQ(target.Pixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(11, 11), 0xFF00FF00u);
}

// A surface clipped to a path keeps that path (the clip preserves it); the document's shapes
// are drawn alone, not joined to it.
TEST_F(SVGImageTest, APathLeftOnTheSurfaceIsNotFilledWithTheDocumentsShapes)
{
    const std::unique_ptr<IConstSVGImage> image(
        CreateSVGImageFromText("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                               "<rect width='8' height='16' fill='#00ff00'/>"
                               "<circle cx='12' cy='8' r='3' fill='#0000ff'/></svg>",
                               {}));
    ASSERT_NE(image, nullptr);
    Testing::CImageTarget target(16, 16);
    target.surface->GetPath().Rectangle(0.0, 0.0, 16.0, 16.0);
    target.surface->ClipWithPath();
    image->Draw(*target.surface);
    EXPECT_EQ(target.Pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(12, 8), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(12, 1), 0u);
    EXPECT_EQ(target.Pixel(15, 15), 0u);
}

TEST_F(SVGImageTest, MarkupThatDoesNotParseGivesNull)
{
    const char* const kBroken[] = {
        "",
        "not markup at all",
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>",
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect></svg>",
    };
    for (const char* text : kBroken)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(std::unique_ptr<IConstSVGImage>(CreateSVGImageFromText(text, {})), nullptr);
    }
    EXPECT_EQ(std::unique_ptr<IConstSVGImage>(CreateSVGImageFromText(nullptr, {})), nullptr);
    EXPECT_EQ(std::unique_ptr<IConstSVGImage>(CreateSVGImageFromFile(nullptr)), nullptr);
    const std::string missing = (fs::path(CORVEX_FIXTURES_DIR) / "images" / "missing.svg").string();
    EXPECT_EQ(std::unique_ptr<IConstSVGImage>(CreateSVGImageFromFile(missing.c_str())), nullptr);
    bool hasAlpha = false;
    EXPECT_EQ(RasterizeSVGFile(missing.c_str(), 1.0, &hasAlpha), Platform::kNoGdiObject);
    EXPECT_TRUE(hasAlpha);
}

TEST_F(SVGImageTest, GradientsAndDashesMatchTheirReference)
{
    // A linear gradient across a square, a radial one whose focal point lies outside its circle,
    // and a dashed stroke, at scale 2.
    const std::string path =
        (fs::path(CORVEX_FIXTURES_DIR) / "images" / "gradients.svg").string();
    bool hasAlpha = false;
    const CBitmap raster(RasterizeSVGFile(path.c_str(), 2.0, &hasAlpha));
    ASSERT_EQ(raster.GetSize().width, 96);
    ASSERT_EQ(raster.GetSize().height, 48);
    EXPECT_TRUE(hasAlpha);
    // Pixel 23 of the square, 11.75 / 24 of the way from red to blue (within rounding).
    const std::uint32_t middle = RasterWord(raster, 23, 24);
    EXPECT_NEAR(static_cast<int>(middle >> 16 & 0xFF), 131, 2);
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 124, 2);
    // The dashes: on from 26 to 29, off from 29 to 31 (document units).
    EXPECT_EQ(RasterWord(raster, 55, 3), 0xFF000000u);
    EXPECT_EQ(RasterWord(raster, 59, 3), 0u);
    cairo_surface_t* const image = CreateCairoSurfaceForHBitmap(raster.GetNativeHandle());
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image, "images/svg-gradients.png"));
    cairo_surface_destroy(image);
}

} // namespace
} // namespace Mirren::Graphics
