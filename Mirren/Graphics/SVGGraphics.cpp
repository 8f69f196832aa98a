// A parsed SVG image drawn at a graphics object's size, and its raster for hit tests.
#include "Mirren/Graphics/SVGGraphics.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SVGImage.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace Mirren::Graphics
{

namespace SVGGraphics
{
namespace
{

// Draws an SVG image stretched to the object's size, and answers hit tests and transparency
// queries from a bitmap of the same drawing. Draw goes straight to the caller's surface and leaves
// the bitmap alone. HitTest and IsTransparent first call UpdateRaster, which renders again only
// after SetImage or a change of size.
constexpr std::uint32_t kOpaqueAlpha = 0xFFu;
constexpr float kHitLightness = 0.2f;

// Stretches the surface so that the image fills size.
void StretchToSize(IDrawSurface& surface, const IConstSVGImage& image, Core::C2DSize size)
{
    // The two factors are independent, so proportions are not kept: a 24 x 24 image in a 48 x 12
    // object is scaled by 2 and 0.5. An image without width or height is left unscaled, which
    // avoids dividing by zero.
    const double width = image.GetWidth();
    const double height = image.GetHeight();
    if (width > 0.0 && height > 0.0)
        surface.GetTransform().Scale(size.width / width, size.height / height);
}

} // namespace
} // namespace SVGGraphics

CSVGGraphics::~CSVGGraphics()
{
    if (ownsImage)
        delete image;
}

void CSVGGraphics::SetImage(IConstSVGImage* newImage, bool owned)
{
    // An image passed in again must survive, as it is stored again below; only its ownership may
    // change.
    if (newImage != image && ownsImage)
        delete image;
    image = newImage;
    ownsImage = owned;
    // The size test in UpdateRaster cannot notice a new image of the same size.
    renderPending = true;
}

void CSVGGraphics::FitSizeToImage()
{
    if (image == nullptr)
    {
        SetSize({});
        return;
    }
    SetSize({static_cast<int>(std::round(image->GetWidth())),
             static_cast<int>(std::round(image->GetHeight()))});
}

void CSVGGraphics::Draw(IDrawSurface& surface)
{
    if (image == nullptr)
        return;
    SVGGraphics::StretchToSize(surface, *image, GetSize());
    image->Draw(surface);
}

void CSVGGraphics::UpdateRaster()
{
    const Core::C2DSize size = GetSize();
    if (!renderPending && raster.GetSize() == size)
        return;
    raster.Resize(size);
    raster.Clear();
    const std::unique_ptr<IDrawSurface> surface(raster.OpenDrawSurface());
    if (!surface)
        return;
    if (image != nullptr)
    {
        SVGGraphics::StretchToSize(*surface, *image, size);
        image->Draw(*surface);
    }
    renderPending = false;
    // The drawing must have reached the bitmap before its words are read below.
    surface->Flush();
    // Stays true when the pixels cannot be read, so that the object is not taken for opaque.
    hasTransparency = true;
    const auto* const words = static_cast<const std::uint32_t*>(
        static_cast<const CDIBBitmap&>(raster).GetBits());
    const Core::C2DSize rasterSize = raster.GetSize();
    if (words == nullptr)
        return;
    hasTransparency = false;
    // One pixel with an alpha below 255 settles the answer; the break leaves the column and the
    // loop condition ends the rest.
    for (int x = 0; x < rasterSize.width && !hasTransparency; ++x)
        for (int y = 0; y < rasterSize.height; ++y)
            if ((words[y * rasterSize.width + x] >> 24) != SVGGraphics::kOpaqueAlpha)
            {
                hasTransparency = true;
                break;
            }
}

bool CSVGGraphics::HitTest(const Core::C2DPoint& point)
{
    UpdateRaster();
    const Core::C2DSize size = GetSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    const auto* const words = static_cast<const std::uint32_t*>(
        static_cast<const CDIBBitmap&>(raster).GetBits());
    // The index below uses the object's width as the row length, so it holds only while the raster
    // has that same size.
    if (words == nullptr || raster.GetSize() != size)
        return false;
    const std::uint32_t word = words[point.y * size.width + point.x];
    const std::uint32_t red = (word >> 16) & 0xFFu;
    const std::uint32_t green = (word >> 8) & 0xFFu;
    const std::uint32_t blue = word & 0xFFu;
    // Green counts twice and alpha is ignored. Pure blue gives 255 >> 2 = 63, about 0.25 of white,
    // and hits; a grey of 50 gives about 0.196 and misses.
    const std::uint32_t lightness = (red + 2 * green + blue) >> 2;
    return static_cast<float>(lightness) * (1.0f / 255.0f) > SVGGraphics::kHitLightness;
}

bool CSVGGraphics::IsTransparent()
{
    UpdateRaster();
    return hasTransparency;
}

} // namespace Mirren::Graphics
