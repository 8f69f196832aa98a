// The images a widget shows by state, held by index.
#include "Mirren/Graphics/ImageCatalog.h"

#include "Mirren/Graphics/ImageElement.h"
#include "Mirren/Graphics/SharedImageResource.h"

#include <cstdint>

namespace Mirren::Graphics
{

CImageCatalog::CImageCatalog(int count)
{
    Resize(count);
}

CImageCatalog::~CImageCatalog() = default;

int CImageCatalog::GetCount() const
{
    return static_cast<int>(elements.size());
}

void CImageCatalog::Resize(int count)
{
    // Clamped before the cast, since -1 as std::size_t would ask for an enormous vector. Shrinking
    // destroys the elements cut off, and growing appends null pointers.
    elements.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
}

CImageElement* CImageCatalog::GetElement(int index) const
{
    // Null stands both for an index out of range and for an empty entry, so the other methods need
    // just one test.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return elements[static_cast<std::size_t>(index)].get();
}

bool CImageCatalog::SetImage(int index, ISharedImageResource* image, I2DDrawer* mask)
{
    // Tested before anything is built, so that on false neither pointer has been taken over.
    if (index < 0 || index >= GetCount() || image == nullptr)
        return false;
    // The assignment deletes the former element with its image and mask, so pointers obtained from
    // GetImage for this index go stale. For the same reason image must not be the one already held
    // here.
    elements[static_cast<std::size_t>(index)] = std::make_unique<CNormalImageElement>(image, mask);
    return true;
}

ISharedImageResource* CImageCatalog::GetImage(int index) const
{
    CImageElement* const element = GetElement(index);
    return element != nullptr ? &element->GetImage() : nullptr;
}

Core::C2DSize CImageCatalog::GetImageSize(int index) const
{
    CImageElement* const element = GetElement(index);
    return element != nullptr ? element->GetImage().GetSize() : Core::C2DSize();
}

void CImageCatalog::DrawRegion(int index, IDrawSurface& surface,
                               const Geometry::Rectangle<double>& source,
                               const Geometry::XYCoordinates& at) const
{
    if (CImageElement* const element = GetElement(index))
        element->DrawRegion(surface, source, at);
}

void CImageCatalog::DrawRect(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& at) const
{
    if (CImageElement* const element = GetElement(index))
        element->DrawRect(surface, source, at);
}

bool CImageCatalog::HitTest(int index, const Core::C2DPoint& point,
                            const Core::C2DPoint& origin) const
{
    CImageElement* const element = GetElement(index);
    if (element == nullptr)
        return false;
    // 64 bits: a point and an origin far apart must not wrap around into the image.
    const std::int64_t x = static_cast<std::int64_t>(point.x) - origin.x;
    const std::int64_t y = static_cast<std::int64_t>(point.y) - origin.y;
    if (I2DDrawer* const mask = element->GetMask())
        return mask->HitTest(Core::C2DPoint(static_cast<std::int32_t>(x),
                                            static_cast<std::int32_t>(y)));
    const Core::C2DSize size = element->GetImage().GetSize();
    // Half-open bounds: an image 10 wide at origin 5 is hit from x 5 to 14, and one without width
    // or height is never hit.
    return x >= 0 && x < size.width && y >= 0 && y < size.height;
}

bool CImageCatalog::SetOpacity(int index, double alpha)
{
    CImageElement* const element = GetElement(index);
    return element != nullptr ? element->GetImage().SetOpacity(alpha) : true;
}

bool CImageCatalog::IsTransparent(int index) const
{
    CImageElement* const element = GetElement(index);
    return element != nullptr ? element->GetImage().HasTransparency() : true;
}

bool CImageCatalog::HasSameImage(int first, int second) const
{
    CImageElement* const a = GetElement(first);
    CImageElement* const b = GetElement(second);
    if (a == nullptr || b == nullptr)
        return false;
    // Compares what lies behind the resources, because each element owns its own resource and
    // those pointers would differ even over one shared image.
    return a->GetImage().GetNativeImage() == b->GetImage().GetNativeImage();
}

} // namespace Mirren::Graphics
