// Integer positions, extents and areas in pixels, as used by layout and drawing, plus the point
// of doubles that the drawing code uses where sub-pixel positions matter.
#pragma once

#include <cstdint>

namespace Mirren::Core
{

// A position. The members have accessors for code that reaches them through member-function
// pointers.
struct C2DPoint
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr C2DPoint() noexcept = default;
    constexpr C2DPoint(int32_t x, int32_t y) noexcept : x(x), y(y) {}

    [[nodiscard]] constexpr bool operator==(const C2DPoint&) const noexcept = default;

    constexpr C2DPoint& operator+=(const C2DPoint& other) noexcept
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    constexpr void Negate() noexcept
    {
        x = -x;
        y = -y;
    }
    [[nodiscard]] constexpr int32_t GetX() const noexcept { return x; }
    [[nodiscard]] constexpr int32_t GetY() const noexcept { return y; }
    constexpr void SetX(int32_t newX) noexcept { x = newX; }
    constexpr void SetY(int32_t newY) noexcept { y = newY; }
};

// An extent. Negative extents are legal until a rectangle is normalized.
struct C2DSize
{
    int32_t width = 0;
    int32_t height = 0;

    constexpr C2DSize() noexcept = default;
    constexpr C2DSize(int32_t width, int32_t height) noexcept : width(width), height(height) {}

    [[nodiscard]] constexpr bool operator==(const C2DSize&) const noexcept = default;

    constexpr C2DSize& operator+=(const C2DSize& other) noexcept
    {
        width += other.width;
        height += other.height;
        return *this;
    }
    constexpr void Negate() noexcept
    {
        width = -width;
        height = -height;
    }
    [[nodiscard]] constexpr int32_t GetWidth() const noexcept { return width; }
    [[nodiscard]] constexpr int32_t GetHeight() const noexcept { return height; }
    constexpr void SetWidth(int32_t newWidth) noexcept { width = newWidth; }
    constexpr void SetHeight(int32_t newHeight) noexcept { height = newHeight; }
};

// A displacement between two positions.
struct C2DVector
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr C2DVector() noexcept = default;
    constexpr C2DVector(int32_t x, int32_t y) noexcept : x(x), y(y) {}

    [[nodiscard]] constexpr bool operator==(const C2DVector&) const noexcept = default;

    constexpr C2DVector& operator+=(const C2DVector& other) noexcept
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    constexpr void Negate() noexcept
    {
        x = -x;
        y = -y;
    }
    [[nodiscard]] constexpr int32_t GetX() const noexcept { return x; }
    [[nodiscard]] constexpr int32_t GetY() const noexcept { return y; }
    constexpr void SetX(int32_t newX) noexcept { x = newX; }
    constexpr void SetY(int32_t newY) noexcept { y = newY; }
};

// An area whose right edge (x + width) and bottom edge (y + height) are exclusive. The
// operations below work in 64 bits and hold their results in the 32-bit range, so that rectangles
// near the limits of the coordinate space never overflow.
struct C2DRectangle
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr C2DRectangle() noexcept = default;
    constexpr C2DRectangle(int32_t x, int32_t y, int32_t width, int32_t height) noexcept
        : x(x), y(y), width(width), height(height)
    {
    }
    constexpr C2DRectangle(const C2DPoint& position, const C2DSize& size) noexcept
        : x(position.x), y(position.y), width(size.width), height(size.height)
    {
    }
    // From two corners, both inside the rectangle: the corners (1, 1) and (1, 1) give a single
    // pixel.
    C2DRectangle(const C2DPoint& firstCorner, const C2DPoint& lastCorner) noexcept;

    [[nodiscard]] constexpr bool operator==(const C2DRectangle&) const noexcept = default;

    // Exclusive edges.
    [[nodiscard]] constexpr int64_t GetRight() const noexcept
    {
        return static_cast<int64_t>(x) + width;
    }
    [[nodiscard]] constexpr int64_t GetBottom() const noexcept
    {
        return static_cast<int64_t>(y) + height;
    }

    // Moves a negative width into x and a negative height into y, so that the same pixels are
    // covered by a rectangle of positive extent.
    void Normalize() noexcept;

    // Cuts from this rectangle the part that other covers, but only when other spans this
    // rectangle completely across (full width or full height), so that the rest is still a
    // rectangle. Any other overlap leaves this rectangle as it is, apart from negative extents,
    // which become 0.
    void Subtract(const C2DRectangle& other) noexcept;
};

// The common area of both rectangles; disjoint rectangles give a width and height of 0.
[[nodiscard]] C2DRectangle Intersection(const C2DRectangle& a, const C2DRectangle& b) noexcept;

// A position in sub-pixel precision, for drawing.
struct C2DDoublePoint
{
    double x = 0.0;
    double y = 0.0;

    constexpr C2DDoublePoint() noexcept = default;
    constexpr C2DDoublePoint(double x, double y) noexcept : x(x), y(y) {}

    [[nodiscard]] constexpr bool operator==(const C2DDoublePoint&) const noexcept = default;
};

} // namespace Mirren::Core
