// An area of pixels as a list of rectangles: what region objects, clip regions, visible regions
// and update regions hold.
#pragma once

#include "Platform/GdiFlags.h"
#include "Platform/Types.h"

#include <vector>

namespace Platform
{

// Rectangles in bands: sorted by top, then left; the rectangles of one band share top and
// bottom, never overlap or touch, and bands never overlap. Two equal areas always have the same
// list, and adjacent bands with the same spans are merged.
class CRegion
{
public:
    CRegion() = default;
    // Empty when the rectangle has no width or height.
    explicit CRegion(const CRect& rect);

    [[nodiscard]] bool IsEmpty() const noexcept { return rects.empty(); }
    [[nodiscard]] const std::vector<CRect>& GetRects() const noexcept { return rects; }
    // (0, 0, 0, 0) when empty.
    [[nodiscard]] CRect GetBox() const noexcept;
    // RegionKind::Null, Simple (one rectangle) or Complex.
    [[nodiscard]] int GetKind() const noexcept;
    [[nodiscard]] bool Contains(int x, int y) const noexcept;
    void Offset(int dx, int dy) noexcept;

    // The region of op (RegionOp::And, Or, Xor, Diff; Copy gives a) over a and b.
    [[nodiscard]] static CRegion Combine(const CRegion& a, const CRegion& b, int op);
    void Intersect(const CRegion& other) { *this = Combine(*this, other, RegionOp::And); }
    void Unite(const CRegion& other) { *this = Combine(*this, other, RegionOp::Or); }
    void Subtract(const CRegion& other) { *this = Combine(*this, other, RegionOp::Diff); }

    friend bool operator==(const CRegion&, const CRegion&) = default;

private:
    std::vector<CRect> rects;
};

// Whether the rectangle has no width or no height.
[[nodiscard]] inline bool IsRectEmpty(const CRect& rect) noexcept
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}
// The common part; empty rectangles come out as (0, 0, 0, 0).
[[nodiscard]] CRect IntersectRects(const CRect& a, const CRect& b) noexcept;
[[nodiscard]] inline CRect OffsetRect(const CRect& rect, int dx, int dy) noexcept
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace Platform
