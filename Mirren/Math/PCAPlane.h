// The map of an analysed PCA model: its samples laid out on the plane of the two main components,
// so that any position on the plane can be turned back into a sample by interpolation.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Mirren::Math
{

class CPCAModel;

// Borrows its model, which must outlive it. Positions are normalised: 0..1 on each axis spans the
// samples' range on the main (x) and second (y) component. Build again after the model changes.
class CPCAPlane
{
public:
    explicit CPCAPlane(const CPCAModel& model);
    CPCAPlane(const CPCAPlane&) = delete;
    CPCAPlane& operator=(const CPCAPlane&) = delete;
    ~CPCAPlane();

    // Lays out the model's samples and triangulates them together with four corners that span the
    // rectangle of their ranges. Does nothing when the model has no analysed samples or fewer than
    // two dimensions.
    void Build();
    // The number of components of the plane's points; 0 before a successful Build.
    [[nodiscard]] std::int32_t GetDimensions() const noexcept;
    // Three point rows per triangle: rows below the sample count are samples, the rest corners.
    [[nodiscard]] const std::vector<std::uint64_t>& GetTriangles() const noexcept;

    // Overwrites the sample with its projection and gives its normalised position, not clamped;
    // (0, 0) when a range is empty. False, changing nothing, before a successful Build, when the
    // sample is shorter than the model's dimension count or the model cannot project it.
    [[nodiscard]] bool MapToPlane(std::span<double> sample, double& x, double& y) const;
    // Writes into values (one per plane dimension) the sample interpolated at a normalised
    // position, rebuilt through the model, and returns the sample row that weighs most there.
    // Outside every triangle it returns -1 and values hold the position's two components, with
    // the others untouched, rebuilt the same way. Returns -1 with values untouched before a
    // successful Build or when values is too short.
    [[nodiscard]] std::int32_t Synthesize(double x, double y, std::span<double> values) const;

private:
    struct SData;

    const CPCAModel& model;
    std::unique_ptr<SData> data;
};

} // namespace Mirren::Math
