// A window-system region for widget drawing.
#include "Mirren/Graphics/Simple2DRegion.h"

#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiRegion.h"

namespace Mirren::Graphics
{
namespace
{

// Wraps a window-system region and converts between rectangles given as position and size and the
// edge coordinates the region calls use. Operations with a rectangle build a temporary region,
// combine it and delete it again. IntersectWith writes the result into the wrapped region, while
// GetIntersectionBounds writes it into the temporary one and leaves the wrapped region alone.
Platform::GdiHandle CreateRegionOf(const Core::C2DRectangle& rect)
{
    return Platform::CreateRectRgn(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

Core::C2DRectangle GetRegionBounds(Platform::GdiHandle region)
{
    Platform::CRect box;
    if (Platform::GetRgnBox(region, box) == Platform::RegionKind::Error)
        return Core::C2DRectangle();
    // The right and bottom edges are exclusive, so x 10 with width 20 is stored as 10 to 30 and
    // comes back as 20.
    return Core::C2DRectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

} // namespace

CSimple2DRegion::CSimple2DRegion(const Core::C2DRectangle& rect)
    : region(CreateRegionOf(rect)), isOwned(true)
{
}

CSimple2DRegion::CSimple2DRegion(Platform::GdiHandle region, bool isOwned)
    : region(region), isOwned(isOwned)
{
}

CSimple2DRegion::~CSimple2DRegion()
{
    if (isOwned && region != Platform::kNoGdiObject)
        Platform::DeleteObject(region);
}

Core::C2DRectangle CSimple2DRegion::GetBounds() const
{
    return GetRegionBounds(region);
}

bool CSimple2DRegion::IsEmpty() const
{
    const Core::C2DRectangle bounds = GetBounds();
    // A region that cannot be read has zero bounds and so counts as empty.
    return bounds.width == 0 || bounds.height == 0;
}

ISimple2DRegion* CSimple2DRegion::Clone() const
{
    // CombineRgn needs an existing region to write into. The clone owns its copy even when this
    // object does not own its region.
    const Platform::GdiHandle copy = Platform::CreateRectRgn(0, 0, 0, 0);
    Platform::CombineRgn(copy, region, Platform::kNoGdiObject, Platform::RegionOp::Copy);
    return new CSimple2DRegion(copy, true);
}

void CSimple2DRegion::IntersectWith(const Core::C2DRectangle& rect)
{
    const Platform::GdiHandle other = CreateRegionOf(rect);
    Platform::CombineRgn(region, region, other, Platform::RegionOp::And);
    Platform::DeleteObject(other);
}

void CSimple2DRegion::Offset(Core::C2DPoint offset)
{
    Platform::OffsetRgn(region, offset.x, offset.y);
}

Core::C2DRectangle CSimple2DRegion::GetIntersectionBounds(const Core::C2DRectangle& rect) const
{
    const Platform::GdiHandle common = CreateRegionOf(rect);
    Platform::CombineRgn(common, common, region, Platform::RegionOp::And);
    const Core::C2DRectangle bounds = GetRegionBounds(common);
    Platform::DeleteObject(common);
    return bounds;
}

} // namespace Mirren::Graphics
