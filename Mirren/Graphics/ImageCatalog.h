// The images a widget shows by state (normal, pressed, disabled, one per parameter position):
// at most one image, with an optional mouse mask, per index.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <memory>
#include <vector>

namespace Mirren::Geometry
{
struct XYCoordinates;
template<typename T>
struct Rectangle;
} // namespace Mirren::Geometry

namespace Mirren::Graphics
{

class CImageElement;
class I2DDrawer;
class IDrawSurface;
class ISharedImageResource;

// A fixed number of indices, each without element or with one the catalog owns. An index below
// 0 or at or beyond the count acts as an index without element. Used on the painting thread.
class CImageCatalog
{
public:
    explicit CImageCatalog(int count = 0);
    CImageCatalog(const CImageCatalog&) = delete;
    CImageCatalog& operator=(const CImageCatalog&) = delete;
    virtual ~CImageCatalog();

    [[nodiscard]] int GetCount() const;
    // Replaces the element at index by one owning image and mask (null for none). False, taking
    // nothing (both stay with the caller), for an index outside the catalog or a null image.
    [[nodiscard]] bool SetImage(int index, ISharedImageResource* image, I2DDrawer* mask);
    // The image of the element at index; null without element.
    [[nodiscard]] ISharedImageResource* GetImage(int index) const;
    // (0, 0) without element.
    [[nodiscard]] Core::C2DSize GetImageSize(int index) const;
    // Nothing is drawn without element.
    void DrawRegion(int index, IDrawSurface& surface, const Geometry::Rectangle<double>& source,
                    const Geometry::XYCoordinates& at) const;
    void DrawRect(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                  const Core::C2DPoint& at) const;
    // Whether point hits the image placed at origin: its mask decides, asked with the point
    // relative to origin (inside the image or not); without mask, the image's bounds. False
    // without element.
    [[nodiscard]] bool HitTest(int index, const Core::C2DPoint& point,
                               const Core::C2DPoint& origin) const;
    // The resource's answer; true without element.
    bool SetOpacity(int index, double alpha);
    // True without element.
    [[nodiscard]] bool IsTransparent(int index) const;
    // True when both indices have elements whose resources show the same shared image.
    [[nodiscard]] bool HasSameImage(int first, int second) const;

protected:
    // Deletes the elements from count on and keeps count entries, new ones without element.
    void Resize(int count);

private:
    [[nodiscard]] CImageElement* GetElement(int index) const;

    std::vector<std::unique_ptr<CImageElement>> elements;
};

// A catalog whose number of indices changes after construction.
class CDynamicImageCatalog : public CImageCatalog
{
public:
    using CImageCatalog::CImageCatalog;

    // Deletes the elements at count and beyond; indices added are without element. A negative
    // count is 0.
    void SetCount(int count) { Resize(count); }
};

} // namespace Mirren::Graphics
