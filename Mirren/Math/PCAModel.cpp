// Principal-component analysis with Eigen's self-adjoint solver on the scatter matrix of the
// centred samples.
#include "Mirren/Math/PCAModel.h"

#include "Mirren/Math/PCAModelData.h"

#include <Eigen/Eigenvalues>

#include <algorithm>

namespace Mirren::Math
{

namespace
{

// The first count values of a caller's vector, as the row the projections multiply.
Eigen::Map<Eigen::RowVectorXd> AsRow(std::span<double> values, std::int32_t count)
{
    // The map copies nothing, so assigning to it writes into the caller's memory. It does not
    // check the length; callers must first make sure that values holds at least count elements.
    return {values.data(), count};
}

} // namespace

CPCAModel::CPCAModel(std::int32_t dimensions)
    : dimensions(std::max(dimensions, std::int32_t {0})), data(std::make_unique<SData>())
{
    data->samples.resize(0, this->dimensions);
}

CPCAModel::CPCAModel(const CPCAModel& other)
    : dimensions(other.dimensions), isDirty(other.isDirty),
      data(std::make_unique<SData>(*other.data))
{
}

CPCAModel& CPCAModel::operator=(const CPCAModel& other)
{
    if (this == &other)
        return *this;
    *data = *other.data;
    dimensions = other.dimensions;
    isDirty = other.isDirty;
    return *this;
}

CPCAModel::~CPCAModel() = default;

std::int32_t CPCAModel::GetDimensions() const noexcept
{
    return dimensions;
}

std::int64_t CPCAModel::GetSampleCount() const noexcept
{
    return data->samples.rows();
}

bool CPCAModel::IsDirty() const noexcept
{
    return isDirty;
}

std::vector<double> CPCAModel::GetEigenvalues() const
{
    return {data->eigenvalues.data(), data->eigenvalues.data() + data->eigenvalues.size()};
}

void CPCAModel::Clear()
{
    // Uses the current dimensions, so SetDimensions stores the new count before it calls Clear.
    // Emptying the eigenvectors makes IsAnalysedFor false, and projections are refused until the
    // next Analyze.
    data->samples.resize(0, dimensions);
    data->eigenvalues.resize(0, 0);
    data->eigenvectors.resize(0, 0);
    data->transposedEigenvectors.resize(0, 0);
    isDirty = true;
}

bool CPCAModel::SetDimensions(std::int32_t newDimensions)
{
    if (newDimensions < 0)
        return false;
    if (newDimensions == dimensions)
        return true;
    dimensions = newDimensions;
    Clear();
    return true;
}

bool CPCAModel::AddSample(std::span<const double> values)
{
    if (values.size() < static_cast<std::size_t>(dimensions))
        return false;
    Eigen::MatrixXd& samples = data->samples;
    // Keeps the existing rows but copies the matrix for each added sample, so the cost of adding
    // grows with the samples already held.
    samples.conservativeResize(samples.rows() + 1, dimensions);
    for (std::int32_t i = 0; i < dimensions; ++i)
        samples(samples.rows() - 1, i) = values[static_cast<std::size_t>(i)];
    // The earlier results stay in place: until Analyze runs again, projections still use the old
    // eigenvectors.
    isDirty = true;
    return true;
}

void CPCAModel::Analyze()
{
    const Eigen::MatrixXd& samples = data->samples;
    // The size is also 0 when samples were added to a model of 0 dimensions.
    if (!isDirty || samples.size() == 0)
        return;
    // Samples (1, 2) and (3, 6) have the mean (2, 4) and the centred rows (-1, -2) and (1, 2); the
    // scatter matrix is then 2, 4 / 4, 8, with eigenvalues 0 and 10.
    const Eigen::RowVectorXd mean = samples.colwise().mean();
    const Eigen::MatrixXd centred = samples.rowwise() - mean;
    // Not divided by the sample count: only ratios of eigenvalues are ever used.
    const Eigen::MatrixXd scatter = centred.transpose() * centred;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter,
                                                                 Eigen::ComputeEigenvectors);
    data->eigenvalues = solver.eigenvalues();
    data->eigenvectors = solver.eigenvectors();
    data->transposedEigenvectors = data->eigenvectors.transpose();
    isDirty = false;
}

double CPCAModel::ExplainedVariance(std::int32_t k) const
{
    const Eigen::MatrixXd& eigenvalues = data->eigenvalues;
    const Eigen::Index count = eigenvalues.size();
    // A k outside the list is clamped. The values increase, so the largest are at the tail: for 1,
    // 3, 6 and k = 2 the share is 9 / 10 = 0.9.
    const Eigen::Index largest = std::clamp<Eigen::Index>(k, 0, count);
    const double share = eigenvalues.reshaped().tail(largest).sum();
    const double total = eigenvalues.sum();
    return total == 0.0 ? share : share / total;
}

std::vector<double> CPCAModel::ProjectAll() const
{
    if (!data->IsAnalysedFor(dimensions) || data->samples.rows() == 0)
        return {};
    Eigen::MatrixXd projections = data->samples * data->eigenvectors;
    const Eigen::RowVectorXd minimum = projections.colwise().minCoeff();
    const Eigen::RowVectorXd range = projections.colwise().maxCoeff() - minimum;
    // With a single sample every range is 0, and the raw projections are returned.
    if ((range.array() != 0.0).any())
    {
        for (Eigen::Index column = 0; column < projections.cols(); ++column)
        {
            // A constant component among varying ones becomes 0, which avoids dividing 0 by 0.
            if (range(column) == 0.0)
                projections.col(column).setZero();
            else
                projections.col(column) =
                    (projections.col(column).array() - minimum(column)) / range(column);
        }
    }
    // Eigen stores matrices column by column by default; this row-major copy lets the flat read
    // below yield one whole sample after another.
    const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> rows = projections;
    return {rows.data(), rows.data() + rows.size()};
}

bool CPCAModel::ProjectSample(std::span<double> values) const
{
    if (values.size() < static_cast<std::size_t>(dimensions) || !data->IsAnalysedFor(dimensions))
        return false;
    auto row = AsRow(values, dimensions);
    // Each result component needs all the input values, so the product is completed here before
    // the caller's values are overwritten.
    const Eigen::RowVectorXd projection = row * data->eigenvectors;
    row = projection;
    return true;
}

bool CPCAModel::Reconstruct(std::span<double> values) const
{
    if (values.size() < static_cast<std::size_t>(dimensions) || !data->IsAnalysedFor(dimensions))
        return false;
    auto row = AsRow(values, dimensions);
    // The eigenvectors are orthonormal, so their transpose is their inverse. The input must be an
    // unscaled projection as ProjectSample gives it, not a row that ProjectAll scaled to 0..1.
    const Eigen::RowVectorXd sample = row * data->transposedEigenvectors;
    row = sample;
    return true;
}

} // namespace Mirren::Math
