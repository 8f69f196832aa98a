// Integer points, sizes, vectors and rectangles: construction, comparison and rectangle
// arithmetic, including extents near the limits of the coordinate range.
#include "Mirren/Core/Geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace Mirren::Core
{

// Prints a rectangle as {x, y, width, height}, so that failed comparisons and trace messages show
// its numbers. It has to stand in the namespace of C2DRectangle, because GoogleTest finds it there
// by argument-dependent lookup.
std::ostream& operator<<(std::ostream& stream, const C2DRectangle& r)
{
    return stream << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

} // namespace Mirren::Core

namespace
{

using namespace Mirren::Core;

TEST(GeometryTest, PairsCompareAddNegateAndSetTheSecondMember)
{
    C2DPoint point(3, -4);
    EXPECT_TRUE(point != C2DPoint(3, 5));
    EXPECT_TRUE(point != C2DPoint(2, -4));
    EXPECT_FALSE(point != C2DPoint(3, -4));
    point += C2DPoint(10, 20);
    EXPECT_EQ(point, C2DPoint(13, 16));
    point.Negate();
    EXPECT_EQ(point, C2DPoint(-13, -16));
    // Taking the address with this exact signature compiles only while C2DPoint has a SetY that
    // takes one int32_t and returns void.
    void (C2DPoint::*setY)(int32_t) = &C2DPoint::SetY;
    (point.*setY)(7);
    EXPECT_EQ(point, C2DPoint(-13, 7));

    C2DSize size(5, 6);
    // The sum is (6, -4), since 6 + -10 is -4, and negating it gives (-6, 4).
    size += C2DSize(1, -10);
    size.Negate();
    EXPECT_EQ(size, C2DSize(-6, 4));
    size.SetHeight(9);
    EXPECT_EQ(size, C2DSize(-6, 9));

    C2DVector vector(1, 2);
    vector += C2DVector(-3, 4);
    vector.Negate();
    EXPECT_EQ(vector, C2DVector(2, -6));
    vector.SetY(0);
    EXPECT_TRUE(vector != C2DVector(2, -6));

    // Both numbers are exact in binary, so plain equality is enough.
    const C2DDoublePoint precise(0.25, -1.5);
    EXPECT_EQ(precise.x, 0.25);
    EXPECT_EQ(precise.y, -1.5);
}

TEST(GeometryTest, RectangleConstructors)
{
    EXPECT_EQ(C2DRectangle(C2DPoint(2, 3), C2DSize(40, 50)), C2DRectangle(2, 3, 40, 50));
    // Both corners belong to the rectangle, so an extent is last - first + 1: from (2, 3) to (11,
    // 5) that is 10 by 3. From INT_MIN to INT_MAX it would be 2^32, which is held at INT_MAX.
    const struct
    {
        C2DPoint first;
        C2DPoint last;
        C2DRectangle expected;
    } kCases[] = {
        {{1, 1}, {1, 1}, {1, 1, 1, 1}}, // both corners are inside: one pixel
        {{2, 3}, {11, 5}, {2, 3, 10, 3}},
        {{5, 5}, {3, 4}, {5, 5, -1, 0}}, // reversed corners give negative extents
        {{INT_MIN, 0}, {INT_MAX, 0}, {INT_MIN, 0, INT_MAX, 1}}, // held in range
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.expected);
        EXPECT_EQ(C2DRectangle(c.first, c.last), c.expected);
    }
}

TEST(GeometryTest, Intersection)
{
    // The result runs from the larger left edge to the smaller right edge. In the first row that
    // is 5 to min(10, 15), a width of 5. Disjoint inputs keep the larger left and top with extents
    // of 0. In the last row the right edge of a does not fit an int, yet the width must come out
    // as 1.
    const struct
    {
        C2DRectangle a;
        C2DRectangle b;
        C2DRectangle expected;
    } kCases[] = {
        {{0, 0, 10, 10}, {5, 2, 10, 3}, {5, 2, 5, 3}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},     // contained
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},   // touching: the right edge is exclusive
        {{0, 0, 10, 10}, {20, 30, 5, 5}, {20, 30, 0, 0}}, // disjoint
        {{INT_MAX - 1, 0, INT_MAX, 1}, {0, 0, INT_MAX, 1}, {INT_MAX - 1, 0, 1, 1}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(Intersection(c.a, c.b), c.expected);
        // Swapping the operands must not change the result, not even the position of an empty one.
        EXPECT_EQ(Intersection(c.b, c.a), c.expected);
    }
}

TEST(GeometryTest, NormalizeMovesNegativeExtentsIntoThePosition)
{
    // A negative extent is added to the position and then changes sign: x 10 with width -4 becomes
    // x 6 with width 4. Each axis is handled by itself.
    const struct
    {
        C2DRectangle rectangle;
        C2DRectangle expected;
    } kCases[] = {
        {{10, 20, -4, -5}, {6, 15, 4, 5}},
        {{10, 20, 4, -5}, {10, 15, 4, 5}},
        {{10, 20, 4, 5}, {10, 20, 4, 5}},
        {{0, 0, INT_MIN, 0}, {INT_MIN, 0, INT_MAX, 0}}, // -INT_MIN does not fit: held in range
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.rectangle);
        C2DRectangle rectangle = c.rectangle;
        rectangle.Normalize();
        EXPECT_EQ(rectangle, c.expected);
    }
}

TEST(GeometryTest, SubtractCutsOnlyWhatLeavesARectangle)
{
    const C2DRectangle kArea(10, 10, 20, 20);
    // A cut happens where other spans the full width or height of kArea, which covers 10 up to but
    // not including 30 on both axes, and reaches over one edge. Over the top, other ends at 15,
    // which leaves 15 to 30. A strip in the middle would leave two pieces, so nothing changes.
    // When other covers everything, the top moves to 100 and the height stops at 0.
    const struct
    {
        const char* name;
        C2DRectangle other;
        C2DRectangle expected;
    } kCases[] = {
        {"full width over the top", {0, 0, 40, 15}, {10, 15, 20, 15}},
        {"full width over the bottom", {10, 25, 20, 100}, {10, 10, 20, 15}},
        {"full width above, not touching", {0, 0, 40, 10}, {10, 10, 20, 20}},
        {"full width below, not touching", {0, 30, 40, 5}, {10, 10, 20, 20}},
        {"full width in the middle", {0, 15, 40, 5}, {10, 10, 20, 20}},
        {"full height over the left", {5, 0, 10, 40}, {15, 10, 15, 20}},
        {"full height over the right", {28, 10, 2, 20}, {10, 10, 18, 20}},
        {"corner only", {0, 0, 15, 15}, {10, 10, 20, 20}},
        {"covers everything", {0, 0, 100, 100}, {10, 100, 20, 0}},
        {"disjoint", {100, 100, 5, 5}, {10, 10, 20, 20}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        C2DRectangle rectangle = kArea;
        rectangle.Subtract(c.other);
        EXPECT_EQ(rectangle, c.expected);
    }
}

TEST(GeometryTest, SubtractFloorsNegativeExtents)
{
    C2DRectangle rectangle(0, 0, -5, 10);
    // The other rectangle lies far away, so nothing is cut, yet the width of -5 still becomes 0.
    rectangle.Subtract(C2DRectangle(100, 100, 1, 1));
    EXPECT_EQ(rectangle, C2DRectangle(0, 0, 0, 10));
}

} // namespace
