// Rectangle arithmetic in 64 bits, so that edges beyond the 32-bit range never overflow.
#include "Mirren/Core/Geometry.h"

#include <algorithm>
#include <limits>

namespace Mirren::Core
{

namespace
{

// Saturates instead of wrapping, so an edge past the range sticks to the nearest limit.
[[nodiscard]] int32_t ClampToInt32(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// One axis of a rectangle: its start and extent, with its far edge exclusive.
struct CSpan
{
    int64_t start;
    int64_t extent;

    [[nodiscard]] int64_t GetEnd() const noexcept { return start + extent; }
    [[nodiscard]] bool Covers(const CSpan& other) const noexcept
    {
        return start <= other.start && GetEnd() >= other.GetEnd();
    }
};

// Cuts the part of span that cutter covers when cutter reaches over one of span's ends.
void CutSpan(CSpan& span, const CSpan& cutter) noexcept
{
    // The cutter reaches over the start: [10, 30) cut by [5, 15) overlaps by 5 and becomes [15,
    // 30), start 15 and extent 15. A cutter that also passes the far end leaves a negative extent,
    // which Subtract turns into 0.
    if (cutter.start <= span.start)
    {
        const int64_t overlap = cutter.GetEnd() - span.start;
        if (overlap <= 0)
            return;
        span.start += overlap;
        span.extent -= overlap;
        return;
    }
    // A cutter that ends inside the span would leave two pieces, which one span cannot hold, so
    // nothing is cut.
    if (cutter.GetEnd() < span.GetEnd())
        return;
    const int64_t overlap = span.GetEnd() - cutter.start;
    if (overlap > 0)
        span.extent -= overlap;
}

void NormalizeSpan(int32_t& start, int32_t& extent) noexcept
{
    if (extent >= 0)
        return;
    // The start must move first, while extent is still negative: start 10 with extent -4 becomes 6
    // with 4.
    start = ClampToInt32(static_cast<int64_t>(start) + extent);
    // Negating the lowest 32-bit value needs 64 bits; the result is held at the 32-bit maximum.
    extent = ClampToInt32(-static_cast<int64_t>(extent));
}

} // namespace

C2DRectangle::C2DRectangle(const C2DPoint& firstCorner, const C2DPoint& lastCorner) noexcept
    : x(firstCorner.x), y(firstCorner.y),
      width(ClampToInt32(static_cast<int64_t>(lastCorner.x) - firstCorner.x + 1)),
      height(ClampToInt32(static_cast<int64_t>(lastCorner.y) - firstCorner.y + 1))
{
}

void C2DRectangle::Normalize() noexcept
{
    NormalizeSpan(x, width);
    NormalizeSpan(y, height);
}

void C2DRectangle::Subtract(const C2DRectangle& other) noexcept
{
    CSpan horizontal{x, width};
    CSpan vertical{y, height};
    const CSpan otherHorizontal{other.x, other.width};
    const CSpan otherVertical{other.y, other.height};
    // When other covers both axes, only the height is cut to 0; the width stays.
    if (otherHorizontal.Covers(horizontal))
        CutSpan(vertical, otherVertical);
    else if (otherVertical.Covers(vertical))
        CutSpan(horizontal, otherHorizontal);
    x = ClampToInt32(horizontal.start);
    y = ClampToInt32(vertical.start);
    width = ClampToInt32(std::max<int64_t>(horizontal.extent, 0));
    height = ClampToInt32(std::max<int64_t>(vertical.extent, 0));
}

C2DRectangle Intersection(const C2DRectangle& a, const C2DRectangle& b) noexcept
{
    const int32_t x = std::max(a.x, b.x);
    const int32_t y = std::max(a.y, b.y);
    const int64_t right = std::min(a.GetRight(), b.GetRight());
    const int64_t bottom = std::min(a.GetBottom(), b.GetBottom());
    // For disjoint spans [0, 10) and [20, 30), right - x is 10 - 20, so the width becomes 0 while
    // x stays 20.
    return C2DRectangle(x, y, ClampToInt32(std::max<int64_t>(right - x, 0)),
                        ClampToInt32(std::max<int64_t>(bottom - y, 0)));
}

} // namespace Mirren::Core
