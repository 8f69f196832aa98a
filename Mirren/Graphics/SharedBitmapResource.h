// An image resource over a cached bitmap: drawn at a scale of its pixels, sharp on displays of
// any device scale through bitmaps made for that scale, hit-tested on its pixels' grey.
#pragma once

#include "Mirren/Graphics/SharedImageResource.h"

#include <memory>
#include <string>

namespace Mirren::Graphics
{

class CGraphicResourcesManagerBase;
class IBitmap;

// Owned by whoever the manager handed it to; one thread at a time (the painting thread).
class CSharedBitmapResource final : public ISharedImageResource
{
public:
    struct CSettings
    {
        // Factor from the bitmap's pixels to the resource's size.
        double drawScale = 1.0;
        // Whether the image has pixels that are not fully opaque.
        bool hasAlpha = false;
        // Device-scale bitmaps are looked up in the one-bit cache (true) or the image cache.
        bool fromBitmaps = false;
        // Asked for device-scale bitmaps; not owned, may be null (the bitmap is then scaled).
        CGraphicResourcesManagerBase* manager = nullptr;
    };

    // Takes bitmap (not null), the scale-1 entry of path in the manager's caches.
    CSharedBitmapResource(ISharedBitmap* bitmap, const char* path, const CSettings& settings);
    CSharedBitmapResource(const CSharedBitmapResource&) = delete;
    CSharedBitmapResource& operator=(const CSharedBitmapResource&) = delete;
    ~CSharedBitmapResource() override;

    // Draws a bitmap made for the surface's device scale when the size there is in whole pixels
    // and one can be made, otherwise the bitmap scaled by the transformation.
    void Draw(IDrawSurface& surface) override;
    // Hits where the pixel's grey (red + 2 green + blue) / 4 is above 20% (51 of 255).
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    // The bitmap's size times the scales, rounded half away from zero.
    [[nodiscard]] Core::C2DSize GetSize() const override;
    // Null for a bitmap other than 32 bits (a one-bit copy, an alpha mask): those are drawn as
    // they are at every device scale.
    [[nodiscard]] ISharedBitmap* GetBitmapForScale(double deviceScale) override;
    [[nodiscard]] bool HasTransparency() override { return settings.hasAlpha; }
    void SetPadEdges(bool pad) override { padEdges = pad; }
    // The bitmap's handle.
    [[nodiscard]] const void* GetNativeImage() const override;

private:
    [[nodiscard]] bool CanRescale() const;
    // The device bitmap for the surface's scale when one fits, else the bitmap itself.
    [[nodiscard]] const IBitmap& ChooseBitmapFor(IDrawSurface& surface);

    const std::unique_ptr<ISharedBitmap> bitmap;
    const std::string path;
    const CSettings settings;
    std::unique_ptr<ISharedBitmap> deviceBitmap;
    double opacity = 1.0;
    bool padEdges = false;
};

// The hit test of image resources: the pixel at point (inside the bitmap) has a grey
// (red + 2 green + blue) / 4 above 20%.
[[nodiscard]] bool HitsBitmapPixel(const IBitmap& bitmap, const Core::C2DPoint& point);

} // namespace Mirren::Graphics
