// An image resource over a cached bitmap, with bitmaps for the display's device scale.
#include "Mirren/Graphics/SharedBitmapResource.h"

#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/BitmapOperations.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GraphicResourcesManagerBase.h"
#include "Platform/GdiTypes.h"

#include <cmath>
#include <cstdint>

namespace Mirren::Graphics
{

namespace SharedBitmapResource
{
namespace
{

// Device bitmaps are made only for sides a bitmap of the window system can have.
constexpr double kMaxDeviceSidePixels = 32767.0;
// Scaled copies are painted by cairo, which paints into 32-bit bitmaps only: a one-bit copy or
// an alpha mask would come out cleared, so those are drawn as they are at every device scale.
constexpr int kRescalableBits = 32;
// The hit threshold: a grey of 51 (of 255) and above hits. The product is taken in single
// precision, where 51 x (1 / 255) lies just above 0.2.
constexpr float kGreyPerByte = 0.003921569f;
constexpr float kHitGrey = 0.2f;

int RoundToPixels(double value)
{
    return static_cast<int>(std::lround(value));
}

bool IsDeviceSide(double pixels)
{
    return pixels >= 0.0 && pixels <= kMaxDeviceSidePixels && std::floor(pixels) == pixels;
}

} // namespace
} // namespace SharedBitmapResource

bool HitsBitmapPixel(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const CRGBColor color = GetBitmapPixel(bitmap, point);
    const int grey = (color.red + 2 * color.green + color.blue) / 4;
    return static_cast<float>(grey) * SharedBitmapResource::kGreyPerByte >
           SharedBitmapResource::kHitGrey;
}

CSharedBitmapResource::CSharedBitmapResource(ISharedBitmap* bitmap, const char* path,
                                             const CSettings& settings)
    : bitmap(bitmap), path(path != nullptr ? path : ""), settings(settings)
{
}

CSharedBitmapResource::~CSharedBitmapResource() = default;

Core::C2DSize CSharedBitmapResource::GetSize() const
{
    const Core::C2DSize pixels = bitmap->GetSize();
    return {SharedBitmapResource::RoundToPixels(pixels.width * settings.drawScale),
            SharedBitmapResource::RoundToPixels(pixels.height * settings.drawScale)};
}

bool CSharedBitmapResource::CanRescale() const
{
    return bitmap->GetBitsPerPixel() == SharedBitmapResource::kRescalableBits;
}

ISharedBitmap* CSharedBitmapResource::GetBitmapForScale(double deviceScale)
{
    if (!CanRescale())
        return nullptr;
    double scale = settings.drawScale * deviceScale;
    const Core::C2DSize size = GetSize();
    const Core::C2DSize pixels = bitmap->GetSize();
    if (size.width != 0 && size.height != 0 && pixels.width > 0 && pixels.height > 0)
    {
        // The scale is fitted so that the new bitmap has exactly the size the resource covers
        // on the device; the longer side decides.
        const int targetWidth = SharedBitmapResource::RoundToPixels(size.width * deviceScale);
        const int targetHeight = SharedBitmapResource::RoundToPixels(size.height * deviceScale);
        if (SharedBitmapResource::RoundToPixels(pixels.width * scale) != targetWidth ||
            SharedBitmapResource::RoundToPixels(pixels.height * scale) != targetHeight)
        {
            scale = pixels.height < pixels.width
                        ? static_cast<double>(targetWidth) / pixels.width
                        : static_cast<double>(targetHeight) / pixels.height;
        }
    }
    if (settings.manager != nullptr)
        return settings.manager->GetRescaledBitmap(path.c_str(), scale, settings.fromBitmaps);
    return CreateScaledBitmap(*bitmap, scale);
}

const IBitmap& CSharedBitmapResource::ChooseBitmapFor(IDrawSurface& surface)
{
    const Geometry::XYCoordinates deviceScale = surface.GetDeviceScale();
    if (deviceScale.x != deviceScale.y || !CanRescale())
        return *bitmap;
    const Core::C2DSize size = GetSize();
    const double deviceWidth = size.width * deviceScale.x;
    const double deviceHeight = size.height * deviceScale.x;
    if (!SharedBitmapResource::IsDeviceSide(deviceWidth) ||
        !SharedBitmapResource::IsDeviceSide(deviceHeight))
        return *bitmap;
    const Core::C2DSize wanted(static_cast<int>(deviceWidth), static_cast<int>(deviceHeight));
    if (!deviceBitmap || deviceBitmap->GetSize() != wanted)
        deviceBitmap.reset(GetBitmapForScale(deviceScale.x));
    if (deviceBitmap)
        return *deviceBitmap;
    return *bitmap;
}

void CSharedBitmapResource::Draw(IDrawSurface& surface)
{
    const IBitmap& drawn = ChooseBitmapFor(surface);
    const Core::C2DSize pixels = drawn.GetSize();
    if (pixels.width <= 0 || pixels.height <= 0)
        return;
    const Core::C2DSize size = GetSize();
    surface.SaveState();
    surface.GetTransform().Scale(static_cast<double>(size.width) / pixels.width,
                                 static_cast<double>(size.height) / pixels.height);
    surface.GetSource().SetBitmap(drawn, 0.0, 0.0, padEdges ? kExtendPad : kExtendNone,
                                  kFilterBilinear);
    IDrawPath& drawPath = surface.GetPath();
    drawPath.Clear();
    drawPath.Rectangle(0.0, 0.0, pixels.width, pixels.height);
    surface.ClipWithPath();
    if (opacity == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(opacity);
    surface.RestoreState();
}

bool CSharedBitmapResource::HitTest(const Core::C2DPoint& point)
{
    Core::C2DPoint pixel = point;
    if (settings.drawScale != 1.0 && settings.drawScale != 0.0)
    {
        pixel.x = SharedBitmapResource::RoundToPixels(point.x / settings.drawScale);
        pixel.y = SharedBitmapResource::RoundToPixels(point.y / settings.drawScale);
    }
    const Core::C2DSize pixels = bitmap->GetSize();
    if (pixel.x < 0 || pixel.y < 0 || pixel.x >= pixels.width || pixel.y >= pixels.height)
        return false;
    return HitsBitmapPixel(*bitmap, pixel);
}

bool CSharedBitmapResource::SetOpacity(double alpha)
{
    opacity = alpha;
    return true;
}

const void* CSharedBitmapResource::GetNativeImage() const
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bitmap->GetNativeHandle()));
}

} // namespace Mirren::Graphics
