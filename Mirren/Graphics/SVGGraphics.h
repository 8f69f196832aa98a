// A graphics object that draws a parsed SVG image stretched to its size, with a raster copy of
// it for hit tests and for telling whether it covers its whole area.
#pragma once

#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/GdiBitmap.h"

namespace Mirren::Graphics
{

class IConstSVGImage;

// GUI thread only.
class CSVGGraphics final : public C2DGraphicsBase
{
public:
    CSVGGraphics() = default;
    // Deletes the image when owned.
    ~CSVGGraphics() override;

    // Replaces the image (null for none); the previous one is deleted when owned and not the
    // same. The raster is rendered again before its next use; no redraw is requested.
    void SetImage(IConstSVGImage* newImage, bool owned = true);
    [[nodiscard]] const IConstSVGImage* GetImage() const { return image; }
    // The size of the image's pixels rounded to whole pixels; (0, 0) without image.
    void FitSizeToImage();
    // Redraws the whole area.
    void RequestRedraw() { InvalidateAll(); }

    // Stretches the surface's transformation to the size (not restored) and draws the image.
    void Draw(IDrawSurface& surface) override;
    // Hits where the raster is lighter than a fifth of white; misses outside the size.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Always drawn opaque: false.
    bool SetOpacity(double) override { return false; }
    // Whether some pixel of the raster is not fully opaque.
    [[nodiscard]] bool IsTransparent() override;

private:
    void UpdateRaster();

    IConstSVGImage* image = nullptr;
    bool ownsImage = true;
    CDIBBitmap raster{Core::C2DSize{}};
    bool renderPending = false;
    bool hasTransparency = true;
};

} // namespace Mirren::Graphics
