// Sweep-hull Delaunay triangulation: points join in order of distance from a seed triangle, each
// fanned to the hull edges it sees, and flips through an explicit stack restore the empty circles.
#include "Mirren/Math/DelaunayTriangulation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace Mirren::Math
{

namespace
{

using Index = CDelaunayTriangulation::Index;
constexpr Index kNone = CDelaunayTriangulation::kNone;

// A turn whose spread exceeds its doubled area by this much counts as flat: rounding could give it
// either sign, and a wrong sign would attach a point to an edge it does not see.
constexpr double kFlatTurnLimit = 1e14;
// Points within one machine epsilon in both coordinates are the same point.
constexpr double kSamePointDistance = std::numeric_limits<double>::epsilon();
// A point nearer a hull vertex than this share of the squared bounding-box diagonal would make a
// sliver triangle whose orientation rounding cannot decide: it is left out.
constexpr double kNegligibleSquaredShare = 1e-20;
// The squared circumradius of a degenerate triangle: no real triangle reaches it.
constexpr double kDegenerateRadius = std::numeric_limits<double>::max();
constexpr double kHalf = 0.5;
constexpr Index kCorners = 3;
// A triangulation of n points has at most 2n - 5 triangles.
constexpr Index kMaxTrianglesPerPoint = 2;
constexpr Index kMaxTrianglesShortfall = 5;

struct SOffset
{
    double x;
    double y;
};

double Square(double value) noexcept
{
    return value * value;
}

Index NextHalfEdge(Index e) noexcept
{
    return kCorners * (e / kCorners) + (e + 1) % kCorners;
}

Index PreviousHalfEdge(Index e) noexcept
{
    return kCorners * (e / kCorners) + (e + 2) % kCorners;
}

// True when p, q, r turn counter-clockwise (y up) clearly enough for the sign to be trusted.
template<class TPoint>
bool IsClearLeftTurn(TPoint p, TPoint q, TPoint r) noexcept
{
    const double doubledArea = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    if (doubledArea == 0.0)
        return false;
    const double spread =
        Square(q.x - p.x) + Square(q.y - p.y) + Square(r.x - p.x) + Square(r.y - p.y);
    if (std::fabs(spread / doubledArea) > kFlatTurnLimit)
        return false;
    return doubledArea > 0.0;
}

// The circumcentre of p, q, r relative to p; false for a degenerate triangle.
template<class TPoint>
bool CircumcentreOffset(TPoint p, TPoint q, TPoint r, SOffset& offset) noexcept
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double ex = r.x - p.x;
    const double ey = r.y - p.y;
    const double bl = dx * dx + dy * dy;
    const double cl = ex * ex + ey * ey;
    const double det = dx * ey - dy * ex;
    if (bl == 0.0 || cl == 0.0 || det == 0.0)
        return false;
    offset = {(ey * bl - dy * cl) * kHalf / det, (dx * cl - ex * bl) * kHalf / det};
    return true;
}

template<class TPoint>
double SquaredCircumradius(TPoint p, TPoint q, TPoint r) noexcept
{
    SOffset offset {0.0, 0.0};
    if (!CircumcentreOffset(p, q, r, offset))
        return kDegenerateRadius;
    return Square(offset.x) + Square(offset.y);
}

// True when p lies strictly inside the circumcircle of the clockwise triangle a, b, c.
template<class TPoint>
bool IsInCircle(TPoint a, TPoint b, TPoint c, TPoint p) noexcept
{
    const double dx = a.x - p.x;
    const double dy = a.y - p.y;
    const double ex = b.x - p.x;
    const double ey = b.y - p.y;
    const double fx = c.x - p.x;
    const double fy = c.y - p.y;
    const double ap = dx * dx + dy * dy;
    const double bp = ex * ex + ey * ey;
    const double cp = fx * fx + fy * fy;
    return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx) < 0.0;
}

template<class TPoint>
bool IsSamePoint(TPoint p, TPoint q) noexcept
{
    return std::fabs(p.x - q.x) <= kSamePointDistance && std::fabs(p.y - q.y) <= kSamePointDistance;
}

} // namespace

CDelaunayTriangulation::CDelaunayTriangulation(const std::vector<double>& coordinates)
    : coordinates(coordinates)
{
    const Index count = coordinates.size() / 2;
    if (!std::all_of(coordinates.begin(), coordinates.begin() + 2 * count,
                     [](double value) { return std::isfinite(value); }))
        return;
    Index i0 = kNone;
    Index i1 = kNone;
    Index i2 = kNone;
    if (!FindSeed(i0, i1, i2))
        return;
    // A clockwise seed keeps every later triangle clockwise. The sign is taken from the exact
    // determinant, never from the flat-turn test: a nearly flat seed taken the wrong way round
    // would turn the hull inside out.
    const SPoint p0 = PointAt(i0);
    const SPoint p1 = PointAt(i1);
    const SPoint p2 = PointAt(i2);
    if ((p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x) > 0.0)
        std::swap(i1, i2);
    SOffset offset {0.0, 0.0};
    if (!CircumcentreOffset(PointAt(i0), PointAt(i1), PointAt(i2), offset))
        return;
    centre = {p0.x + offset.x, p0.y + offset.y};
    // The sort below needs distances that compare; an overflowing centre has none.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;

    std::vector<double> distances(count);
    for (Index i = 0; i < count; ++i)
        distances[i] = Square(PointAt(i).x - centre.x) + Square(PointAt(i).y - centre.y);
    std::vector<Index> order(count);
    std::iota(order.begin(), order.end(), Index {0});
    std::sort(order.begin(), order.end(),
              [&distances](Index a, Index b) { return distances[a] < distances[b]; });

    StartHull(i0, i1, i2);
    SPoint previous {0.0, 0.0};
    for (Index k = 0; k < count; ++k)
    {
        const Index i = order[k];
        const SPoint p = PointAt(i);
        if (k > 0 && IsSamePoint(p, previous))
            continue;
        previous = p;
        if (IsSamePoint(p, PointAt(i0)) || IsSamePoint(p, PointAt(i1))
            || IsSamePoint(p, PointAt(i2)))
            continue;
        AddPoint(i);
    }
}

CDelaunayTriangulation::SPoint CDelaunayTriangulation::PointAt(Index i) const noexcept
{
    return {coordinates[2 * i], coordinates[2 * i + 1]};
}

bool CDelaunayTriangulation::FindSeed(Index& i0, Index& i1, Index& i2)
{
    const Index count = coordinates.size() / 2;
    if (count == 0)
        return false;
    SPoint low {kDegenerateRadius, kDegenerateRadius};
    SPoint high {-kDegenerateRadius, -kDegenerateRadius};
    for (Index i = 0; i < count; ++i)
    {
        const SPoint p = PointAt(i);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    squaredDiagonal = Square(high.y - low.y) + Square(high.x - low.x);
    const SPoint middle {(low.x + high.x) * kHalf, (low.y + high.y) * kHalf};

    double best = kDegenerateRadius;
    for (Index i = 0; i < count; ++i)
    {
        const double distance = Square(PointAt(i).x - middle.x) + Square(PointAt(i).y - middle.y);
        if (i0 == kNone || distance < best)
        {
            i0 = i;
            best = distance;
        }
    }
    const SPoint seed = PointAt(i0);
    for (Index i = 0; i < count; ++i)
    {
        const double distance = Square(PointAt(i).x - seed.x) + Square(PointAt(i).y - seed.y);
        if (i != i0 && distance > 0.0 && (i1 == kNone || distance < best))
        {
            i1 = i;
            best = distance;
        }
    }
    if (i1 == kNone)
        return false;
    best = kDegenerateRadius;
    for (Index i = 0; i < count; ++i)
    {
        if (i == i0 || i == i1)
            continue;
        const double radius = SquaredCircumradius(seed, PointAt(i1), PointAt(i));
        if (radius < best)
        {
            i2 = i;
            best = radius;
        }
    }
    return i2 != kNone;
}

void CDelaunayTriangulation::StartHull(Index i0, Index i1, Index i2)
{
    const Index count = coordinates.size() / 2;
    hashSize = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    hash.assign(hashSize, kNone);
    hullPrev.assign(count, kNone);
    hullNext.assign(count, kNone);
    hullTri.assign(count, kNone);

    hullStart = i0;
    hullNext[i0] = i1;
    hullPrev[i2] = i1;
    hullNext[i1] = i2;
    hullPrev[i0] = i2;
    hullNext[i2] = i0;
    hullPrev[i1] = i0;
    hullTri[i0] = 0;
    hullTri[i1] = 1;
    hullTri[i2] = 2;
    hash[HashKey(PointAt(i0))] = i0;
    hash[HashKey(PointAt(i1))] = i1;
    hash[HashKey(PointAt(i2))] = i2;

    // Reserved for the most triangles possible, so that adding them never reallocates; a seed
    // triangle exists, so there are at least three points.
    const Index maxTriangles = kMaxTrianglesPerPoint * count - kMaxTrianglesShortfall;
    triangles.reserve(kCorners * maxTriangles);
    halfEdges.reserve(kCorners * maxTriangles);
    AddTriangle(i0, i1, i2, kNone, kNone, kNone);
}

void CDelaunayTriangulation::AddPoint(Index i)
{
    Index start = kNone;
    Index e = FindVisibleEdge(i, start);
    if (e == kNone)
        return;
    const SPoint p = PointAt(i);

    Index t = AddTriangle(e, i, hullNext[e], kNone, kNone, hullTri[e]);
    hullTri[i] = Legalize(t + 2);
    hullTri[e] = t;

    Index next = hullNext[e];
    Index q = hullNext[next];
    while (IsClearLeftTurn(p, PointAt(next), PointAt(q)))
    {
        t = AddTriangle(next, i, q, hullTri[i], kNone, hullTri[next]);
        hullTri[i] = Legalize(t + 2);
        hullNext[next] = next;
        next = q;
        q = hullNext[next];
    }
    if (e == start)
    {
        q = hullPrev[e];
        while (IsClearLeftTurn(p, PointAt(q), PointAt(e)))
        {
            t = AddTriangle(q, i, e, kNone, hullTri[e], hullTri[q]);
            Legalize(t + 2);
            hullTri[q] = t;
            hullNext[e] = e;
            e = q;
            q = hullPrev[e];
        }
    }

    hullPrev[i] = e;
    hullStart = e;
    hullPrev[next] = i;
    hullNext[e] = i;
    hullNext[i] = next;
    hash[HashKey(p)] = i;
    hash[HashKey(PointAt(e))] = e;
}

CDelaunayTriangulation::Index CDelaunayTriangulation::FindVisibleEdge(Index i, Index& start) const
{
    const SPoint p = PointAt(i);
    const std::size_t key = HashKey(p);
    for (std::size_t probe = 0; probe < hashSize && start == kNone; ++probe)
    {
        const Index candidate = hash[(key + probe) % hashSize];
        if (candidate != kNone && hullNext[candidate] != candidate)
            start = candidate;
    }
    // The hash always holds the point added last, which is on the hull; the check keeps a broken
    // invariant from becoming an out-of-range read.
    if (start == kNone)
        return kNone;
    start = hullPrev[start];
    if (IsNegligibleFrom(p, start))
        return kNone;
    Index e = start;
    for (;;)
    {
        const Index q = hullNext[e];
        if (IsNegligibleFrom(p, q))
            return kNone;
        if (IsClearLeftTurn(p, PointAt(e), PointAt(q)))
            return e;
        e = q;
        if (e == start)
            return kNone;
    }
}

std::size_t CDelaunayTriangulation::HashKey(SPoint p) const noexcept
{
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    const double share = dx / (std::fabs(dx) + std::fabs(dy));
    const double pseudoAngle = dy > 0.0 ? (3.0 - share) / 4.0 : (1.0 + share) / 4.0;
    // A point on the centre has no angle; any slot serves, the hash only picks where the search
    // along the hull begins.
    if (!(pseudoAngle >= 0.0 && pseudoAngle <= 1.0))
        return 0;
    const auto key = static_cast<std::size_t>(std::floor(pseudoAngle * hashSize));
    return key < hashSize ? key : key % hashSize;
}

bool CDelaunayTriangulation::IsNegligibleFrom(SPoint p, Index vertex) const noexcept
{
    const SPoint v = PointAt(vertex);
    return (Square(p.x - v.x) + Square(p.y - v.y)) / squaredDiagonal < kNegligibleSquaredShare;
}

CDelaunayTriangulation::Index CDelaunayTriangulation::AddTriangle(
    Index a, Index b, Index c, Index ha, Index hb, Index hc)
{
    const Index t = triangles.size();
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
    Link(t, ha);
    Link(t + 1, hb);
    Link(t + 2, hc);
    return t;
}

void CDelaunayTriangulation::Link(Index halfEdge, Index opposite)
{
    LinkOne(halfEdge, opposite);
    if (opposite != kNone)
        LinkOne(opposite, halfEdge);
}

void CDelaunayTriangulation::LinkOne(Index halfEdge, Index opposite)
{
    if (halfEdge < halfEdges.size())
        halfEdges[halfEdge] = opposite;
    else if (halfEdge == halfEdges.size())
        halfEdges.push_back(opposite);
}

CDelaunayTriangulation::Index CDelaunayTriangulation::Legalize(Index a)
{
    edgeStack.clear();
    for (;;)
    {
        const Index b = halfEdges[a];
        const Index ar = PreviousHalfEdge(a);
        bool flipped = false;
        if (b != kNone)
        {
            const Index bl = PreviousHalfEdge(b);
            const Index p0 = triangles[ar];
            const Index p1 = triangles[bl];
            if (IsInCircle(PointAt(p0), PointAt(triangles[a]), PointAt(triangles[NextHalfEdge(a)]),
                           PointAt(p1)))
            {
                Flip(a, b, ar, bl, p0, p1);
                edgeStack.push_back(NextHalfEdge(b));
                flipped = true;
            }
        }
        if (flipped)
            continue;
        if (edgeStack.empty())
            return ar;
        a = edgeStack.back();
        edgeStack.pop_back();
    }
}

void CDelaunayTriangulation::Flip(Index a, Index b, Index ar, Index bl, Index p0, Index p1)
{
    triangles[a] = p1;
    triangles[b] = p0;
    const Index hbl = halfEdges[bl];
    // The flipped edge was on the hull: the hull point that referred to it moves to a.
    if (hbl == kNone)
    {
        Index e = hullStart;
        do
        {
            if (hullTri[e] == bl)
            {
                hullTri[e] = a;
                break;
            }
            e = hullPrev[e];
        } while (e != hullStart);
    }
    Link(a, hbl);
    Link(b, halfEdges[ar]);
    Link(ar, bl);
}

} // namespace Mirren::Math
