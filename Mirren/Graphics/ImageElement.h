// One image of an image catalog: the shared image resource a widget shows for one state, with the
// optional mouse mask that decides its hit tests instead of the image's bounds.
#pragma once

#include <memory>

namespace Mirren::Core
{
struct C2DPoint;
struct C2DRectangle;
} // namespace Mirren::Core

namespace Mirren::Geometry
{
struct XYCoordinates;
template<typename T>
struct Rectangle;
} // namespace Mirren::Geometry

namespace Mirren::Graphics
{

class I2DDrawer;
class IDrawSurface;
class ISharedImageResource;

// Owns its image and its mask. Used on the painting thread.
class CImageElement
{
public:
    // Takes image (not null) and mask (null for none).
    CImageElement(ISharedImageResource* image, I2DDrawer* mask);
    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;
    virtual ~CImageElement();

    // The part source of the image with its top-left corner placed at at.
    virtual void DrawRegion(IDrawSurface& surface, const Geometry::Rectangle<double>& source,
                            const Geometry::XYCoordinates& at) = 0;
    // DrawRegion in whole units.
    virtual void DrawRect(IDrawSurface& surface, const Core::C2DRectangle& source,
                          const Core::C2DPoint& at) = 0;
    // The whole image with its top-left corner at at.
    virtual void DrawAt(IDrawSurface& surface, const Core::C2DPoint& at) = 0;

    [[nodiscard]] ISharedImageResource& GetImage() const { return *image; }
    // Null when the element has no mouse mask.
    [[nodiscard]] I2DDrawer* GetMask() const { return mask.get(); }

private:
    const std::unique_ptr<ISharedImageResource> image;
    const std::unique_ptr<I2DDrawer> mask;
};

// Draws its image with whatever opacity the resource holds.
class CNormalImageElement final : public CImageElement
{
public:
    using CImageElement::CImageElement;

    void DrawRegion(IDrawSurface& surface, const Geometry::Rectangle<double>& source,
                    const Geometry::XYCoordinates& at) override;
    void DrawRect(IDrawSurface& surface, const Core::C2DRectangle& source,
                  const Core::C2DPoint& at) override;
    void DrawAt(IDrawSurface& surface, const Core::C2DPoint& at) override;
};

} // namespace Mirren::Graphics
