// Delaunay triangulation of points in the plane, by a sweep around a growing convex hull: the PCA
// plane triangulates its projected samples with it to interpolate between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace Mirren::Math
{

// Triangulates on construction and is read-only afterwards, so any number of threads may read it.
// It borrows the coordinates (x0, y0, x1, y1, ...: point i is (coordinates[2i],
// coordinates[2i + 1]); an odd trailing value is ignored): the vector must outlive the object and
// stay unchanged.
// Degenerate input (fewer than three distinct points, all points on one line) or any coordinate
// that is not a finite number gives empty outputs, never an error. A point that duplicates
// another, or lies too close to a hull vertex to form a usable triangle, is part of no triangle.
class CDelaunayTriangulation
{
public:
    using Index = std::uint64_t;
    // The opposite of a half-edge on the hull, and the empty hash slot.
    static constexpr Index kNone = std::numeric_limits<Index>::max();

    explicit CDelaunayTriangulation(const std::vector<double>& coordinates);
    // The coordinates are borrowed: a temporary would be gone before the outputs are read.
    explicit CDelaunayTriangulation(std::vector<double>&&) = delete;
    CDelaunayTriangulation(const CDelaunayTriangulation&) = delete;
    CDelaunayTriangulation& operator=(const CDelaunayTriangulation&) = delete;
    ~CDelaunayTriangulation() = default;

    // Three point indices per triangle, clockwise (with y pointing up); triangle t owns the
    // entries 3t, 3t + 1 and 3t + 2.
    [[nodiscard]] const std::vector<Index>& GetTriangles() const noexcept { return triangles; }
    // Per half-edge (entry of the triangles, running from its point to the next point of the same
    // triangle): the opposite half-edge in the neighbouring triangle, or kNone on the hull.
    [[nodiscard]] const std::vector<Index>& GetHalfEdges() const noexcept { return halfEdges; }
    // The hull as a ring, clockwise through the next links: a point off the hull has itself as
    // next. Empty when there are no triangles.
    [[nodiscard]] const std::vector<Index>& GetHullNext() const noexcept { return hullNext; }
    [[nodiscard]] const std::vector<Index>& GetHullPrevious() const noexcept { return hullPrev; }
    // For a hull point, the half-edge of the triangle on the hull edge that starts at it.
    [[nodiscard]] const std::vector<Index>& GetHullTriangles() const noexcept { return hullTri; }
    // A point on the hull; kNone when there are no triangles.
    [[nodiscard]] Index GetHullStart() const noexcept { return hullStart; }

private:
    struct SPoint
    {
        double x;
        double y;
    };

    [[nodiscard]] SPoint PointAt(Index i) const noexcept;
    // Chooses the seed triangle; false when every candidate is degenerate.
    // Also keeps the squared bounding-box diagonal.
    [[nodiscard]] bool FindSeed(Index& i0, Index& i1, Index& i2);
    void StartHull(Index i0, Index i1, Index i2);
    void AddPoint(Index i);
    // The hull edge that point i sees, found from the hash, and in start the hull point where the
    // search began; kNone when the point must be left out.
    [[nodiscard]] Index FindVisibleEdge(Index i, Index& start) const;
    [[nodiscard]] std::size_t HashKey(SPoint p) const noexcept;
    [[nodiscard]] bool IsNegligibleFrom(SPoint p, Index vertex) const noexcept;
    Index AddTriangle(Index a, Index b, Index c, Index ha, Index hb, Index hc);
    void Link(Index halfEdge, Index opposite);
    void LinkOne(Index halfEdge, Index opposite);
    // Restores the Delaunay condition around half-edge a by flipping; returns the half-edge that
    // the caller keeps as a hull triangle.
    Index Legalize(Index a);
    void Flip(Index a, Index b, Index ar, Index bl, Index p0, Index p1);

    const std::vector<double>& coordinates;
    std::vector<Index> triangles;
    std::vector<Index> halfEdges;
    std::vector<Index> hullPrev;
    std::vector<Index> hullNext;
    std::vector<Index> hullTri;
    Index hullStart = kNone;
    std::vector<Index> hash;
    SPoint centre {0.0, 0.0};
    std::size_t hashSize = 0;
    std::vector<Index> edgeStack;
    // Squared bounding-box diagonal: the scale of the distance below which a point is left out.
    double squaredDiagonal = 0.0;
};

} // namespace Mirren::Math
