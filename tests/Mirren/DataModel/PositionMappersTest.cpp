// Position mappers: linear, logarithmic and curve-shaped travel, each rounded by parameter type.
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/LogPositionMapper.h"

#include "Mirren/Core/ParamValue.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Mirren::DataModel::Objects
{
namespace
{

using Core::kParamTypeBoolean;
using Core::kParamTypeInteger;
using Core::kParamTypeReal;
using Core::kParamTypeTrigger;

// Serves as a value and as a range end; the position computed from it must still be a plain
// number.
constexpr double kPositionMappersNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPositionMappersTolerance = 1e-9;

using Identity = Math::TFunction<&Math::FunctionsLibrary::Identity>;
using Square = Math::TFunction<&Math::FunctionsLibrary::Square>;
using SquareRoot = Math::TFunction<&Math::FunctionsLibrary::SquareRoot>;

// One row serves both directions: the forward test turns position into value, the reverse test
// value into position, so a reverse row may hold a value that its type cannot take.
struct MapperCase
{
    // A raw number, so that one row can pass 7, which leaves 2.6 unrounded just as kParamTypeReal
    // does.
    int32_t type;
    double min;
    double max;
    double position;
    double value;
};

TEST(PositionMappersTest, LinearMapsPositionsToRoundedValues)
{
    // The expected value is min + position * (max - min), rounded afterwards: -10 + 0.375 * 20 =
    // -2.5 becomes -3. A boolean takes max only above the middle of its range, so 0.5 still gives
    // 0. The reversed range 10..0 follows the same formula: 10 - 0.25 * 10 = 7.5.
    const MapperCase kCases[] = {
        {kParamTypeInteger, 0.0, 10.0, 0.26, 3.0},
        // Halves round away from zero.
        {kParamTypeInteger, 0.0, 10.0, 0.25, 3.0},
        {kParamTypeInteger, -10.0, 10.0, 0.375, -3.0},
        {kParamTypeBoolean, 0.0, 1.0, 0.5, 0.0},
        {kParamTypeBoolean, 0.0, 1.0, 0.51, 1.0},
        {kParamTypeTrigger, 2.0, 4.0, 0.75, 4.0},
        {kParamTypeReal, 0.0, 10.0, 0.26, 2.6},
        {7, 0.0, 10.0, 0.26, 2.6},
        // Positions outside 0..1 are not clamped.
        {kParamTypeReal, 0.0, 10.0, 1.5, 15.0},
        {kParamTypeReal, 0.0, 10.0, -0.5, -5.0},
        {kParamTypeReal, 5.0, 5.0, 0.7, 5.0},
        {kParamTypeReal, 10.0, 0.0, 0.25, 7.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.type << " " << c.min << ".." << c.max << " at " << c.position);
        const CLinearPositionMapper mapper(c.type, c.min, c.max);
        EXPECT_NEAR(mapper.PositionToValue(c.position), c.value, kPositionMappersTolerance);
    }
}

TEST(PositionMappersTest, LinearMapsRoundedValuesToPositions)
{
    // The value is rounded by type before it is placed: -2.5 becomes -3, and (-3 + 10) / 20 =
    // 0.35. NaN is not above the middle, so a boolean takes it as its minimum. A NaN range end
    // makes the span NaN, which counts as 1 like an empty span, so 5 lands at 5 / 1.
    const MapperCase kCases[] = {
        {kParamTypeInteger, 0.0, 10.0, 0.3, 2.6},
        {kParamTypeInteger, -10.0, 10.0, 0.35, -2.5},
        {kParamTypeBoolean, 0.0, 1.0, 1.0, 0.7},
        {kParamTypeBoolean, 0.0, 1.0, 0.0, 0.5},
        {kParamTypeBoolean, 0.0, 1.0, 0.0, kPositionMappersNaN},
        {kParamTypeReal, 0.0, 10.0, 0.5, 5.0},
        {kParamTypeReal, 0.0, 10.0, -0.5, -5.0},
        // An empty range divides by 1.
        {kParamTypeReal, 5.0, 5.0, 0.0, 5.0},
        {kParamTypeReal, 5.0, 5.0, 1.0, 6.0},
        {kParamTypeReal, 0.0, kPositionMappersNaN, 5.0, 5.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.type << " " << c.min << ".." << c.max << " value " << c.value);
        const CLinearPositionMapper mapper(c.type, c.min, c.max);
        EXPECT_NEAR(mapper.ValueToPosition(c.value), c.position, kPositionMappersTolerance);
    }
}

TEST(PositionMappersTest, LinearFollowsItsSetters)
{
    CLinearPositionMapper mapper(kParamTypeReal, 0.0, 10.0);
    const std::unique_ptr<IParamPositionMapper> before(mapper.Clone());
    mapper.SetMin(2.0);
    // Each setter must act on the very next call, also on anything derived from the range: (6 - 2)
    // / (10 - 2) = 0.5 here, then (3 - 2) / (4 - 2) after SetMax.
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(6.0), 0.5);
    mapper.SetMax(4.0);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(3.0), 0.5);
    EXPECT_DOUBLE_EQ(mapper.PositionToValue(0.25), 2.5);
    mapper.SetType(kParamTypeInteger);
    EXPECT_DOUBLE_EQ(mapper.PositionToValue(0.25), 3.0);
    // The range is now 2..2, whose span counts as 1, so 3 lands at (3 - 2) / 1.
    mapper.SetMax(2.0);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(3.0), 1.0);
    // The clone made before is independent of the changes.
    EXPECT_DOUBLE_EQ(before->ValueToPosition(6.0), 0.6);
    EXPECT_DOUBLE_EQ(before->PositionToValue(0.25), 2.5);
}

TEST(PositionMappersTest, LogMapsGeometrically)
{
    // The value is min * (max / min)^position: 20 * 1000^(2/3) = 20 * 100 = 2000. Equal steps of
    // travel multiply the value by equal factors, so halfway along 1..64 lies 8 and not 32.5.
    const struct
    {
        int32_t type;
        double min;
        double max;
        double position;
        double value;
    } kCases[] = {
        {kParamTypeReal, 20.0, 20000.0, 0.0, 20.0},
        {kParamTypeReal, 20.0, 20000.0, 0.5, 632.455532033676},
        {kParamTypeReal, 20.0, 20000.0, 2.0 / 3.0, 2000.0},
        {kParamTypeReal, 20.0, 20000.0, 1.0, 20000.0},
        {kParamTypeInteger, 1.0, 64.0, 0.5, 8.0},
        {kParamTypeReal, 0.001, 1.0, 1.0 / 3.0, 0.01},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.position);
        const CLogPositionMapper mapper(c.type, c.min, c.max);
        // The allowance grows with the value because the error of a power grows with its result;
        // the fixed part covers small values such as 0.01.
        EXPECT_NEAR(mapper.PositionToValue(c.position), c.value,
                    c.value * 1e-12 + kPositionMappersTolerance);
        EXPECT_NEAR(mapper.ValueToPosition(c.value), c.position, kPositionMappersTolerance);
    }
}

TEST(PositionMappersTest, LogRoundsByType)
{
    const CLogPositionMapper integers(kParamTypeInteger, 1.0, 64.0);
    // 64^0.51 = 8.34 rounds to 8, which sits at position 0.5.
    EXPECT_DOUBLE_EQ(integers.PositionToValue(0.51), 8.0);
    // The value is rounded to 8 first, and log(8) / log(64) = 0.5.
    EXPECT_DOUBLE_EQ(integers.ValueToPosition(7.6), 0.5);
    // The switch threshold is the middle of the values, 50.5, not of the travel: 100^0.9 = 63.1
    // gives 100, while 100^0.8 = 39.8 still gives 1.
    const CLogPositionMapper switches(kParamTypeBoolean, 1.0, 100.0);
    EXPECT_DOUBLE_EQ(switches.PositionToValue(0.9), 100.0);
    EXPECT_DOUBLE_EQ(switches.PositionToValue(0.8), 1.0);
    EXPECT_DOUBLE_EQ(switches.ValueToPosition(60.0), 1.0);
}

TEST(PositionMappersTest, LogDegradesWithoutALogarithm)
{
    // With min 0 the ratio max / min is not finite, so no logarithm can place a value. Of the
    // values tried only the maximum gives 1. EXPECT_EQ also rejects a NaN result, which equals
    // nothing.
    const CLogPositionMapper fromZero(kParamTypeReal, 0.0, 10.0);
    EXPECT_EQ(fromZero.ValueToPosition(10.0), 1.0);
    EXPECT_EQ(fromZero.ValueToPosition(5.0), 0.0);
    EXPECT_EQ(fromZero.ValueToPosition(0.0), 0.0);
    EXPECT_EQ(fromZero.ValueToPosition(kPositionMappersNaN), 0.0);
    // The ratio is 1 and its logarithm 0, so the plain formula would divide 0 by 0.
    const CLogPositionMapper empty(kParamTypeReal, 5.0, 5.0);
    EXPECT_EQ(empty.ValueToPosition(5.0), 0.0);
    EXPECT_DOUBLE_EQ(empty.PositionToValue(0.3), 5.0);
}

TEST(PositionMappersTest, LogRoundTrips)
{
    const CLogPositionMapper mapper(kParamTypeReal, 20.0, 20000.0);
    const std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
    // 0.125 is exact in binary, so the sum reaches exactly 1.0 and the end of the travel is tested
    // too.
    for (double position = 0.0; position <= 1.0; position += 0.125)
    {
        SCOPED_TRACE(position);
        EXPECT_NEAR(mapper.ValueToPosition(mapper.PositionToValue(position)), position,
                    kPositionMappersTolerance);
        EXPECT_DOUBLE_EQ(clone->PositionToValue(position), mapper.PositionToValue(position));
    }
}

TEST(PositionMappersTest, FunctionWithIdentitiesActsLinearly)
{
    for (const int32_t type : {kParamTypeBoolean, kParamTypeInteger, kParamTypeReal})
    {
        SCOPED_TRACE(type);
        const CLinearPositionMapper linear(type, -5.0, 15.0);
        // The curves are passed with new and no pointer is kept here, so the mapper has to own
        // them.
        const CFunctionPositionMapper shaped(type, -5.0, 15.0, new Identity(), new Identity());
        for (const double x : {-0.5, 0.0, 0.1, 0.26, 0.5, 0.77, 1.0, 1.5})
        {
            SCOPED_TRACE(x);
            EXPECT_NEAR(shaped.PositionToValue(x), linear.PositionToValue(x),
                        kPositionMappersTolerance);
            const double value = -5.0 + 20.0 * x;
            EXPECT_NEAR(shaped.ValueToPosition(value), linear.ValueToPosition(value),
                        kPositionMappersTolerance);
        }
    }
}

TEST(PositionMappersTest, FunctionShapesTheTravel)
{
    // The first curve shapes position to value, the second value to position, so a round trip
    // needs them to be inverses: 0.5^2 * 100 = 25 and sqrt(25 / 100) = 0.5.
    const CFunctionPositionMapper mapper(kParamTypeReal, 0.0, 100.0, new Square(),
                                         new SquareRoot());
    EXPECT_DOUBLE_EQ(mapper.PositionToValue(0.5), 25.0);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(25.0), 0.5);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(100.0), 1.0);
    for (double position = 0.0; position <= 1.0; position += 0.125)
    {
        SCOPED_TRACE(position);
        EXPECT_NEAR(mapper.ValueToPosition(mapper.PositionToValue(position)), position,
                    kPositionMappersTolerance);
    }
    const CFunctionPositionMapper integers(kParamTypeInteger, 0.0, 100.0, new Square(),
                                           new SquareRoot());
    // 0.31^2 * 100 = 9.61 rounds to 10.
    EXPECT_DOUBLE_EQ(integers.PositionToValue(0.31), 10.0);
    // 24.6 rounds to 25 before the curve is applied.
    EXPECT_DOUBLE_EQ(integers.ValueToPosition(24.6), 0.5);
    // Going forward the empty span stays 0, so the result is 3; going back it counts as 1, and
    // sqrt((7 - 3) / 1) = 2.
    const CFunctionPositionMapper empty(kParamTypeReal, 3.0, 3.0, new Square(), new SquareRoot());
    EXPECT_DOUBLE_EQ(empty.PositionToValue(0.5), 3.0);
    EXPECT_DOUBLE_EQ(empty.ValueToPosition(7.0), 2.0);
}

TEST(PositionMappersTest, FunctionCloneOwnsItsOwnCurves)
{
    auto original = std::make_unique<CFunctionPositionMapper>(kParamTypeReal, 0.0, 100.0,
                                                              new Square(), new SquareRoot());
    const std::unique_ptr<IParamPositionMapper> clone(original->Clone());
    // A clone that shared the curve pointers would now read deleted objects.
    original.reset();
    EXPECT_DOUBLE_EQ(clone->PositionToValue(0.5), 25.0);
    EXPECT_DOUBLE_EQ(clone->ValueToPosition(25.0), 0.5);
}

TEST(PositionMappersTest, FunctionWithoutCurvesActsLinearly)
{
    // A missing curve counts as the identity without switching off the other one: going back,
    // Square still gives (5 / 10)^2 = 0.25.
    const CFunctionPositionMapper mapper(kParamTypeReal, 0.0, 10.0, nullptr, new Square());
    EXPECT_DOUBLE_EQ(mapper.PositionToValue(0.5), 5.0);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(5.0), 0.25);
    const std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
    EXPECT_DOUBLE_EQ(clone->PositionToValue(0.5), 5.0);
    EXPECT_DOUBLE_EQ(clone->ValueToPosition(5.0), 0.25);
}

} // namespace
} // namespace Mirren::DataModel::Objects
