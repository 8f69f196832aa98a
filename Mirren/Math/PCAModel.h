// Principal-component analysis of samples: finds the directions of largest variance, so that the
// samples can be laid out on the plane of the two main components and rebuilt from it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Mirren::Math
{

class CPCAPlane;

// Samples of the same number of variables and the result of their analysis. The owner adds the
// samples, analyses them and then projects or reconstructs; not safe for concurrent changes.
// Projecting multiplies a sample (as a row) by the eigenvectors without subtracting the mean, so
// that reconstruction with the transposed eigenvectors undoes it exactly.
// Matrix allocation failures raise std::bad_alloc.
class CPCAModel
{
public:
    // No samples, no results, dirty; a negative count gives 0.
    explicit CPCAModel(std::int32_t dimensions = 0);
    CPCAModel(const CPCAModel& other);
    CPCAModel& operator=(const CPCAModel& other);
    ~CPCAModel();

    [[nodiscard]] std::int32_t GetDimensions() const noexcept;
    [[nodiscard]] std::int64_t GetSampleCount() const noexcept;
    // True when the samples changed since the last analysis.
    [[nodiscard]] bool IsDirty() const noexcept;
    // The eigenvalues of the scatter matrix in increasing order: the last is the main component.
    [[nodiscard]] std::vector<double> GetEigenvalues() const;

    // Drops samples and results and marks the model dirty; the dimension count stays.
    void Clear();
    // A different count clears the model. False for a negative count, which changes nothing.
    [[nodiscard]] bool SetDimensions(std::int32_t dimensions);
    // Appends the first GetDimensions() values as a sample. False, changing nothing, when there
    // are fewer values than that.
    [[nodiscard]] bool AddSample(std::span<const double> values);
    // Analyses the samples when they changed; with no samples nothing changes, dirty included.
    void Analyze();

    // The share of the k largest eigenvalues in the sum of all; the sum of those eigenvalues when
    // all sum to 0, so 0 before any analysis.
    [[nodiscard]] double ExplainedVariance(std::int32_t k) const;
    // The projections of all samples, row after row, each component scaled to 0..1. When every
    // component is constant the projections stay unscaled. Empty when the model has not been
    // analysed for its current dimension count.
    [[nodiscard]] std::vector<double> ProjectAll() const;
    // Replace the first GetDimensions() values by their projection, or by the sample rebuilt
    // from that projection. False, changing nothing, when there are fewer values or the model has
    // not been analysed for its current dimension count.
    [[nodiscard]] bool ProjectSample(std::span<double> values) const;
    [[nodiscard]] bool Reconstruct(std::span<double> values) const;

private:
    friend class CPCAPlane;
    struct SData;

    std::int32_t dimensions = 0;
    bool isDirty = true;
    std::unique_ptr<SData> data;
};

} // namespace Mirren::Math
