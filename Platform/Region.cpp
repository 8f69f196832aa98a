// Region arithmetic by horizontal bands: each operation walks the y edges of both regions and
// combines the x spans of each band.
#include "Platform/Region.h"

#include "Platform/GdiFlags.h"

#include <algorithm>

namespace Platform
{

namespace
{

// A half-open range of x: left belongs to it, right does not. Equality is what lets Combine notice
// that two bands have the same spans.
struct CSpan
{
    int left = 0;
    int right = 0;
    friend bool operator==(const CSpan&, const CSpan&) = default;
};

// The spans of the band of a region that covers [top, bottom), in order; empty when no band
// covers it. Bands never straddle an edge of the combined list, so covering the top is enough.
std::vector<CSpan> SpansAt(const std::vector<CRect>& rects, int top)
{
    std::vector<CSpan> spans;
    for (const CRect& rect : rects)
    {
        // Rectangles are sorted by top, so the first one that starts below ends the search.
        if (rect.top > top)
            break;
        if (rect.bottom > top)
            spans.push_back({rect.left, rect.right});
    }
    return spans;
}

// Decides whether a piece stays in the result, given whether each region covers it. An unknown
// operation keeps a as it is.
bool Keeps(int op, bool inA, bool inB)
{
    switch (op)
    {
    case RegionOp::And:
        return inA && inB;
    case RegionOp::Or:
        return inA || inB;
    case RegionOp::Xor:
        return inA != inB;
    case RegionOp::Diff:
        return inA && !inB;
    default:
        return inA;
    }
}

bool IsInside(const std::vector<CSpan>& spans, int x)
{
    return std::any_of(spans.begin(), spans.end(),
        [x](const CSpan& s) { return x >= s.left && x < s.right; });
}

// Between two neighbouring edges neither list changes, so testing the left edge decides the whole
// piece. With a = [0, 10) and b = [5, 15) the edges are 0, 5, 10, 15: And keeps [5, 10), Diff
// keeps [0, 5), and Xor keeps [0, 5) and [10, 15).
std::vector<CSpan> CombineSpans(const std::vector<CSpan>& a, const std::vector<CSpan>& b, int op)
{
    std::vector<int> edges;
    for (const CSpan& s : a)
        edges.insert(edges.end(), {s.left, s.right});
    for (const CSpan& s : b)
        edges.insert(edges.end(), {s.left, s.right});
    std::sort(edges.begin(), edges.end());
    // Repeated edges would produce pieces of no width.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<CSpan> result;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
    {
        if (!Keeps(op, IsInside(a, edges[i]), IsInside(b, edges[i])))
            continue;
        // A kept piece that starts where the last one ended extends it, so that spans never touch
        // and equal areas get equal lists.
        if (!result.empty() && result.back().right == edges[i])
            result.back().right = edges[i + 1];
        else
            result.push_back({edges[i], edges[i + 1]});
    }
    return result;
}

// The distinct y edges in ascending order. Within a band between two neighbours no rectangle
// starts or ends, which is what SpansAt relies on.
std::vector<int> CollectYEdges(const std::vector<CRect>& a, const std::vector<CRect>& b)
{
    std::vector<int> edges;
    for (const CRect& r : a)
        edges.insert(edges.end(), {r.top, r.bottom});
    for (const CRect& r : b)
        edges.insert(edges.end(), {r.top, r.bottom});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

} // namespace

CRegion::CRegion(const CRect& rect)
{
    if (!IsRectEmpty(rect))
        rects.push_back(rect);
}

CRect CRegion::GetBox() const noexcept
{
    if (rects.empty())
        return {};
    CRect box = rects.front();
    // The top needs no update: the first rectangle already has the smallest one.
    for (const CRect& r : rects)
    {
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

int CRegion::GetKind() const noexcept
{
    if (rects.empty())
        return RegionKind::Null;
    return rects.size() == 1 ? RegionKind::Simple : RegionKind::Complex;
}

bool CRegion::Contains(int x, int y) const noexcept
{
    return std::any_of(rects.begin(), rects.end(), [x, y](const CRect& r)
        { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

void CRegion::Offset(int dx, int dy) noexcept
{
    for (CRect& r : rects)
        r = OffsetRect(r, dx, dy);
}

// Builds the result band by band, from the top down. Or of (0, 0, 10, 10) and (0, 5, 10, 20) has
// edges 0, 5, 10, 20; all three bands give the span [0, 10), so the result is the single rectangle
// (0, 0, 10, 20).
CRegion CRegion::Combine(const CRegion& a, const CRegion& b, int op)
{
    if (op == RegionOp::Copy)
        return a;
    CRegion result;
    std::vector<CSpan> previous;
    int previousBottom = 0;
    // Index of the first rectangle of the last band written; from there to the end are the ones to
    // lengthen when the next band continues it.
    std::size_t previousStart = 0;
    const std::vector<int> edges = CollectYEdges(a.rects, b.rects);
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
    {
        const int top = edges[i];
        const int bottom = edges[i + 1];
        const std::vector<CSpan> spans =
            CombineSpans(SpansAt(a.rects, top), SpansAt(b.rects, top), op);
        // A skipped band leaves previousBottom behind, so equal bands on either side of a gap are
        // not joined.
        if (spans.empty())
            continue;
        // A band that continues the previous one with the same spans only lengthens it.
        if (previousBottom == top && spans == previous && !result.rects.empty())
        {
            for (std::size_t k = previousStart; k < result.rects.size(); ++k)
                result.rects[k].bottom = bottom;
        }
        else
        {
            previousStart = result.rects.size();
            for (const CSpan& s : spans)
                result.rects.push_back({s.left, top, s.right, bottom});
        }
        previous = spans;
        previousBottom = bottom;
    }
    return result;
}

CRect IntersectRects(const CRect& a, const CRect& b) noexcept
{
    // Rectangles that do not meet give a right edge at or before the left, or a bottom at or above
    // the top, which the emptiness test then catches.
    const CRect common{std::max(a.left, b.left), std::max(a.top, b.top),
        std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsRectEmpty(common) ? CRect{} : common;
}

} // namespace Platform
