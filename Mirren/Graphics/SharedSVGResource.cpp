// An image resource over a parsed SVG document.
#include "Mirren/Graphics/SharedSVGResource.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/GraphicResourcesManagerBase.h"
#include "Mirren/Graphics/SVGImage.h"
#include "Mirren/Graphics/SharedBitmapResource.h"
#include "Platform/GdiTypes.h"

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Mirren::Graphics
{

namespace SharedSVGResource
{
namespace
{

// Shows a parsed SVG document at a fixed scale, either by drawing its vectors or by copying a
// bitmap rendered from them. Draw tries the copy first and falls back to vectors when the
// surface's units are not whole device pixels or no bitmap of the right size exists. MakeHitRaster
// fills that bitmap at most once, for drawing, hit tests and the transparency query alike. It gets
// it from GetBitmapForScale, which asks the manager before rasterizing the document itself.
constexpr int kWordBits = 32;
constexpr std::uint32_t kOpaqueAlpha = 0xFFu;

Core::C2DSize ScaledDocumentSize(const IConstSVGImage& image, double scale)
{
    // A document 33 units wide at scale 1.5 gives 49.5 and so a width of 50.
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
    // The cast comes before the multiplication so that the product is formed in size_t, not in
    // int.
    const std::size_t count = static_cast<std::size_t>(pixels.width) * pixels.height;
    for (std::size_t i = 0; i < count; ++i)
    {
        if ((words[i] >> 24) != kOpaqueAlpha)
            return true;
    }
    return false;
}

// Whether the context puts a user unit on a device pixel exactly: no scale (the target's device
// scale included), turn or shear, and a whole-pixel offset. A rendering at the resource's own
// scale then covers the very pixels the vectors would.
bool IsAtWholeDevicePixels(cairo_t* context)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    if (cairo_surface_t* const target = cairo_get_target(context))
    {
        cairo_surface_get_device_scale(target, &scaleX, &scaleY);
        cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    }
    // Device scale and offset apply after the context's matrix, so both are folded in. On a target
    // of device scale 2, xx 0.5 and x0 1.5 give 1 and 3, which passes when y agrees.
    const double x = matrix.x0 * scaleX + offsetX;
    const double y = matrix.y0 * scaleY + offsetY;
    return matrix.xx * scaleX == 1.0 && matrix.yy * scaleY == 1.0 && matrix.xy == 0.0 &&
           matrix.yx == 0.0 && x == std::floor(x) && y == std::floor(y);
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
    // The two scales multiply: a resource at 0.5 on a display of scale 2 is rendered at 1.
    const double renderScale = deviceScale * scale;
    if (manager != nullptr)
    {
        if (ISharedBitmap* const cached = manager->GetRescaledBitmap(path.c_str(), renderScale,
                                                                     false))
            return cached;
    }
    // Reached without a manager, or when the manager returned null.
    const Platform::GdiHandle rendered = RasterizeSVGImage(svg->Get(), renderScale, nullptr);
    if (rendered == Platform::kNoGdiObject)
        return nullptr;
    return new CSharedBitmap(rendered);
}

void CSharedSVGResource::Draw(IDrawSurface& surface)
{
    if (DrawRaster(surface))
        return;
    const IConstSVGImage& image = svg->Get();
    surface.SaveState();
    // The stretch uses the rounded size, not scale: 33 units shown 50 wide are scaled by 50 / 33,
    // so the drawing fills the size exactly. The test also keeps a zero extent out of the
    // division.
    if (image.GetWidth() > 0.0 && image.GetHeight() > 0.0)
        surface.GetTransform().Scale(size.width / image.GetWidth(),
                                     size.height / image.GetHeight());
    image.Draw(surface);
    surface.RestoreState();
}

bool CSharedSVGResource::DrawRaster(IDrawSurface& surface)
{
    auto* const context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextTypeId));
    if (context == nullptr || cairo_status(context) != CAIRO_STATUS_SUCCESS ||
        !SharedSVGResource::IsAtWholeDevicePixels(context))
        return false;
    // Made only after the context has passed, so that a surface needing vectors does not cost a
    // rendering here.
    MakeHitRaster();
    // The copy is one pixel to one unit, so a bitmap of another size would be cut off or leave
    // part of the area empty.
    if (!hitRaster || hitRaster->GetSize() != size)
        return false;
    surface.SaveState();
    surface.GetSource().SetBitmap(*hitRaster, 0.0, 0.0, kExtendNone, kFilterNearest);
    IDrawPath& area = surface.GetPath();
    area.Clear();
    area.Rectangle(0.0, 0.0, size.width, size.height);
    surface.ClipWithPath();
    surface.Paint();
    surface.RestoreState();
    return true;
}

void CSharedSVGResource::MakeHitRaster()
{
    if (isHitRasterMade)
        return;
    // Set before the attempt, so that a failed rendering is not repeated for each draw or hit
    // test.
    isHitRasterMade = true;
    hitRaster.reset(GetBitmapForScale(1.0));
    transparent = !hitRaster || SharedSVGResource::HasTranslucentPixel(*hitRaster);
}

bool CSharedSVGResource::HitTest(const Core::C2DPoint& point)
{
    // The far edges are outside: with a width of 10, x runs from 0 to 9.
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
