// The process-wide graphic resources manager's loaders: image files read through the image
// loaders, other scales and derived bitmaps made from the cached scale-1 images.
#include "Mirren/Graphics/GraphicResourcesManager.h"

#include "Mirren/Graphics/BitmapOperations.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/ImageLoading.h"
#include "Mirren/Graphics/SVGDocumentStore.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Platform/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Mirren::Graphics
{

namespace GraphicResourcesManager
{
namespace
{

constexpr int kOneBitDepth = 1;
constexpr double kFileScale = 1.0;

// A loaded handle as a shared bitmap; null for no handle.
ISharedBitmap* ShareLoaded(Platform::GdiHandle handle)
{
    if (handle == Platform::kNoGdiObject)
        return nullptr;
    return new CSharedBitmap(handle);
}

// A pixel becomes white (1) when it lies nearer to white than to black in RGB:
// sum((255 - c)^2) < sum(c^2) comes down to red + green + blue above 382.5.
constexpr int kWhiteChannelSum = 383;
constexpr int kWordBits = 32;

// Bytes of one row of a one-bit DIB: rows are padded to 4 bytes.
std::size_t OneBitRowBytes(int width)
{
    return ((static_cast<std::size_t>(width) + 31) / 32) * 4;
}

// The image as a one-bit bitmap of black (0) and white (1). cairo cannot draw into one-bit
// bitmaps, so a 32-bit image is converted pixel by pixel, as the window system's colour
// conversion picks the nearer colour of the table; any other image is painted as well as it can.
ISharedBitmap* CreateOneBitCopy(const IBitmap& image)
{
    auto copy = std::make_unique<CDIBBitmap>(image.GetSize(), kOneBitDepth);
    copy->Clear();
    const auto* const words = static_cast<const std::uint32_t*>(image.GetBits());
    auto* const bits = static_cast<std::uint8_t*>(copy->GetBits());
    if (words == nullptr || bits == nullptr || image.GetBitsPerPixel() != kWordBits)
    {
        CopyBitmapInto(image, *copy);
        return copy.release();
    }
    const Core::C2DSize size = image.GetSize();
    const std::size_t rowBytes = OneBitRowBytes(size.width);
    for (int y = 0; y < size.height; ++y)
    {
        const std::uint32_t* const row = words + static_cast<std::size_t>(y) * size.width;
        std::uint8_t* const target = bits + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < size.width; ++x)
        {
            const std::uint32_t word = row[x];
            const int sum = static_cast<int>((word & 0xFFu) + ((word >> 8) & 0xFFu) +
                                             ((word >> 16) & 0xFFu));
            if (sum >= kWhiteChannelSum)
                target[x / 8] = static_cast<std::uint8_t>(target[x / 8] | (0x80u >> (x % 8)));
        }
    }
    return copy.release();
}

bool HasPixels(const IBitmap& bitmap)
{
    const Core::C2DSize size = bitmap.GetSize();
    return size.width > 0 && size.height > 0;
}

} // namespace
} // namespace GraphicResourcesManager

CGraphicResourcesManager::~CGraphicResourcesManager()
{
    Purge(true);
}

ISharedBitmap* CGraphicResourcesManager::LoadBitmap(const char* path, double scale)
{
    const std::unique_ptr<ISharedBitmap> image(GetImage(path, scale, nullptr));
    if (!image)
        return nullptr;
    return GraphicResourcesManager::CreateOneBitCopy(*image);
}

ISharedBitmap* CGraphicResourcesManager::LoadAlphaBitmap(const char* path, double scale)
{
    bool hasAlpha = false;
    const std::unique_ptr<ISharedBitmap> image(GetImage(path, scale, &hasAlpha));
    if (!image || !hasAlpha)
        return nullptr;
    return ExtractAlphaAsGrey(*image);
}

ISharedBitmap* CGraphicResourcesManager::LoadImage(const char* path, double scale,
                                                   bool& hasAlpha)
{
    hasAlpha = false;
    if (IsSVGResourcePath(path))
    {
        const Core::RefCountItemPtr<IConstSVGImage&> svg =
            Core::RefCountItemPtr<IConstSVGImage&>::Adopt(GetSVGImage(path));
        if (!svg)
            return nullptr;
        return GraphicResourcesManager::ShareLoaded(RasterizeSVGImage(svg->Get(), scale, &hasAlpha));
    }
    if (scale != GraphicResourcesManager::kFileScale)
    {
        const std::unique_ptr<ISharedBitmap> image(
            GetImage(path, GraphicResourcesManager::kFileScale, &hasAlpha));
        if (!image)
            return nullptr;
        std::unique_ptr<ISharedBitmap> scaled(CreateScaledBitmap(*image, scale));
        // A scale that leaves no pixel gives no image, as a file of zero size does.
        if (!GraphicResourcesManager::HasPixels(*scaled))
            return nullptr;
        return scaled.release();
    }
    return GraphicResourcesManager::ShareLoaded(LoadImageFile(path, &hasAlpha));
}

ISharedBitmap* CGraphicResourcesManager::LoadMaskedImage(const char* path, const char* maskPath,
                                                         double scale, bool& maskMissing,
                                                         bool& hasAlpha)
{
    maskMissing = false;
    std::unique_ptr<ISharedBitmap> image(GetImage(path, scale, &hasAlpha));
    if (!image)
        return nullptr;
    const std::unique_ptr<ISharedBitmap> mask(GetImage(maskPath, scale, nullptr));
    if (!mask)
    {
        maskMissing = true;
        return image.release();
    }
    hasAlpha = true;
    return CombineColorAndMask(*image, *mask);
}

IConstSVGImage* CGraphicResourcesManager::LoadSVG(const char* path)
{
    // The process's document, which the skins' own managers share too.
    return CreateStoredSVGImage(path);
}

} // namespace Mirren::Graphics
