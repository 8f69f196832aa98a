// A graphics object that shows one of several images of a catalog, chosen by an index: the state
// images of parameter widgets.
#pragma once

#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/ImageCatalog.h"

#include <cstdint>

namespace Mirren::Graphics
{

// Per axis, the largest size of the catalog's images; (0, 0) for a catalog without images.
[[nodiscard]] Core::C2DSize GetLargestImageSize(const CImageCatalog& images);

// Owns its catalog and the images in it; the owner fills the catalog through GetImages. Draws
// the top-left part of the current image, cut to its own size. Used on the GUI thread.
class CMultiImageDrawer : public C2DGraphicsBase
{
public:
    CMultiImageDrawer() = default;

    void Draw(IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Only the current image's resource receives the alpha; true for an index without image.
    bool SetOpacity(double alpha) override;
    // True for an index without image.
    [[nodiscard]] bool IsTransparent() override;

    [[nodiscard]] CDynamicImageCatalog& GetImages() { return images; }
    // A change is stored and redrawn; the index need not have an image.
    void SetImageIndex(int index);
    [[nodiscard]] Core::C2DSize GetMaxImageSize() const { return GetLargestImageSize(images); }
    void FitSizeToImages() { SetSize(GetMaxImageSize()); }

private:
    CDynamicImageCatalog images;
    std::int32_t imageIndex = 0;
};

} // namespace Mirren::Graphics
