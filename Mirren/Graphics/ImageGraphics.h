// A graphics object that shows one image over its whole area: at the image's own size (optionally
// stretched along an axis), tiled, or stretched, the tiled and stretched forms through a bitmap
// rendered at the display's device resolution.
#pragma once

#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/ImageCatalog.h"
#include "Mirren/Graphics/SharedImageResource.h"

namespace Mirren::Graphics
{

// The image of nothing: size (0, 0), no bitmap, transparent; draws nothing and hits nothing.
class CEmptyResource final : public ISharedImageResource
{
public:
    void Draw(IDrawSurface&) override {}
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return false; }
    bool SetOpacity(double) override { return true; }
    [[nodiscard]] Core::C2DSize GetSize() const override { return {}; }
    [[nodiscard]] ISharedBitmap* GetBitmapForScale(double) override { return nullptr; }
    [[nodiscard]] bool HasTransparency() override { return true; }
    void SetPadEdges(bool) override {}
    [[nodiscard]] const void* GetNativeImage() const override { return nullptr; }
};

// Edges of the drawn rectangle put on device pixels at fractional device scales.
enum EImageSnapFlags : int
{
    kSnapTop = 1,
    kSnapLeft = 2,
    kSnapBottom = 4,
    kSnapRight = 8,
};

// Moves the edges of rectangle named by flags onto device pixels of surface, recomputing width
// and height from the edges. Nothing at device scales with a whole x or y, or for flags 0.
void SnapRectangleToDevicePixels(IDrawSurface& surface, Geometry::Rectangle<double>& rectangle,
                                 int flags);

// GUI thread only.
class CImageGraphics final : public C2DGraphicsBase
{
public:
    enum EMode : int
    {
        kNaturalSize = 0,
        kTile = 1,
        kStretch = 2,
    };

    CImageGraphics();

    // The image (owned from now on) with its mouse mask (owned, may be null). Marks the cache
    // dirty without asking for a redraw. False for a null image, taking nothing.
    bool SetImage(ISharedImageResource* image, I2DDrawer* mask);
    void SetMode(int newMode);
    // Natural size only: the image is stretched to the width or the height.
    void SetStretchX(bool stretch);
    void SetStretchY(bool stretch);
    // EImageSnapFlags.
    void SetSnapFlags(int flags);
    // The graphics takes the image's size.
    void FitSizeToImage();
    [[nodiscard]] Core::C2DSize GetImageSize() const;

    void Draw(IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Tiled and stretched: kept for drawing. Natural size: the image's answer; a refusal keeps
    // 1.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override;

    // For tests: the cache bitmap as last rendered.
    [[nodiscard]] const CDIBBitmap& GetCache() const { return cache; }

private:
    [[nodiscard]] ISharedImageResource& GetResource() const;
    void DrawNatural(IDrawSurface& surface, const Geometry::Rectangle<double>& area);
    void DrawTiled(IDrawSurface& surface, const Geometry::Rectangle<double>& area);
    void DrawStretched(IDrawSurface& surface, const Geometry::Rectangle<double>& area);
    const CDIBBitmap& UpdateTileCache(double sx, double sy);
    const CDIBBitmap& UpdateStretchCache(double sx, double sy);
    // Resizes the cache to size when it differs, marking it dirty.
    void FitCache(Core::C2DSize size);

    CImageCatalog images{1};
    int mode = kNaturalSize;
    CDIBBitmap cache{Core::C2DSize{}};
    bool cacheDirty = false;
    double cacheScale = 0.0;
    // The graphics size the tiles were laid out for: a resize lays them out again.
    Core::C2DSize tiledSize;
    double opacity = 1.0;
    int snapFlags = 0;
    bool stretchX = false;
    bool stretchY = false;
};

} // namespace Mirren::Graphics
