// Image files: PNG decoding of each colour type into premultiplied words, the files refused, the
// reader chosen by extension, and the shared image handles over loaded bitmaps.
#include "Mirren/Graphics/ImageLoading.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/Image.h"
#include "Platform/GdiTypes.h"
#include "Platform/Headless/Desktop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

namespace fs = std::filesystem;

std::string ImageFixture(const char* name)
{
    return (fs::path(CORVEX_FIXTURES_DIR) / "images" / name).string();
}

// The pixel words of a 32-bit bitmap, row by row (0xAARRGGBB, premultiplied).
std::vector<std::uint32_t> LoadedImageWords(Platform::GdiHandle bitmap)
{
    const Core::C2DSize size = GetBitmapSize(bitmap);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width) * size.height);
    if (const void* const bits = GetBitmapBits(bitmap))
        std::memcpy(words.data(), bits, words.size() * 4);
    return words;
}

class ImageLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Headless::Reset(); }
};

TEST_F(ImageLoadingTest, PNGBecomesPremultipliedWordsOfEachColourType)
{
    const struct
    {
        const char* file;
        int width;
        int height;
        std::vector<std::uint32_t> words;
        bool hasAlpha;
    } kCases[] = {
        // 2-bit palette with tRNS: red at alpha 128 ((255 x 128 + 127) / 255 = 128), opaque
        // green, transparent blue, and white, which tRNS leaves opaque.
        {"palette-trns.png", 4, 1, {0x80800000, 0xFF00FF00, 0x00000000, 0xFFFFFFFF}, true},
        {"palette-opaque.png", 2, 1, {0xFFC86400, 0xFF0A141E}, false},
        // Grey 0 made transparent by tRNS.
        {"grey-trns.png", 2, 1, {0x00000000, 0xFFFFFFFF}, true},
        {"rgb-opaque.png", 3, 2,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E, 0xFFFFFFFF, 0xFF000000}, false},
        // 16-bit grey keeps the high byte, in all three channels.
        {"grey16.png", 3, 1, {0xFFFFFFFF, 0xFF808080, 0xFF121212}, false},
        {"grey1.png", 8, 1,
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000,
          0xFF000000},
         false},
        // Grey 100 and 3 at alpha 128: (100 x 128 + 127) / 255 = 50, (3 x 128 + 127) / 255 = 2.
        {"grey-alpha.png", 2, 1, {0x80323232, 0x80020202}, true},
        // (200, 100, 0, 128): red (200 x 128 + 127) / 255 = 100, green 50.
        {"rgba-pixel.png", 1, 1, {0x80643200}, true},
        // 16 bits a channel: the high bytes are the same pixel.
        {"rgba16.png", 1, 1, {0x80643200}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        bool hasAlpha = !c.hasAlpha;
        const CBitmap bitmap(LoadPNGFile(ImageFixture(c.file).c_str(), &hasAlpha));
        ASSERT_NE(bitmap.GetNativeHandle(), Platform::kNoGdiObject);
        EXPECT_EQ(bitmap.GetSize().width, c.width);
        EXPECT_EQ(bitmap.GetSize().height, c.height);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
        EXPECT_EQ(LoadedImageWords(bitmap.GetNativeHandle()), c.words);
        EXPECT_EQ(hasAlpha, c.hasAlpha);
    }
}

TEST_F(ImageLoadingTest, InterlacedPNGGivesTheSamePixelsAsProgressive)
{
    const CBitmap interlaced(LoadPNGFile(ImageFixture("rgb-interlaced.png").c_str()));
    const CBitmap progressive(LoadPNGFile(ImageFixture("rgb-progressive.png").c_str()));
    ASSERT_NE(interlaced.GetNativeHandle(), Platform::kNoGdiObject);
    ASSERT_EQ(interlaced.GetSize().width, 9);
    EXPECT_EQ(LoadedImageWords(interlaced.GetNativeHandle()),
              LoadedImageWords(progressive.GetNativeHandle()));
}

TEST_F(ImageLoadingTest, PNGsRefusedGiveNull)
{
    const char* const kRefused[] = {
        "truncated.png",
        // One side past the cap: refused from the header, before any bitmap.
        "too-wide.png",
        "too-tall.png",
        // Not a PNG.
        "two-pixels.bmp",
        "missing.png",
    };
    for (const char* file : kRefused)
    {
        SCOPED_TRACE(file);
        bool hasAlpha = true;
        EXPECT_EQ(LoadPNGFile(ImageFixture(file).c_str(), &hasAlpha), Platform::kNoGdiObject);
    }
    EXPECT_EQ(LoadPNGFile(nullptr), Platform::kNoGdiObject);
    // The cap itself is allowed.
    const CBitmap widest(LoadPNGFile(ImageFixture("widest.png").c_str()));
    EXPECT_EQ(widest.GetSize().width, kMaxImageSidePixels);
}

TEST_F(ImageLoadingTest, LoadImageFileChoosesTheReaderByExtension)
{
    // Each file holds the bytes of one format under a name: only the name chooses the reader, so
    // a PNG under a name for the BMP reader is refused.
    const char* const kSVG = "<svg xmlns='http://www.w3.org/2000/svg' width='5' height='4'>"
                             "<rect width='2' height='4'/></svg>";
    const struct
    {
        const char* name;
        const char* fixture; // null: the SVG text above
        int width;           // 0: no bitmap
        bool hasAlpha;
    } kCases[] = {
        {"a.png", "rgb-opaque.png", 3, false},
        {"a.PNG", "rgba-pixel.png", 1, true},
        {"image", "two-pixels.bmp", 2, false},
        {"image", "rgb-opaque.png", 0, false},
        {"a.gif", "two-pixels.bmp", 2, false},
        {"a.gif", "rgb-opaque.png", 0, false},
        // The dot of a folder is no extension.
        {"skin.png/image", "two-pixels.bmp", 2, false},
        // Rasterised at scale 1: 5 x 4, the right part transparent.
        {"a.svg", nullptr, 5, true},
        {"a.SVG", nullptr, 5, true},
        {"a.svg", "rgb-opaque.png", 0, true},
    };
    const fs::path folder =
        fs::path(testing::TempDir()) / ("image-loading-" + std::to_string(::getpid()));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.name) + " holding " + (c.fixture ? c.fixture : "SVG"));
        fs::remove_all(folder);
        const fs::path path = folder / c.name;
        fs::create_directories(path.parent_path());
        if (c.fixture != nullptr)
            fs::copy_file(ImageFixture(c.fixture), path);
        else
            std::ofstream(path) << kSVG;
        bool hasAlpha = !c.hasAlpha;
        const CBitmap bitmap(LoadImageFile(path.c_str(), &hasAlpha));
        EXPECT_EQ(bitmap.GetSize().width, c.width);
        if (c.width > 0)
        {
            EXPECT_EQ(hasAlpha, c.hasAlpha);
        }
    }
    fs::remove_all(folder);
    bool untouched = true;
    EXPECT_EQ(LoadImageFile(nullptr, &untouched), Platform::kNoGdiObject);
    EXPECT_EQ(LoadImageFile("", &untouched), Platform::kNoGdiObject);
    EXPECT_TRUE(untouched);
}

TEST_F(ImageLoadingTest, SharedImagesKeepTheBitmapWhileAnyHolds)
{
    std::unique_ptr<CDIBBitmap> bitmap = std::make_unique<CDIBBitmap>(Core::C2DSize(3, 2));
    const Platform::GdiHandle handle = bitmap->GetNativeHandle();
    std::unique_ptr<ISharedImage> image(bitmap->CreateSharedImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetNativeHandle(), handle);
    EXPECT_EQ(image->GetShareCount(), 2);
    std::unique_ptr<ISharedImage> clone(image->Clone());
    EXPECT_EQ(clone->GetShareCount(), 3);
    // The bitmap that made the record goes first: the images still hold a live bitmap.
    bitmap.reset();
    image.reset();
    EXPECT_EQ(clone->GetShareCount(), 1);
    EXPECT_EQ(clone->GetSize().width, 3);
    EXPECT_EQ(clone->GetBitsPerPixel(), 32);

    // An image without bitmap clones into another without one.
    const CSharedImage empty(Platform::kNoGdiObject);
    std::unique_ptr<ISharedImage> emptyClone(empty.Clone());
    EXPECT_EQ(emptyClone->GetNativeHandle(), Platform::kNoGdiObject);
    EXPECT_EQ(emptyClone->GetSize().width, 0);
    EXPECT_EQ(emptyClone->GetBitsPerPixel(), 0);
}

} // namespace
} // namespace Mirren::Graphics
