// The PCA model and its plane: analysis finds the directions of largest variance, projection and
// reconstruction undo each other, and the plane turns sample positions back into the samples.
#include "Mirren/Math/PCAModel.h"
#include "Mirren/Math/PCAPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{

using Mirren::Math::CPCAModel;
using Mirren::Math::CPCAPlane;

// Feeds the model with seeded random samples whose main directions are known in advance, then
// checks what the analysis, the projections and the plane make of them. The order of calls matters
// throughout: samples are added, Analyze computes the results, and only then is a plane
// constructed from the model and built. Adding a sample afterwards makes the model dirty again.
// Small hand-written sample sets cover the cases without variance, without enough variables or
// with NaN.
constexpr double kTolerance = 1e-9;

// Samples of four variables spread mostly along one direction, less along a second, barely along
// the rest, so that every component is distinct.
std::vector<std::vector<double>> SpreadSamples(unsigned seed, int count)
{
    // The standard fixes the number sequence of mt19937 but not how normal_distribution uses it.
    // Samples can differ between standard libraries, so tests compare within bounds and do not
    // expect literal values.
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal;
    std::vector<std::vector<double>> samples;
    for (int k = 0; k < count; ++k)
    {
        const double main = 10.0 * normal(generator);
        const double second = 3.0 * normal(generator);
        const double rest = 0.5 * normal(generator);
        const double noise = 0.1 * normal(generator);
        // The first two variables share main with equal signs and second with opposite signs,
        // which puts the two strongest directions at (1, 1, 0, 0) and (1, -1, 0, 0). The variances
        // along them are about 2 * 100 = 200 and 2 * 9 = 18, against 0.25 and 0.01 for the rest.
        // The constants 1 and 2 give two variables a mean other than zero.
        samples.push_back({main + second, main - second + 1.0, rest + 2.0, noise});
    }
    return samples;
}

// The first sample sets the number of variables, so samples must not be empty. The checks use
// EXPECT because an ASSERT cannot leave a function that returns a value.
CPCAModel AnalysedModel(const std::vector<std::vector<double>>& samples)
{
    CPCAModel model(static_cast<std::int32_t>(samples.front().size()));
    for (const auto& sample : samples)
        EXPECT_TRUE(model.AddSample(sample));
    model.Analyze();
    return model;
}

void ExpectNearValues(const std::vector<double>& actual, const std::vector<double>& expected,
                      double tolerance)
{
    // Guards the indexing below. It leaves only this helper, so the calling test carries on after
    // a size mismatch.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

TEST(PCAModelTest, AnalysisFindsTheDirectionOfLargestVariance)
{
    const CPCAModel model = AnalysedModel(SpreadSamples(1, 200));
    EXPECT_FALSE(model.IsDirty());
    const std::vector<double> eigenvalues = model.GetEigenvalues();
    ASSERT_EQ(eigenvalues.size(), 4u);
    // Ascending order puts the strongest component last. This is why index 3 stands for the main
    // direction below, and why the two largest eigenvalues are at 2 and 3.
    EXPECT_TRUE(std::is_sorted(eigenvalues.begin(), eigenvalues.end()));
    // The expected share is about 200 / 218.26 = 0.92, so 0.8 leaves room for the scatter of 200
    // random samples.
    EXPECT_GT(model.ExplainedVariance(1), 0.8);
    EXPECT_GT(model.ExplainedVariance(2), model.ExplainedVariance(1));

    // The main direction is (1, 1, 0, 0) / sqrt(2): a sample along it projects onto the last
    // component only.
    std::vector<double> alongMain {1.0, 1.0, 0.0, 0.0};
    ASSERT_TRUE(model.ProjectSample(alongMain));
    // The sign of an eigenvector is arbitrary, hence fabs. The length sqrt(2) is right only
    // because the sample is projected as given: subtracting the mean, near (0, 1, 2, 0), would
    // change the result.
    EXPECT_NEAR(std::fabs(alongMain[3]), std::sqrt(2.0), 0.05);
    EXPECT_NEAR(alongMain[0] * alongMain[0] + alongMain[1] * alongMain[1]
                    + alongMain[2] * alongMain[2],
                0.0, 0.01);
}

TEST(PCAModelTest, ExplainedVarianceCountsTheLargestEigenvalues)
{
    // Only the first variable differs between the two samples, so one eigenvalue carries the whole
    // variance and any count from 1 upwards explains all of it.
    const CPCAModel oneDirection = AnalysedModel({{1.0, 5.0, 2.0}, {3.0, 5.0, 2.0}});
    const CPCAModel spread = AnalysedModel(SpreadSamples(2, 50));
    const std::vector<double> eigenvalues = spread.GetEigenvalues();
    const double total = eigenvalues[0] + eigenvalues[1] + eigenvalues[2] + eigenvalues[3];
    const struct
    {
        const char* name;
        // A reference, not a copy: the models above must outlive the table of cases.
        const CPCAModel& model;
        std::int32_t k;
        double share;
    } kCases[] = {
        {"all variance in one variable", oneDirection, 2, 1.0},
        {"more than there are", oneDirection, 7, 1.0},
        {"none", spread, 0, 0.0},
        {"negative", spread, -3, 0.0},
        {"two largest", spread, 2, (eigenvalues[2] + eigenvalues[3]) / total},
        {"all", spread, 4, 1.0},
    };
    // Counts outside the range behave like its ends: 7 of 3 components gives the full share, and
    // -3 gives none.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.model.ExplainedVariance(c.k), c.share, kTolerance);
    }
    // A model without samples has no variance to divide by and reports 0.
    EXPECT_EQ(CPCAModel(3).ExplainedVariance(2), 0.0);
}

TEST(PCAModelTest, ProjectionAndReconstructionRoundTrip)
{
    const auto samples = SpreadSamples(3, 20);
    const CPCAModel model = AnalysedModel(samples);
    for (const auto& sample : samples)
    {
        // Both calls work in place, so the untouched sample is kept for the comparison. All four
        // components are retained, which is why the reconstruction loses nothing beyond rounding.
        std::vector<double> values = sample;
        ASSERT_TRUE(model.ProjectSample(values));
        ASSERT_TRUE(model.Reconstruct(values));
        ExpectNearValues(values, sample, kTolerance);
    }
}

TEST(PCAModelTest, ProjectAllScalesEveryComponentToTheUnitRange)
{
    const auto samples = SpreadSamples(4, 30);
    const CPCAModel model = AnalysedModel(samples);
    const std::vector<double> projections = model.ProjectAll();
    // One row per sample and one column per component, stored row after row: component 1 of sample
    // 2 is at 2 * 4 + 1 = 9.
    ASSERT_EQ(projections.size(), samples.size() * 4);
    for (std::size_t column = 0; column < 4; ++column)
    {
        double low = std::numeric_limits<double>::max();
        // The lowest double is the negated maximum. numeric_limits<double>::min() is the smallest
        // positive normal value and would hide columns that are negative throughout.
        double high = -low;
        for (std::size_t row = 0; row < samples.size(); ++row)
        {
            low = std::min(low, projections[row * 4 + column]);
            high = std::max(high, projections[row * 4 + column]);
        }
        // Each column is scaled by its own lowest and highest value, so both ends of the range
        // must be reached in every column.
        EXPECT_NEAR(low, 0.0, kTolerance);
        EXPECT_NEAR(high, 1.0, kTolerance);
    }

    // A single sample makes every component constant: its projection stays unscaled.
    const CPCAModel single = AnalysedModel({{2.0, -1.0, 4.0}});
    std::vector<double> projected {2.0, -1.0, 4.0};
    ASSERT_TRUE(single.ProjectSample(projected));
    // With one row, the lowest and highest values are the same and there is no range to scale by.
    // ProjectAll then returns just what ProjectSample gives.
    ExpectNearValues(single.ProjectAll(), projected, kTolerance);
}

TEST(PCAModelTest, ChangesAndBadInputFollowTheDirtyRules)
{
    CPCAModel model(3);
    model.Analyze();
    EXPECT_TRUE(model.IsDirty()) << "nothing to analyse";
    // A sample shorter than the dimension count is refused and not counted, while the longer one
    // below is accepted.
    EXPECT_FALSE(model.AddSample(std::vector<double> {1.0, 2.0}));
    EXPECT_EQ(model.GetSampleCount(), 0);
    std::vector<double> values {1.0, 2.0, 3.0};
    EXPECT_FALSE(model.ProjectSample(values)) << "not analysed yet";
    EXPECT_TRUE(model.ProjectAll().empty());

    ASSERT_TRUE(model.AddSample(std::vector<double> {1.0, 2.0, 3.0, 99.0}));
    ASSERT_TRUE(model.AddSample(std::vector<double> {2.0, 2.0, 5.0}));
    model.Analyze();
    EXPECT_FALSE(model.IsDirty());
    // The new sample outdates the finished analysis, so the model is dirty again although its
    // earlier samples are kept.
    ASSERT_TRUE(model.AddSample(std::vector<double> {0.0, 1.0, 0.0}));
    EXPECT_TRUE(model.IsDirty());
    EXPECT_EQ(model.GetSampleCount(), 3);

    EXPECT_FALSE(model.SetDimensions(-1));
    EXPECT_EQ(model.GetDimensions(), 3);
    ASSERT_TRUE(model.SetDimensions(3));
    EXPECT_EQ(model.GetSampleCount(), 3) << "the same count keeps the samples";
    // A different dimension count drops the samples and the results together, since neither fits
    // the new number of variables.
    ASSERT_TRUE(model.SetDimensions(2));
    EXPECT_EQ(model.GetSampleCount(), 0);
    EXPECT_TRUE(model.GetEigenvalues().empty());
    EXPECT_TRUE(model.ProjectAll().empty()) << "results of three variables are gone";
    // The vector still holds three values, enough for two variables, so its length is not what
    // makes this fail.
    EXPECT_FALSE(model.Reconstruct(values));
}

TEST(PCAModelTest, PlaneSynthesizesTheSampleAtItsPosition)
{
    const auto samples = SpreadSamples(5, 12);
    const CPCAModel model = AnalysedModel(samples);
    CPCAPlane plane(model);
    // Mapping and synthesis below rely on the built plane, so Build comes before the queries.
    plane.Build();
    ASSERT_EQ(plane.GetDimensions(), 4);
    ASSERT_FALSE(plane.GetTriangles().empty());
    for (std::size_t k = 0; k < samples.size(); ++k)
    {
        SCOPED_TRACE(k);
        std::vector<double> sample = samples[k];
        // Starts outside the unit range, so a mapping that reported success without writing x
        // would fail the bounds below.
        double x = -1.0;
        double y = -1.0;
        ASSERT_TRUE(plane.MapToPlane(sample, x, y));
        EXPECT_GE(x, -kTolerance);
        EXPECT_LE(x, 1.0 + kTolerance);
        std::vector<double> values(4, 0.0);
        // At a sample's own position the returned index is that sample's, in the order in which
        // the samples were added.
        EXPECT_EQ(plane.Synthesize(x, y, values), static_cast<std::int32_t>(k));
        // The tolerance is wider than kTolerance because the values have gone to plane coordinates
        // and back through the synthesis.
        ExpectNearValues(values, samples[k], 1e-6);
    }
}

TEST(PCAModelTest, PlaneCornersAndOutsidePositions)
{
    const auto samples = SpreadSamples(6, 8);
    const CPCAModel model = AnalysedModel(samples);
    CPCAPlane plane(model);
    plane.Build();
    const struct
    {
        double x;
        double y;
        bool isInside;
    } kCases[] = {
        {0.0, 0.0, true}, {1.0, 0.0, true}, {0.0, 1.0, true}, {1.0, 1.0, true},
        {0.5, 0.5, true}, {1.5, 0.5, false}, {0.5, -0.2, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // The filler makes missing output visible: a vector left at 7.0 would not map back to the
        // requested position.
        std::vector<double> values(4, 7.0);
        const std::int32_t index = plane.Synthesize(c.x, c.y, values);
        if (!c.isInside)
        {
            EXPECT_EQ(index, -1);
            continue;
        }
        // Even at a corner of the square the index names a real sample, here 0 to 7.
        EXPECT_GE(index, 0);
        EXPECT_LT(index, static_cast<std::int32_t>(samples.size())) << "never a corner";
        // The synthesized sample sits where it was asked for.
        double x = -1.0;
        double y = -1.0;
        ASSERT_TRUE(plane.MapToPlane(values, x, y));
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
}

TEST(PCAModelTest, DegeneratePlanes)
{
    // A plane needs two components and one variable offers only one. Build then leaves the plane
    // empty, and Synthesize returns -1 without touching the caller's values.
    const CPCAModel oneVariable = AnalysedModel({{1.0}, {4.0}, {2.0}});
    CPCAPlane empty(oneVariable);
    empty.Build();
    EXPECT_EQ(empty.GetDimensions(), 0);
    EXPECT_TRUE(empty.GetTriangles().empty());
    std::vector<double> values {3.0};
    EXPECT_EQ(empty.Synthesize(0.5, 0.5, values), -1);
    EXPECT_EQ(values[0], 3.0);

    const CPCAModel oneSample = AnalysedModel({{1.0, 2.0, 3.0}});
    CPCAPlane point(oneSample);
    point.Build();
    std::vector<double> sample {1.0, 2.0, 3.0};
    double x = -1.0;
    double y = -1.0;
    ASSERT_TRUE(point.MapToPlane(sample, x, y));
    // A single sample leaves no range in either direction, so both coordinates are exactly 0.
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    // Two values cannot hold a sample of three variables, so the call returns -1 even at the
    // position the sample maps to.
    std::vector<double> shortValues {1.0, 2.0};
    EXPECT_EQ(point.Synthesize(0.0, 0.0, shortValues), -1);

    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // One NaN among finite samples is enough to leave the plane without triangles. Analyze and
    // Build must still return normally.
    const CPCAModel notANumber = AnalysedModel({{1.0, 2.0}, {kNaN, 0.0}, {3.0, 1.0}});
    CPCAPlane unbuilt(notANumber);
    unbuilt.Build();
    EXPECT_TRUE(unbuilt.GetTriangles().empty());
}

} // namespace
