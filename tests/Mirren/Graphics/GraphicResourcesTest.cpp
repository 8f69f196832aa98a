// The graphic resources managers, seen from outside: files removed after a request are still
// served from the caches, files created after a failed request stay failures until a full purge,
// purges and trims give back what only the caches hold, and image resources draw at device
// scales and hit-test on their pixels. A thread test runs the process-wide manager and skin
// proxies on several threads at once (meant for the thread sanitizer).
#include "Mirren/Graphics/GraphicResourcesManager.h"

#include "Mirren/Graphics/BitmapOperations.h"
#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Mirren/Graphics/GraphicResourcesManagerProxy.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "Platform/GdiTypes.h"
#include "Platform/Headless/Desktop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <barrier>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

namespace fs = std::filesystem;

using BitmapRef = std::unique_ptr<ISharedBitmap>;
using ResourceRef = std::unique_ptr<ISharedImageResource>;

// Writes a PNG whose pixel (x, y) is pixel(x, y) as 0xAARRGGBB, premultiplied.
void WriteResourcePNG(const std::string& path, int width, int height,
                      const std::function<std::uint32_t(int, int)>& pixel)
{
    cairo_surface_t* const image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(image);
    unsigned char* const data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t word = pixel(x, y);
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, &word, 4);
        }
    }
    cairo_surface_mark_dirty(image);
    ASSERT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

void WriteOpaquePNG(const std::string& path, int width, int height)
{
    WriteResourcePNG(path, width, height, [](int, int) { return 0xFF204060u; });
}

// Pixel (x, y) of a 32-bit bitmap as 0xAARRGGBB.
std::uint32_t ResourceWord(const IBitmap& bitmap, int x, int y)
{
    const auto* const words = static_cast<const std::uint32_t*>(bitmap.GetBits());
    return words[static_cast<std::size_t>(y) * bitmap.GetSize().width + x];
}

// A process-wide manager that records the device-scale bitmaps asked of it.
class CRecordingResourcesManager : public CGraphicResourcesManager
{
public:
    struct CRescaleRequest
    {
        std::string path;
        double scale;
        bool fromBitmaps;
    };

    [[nodiscard]] ISharedBitmap* GetRescaledBitmap(const char* path, double scale,
                                                   bool fromBitmaps) override
    {
        rescaleRequests.push_back({path, scale, fromBitmaps});
        return CGraphicResourcesManager::GetRescaledBitmap(path, scale, fromBitmaps);
    }

    std::vector<CRescaleRequest> rescaleRequests;
};

// A draw surface over a device image of that many pixels, at a device scale.
struct CScaledImageTarget
{
    CScaledImageTarget(int deviceWidth, int deviceHeight, double deviceScale)
        : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, deviceWidth, deviceHeight))
    {
        cairo_surface_set_device_scale(image, deviceScale, deviceScale);
        cairo_t* const context = cairo_create(image);
        surface = std::make_unique<CairoDrawSurface>(context);
        cairo_destroy(context);
    }
    ~CScaledImageTarget()
    {
        surface.reset();
        cairo_surface_destroy(image);
    }
    CScaledImageTarget(const CScaledImageTarget&) = delete;
    CScaledImageTarget& operator=(const CScaledImageTarget&) = delete;

    [[nodiscard]] std::uint32_t DevicePixel(int x, int y) const
    {
        cairo_surface_flush(image);
        const unsigned char* const data = cairo_image_surface_get_data(image);
        std::uint32_t word = 0;
        std::memcpy(&word, data + y * cairo_image_surface_get_stride(image) + 4 * x, 4);
        return word;
    }

    cairo_surface_t* image;
    std::unique_ptr<CairoDrawSurface> surface;
};

class GraphicResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        char pattern[] = "/tmp/corvex-graphic-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    [[nodiscard]] std::string PathOf(const char* name) const { return (folder / name).string(); }

    fs::path folder;
};

TEST_F(GraphicResourcesTest, SamePNGTwiceLoadsOnceAndSharesOneRecord)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    WriteOpaquePNG(path, 4, 2);

    bool hasAlpha = true;
    BitmapRef first(manager.GetImage(path.c_str(), 1.0, &hasAlpha));
    ASSERT_TRUE(first);
    EXPECT_FALSE(hasAlpha);
    fs::remove(path);
    BitmapRef second(manager.GetImage(path.c_str(), 1.0, nullptr));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetNativeHandle(), first->GetNativeHandle());
    // The cache's own reference and the two handed out.
    EXPECT_EQ(first->GetShareCount(), 3);

    // One holder left: the entry is not idle and stays.
    first.reset();
    manager.Purge(false);
    BitmapRef third(manager.GetImage(path.c_str(), 1.0, nullptr));
    ASSERT_TRUE(third);
    third.reset();
    second.reset();

    // Both holders gone: the entry goes, and with the file gone the path now fails.
    manager.Purge(false);
    EXPECT_EQ(manager.GetImage(path.c_str(), 1.0, nullptr), nullptr);
}

TEST_F(GraphicResourcesTest, MissingFileStaysAFailureUntilAFullPurge)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("late.png");
    EXPECT_EQ(manager.GetImage(path.c_str(), 1.0, nullptr), nullptr);
    EXPECT_EQ(manager.GetBitmap(path.c_str(), 1.0), nullptr);

    WriteOpaquePNG(path, 2, 2);
    EXPECT_EQ(manager.GetImage(path.c_str(), 1.0, nullptr), nullptr);
    manager.Purge(false);
    EXPECT_EQ(manager.GetImage(path.c_str(), 1.0, nullptr), nullptr);
    manager.Trim();
    EXPECT_EQ(manager.GetImage(path.c_str(), 1.0, nullptr), nullptr);

    manager.Purge(true);
    const BitmapRef image(manager.GetImage(path.c_str(), 1.0, nullptr));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSize(), Core::C2DSize(2, 2));
}

TEST_F(GraphicResourcesTest, RequestsWithoutPathOrWithAScaleNoKeyMatchGiveNull)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    WriteOpaquePNG(path, 2, 2);
    bool hasAlpha = true;
    EXPECT_EQ(manager.GetImage(nullptr, 1.0, &hasAlpha), nullptr);
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(manager.GetImage("", 1.0, nullptr), nullptr);
    EXPECT_EQ(manager.GetBitmap(nullptr, 1.0), nullptr);
    EXPECT_EQ(manager.CreateImageResource("", 1.0), nullptr);
    EXPECT_EQ(manager.GetImage(path.c_str(), std::nan(""), nullptr), nullptr);
    EXPECT_EQ(manager.GetRescaledBitmap(path.c_str(), INFINITY, false), nullptr);
}

TEST_F(GraphicResourcesTest, OtherScaleOfAPNGIsMadeFromTheCachedScaleOneImage)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    WriteOpaquePNG(path, 4, 2);
    // Without a scale-1 entry there is nothing to rescale; that is no failure of the file.
    EXPECT_FALSE(BitmapRef(manager.GetRescaledBitmap(path.c_str(), 2.0, false)));
    EXPECT_FALSE(BitmapRef(manager.GetRescaledBitmap(path.c_str(), 1.0, false)));
    ASSERT_TRUE(BitmapRef(manager.GetImage(path.c_str(), 1.0, nullptr)));
    fs::remove(path);

    const BitmapRef doubled(manager.GetImage(path.c_str(), 2.0, nullptr));
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->GetSize(), Core::C2DSize(8, 4));
    EXPECT_EQ(ResourceWord(*doubled, 5, 3), 0xFF204060u);
    // The rescaled bitmap of the same scale is the one now cached.
    const BitmapRef rescaled(manager.GetRescaledBitmap(path.c_str(), 2.0, false));
    ASSERT_TRUE(rescaled);
    EXPECT_EQ(rescaled->GetNativeHandle(), doubled->GetNativeHandle());
}

TEST_F(GraphicResourcesTest, LowerCaseSVGIsRenderedAtTheScaleAndUpperCaseIsScaledAsARaster)
{
    // Two pixels: the left one black, the right one empty.
    const char* const kHalfBlack =
        "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='1'>"
        "<rect x='0' y='0' width='1' height='1' fill='black'/></svg>";
    const std::string vector = PathOf("half.svg");
    const std::string raster = PathOf("half.SVG");
    std::ofstream(vector) << kHalfBlack;
    std::ofstream(raster) << kHalfBlack;
    CGraphicResourcesManager manager;

    const BitmapRef sharp(manager.GetImage(vector.c_str(), 2.0, nullptr));
    const BitmapRef scaled(manager.GetImage(raster.c_str(), 2.0, nullptr));
    ASSERT_TRUE(sharp);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(sharp->GetSize(), Core::C2DSize(4, 2));
    EXPECT_EQ(scaled->GetSize(), Core::C2DSize(4, 2));
    EXPECT_EQ(ResourceWord(*sharp, 1, 0), 0xFF000000u);
    EXPECT_EQ(ResourceWord(*sharp, 2, 0), 0u);
    // Scaled bilinearly from the two-pixel raster, the edge is blurred.
    EXPECT_LT(ResourceWord(*scaled, 1, 0) >> 24, 0xFFu);
    EXPECT_GT(ResourceWord(*scaled, 2, 0) >> 24, 0u);
}

TEST_F(GraphicResourcesTest, AlphaBitmapOfAnOpaqueImageIsARememberedNull)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    WriteOpaquePNG(path, 2, 2);
    EXPECT_EQ(manager.GetAlphaBitmap(path.c_str(), 1.0), nullptr);

    // The image itself is dropped (idle), the null alpha stays even though the file now has
    // transparent pixels.
    manager.Purge(false);
    WriteResourcePNG(path, 2, 2, [](int x, int) { return x == 0 ? 0x80000000u : 0xFF000000u; });
    bool hasAlpha = false;
    ASSERT_TRUE(BitmapRef(manager.GetImage(path.c_str(), 1.0, &hasAlpha)));
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(manager.GetAlphaBitmap(path.c_str(), 1.0), nullptr);

    const std::string translucent = PathOf("b.png");
    WriteResourcePNG(translucent, 2, 1, [](int x, int) { return x == 0 ? 0x32000000u : 0u; });
    const BitmapRef mask(manager.GetAlphaBitmap(translucent.c_str(), 1.0));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetBitsPerPixel(), 8);
    EXPECT_EQ(GetBitmapPixel(*mask, {0, 0}).green, 0x32);
    EXPECT_EQ(GetBitmapPixel(*mask, {1, 0}).green, 0);
}

TEST_F(GraphicResourcesTest, MaskedImageWithoutMaskOrWithAMissingOne)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    const std::string maskPath = PathOf("mask.png");
    WriteOpaquePNG(path, 2, 2);
    const BitmapRef plain(manager.GetImage(path.c_str(), 1.0, nullptr));
    ASSERT_TRUE(plain);

    bool hasAlpha = true;
    const BitmapRef unmasked(manager.GetMaskedImage(path.c_str(), "", 1.0, &hasAlpha));
    ASSERT_TRUE(unmasked);
    EXPECT_EQ(unmasked->GetNativeHandle(), plain->GetNativeHandle());
    EXPECT_FALSE(hasAlpha);

    // The mask is missing: the plain image, and nothing remembered under the masked key.
    const BitmapRef withoutMask(
        manager.GetMaskedImage(path.c_str(), maskPath.c_str(), 1.0, &hasAlpha));
    ASSERT_TRUE(withoutMask);
    EXPECT_EQ(withoutMask->GetNativeHandle(), plain->GetNativeHandle());
    EXPECT_FALSE(hasAlpha);

    // A mask, left half white, right half black; its own failed load is remembered until the
    // full purge.
    manager.Purge(true);
    WriteResourcePNG(maskPath, 2, 2, [](int x, int) { return x == 0 ? 0xFFFFFFFFu : 0xFF000000u; });
    const BitmapRef masked(manager.GetMaskedImage(path.c_str(), maskPath.c_str(), 1.0, &hasAlpha));
    ASSERT_TRUE(masked);
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(ResourceWord(*masked, 0, 0) >> 24, 0xFFu);
    EXPECT_EQ(ResourceWord(*masked, 1, 0) >> 24, 0u);
}

TEST_F(GraphicResourcesTest, OneBitCopyResourceHitsOnTheImagesLightPixels)
{
    // Each pixel goes to the nearer of black and white: red + green + blue above 382.5 is white.
    const struct
    {
        std::uint32_t word;
        bool isWhite;
    } kPixels[] = {
        {0xFFFFFFFFu, true}, {0xFF000000u, false}, {0xFF7F7F7Fu, false}, {0xFF80807Fu, true},
        {0xFFFFFF00u, true}, {0xFFFF0000u, false}, {0x00000000u, false}, {0xFF000000u, false},
        {0xFF000000u, false}, {0xFFFFFFFFu, true},  // the second byte of the row
    };
    constexpr int kWidth = static_cast<int>(std::size(kPixels));
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    WriteResourcePNG(path, kWidth, 2, [&](int x, int) { return kPixels[x].word; });
    const BitmapRef oneBit(manager.GetBitmap(path.c_str(), 1.0));
    ASSERT_TRUE(oneBit);
    EXPECT_EQ(oneBit->GetBitsPerPixel(), 1);
    EXPECT_EQ(oneBit->GetSize(), Core::C2DSize(kWidth, 2));
    const ResourceRef resource(manager.CreateBitmapResource(path.c_str(), 1.0));
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->GetNativeImage(),
              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(oneBit->GetNativeHandle())));
    for (int x = 0; x < kWidth; ++x)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(resource->HitTest({x, 1}), kPixels[x].isWhite);
    }
}

TEST_F(GraphicResourcesTest, BitmapResourceAtADeviceScaleAsksOnceForAFittedBitmap)
{
    CRecordingResourcesManager manager;
    const std::string path = PathOf("a.png");
    WriteResourcePNG(path, 20, 10, [](int x, int) { return x < 10 ? 0xFFFF0000u : 0xFF0000FFu; });
    const ResourceRef resource(manager.CreateImageResource(path.c_str(), 1.5));
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->GetSize(), Core::C2DSize(30, 15));
    EXPECT_FALSE(resource->HasTransparency());

    CScaledImageTarget target(60, 30, 2.0);
    resource->Draw(*target.surface);
    resource->Draw(*target.surface);
    ASSERT_EQ(manager.rescaleRequests.size(), 1u);
    EXPECT_EQ(manager.rescaleRequests[0].path, path);
    EXPECT_DOUBLE_EQ(manager.rescaleRequests[0].scale, 3.0);
    EXPECT_FALSE(manager.rescaleRequests[0].fromBitmaps);
    const BitmapRef deviceBitmap(manager.GetImage(path.c_str(), 3.0, nullptr));
    ASSERT_TRUE(deviceBitmap);
    EXPECT_EQ(deviceBitmap->GetSize(), Core::C2DSize(60, 30));

    // Device pixels: red on the left 30, blue on the right 30, every one covered.
    EXPECT_EQ(target.DevicePixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.DevicePixel(28, 29), 0xFFFF0000u);
    EXPECT_EQ(target.DevicePixel(31, 0), 0xFF0000FFu);
    EXPECT_EQ(target.DevicePixel(59, 29), 0xFF0000FFu);
}

TEST_F(GraphicResourcesTest, BitmapResourceDrawsWithItsOpacityAndScale)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    WriteResourcePNG(path, 2, 2, [](int, int) { return 0xFFFF0000u; });
    const ResourceRef resource(manager.CreateImageResource(path.c_str(), 2.0));
    ASSERT_TRUE(resource);
    EXPECT_TRUE(resource->SetOpacity(0.5));
    Testing::CImageTarget target(8, 8);
    resource->Draw(*target.surface);
    // 4 x 4 at half opacity; nothing beyond.
    EXPECT_EQ(target.Pixel(0, 0) >> 24, 0x80u);
    EXPECT_EQ(target.Pixel(3, 3) >> 24, 0x80u);
    EXPECT_EQ(target.Pixel(4, 0), 0u);
    EXPECT_EQ(target.Pixel(0, 4), 0u);
}

TEST_F(GraphicResourcesTest, AlphaMaskResourceHitsFromGrey51)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("grey.png");
    // Alphas 50 and 51 become the mask's greys.
    WriteResourcePNG(path, 2, 1, [](int x, int) { return x == 0 ? 0x32000000u : 0x33000000u; });
    const ResourceRef atOne(manager.CreateAlphaBitmapResource(path.c_str(), 1.0));
    const ResourceRef atTwo(manager.CreateAlphaBitmapResource(path.c_str(), 2.0));
    ASSERT_TRUE(atOne);
    ASSERT_TRUE(atTwo);
    const struct
    {
        ISharedImageResource* resource;
        Core::C2DPoint point;
        bool hits;
    } kCases[] = {
        {atOne.get(), {0, 0}, false},
        {atOne.get(), {1, 0}, true},
        {atOne.get(), {2, 0}, false},
        {atOne.get(), {-1, 0}, false},
        {atTwo.get(), {0, 0}, false},
        {atTwo.get(), {1, 0}, true},   // 0.5 rounds away from zero, to pixel 1
        {atTwo.get(), {2, 0}, true},
        {atTwo.get(), {3, 0}, false},  // 1.5 rounds to 2, outside the mask
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << " at " << c.resource->GetSize().width);
        EXPECT_EQ(c.resource->HitTest(c.point), c.hits);
    }

    // A mask cannot be painted at another scale (it would come out cleared): none is made, and
    // nothing taken from the one-bit copy of the same path either.
    ASSERT_TRUE(BitmapRef(manager.GetBitmap(path.c_str(), 1.0)));
    EXPECT_FALSE(BitmapRef(atOne->GetBitmapForScale(2.0)));
    EXPECT_FALSE(BitmapRef(atOne->GetBitmapForScale(1.0)));
}

TEST_F(GraphicResourcesTest, SVGResourceDrawsAtItsScaleAndHitTestsItsRendering)
{
    // 4 x 2: the left half white, the right half empty.
    const std::string path = PathOf("half.svg");
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'>"
                           "<rect width='2' height='2' fill='white'/></svg>";
    const std::string opaquePath = PathOf("full.svg");
    std::ofstream(opaquePath) << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'>"
                                 "<rect width='4' height='2' fill='white'/></svg>";
    CGraphicResourcesManager manager;
    const ResourceRef resource(manager.CreateImageResource(path.c_str(), 2.0));
    const ResourceRef same(manager.CreateImageResource(path.c_str(), 1.0));
    const ResourceRef opaque(manager.CreateImageResource(opaquePath.c_str(), 1.0));
    ASSERT_TRUE(resource);
    ASSERT_TRUE(same);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(resource->GetSize(), Core::C2DSize(8, 4));
    EXPECT_EQ(resource->GetNativeImage(), same->GetNativeImage());
    EXPECT_NE(resource->GetNativeImage(), opaque->GetNativeImage());
    EXPECT_TRUE(resource->HasTransparency());
    EXPECT_FALSE(opaque->HasTransparency());
    EXPECT_FALSE(resource->SetOpacity(0.5));
    const struct
    {
        Core::C2DPoint point;
        bool hits;
    } kCases[] = {{{3, 3}, true}, {{4, 0}, false}, {{8, 0}, false}, {{-1, 0}, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(resource->HitTest(c.point), c.hits);
    }

    Testing::CImageTarget target(16, 8);
    resource->Draw(*target.surface);
    EXPECT_EQ(target.Pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixel(4, 0), 0u);
    // The stretch to the resource's size does not outlive the drawing.
    cairo_matrix_t matrix;
    cairo_get_matrix(target.Context(), &matrix);
    EXPECT_EQ(matrix.xx, 1.0);
    EXPECT_EQ(matrix.yy, 1.0);

    const BitmapRef device(resource->GetBitmapForScale(2.0));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetSize(), Core::C2DSize(16, 8));
}

// A film strip's frame is drawn with the strip moved and clipped to the frame. Where a user unit is
// a whole device pixel the resource copies its rendering instead of drawing the document again:
// whatever the placement, the pixels are those of the vectors, over a background and within the
// clip, and the surface's state is left as it was.
TEST_F(GraphicResourcesTest, SVGResourceDrawsTheSamePixelsWhereverItIsPlaced)
{
    const std::string path = PathOf("strip.svg");
    std::ofstream(path)
        << "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='12'>"
           "<circle cx='6' cy='6' r='4.3' fill='#d08040' stroke='#203040' stroke-width='1.3'/>"
           "<rect x='9.5' y='1.25' width='8' height='6.5' fill='#40a0e0' opacity='0.55'/>"
           "<path d='M13 11 L23 2' stroke='white' stroke-width='1.7' opacity='0.8'/></svg>";
    CGraphicResourcesManager manager;
    const struct
    {
        const char* name;
        double resourceScale;
        double deviceScale;
        double x;
        double y;
    } kCases[] = {
        {"whole pixels", 1.0, 1.0, 3.0, 2.0},
        {"whole pixels, resource at 1.5", 1.5, 1.0, 5.0, 1.0},
        {"half a pixel across", 1.0, 1.0, 2.5, 2.0},
        {"device scale 2", 1.0, 2.0, 3.0, 2.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const ResourceRef resource(manager.CreateImageResource(path.c_str(), c.resourceScale));
        ASSERT_TRUE(resource);
        const auto* const document = static_cast<const IConstSVGImage*>(resource->GetNativeImage());
        const Core::C2DSize size = resource->GetSize();
        CScaledImageTarget drawn(96, 48, c.deviceScale);
        CScaledImageTarget vectors(96, 48, c.deviceScale);
        // The second frame of the strip at (x, y), over a background half opaque, half not.
        const auto place = [&](IDrawSurface& surface)
        {
            for (const auto& [top, colour] : {std::pair{0.0, 0xFF304050u}, {10.0, 0x80603020u}})
            {
                surface.GetSource().SetRGBA(((colour >> 16) & 0xFF) / 255.0,
                                            ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                                            (colour >> 24) / 255.0);
                surface.GetPath().Clear();
                surface.GetPath().Rectangle(0, top, 48, 10);
                surface.FillPath();
            }
            surface.GetTransform().Translate(c.x - size.width / 2.0, c.y);
            surface.GetPath().Clear();
            surface.GetPath().Rectangle(size.width / 2.0, 0, size.width / 2.0, size.height);
            surface.ClipWithPath();
        };
        place(*drawn.surface);
        auto* const context =
            static_cast<cairo_t*>(drawn.surface->GetInterface(kCairoContextTypeId));
        const auto readState = [context]
        {
            cairo_matrix_t matrix;
            cairo_get_matrix(context, &matrix);
            std::array<double, 10> state{matrix.xx, matrix.yx, matrix.xy,
                                         matrix.yy, matrix.x0, matrix.y0};
            cairo_clip_extents(context, &state[6], &state[7], &state[8], &state[9]);
            return state;
        };
        const std::array<double, 10> before = readState();
        resource->Draw(*drawn.surface);
        EXPECT_EQ(readState(), before);

        place(*vectors.surface);
        vectors.surface->GetTransform().Scale(size.width / document->GetWidth(),
                                              size.height / document->GetHeight());
        document->Draw(*vectors.surface);

        int largest = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 96; ++x)
            {
                const std::uint32_t a = drawn.DevicePixel(x, y);
                const std::uint32_t b = vectors.DevicePixel(x, y);
                for (int shift = 0; shift < 32; shift += 8)
                    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                         static_cast<int>((b >> shift) & 0xFF)));
            }
        EXPECT_LE(largest, 1);
    }
}

TEST_F(GraphicResourcesTest, TrimFreesIdleEntriesPastTheLimitCountingWhatPurgesGaveBack)
{
    CGraphicResourcesManager manager;
    const std::string a = PathOf("a.png");
    const std::string b = PathOf("b.png");
    const std::string c = PathOf("c.png");
    for (const std::string& path : {a, b, c})
        WriteOpaquePNG(path, 4, 2);  // 32 bytes each
    const BitmapRef held(manager.GetImage(a.c_str(), 1.0, nullptr));
    ASSERT_TRUE(BitmapRef(manager.GetImage(b.c_str(), 1.0, nullptr)));
    fs::remove(a);
    fs::remove(b);

    manager.SetMemoryLimit(64);
    manager.Trim();
    EXPECT_TRUE(BitmapRef(manager.GetImage(b.c_str(), 1.0, nullptr)));
    manager.SetMemoryLimit(63);
    manager.Trim();
    EXPECT_FALSE(BitmapRef(manager.GetImage(b.c_str(), 1.0, nullptr)));
    EXPECT_TRUE(BitmapRef(manager.GetImage(a.c_str(), 1.0, nullptr)));

    // 32 bytes held again, c makes 64: at the limit nothing goes.
    ASSERT_TRUE(BitmapRef(manager.GetImage(c.c_str(), 1.0, nullptr)));
    fs::remove(c);
    manager.SetMemoryLimit(64);
    manager.Trim();
    EXPECT_TRUE(BitmapRef(manager.GetImage(c.c_str(), 1.0, nullptr)));

    // A limit of 0 frees every entry only the cache holds.
    manager.SetMemoryLimit(0);
    manager.Trim();
    EXPECT_FALSE(BitmapRef(manager.GetImage(c.c_str(), 1.0, nullptr)));
    EXPECT_TRUE(BitmapRef(manager.GetImage(a.c_str(), 1.0, nullptr)));
}

TEST_F(GraphicResourcesTest, ProxyDestroyedGivesBackWhatItTook)
{
    CGraphicResourcesManager manager;
    const std::string path = PathOf("a.png");
    const std::string vector = PathOf("v.svg");
    WriteOpaquePNG(path, 4, 2);
    std::ofstream(vector) << "<svg xmlns='http://www.w3.org/2000/svg' width='3' height='2'/>";
    {
        CGraphicResourcesManagerProxy proxy(manager);
        const BitmapRef first(proxy.GetImage(path.c_str(), 1.0, nullptr));
        ASSERT_TRUE(first);
        fs::remove(path);
        const BitmapRef second(proxy.GetImage(path.c_str(), 1.0, nullptr));
        ASSERT_TRUE(second);
        // The proxy counts its own holders: its cache and the two handed out.
        EXPECT_EQ(second->GetShareCount(), 3);
        const ResourceRef resource(proxy.CreateImageResource(vector.c_str(), 1.0));
        ASSERT_TRUE(resource);
        EXPECT_EQ(resource->GetSize(), Core::C2DSize(3, 2));

        // The process-wide entry is held by the proxy, so an idle purge keeps it.
        manager.Purge(false);
        EXPECT_TRUE(BitmapRef(manager.GetImage(path.c_str(), 1.0, nullptr)));
    }
    // The proxy went with its references; the process-wide manager dropped the idle entry.
    EXPECT_FALSE(BitmapRef(manager.GetImage(path.c_str(), 1.0, nullptr)));
}

TEST_F(GraphicResourcesTest, ProxyIdlePurgeGivesBackEveryKindOfBitmap)
{
    CGraphicResourcesManager manager;
    CGraphicResourcesManagerProxy proxy(manager);
    const std::string path = PathOf("a.png");
    WriteResourcePNG(path, 2, 1, [](int x, int) { return x == 0 ? 0x80000000u : 0xFFFFFFFFu; });
    ASSERT_TRUE(BitmapRef(proxy.GetImage(path.c_str(), 1.0, nullptr)));
    ASSERT_TRUE(BitmapRef(proxy.GetBitmap(path.c_str(), 1.0)));
    ASSERT_TRUE(BitmapRef(proxy.GetAlphaBitmap(path.c_str(), 1.0)));
    fs::remove(path);

    // Nobody holds them: the proxy drops its references and the process-wide manager its entries.
    proxy.Purge(false);
    EXPECT_FALSE(BitmapRef(proxy.GetImage(path.c_str(), 1.0, nullptr)));
    EXPECT_FALSE(BitmapRef(proxy.GetBitmap(path.c_str(), 1.0)));
    EXPECT_FALSE(BitmapRef(proxy.GetAlphaBitmap(path.c_str(), 1.0)));
}

TEST_F(GraphicResourcesTest, ProxyTriesAMissingMaskAgain)
{
    CGraphicResourcesManager manager;
    CGraphicResourcesManagerProxy proxy(manager);
    const std::string path = PathOf("a.png");
    const std::string maskPath = PathOf("mask.png");
    WriteOpaquePNG(path, 2, 2);
    bool hasAlpha = true;
    ASSERT_TRUE(BitmapRef(proxy.GetMaskedImage(path.c_str(), maskPath.c_str(), 1.0, &hasAlpha)));
    EXPECT_FALSE(hasAlpha);

    WriteResourcePNG(maskPath, 2, 2, [](int, int) { return 0xFF000000u; });
    manager.Purge(true);
    ASSERT_TRUE(BitmapRef(proxy.GetMaskedImage(path.c_str(), maskPath.c_str(), 1.0, &hasAlpha)));
    EXPECT_TRUE(hasAlpha);
}

// Several skins on threads of their own, with the process-wide manager purged and trimmed under
// them; released bitmaps go through the atomic counts of their records.
TEST_F(GraphicResourcesTest, ProcessWideManagerServesSkinsOnSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    const std::string png = PathOf("a.png");
    const std::string vector = PathOf("v.svg");
    WriteResourcePNG(png, 8, 4, [](int x, int) { return x < 4 ? 0x80000000u : 0xFF00FF00u; });
    std::ofstream(vector) << "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='4'>"
                             "<rect width='3' height='4' fill='white'/></svg>";
    CGraphicResourcesManager manager;
    std::barrier start(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            CGraphicResourcesManagerProxy proxy(manager);
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round)
            {
                const double scale = 1.0 + (round % 3);
                const BitmapRef direct(manager.GetImage(png.c_str(), scale, nullptr));
                const BitmapRef alpha(proxy.GetAlphaBitmap(png.c_str(), 1.0));
                const ResourceRef image(proxy.CreateImageResource(png.c_str(), scale));
                const ResourceRef svg(manager.CreateImageResource(vector.c_str(), 1.0));
                if (!direct || !alpha || !image || !svg)
                    ++failures[t];
                else
                {
                    const BitmapRef device(image->GetBitmapForScale(2.0));
                    if (!device || !svg->HitTest({1, 1}) || svg->HitTest({4, 1}))
                        ++failures[t];
                }
                if (round % 5 == t)
                    manager.Purge(false);
                if (round % 7 == t)
                    proxy.Trim();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
} // namespace Mirren::Graphics
