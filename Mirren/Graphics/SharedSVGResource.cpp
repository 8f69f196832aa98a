// An image resource over a parsed SVG document.
#include "Mirren/Graphics/SharedSVGResource.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/GraphicResourcesManagerBase.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/Graphics/SharedBitmapResource.h"
#include "Platform/GdiTypes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Mirren::Graphics
{

namespace SharedSVGResource
{
namespace
{

constexpr int kWordBits = 32;
constexpr std::uint32_t kOpaqueAlpha = 0xFFu;

Core::C2DSize ScaledDocumentSize(const IConstSVGImage& image, double scale)
{
    return {static_cast<int>(std::lround(image.GetWidth() * scale)),
            static_cast<int>(std::lround(image.GetHeight() * scale))};
}

// Whether any pixel of a 32-bit bitmap (top-down rows of words) has an alpha below 255; true
// when its pixels cannot be read.
bool HasTranslucentPixel(const IBitmap& bitmap)
{
    const auto* const words = static_cast<const std::uint32_t*>(bitmap.GetBits());
    if (words == nullptr || bitmap.GetBitsPerPixel() != kWordBits)
        return true;
    const Core::C2DSize pixels = bitmap.GetSize();
    const std::size_t count = static_cast<std::size_t>(pixels.width) * pixels.height;
    for (std::size_t i = 0; i < count; ++i)
    {
        if ((words[i] >> 24) != kOpaqueAlpha)
            return true;
    }
    return false;
}

} // namespace
} // namespace SharedSVGResource

CSharedSVGResource::CSharedSVGResource(Core::IRefCountItem<IConstSVGImage&>* svg, double scale,
                                       CGraphicResourcesManagerBase* manager, const char* path)
    : svg(Core::RefCountItemPtr<IConstSVGImage&>::Adopt(svg)),
      scale(scale),
      size(SharedSVGResource::ScaledDocumentSize(svg->Get(), scale)),
      manager(manager),
      path(path != nullptr ? path : "")
{
}

CSharedSVGResource::~CSharedSVGResource() = default;

ISharedBitmap* CSharedSVGResource::GetBitmapForScale(double deviceScale)
{
    const double renderScale = deviceScale * scale;
    if (manager != nullptr)
    {
        if (ISharedBitmap* const cached = manager->GetRescaledBitmap(path.c_str(), renderScale,
                                                                     false))
            return cached;
    }
    const Platform::GdiHandle rendered = RasterizeSVGImage(svg->Get(), renderScale, nullptr);
    if (rendered == Platform::kNoGdiObject)
        return nullptr;
    return new CSharedBitmap(rendered);
}

void CSharedSVGResource::Draw(IDrawSurface& surface)
{
    const IConstSVGImage& image = svg->Get();
    surface.SaveState();
    if (image.GetWidth() > 0.0 && image.GetHeight() > 0.0)
        surface.GetTransform().Scale(size.width / image.GetWidth(),
                                     size.height / image.GetHeight());
    image.Draw(surface);
    surface.RestoreState();
}

void CSharedSVGResource::MakeHitRaster()
{
    if (isHitRasterMade)
        return;
    isHitRasterMade = true;
    hitRaster.reset(GetBitmapForScale(1.0));
    transparent = !hitRaster || SharedSVGResource::HasTranslucentPixel(*hitRaster);
}

bool CSharedSVGResource::HitTest(const Core::C2DPoint& point)
{
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    MakeHitRaster();
    return hitRaster && HitsBitmapPixel(*hitRaster, point);
}

bool CSharedSVGResource::HasTransparency()
{
    MakeHitRaster();
    return transparent;
}

const void* CSharedSVGResource::GetNativeImage() const
{
    return &svg->Get();
}

} // namespace Mirren::Graphics
