// Region objects over CRegion.
#include "Platform/GdiRegion.h"

#include "Platform/GdiObjects.h"

#include <algorithm>
#include <cstring>

namespace Platform
{

namespace
{

// Gives region handles their value semantics. Each function resolves its handles through the
// process-wide object table to shared owners, then reads or replaces the CRegion value inside; the
// handle itself never changes. The lookup casts to the region type, so the handle of a brush or
// font fails just as a dead one does. Rectangles are put in order here before a CRegion is built
// from them.
CRect Normalised(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
        std::max(top, bottom)};
}

} // namespace

GdiHandle CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_shared<CRegionObject>();
    // Corners may come in either order: (10, 20, 3, 5) becomes (3, 5, 10, 20).
    region->region = CRegion(Normalised(left, top, right, bottom));
    return AddGdiObject(std::move(region));
}

bool SetRectRgn(GdiHandle region, int left, int top, int right, int bottom)
{
    const auto object = FindGdiObject<CRegionObject>(region);
    if (object == nullptr)
        return false;
    object->region = CRegion(Normalised(left, top, right, bottom));
    return true;
}

int CombineRgn(GdiHandle destination, GdiHandle first, GdiHandle second, int op)
{
    const auto target = FindGdiObject<CRegionObject>(destination);
    const auto a = FindGdiObject<CRegionObject>(first);
    // Copy reuses the first region as the second, so the null check below passes even when the
    // caller gives no valid second handle.
    const auto b = op == RegionOp::Copy ? a : FindGdiObject<CRegionObject>(second);
    // The range test relies on And being the lowest RegionOp and Copy the highest. The destination
    // stays as it was on an error.
    if (target == nullptr || a == nullptr || b == nullptr || op < RegionOp::And ||
        op > RegionOp::Copy)
        return RegionKind::Error;
    // The result is assigned only after Combine has returned, since target may be the same object
    // as a or b.
    target->region = CRegion::Combine(a->region, b->region, op);
    return target->region.GetKind();
}

int OffsetRgn(GdiHandle region, int dx, int dy)
{
    const auto object = FindGdiObject<CRegionObject>(region);
    if (object == nullptr)
        return RegionKind::Error;
    object->region.Offset(dx, dy);
    return object->region.GetKind();
}

int GetRgnBox(GdiHandle region, CRect& box)
{
    const auto object = FindGdiObject<CRegionObject>(region);
    if (object == nullptr)
    {
        // The box is cleared on failure too, so the caller never reads an old value from it.
        box = {};
        return RegionKind::Error;
    }
    box = object->region.GetBox();
    return object->region.GetKind();
}

bool PtInRegion(GdiHandle region, int x, int y)
{
    const auto object = FindGdiObject<CRegionObject>(region);
    return object != nullptr && object->region.Contains(x, y);
}

// Dead handles equal nothing, not even themselves.
bool EqualRgn(GdiHandle first, GdiHandle second)
{
    const auto a = FindGdiObject<CRegionObject>(first);
    const auto b = FindGdiObject<CRegionObject>(second);
    return a != nullptr && b != nullptr && a->region == b->region;
}

std::uint32_t GetRegionData(GdiHandle region, std::uint32_t bytes, CRegionDataHeader* data)
{
    const auto object = FindGdiObject<CRegionObject>(region);
    if (object == nullptr)
        return 0;
    const std::vector<CRect>& rects = object->region.GetRects();
    const auto rectBytes = static_cast<std::uint32_t>(rects.size() * sizeof(CRect));
    // Three rectangles need 32 + 3 * 16 = 80 bytes; an empty region needs the 32 of the header.
    const auto needed = static_cast<std::uint32_t>(sizeof(CRegionDataHeader)) + rectBytes;
    if (data == nullptr)
        return needed;
    // A short buffer is left untouched rather than filled in part.
    if (bytes < needed)
        return 0;
    CRegionDataHeader header;
    header.count = static_cast<std::uint32_t>(rects.size());
    header.regionBytes = rectBytes;
    header.bounds = object->region.GetBox();
    std::memcpy(data, &header, sizeof(header));
    // An empty vector may give a null pointer, which memcpy must not get even for 0 bytes.
    if (!rects.empty())
        std::memcpy(reinterpret_cast<std::uint8_t*>(data) + sizeof(header), rects.data(),
            rectBytes);
    return needed;
}

} // namespace Platform
