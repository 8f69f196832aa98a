// The PCA plane: projected samples plus four corners, triangulated, so that a position is turned
// back into a sample by barycentric interpolation inside the triangle that holds it.
#include "Mirren/Math/PCAPlane.h"

#include "Mirren/Math/DelaunayTriangulation.h"
#include "Mirren/Math/PCAModel.h"
#include "Mirren/Math/PCAModelData.h"

#include <cmath>
#include <utility>

namespace Mirren::Math
{

namespace
{

constexpr std::int32_t kNoSample = -1;
constexpr Eigen::Index kCornerCount = 4;
// Rounding leaves the weights of a position on an edge or a vertex slightly outside 0..1; such a
// position is inside. A third weight this near 0 also drops out of the blend.
constexpr double kWeightTolerance = 1e-6;
constexpr double kEqualShare = 0.5;

struct SWeights
{
    double w0;
    double w1;
    double w2;
};

bool IsUnitShare(double w) noexcept
{
    return w >= -kWeightTolerance && w <= 1.0 + kWeightTolerance;
}

// The barycentric weights of (x, y) in the triangle; false for a degenerate triangle or a
// position outside it.
bool ContainingWeights(const double (&px)[3], const double (&py)[3], double x, double y,
                       SWeights& weights) noexcept
{
    const double denominator =
        (py[1] - py[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (py[0] - py[2]);
    if (denominator == 0.0 || !std::isfinite(denominator))
        return false;
    const double w0 = ((py[1] - py[2]) * (x - px[2]) + (px[2] - px[1]) * (y - py[2])) / denominator;
    const double w1 = ((py[2] - py[0]) * (x - px[2]) + (px[0] - px[2]) * (y - py[2])) / denominator;
    double w2 = 1.0 - w0 - w1;
    if (std::fabs(w2) < kWeightTolerance)
        w2 = 0.0;
    weights = {w0, w1, w2};
    return IsUnitShare(w0) && IsUnitShare(w1) && IsUnitShare(w2);
}

// The vertex that weighs most among those that are samples (rows below sampleCount).
std::int32_t HeaviestSample(const std::uint64_t (&vertex)[3], const SWeights& w,
                            std::int64_t sampleCount)
{
    const auto isSample = [sampleCount](std::uint64_t row) {
        return row < static_cast<std::uint64_t>(sampleCount);
    };
    const bool beatsFirst = w.w1 > w.w0 || !isSample(vertex[0]);
    const bool beatsThird = w.w1 > w.w2 || !isSample(vertex[2]);
    if (isSample(vertex[1]) && beatsFirst && beatsThird)
        return static_cast<std::int32_t>(vertex[1]);
    if (isSample(vertex[2]) && (w.w2 > w.w0 || !isSample(vertex[0])))
        return static_cast<std::int32_t>(vertex[2]);
    if (isSample(vertex[0]))
        return static_cast<std::int32_t>(vertex[0]);
    return sampleCount > 0 ? 0 : kNoSample;
}

// The row of the last sample whose value in the column equals the value.
Eigen::Index LastRowOf(const Eigen::MatrixXd& projections, Eigen::Index column, double value)
{
    Eigen::Index row = projections.rows() - 1;
    while (row > 0 && projections(row, column) != value)
        --row;
    return row;
}

} // namespace

struct CPCAPlane::SData
{
    // The samples' projections, then the four corners.
    Eigen::MatrixXd points;
    std::int64_t sampleCount = 0;
    double firstMinimum = 0.0;
    double firstMaximum = 0.0;
    double secondMinimum = 0.0;
    double secondMaximum = 0.0;
    std::vector<std::uint64_t> triangles;
};

CPCAPlane::CPCAPlane(const CPCAModel& model) : model(model), data(std::make_unique<SData>())
{
}

CPCAPlane::~CPCAPlane() = default;

std::int32_t CPCAPlane::GetDimensions() const noexcept
{
    return static_cast<std::int32_t>(data->points.cols());
}

const std::vector<std::uint64_t>& CPCAPlane::GetTriangles() const noexcept
{
    return data->triangles;
}

void CPCAPlane::Build()
{
    const std::int32_t dimensions = model.dimensions;
    const CPCAModel::SData& source = *model.data;
    if (dimensions < 2 || !source.IsAnalysedFor(dimensions) || source.samples.rows() == 0)
        return;
    const Eigen::MatrixXd projections = source.samples * source.eigenvectors;
    // Samples that are not finite numbers have no place on the plane.
    if (!projections.allFinite())
        return;
    const Eigen::Index main = dimensions - 1;
    const Eigen::Index second = dimensions - 2;
    const Eigen::Index count = projections.rows();

    SData built;
    built.sampleCount = count;
    built.firstMinimum = projections.col(main).minCoeff();
    built.firstMaximum = projections.col(main).maxCoeff();
    built.secondMinimum = projections.col(second).minCoeff();
    built.secondMaximum = projections.col(second).maxCoeff();
    const Eigen::Index atMain[2] = {LastRowOf(projections, main, built.firstMinimum),
                                    LastRowOf(projections, main, built.firstMaximum)};
    const Eigen::Index atSecond[2] = {LastRowOf(projections, second, built.secondMinimum),
                                      LastRowOf(projections, second, built.secondMaximum)};

    built.points.resize(count + kCornerCount, dimensions);
    built.points.topRows(count) = projections;
    for (Eigen::Index k = 0; k < kCornerCount; ++k)
    {
        // Corner k takes the main-component extreme k % 2 and the second-component extreme k / 2,
        // and in between blends the two samples at those extremes by inverse squared distance.
        const auto a = projections.row(atMain[k % 2]);
        const auto b = projections.row(atSecond[k / 2]);
        const double da = (b(second) - a(second)) * (b(second) - a(second));
        const double db = (a(main) - b(main)) * (a(main) - b(main));
        const double weightA = da + db == 0.0 ? kEqualShare : db / (da + db);
        const double weightB = da + db == 0.0 ? kEqualShare : da / (da + db);
        auto corner = built.points.row(count + k);
        corner = weightA * a + weightB * b;
        corner(main) = a(main);
        corner(second) = b(second);
    }

    std::vector<double> coordinates;
    coordinates.reserve(static_cast<std::size_t>(2 * built.points.rows()));
    for (Eigen::Index row = 0; row < built.points.rows(); ++row)
    {
        coordinates.push_back(built.points(row, main));
        coordinates.push_back(built.points(row, second));
    }
    const CDelaunayTriangulation triangulation(coordinates);
    built.triangles = triangulation.GetTriangles();
    *data = std::move(built);
}

bool CPCAPlane::MapToPlane(std::span<double> sample, double& x, double& y) const
{
    const std::int32_t dimensions = GetDimensions();
    if (dimensions < 2 || dimensions != model.dimensions || !model.ProjectSample(sample))
        return false;
    x = 0.0;
    y = 0.0;
    const SData& plane = *data;
    if (plane.firstMaximum != plane.firstMinimum && plane.secondMinimum != plane.secondMaximum)
    {
        x = (sample[dimensions - 1] - plane.firstMinimum)
            / (plane.firstMaximum - plane.firstMinimum);
        y = (sample[dimensions - 2] - plane.secondMinimum)
            / (plane.secondMaximum - plane.secondMinimum);
    }
    return true;
}

std::int32_t CPCAPlane::Synthesize(double x, double y, std::span<double> values) const
{
    const std::int32_t dimensions = GetDimensions();
    if (dimensions < 2 || values.size() < static_cast<std::size_t>(dimensions))
        return kNoSample;
    const SData& plane = *data;
    const double planeX = (plane.firstMaximum - plane.firstMinimum) * x + plane.firstMinimum;
    const double planeY = (plane.secondMaximum - plane.secondMinimum) * y + plane.secondMinimum;
    values[dimensions - 1] = planeX;
    values[dimensions - 2] = planeY;

    std::int32_t result = kNoSample;
    for (std::size_t t = 0; t + 2 < plane.triangles.size(); t += 3)
    {
        const std::uint64_t vertex[3] = {plane.triangles[t], plane.triangles[t + 1],
                                         plane.triangles[t + 2]};
        double px[3];
        double py[3];
        for (int k = 0; k < 3; ++k)
        {
            px[k] = plane.points(static_cast<Eigen::Index>(vertex[k]), dimensions - 1);
            py[k] = plane.points(static_cast<Eigen::Index>(vertex[k]), dimensions - 2);
        }
        SWeights w {0.0, 0.0, 0.0};
        if (!ContainingWeights(px, py, planeX, planeY, w))
            continue;
        for (std::int32_t i = 0; i < dimensions - 2; ++i)
        {
            values[static_cast<std::size_t>(i)] =
                w.w0 * plane.points(static_cast<Eigen::Index>(vertex[0]), i)
                + w.w1 * plane.points(static_cast<Eigen::Index>(vertex[1]), i)
                + w.w2 * plane.points(static_cast<Eigen::Index>(vertex[2]), i);
        }
        result = HeaviestSample(vertex, w, plane.sampleCount);
        break;
    }
    // A model changed since the plane was built can no longer rebuild the values.
    if (!model.Reconstruct(values))
        return kNoSample;
    return result;
}

} // namespace Mirren::Math
