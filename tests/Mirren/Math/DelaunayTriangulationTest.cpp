// The plane triangulation under the PCA map: degenerate sets give nothing, and every set that has
// triangles gives a valid, linked Delaunay mesh that covers exactly the convex hull.
#include "Mirren/Math/DelaunayTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using Mirren::Math::CDelaunayTriangulation;
using Index = CDelaunayTriangulation::Index;
// Marks a half-edge without a partner, as on the outer border. It is no index, so a half-edge must
// be compared with it before its value is used for a lookup.
constexpr Index kNone = CDelaunayTriangulation::kNone;

struct SPoint
{
    double x;
    double y;
};

// Points lie in one flat list as x, y pairs, so point 3 is at entries 6 and 7. Nothing is checked
// here: i must be below half the size of the list.
SPoint PointAt(const std::vector<double>& coordinates, Index i)
{
    return {coordinates[2 * i], coordinates[2 * i + 1]};
}

// Twice the signed area of the triangle o, a, b: positive for a counter-clockwise turn, negative
// for a clockwise one, zero on a line. For (0, 0), (4, 0), (1, 3) it is 4 * 3 - 0 * 1 = 12.
double Cross(SPoint o, SPoint a, SPoint b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Positive when p is strictly inside the circle through a, b, c (counter-clockwise or not).
double InCircleDeterminant(SPoint a, SPoint b, SPoint c, SPoint p)
{
    // With p moved to the origin the test becomes a 3 by 3 determinant whose rows hold dx, dy and
    // the squared distance to p.
    const double adx = a.x - p.x;
    const double ady = a.y - p.y;
    const double bdx = b.x - p.x;
    const double bdy = b.y - p.y;
    const double cdx = c.x - p.x;
    const double cdy = c.y - p.y;
    // For a = (1, 0), b = (0, 1), c = (-1, 0) and p at the origin the three terms are 1, 0 and 1,
    // so the determinant is 2 and p is inside.
    const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy)
        - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady)
        + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    // The raw sign flips with the winding of a, b, c. Mesh triangles are clockwise, so the negated
    // branch is their usual one.
    return Cross(a, b, c) > 0.0 ? det : -det;
}

// Strict convex hull (no collinear points) by the monotone chain, as point indices.
std::set<Index> ConvexHull(const std::vector<double>& coordinates)
{
    const Index count = coordinates.size() / 2;
    std::vector<Index> order(count);
    for (Index i = 0; i < count; ++i)
        order[i] = i;
    // The chain needs the points from left to right; equal x is settled by y, so that vertical
    // runs are ordered too.
    std::sort(order.begin(), order.end(), [&](Index a, Index b) {
        const SPoint p = PointAt(coordinates, a);
        const SPoint q = PointAt(coordinates, b);
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    // Each point is pushed at most once per chain, so two entries per point are enough before the
    // pops.
    std::vector<Index> hull(2 * count);
    std::size_t k = 0;
    // Drops trailing points until the last two and the new one turn left. The test is "<= 0", so
    // collinear and repeated points go as well; floor keeps a chain from eating entries it must
    // not touch.
    const auto push = [&](Index i, std::size_t floor) {
        while (k >= floor
               && Cross(PointAt(coordinates, hull[k - 2]), PointAt(coordinates, hull[k - 1]),
                        PointAt(coordinates, i))
                   <= 0.0)
            --k;
        hull[k++] = i;
    };
    for (Index i : order)
        push(i, 2);
    // The rightmost point, now at k - 1, also starts the upper chain. Popping needs one more point
    // above it, hence k + 1.
    const std::size_t lowerSize = k + 1;
    // Starts at the second point from the right, since the rightmost one already ends the lower
    // chain.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it)
        push(*it, lowerSize);
    // The upper chain ends on the leftmost point again, so the last entry is cut. The unit square
    // 0, 1, 2, 3 leaves 0, 1, 2, 3, 0 in the buffer and returns four corners.
    return {hull.begin(), hull.begin() + static_cast<std::ptrdiff_t>(k - 1)};
}

double HullArea(const std::vector<double>& coordinates, const std::set<Index>& hull)
{
    // The hull points sorted by angle around their mean form the convex polygon.
    SPoint mean {0.0, 0.0};
    for (Index i : hull)
    {
        mean.x += PointAt(coordinates, i).x / static_cast<double>(hull.size());
        mean.y += PointAt(coordinates, i).y / static_cast<double>(hull.size());
    }
    std::vector<SPoint> polygon;
    for (Index i : hull)
        polygon.push_back(PointAt(coordinates, i));
    std::sort(polygon.begin(), polygon.end(), [&](SPoint a, SPoint b) {
        return std::atan2(a.y - mean.y, a.x - mean.x) < std::atan2(b.y - mean.y, b.x - mean.x);
    });
    double area = 0.0;
    // Sums a fan of triangles around the mean, the modulo closing the polygon. In the unit square
    // each of the four has area 0.25, together 1.
    for (std::size_t i = 0; i < polygon.size(); ++i)
        area += Cross(mean, polygon[i], polygon[(i + 1) % polygon.size()]) / 2.0;
    return area;
}

// Checks everything a valid Delaunay mesh guarantees: clockwise non-degenerate triangles, linked
// half-edges that join the same two points, no point inside any circumcircle, triangles that
// tile exactly the convex hull, and a hull ring that holds the hull's corners.
void ExpectValidDelaunay(const std::vector<double>& coordinates,
                         const CDelaunayTriangulation& triangulation)
{
    const auto& triangles = triangulation.GetTriangles();
    const auto& halfEdges = triangulation.GetHalfEdges();
    const Index count = coordinates.size() / 2;
    // A failed ASSERT leaves only this function; the calling test carries on with its own checks.
    ASSERT_FALSE(triangles.empty());
    ASSERT_EQ(triangles.size() % 3, 0u);
    ASSERT_EQ(halfEdges.size(), triangles.size());

    // Only points that became corners are checked below. Repeated points and those too close to a
    // line may be left out, which the tests cover by their counts.
    std::set<Index> used(triangles.begin(), triangles.end());
    double scale = 0.0;
    for (double c : coordinates)
        scale = std::max(scale, std::fabs(c));
    // The in-circle determinant is of fourth degree in the coordinates, so its rounding error
    // grows with the fourth power of the scale. The area check below uses the square for the same
    // reason.
    const double tolerance = 1e-9 * std::max(1.0, scale * scale * scale * scale);

    double area = 0.0;
    for (std::size_t t = 0; t < triangles.size(); t += 3)
    {
        // The corners must be proved in range before PointAt reads with them.
        ASSERT_LT(triangles[t], count);
        ASSERT_LT(triangles[t + 1], count);
        ASSERT_LT(triangles[t + 2], count);
        const SPoint a = PointAt(coordinates, triangles[t]);
        const SPoint b = PointAt(coordinates, triangles[t + 1]);
        const SPoint c = PointAt(coordinates, triangles[t + 2]);
        EXPECT_LT(Cross(a, b, c), 0.0) << "triangle " << t / 3 << " is not clockwise";
        // Clockwise triangles have a negative cross product, so subtracting it adds a positive
        // area.
        area -= Cross(a, b, c) / 2.0;
        for (Index p : used)
        {
            if (p == triangles[t] || p == triangles[t + 1] || p == triangles[t + 2])
                continue;
            // Points on the circle itself are allowed: in a grid or on a common circle the
            // determinant is zero up to rounding, with either sign.
            EXPECT_LE(InCircleDeterminant(a, b, c, PointAt(coordinates, p)), tolerance)
                << "point " << p << " inside the circumcircle of triangle " << t / 3;
        }
    }
    for (std::size_t h = 0; h < halfEdges.size(); ++h)
    {
        if (halfEdges[h] == kNone)
            continue;
        ASSERT_LT(halfEdges[h], halfEdges.size());
        // Links must be mutual: the partner of the partner is the half-edge itself.
        EXPECT_EQ(halfEdges[halfEdges[h]], h);
        // The next half-edge within the same triangle, wrapping after the third: h = 4 gives 5,
        // and h = 5 gives 3. Half-edge h runs from corner h to corner next, and its partner runs
        // the other way.
        const std::size_t next = 3 * (h / 3) + (h + 1) % 3;
        const std::size_t oppositeNext = 3 * (halfEdges[h] / 3) + (halfEdges[h] + 1) % 3;
        EXPECT_EQ(triangles[h], triangles[oppositeNext]);
        EXPECT_EQ(triangles[next], triangles[halfEdges[h]]);
    }

    std::vector<double> usedCoordinates;
    std::vector<Index> usedIndices(used.begin(), used.end());
    for (Index i : usedIndices)
    {
        usedCoordinates.push_back(PointAt(coordinates, i).x);
        usedCoordinates.push_back(PointAt(coordinates, i).y);
    }
    std::set<Index> hull;
    // The hull was computed on the compacted list, so its indices are turned back into those of
    // the full one.
    for (Index k : ConvexHull(usedCoordinates))
        hull.insert(usedIndices[k]);
    // A gap in the mesh lowers the summed area and an overlap raises it.
    EXPECT_NEAR(area, HullArea(coordinates, hull), 1e-9 * std::max(1.0, scale * scale));

    std::set<Index> ring;
    Index e = triangulation.GetHullStart();
    ASSERT_LT(e, count);
    do
    {
        // Besides finding repeats, this ends the loop when the links run into a cycle that never
        // returns to the start.
        ASSERT_TRUE(ring.insert(e).second) << "hull ring revisits point " << e;
        e = triangulation.GetHullNext()[e];
    } while (e != triangulation.GetHullStart());
    // Checked in one direction only: the ring may also hold points along a straight hull side, as
    // in the grid, which the strict hull leaves out.
    for (Index corner : hull)
        EXPECT_TRUE(ring.count(corner)) << "hull corner " << corner << " missing from the ring";
}

// The fixed seed repeats the same points on every run with the same standard library.
std::vector<double> RandomPoints(unsigned seed, std::size_t count, double extent)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> coordinate(-extent, extent);
    std::vector<double> coordinates(2 * count);
    for (double& c : coordinates)
        c = coordinate(generator);
    return coordinates;
}

TEST(DelaunayTriangulationTest, DegenerateSetsGiveNoTriangles)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // In each case there are no three finite points that span a triangle. A stray third value
    // forms no point, since 3 / 2 is 1.
    const struct
    {
        const char* name;
        std::vector<double> coordinates;
    } kCases[] = {
        {"no points", {}},
        {"one point", {1.0, 2.0}},
        {"one point and a stray value", {1.0, 2.0, 3.0}},
        {"two points", {0.0, 0.0, 1.0, 1.0}},
        {"collinear", {0.0, 0.0, 1.0, 1.0, 3.0, 3.0, -2.0, -2.0, 0.5, 0.5}},
        {"collinear vertical", {2.0, 0.0, 2.0, 5.0, 2.0, -1.0, 2.0, 4.0}},
        {"copies of one point", {3.0, 4.0, 3.0, 4.0, 3.0, 4.0, 3.0, 4.0}},
        {"two distinct points repeated", {0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0}},
        {"not a number", {0.0, 0.0, 1.0, 0.0, 0.0, kNaN}},
        {"infinite", {0.0, 0.0, 1.0, 0.0, kInf, 1.0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CDelaunayTriangulation triangulation(c.coordinates);
        EXPECT_TRUE(triangulation.GetTriangles().empty());
        EXPECT_TRUE(triangulation.GetHalfEdges().empty());
    }
}

TEST(DelaunayTriangulationTest, ThreePointsMakeOneClockwiseTriangleOnTheHull)
{
    // Given counter-clockwise (cross product 12), so the mesh has to turn the order round.
    const std::vector<double> coordinates {0.0, 0.0, 4.0, 0.0, 1.0, 3.0};
    const CDelaunayTriangulation triangulation(coordinates);
    ASSERT_EQ(triangulation.GetTriangles().size(), 3u);
    EXPECT_EQ(std::set<Index>(triangulation.GetTriangles().begin(),
                              triangulation.GetTriangles().end()),
              (std::set<Index> {0, 1, 2}));
    EXPECT_EQ(triangulation.GetHalfEdges(), (std::vector<Index> {kNone, kNone, kNone}));
    ExpectValidDelaunay(coordinates, triangulation);
}

TEST(DelaunayTriangulationTest, SquareMakesTwoTrianglesSharingOneEdge)
{
    const std::vector<double> coordinates {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0};
    const CDelaunayTriangulation triangulation(coordinates);
    ASSERT_EQ(triangulation.GetTriangles().size(), 6u);
    const auto& halfEdges = triangulation.GetHalfEdges();
    // Two triangles have six half-edges; the shared diagonal links two and leaves four on the
    // border. Either diagonal is valid, as the corners lie on one circle.
    EXPECT_EQ(std::count(halfEdges.begin(), halfEdges.end(), kNone), 4);
    ExpectValidDelaunay(coordinates, triangulation);
}

TEST(DelaunayTriangulationTest, PointGivenTwiceIsUsedOnce)
{
    // Point 4 repeats point 1, point 5 repeats the inner point 2.
    const std::vector<double> coordinates {0.0, 0.0, 4.0, 0.0, 2.0, 1.0, 2.0, 4.0,
                                           4.0, 0.0, 2.0, 1.0};
    const CDelaunayTriangulation triangulation(coordinates);
    const auto& triangles = triangulation.GetTriangles();
    // Four distinct points remain, three corners around one inner point, which makes three
    // triangles.
    EXPECT_EQ(triangles.size(), 9u);
    // Exactly one of the two copies must be used, whichever it is.
    EXPECT_EQ(std::count(triangles.begin(), triangles.end(), 1) > 0,
              std::count(triangles.begin(), triangles.end(), 4) == 0);
    EXPECT_EQ(std::count(triangles.begin(), triangles.end(), 2) > 0,
              std::count(triangles.begin(), triangles.end(), 5) == 0);
    ExpectValidDelaunay(coordinates, triangulation);
}

TEST(DelaunayTriangulationTest, PointAlmostOnAHullVertexIsLeftOut)
{
    // Point 6 is 1e-12 from corner 2 on a diagonal of about 14, far below the sliver limit; the
    // seed triangle lies around the middle, so whichever of the two joins later is left out.
    const std::vector<double> coordinates {0.0, 0.0, 10.0, 0.0, 10.0, 10.0, 0.0, 10.0,
                                           5.0, 5.0, 4.0, 6.0, 10.0 - 1e-12, 10.0 - 1e-12};
    const CDelaunayTriangulation triangulation(coordinates);
    const auto& triangles = triangulation.GetTriangles();
    const bool isCornerUsed = std::count(triangles.begin(), triangles.end(), 2) > 0;
    const bool isNeighbourUsed = std::count(triangles.begin(), triangles.end(), 6) > 0;
    EXPECT_NE(isCornerUsed, isNeighbourUsed);
    // Six points stay in use, four of them on the hull, which gives 2 * 6 - 2 - 4 = 6 triangles.
    EXPECT_EQ(triangles.size(), 3u * 6u);
    ExpectValidDelaunay(coordinates, triangulation);
}

TEST(DelaunayTriangulationTest, SetsWithTrianglesGiveValidDelaunayMeshes)
{
    std::vector<double> grid;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y)
        {
            grid.push_back(x);
            grid.push_back(y);
        }
    std::vector<double> circle;
    for (int k = 0; k < 12; ++k)
    {
        // Twelve of these steps make one full turn, so the points are evenly spaced on the unit
        // circle.
        circle.push_back(std::cos(k * 0.5235987755982988));
        circle.push_back(std::sin(k * 0.5235987755982988));
    }
    circle.insert(circle.end(), {0.0, 0.0});
    const struct
    {
        const char* name;
        std::vector<double> coordinates;
        std::size_t usedPoints;
    } kCases[] = {
        {"random 10", RandomPoints(1, 10, 1.0), 10},
        {"random 200", RandomPoints(2, 200, 1.0), 200},
        {"random 1000 large", RandomPoints(3, 1000, 1e6), 1000},
        {"random 500 tiny", RandomPoints(4, 500, 1e-6), 500},
        {"grid", grid, 30},
        {"cocircular with centre", circle, 13},
        // Too flat for the turn test, yet still wound clockwise like every other triangle.
        {"nearly flat triangle", {0.0, 0.0, 1.0, 0.0, 0.5, 1e-15}, 3},
        // The points beyond the seed lie too close to its line to form trusted turns.
        {"nearly flat line", {0.0, 0.0, 1.0, 0.0, 0.5, 1e-15, 2.0, 1e-16, -3.0, 0.0}, 3},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CDelaunayTriangulation triangulation(c.coordinates);
        ExpectValidDelaunay(c.coordinates, triangulation);
        const std::set<Index> used(triangulation.GetTriangles().begin(),
                                   triangulation.GetTriangles().end());
        // The mesh check looks only at points in use, so this count is what notices a point
        // dropped without need.
        EXPECT_EQ(used.size(), c.usedPoints);
    }
}

} // namespace
