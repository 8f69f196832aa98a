// An image resource over a parsed SVG document: drawn as vectors at its scale, rendered into
// bitmaps for device scales and for hit tests.
#pragma once

#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Graphics/SharedImageResource.h"

#include <memory>
#include <string>

namespace Mirren::Graphics
{

class CGraphicResourcesManagerBase;
class IConstSVGImage;

// Owned by whoever the manager handed it to; one thread at a time (the painting thread).
class CSharedSVGResource final : public ISharedImageResource
{
public:
    // Takes one reference of svg (not null). The size is the document's times scale, rounded
    // half away from zero. manager (not owned, may be null) renders device-scale bitmaps through
    // its image cache under path.
    CSharedSVGResource(Core::IRefCountItem<IConstSVGImage&>* svg, double scale,
                       CGraphicResourcesManagerBase* manager, const char* path);
    CSharedSVGResource(const CSharedSVGResource&) = delete;
    CSharedSVGResource& operator=(const CSharedSVGResource&) = delete;
    ~CSharedSVGResource() override;

    // Draws the document stretched to the size; the surface's state is left as it was. Where a
    // unit is a whole device pixel (the editor at 100 %), the rendering at the resource's scale
    // is copied instead: the same pixels, without drawing the whole document again for each
    // frame of a film strip.
    void Draw(IDrawSurface& surface) override;
    // The pixel test of bitmap resources on a rendering at the resource's scale.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // False: a document draws opaque.
    bool SetOpacity(double) override { return false; }
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] ISharedBitmap* GetBitmapForScale(double deviceScale) override;
    // Whether the rendering at the resource's scale has a pixel that is not fully opaque; true
    // when it cannot be rendered.
    [[nodiscard]] bool HasTransparency() override;
    void SetPadEdges(bool) override {}
    // The parsed document.
    [[nodiscard]] const void* GetNativeImage() const override;

private:
    // Copies hitRaster when the surface's units are whole device pixels; false when it did not.
    bool DrawRaster(IDrawSurface& surface);
    // Renders hitRaster once and sets transparent from its pixels.
    void MakeHitRaster();

    const Core::RefCountItemPtr<IConstSVGImage&> svg;
    const double scale;
    const Core::C2DSize size;
    CGraphicResourcesManagerBase* const manager;
    const std::string path;
    std::unique_ptr<ISharedBitmap> hitRaster;
    bool isHitRasterMade = false;
    bool transparent = true;
};

} // namespace Mirren::Graphics
