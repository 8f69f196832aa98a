// The scalar functions of one argument: values across their domains, at NaN, infinities and the
// ends of the integer ranges, and the inverse pairs of the response shapes.
#include "Mirren/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{

namespace Library = Mirren::Math::FunctionsLibrary;

using ScalarFunction = double (*)(double);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTwoTo52 = 4503599627370496.0;
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kInt32Max = 2147483647.0;
constexpr double kInt32Min = -2147483648.0;
// Relative tolerance of the transcendental cases, whose last bits are the math library's.
constexpr double kRelativeTolerance = 1e-12;

struct SCase
{
    const char* name;
    ScalarFunction function;
    double x;
    double expected;
};

// NaN expects NaN, an infinity or an integral value is matched exactly, the rest within the
// relative tolerance.
void ExpectValue(double actual, double expected)
{
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(actual)) << actual;
        return;
    }
    if (std::isinf(expected) || expected == std::trunc(expected))
    {
        EXPECT_EQ(actual, expected);
        return;
    }
    EXPECT_NEAR(actual, expected, kRelativeTolerance * std::max(1.0, std::fabs(expected)));
}

void ExpectCases(const SCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const SCase& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
        ExpectValue(c.function(c.x), c.expected);
    }
}

TEST(FunctionsLibraryTest, IntegralFunctionsAtFractionsNaNInfinitiesAndRangeEnds)
{
    const SCase kCases[] = {
        {"Ceil", &Library::Ceil, -0.5, 0.0},
        {"Ceil", &Library::Ceil, 2.0, 2.0},
        {"Ceil", &Library::Ceil, 2.1, 3.0},
        {"Ceil", &Library::Ceil, -2.1, -2.0},
        {"Ceil", &Library::Ceil, 1e300, 1e300},
        {"Ceil", &Library::Ceil, -1e300, -1e300},
        {"Ceil", &Library::Ceil, kInf, kInf},
        {"Ceil", &Library::Ceil, -kInf, -kInf},
        {"Ceil", &Library::Ceil, kNaN, kNaN},
        // The largest doubles with a fraction, and the ends of the 64-bit integer range.
        {"Ceil", &Library::Ceil, kTwoTo52 - 0.5, kTwoTo52},
        {"Ceil", &Library::Ceil, -(kTwoTo52 - 0.5), -(kTwoTo52 - 1.0)},
        {"Ceil", &Library::Ceil, kTwoTo63, kTwoTo63},
        {"Ceil", &Library::Ceil, -kTwoTo63, -kTwoTo63},
        {"Floor", &Library::Floor, -0.5, -1.0},
        {"Floor", &Library::Floor, -2.1, -3.0},
        {"Floor", &Library::Floor, 2.9, 2.0},
        {"Floor", &Library::Floor, 3.0, 3.0},
        {"Floor", &Library::Floor, 1e300, 1e300},
        {"Floor", &Library::Floor, -kInf, -kInf},
        {"Floor", &Library::Floor, kNaN, kNaN},
        {"Floor", &Library::Floor, kTwoTo52 - 0.5, kTwoTo52 - 1.0},
        {"Floor", &Library::Floor, -(kTwoTo52 - 0.5), -kTwoTo52},
        {"Floor", &Library::Floor, kTwoTo63, kTwoTo63},
        {"Floor", &Library::Floor, -kTwoTo63, -kTwoTo63},
        {"Round", &Library::Round, 2.5, 3.0},
        {"Round", &Library::Round, -2.5, -3.0},
        {"Round", &Library::Round, 0.5, 1.0},
        {"Round", &Library::Round, 0.0, 0.0},
        {"Round", &Library::Round, -0.4, 0.0},
        {"Round", &Library::Round, 1.49, 1.0},
        {"Round", &Library::Round, kInt32Max, kInt32Max},
        {"Round", &Library::Round, kInt32Max + 0.4, kInt32Max},
        {"Round", &Library::Round, kInt32Min, kInt32Min},
        {"Round", &Library::Round, kInt32Min - 0.4, kInt32Min},
        // Beyond the 32-bit range the result saturates at the range's ends.
        {"Round", &Library::Round, kInt32Max + 0.5, kInt32Max},
        {"Round", &Library::Round, kInt32Min - 0.5, kInt32Min},
        {"Round", &Library::Round, 1e300, kInt32Max},
        {"Round", &Library::Round, -1e300, kInt32Min},
        {"Round", &Library::Round, kInf, kInt32Max},
        {"Round", &Library::Round, -kInf, kInt32Min},
        {"Round", &Library::Round, kNaN, 0.0},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(FunctionsLibraryTest, SignAndLogicFunctions)
{
    const SCase kCases[] = {
        {"Abs", &Library::Abs, -3.0, 3.0},
        {"Abs", &Library::Abs, 2.5, 2.5},
        {"Abs", &Library::Abs, -kInf, kInf},
        {"Abs", &Library::Abs, kNaN, kNaN},
        {"Negate", &Library::Negate, 3.0, -3.0},
        {"Negate", &Library::Negate, -kInf, kInf},
        {"Negate", &Library::Negate, kNaN, kNaN},
        {"Identity", &Library::Identity, 7.25, 7.25},
        {"Identity", &Library::Identity, -kInf, -kInf},
        {"Identity", &Library::Identity, kNaN, kNaN},
        {"Not", &Library::Not, 0.0, 1.0},
        {"Not", &Library::Not, -0.0, 1.0},
        {"Not", &Library::Not, 0.001, 0.0},
        {"Not", &Library::Not, -3.0, 0.0},
        {"Not", &Library::Not, kInf, 0.0},
        {"Not", &Library::Not, kNaN, 0.0},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(FunctionsLibraryTest, SignsOfZeroResults)
{
    EXPECT_FALSE(std::signbit(Library::Abs(-0.0)));
    EXPECT_TRUE(std::signbit(Library::Negate(0.0)));
    EXPECT_FALSE(std::signbit(Library::Ceil(-0.5)));
    EXPECT_FALSE(std::signbit(Library::SquareRoot(-0.0)));
    EXPECT_FALSE(std::signbit(Library::Round(-0.4)));
}

TEST(FunctionsLibraryTest, PowersAndRoots)
{
    const SCase kCases[] = {
        {"Square", &Library::Square, -3.0, 9.0},
        {"Square", &Library::Square, -kInf, kInf},
        {"Square", &Library::Square, kNaN, kNaN},
        {"SquareRoot", &Library::SquareRoot, 9.0, 3.0},
        {"SquareRoot", &Library::SquareRoot, 0.0, 0.0},
        {"SquareRoot", &Library::SquareRoot, -4.0, 0.0},
        {"SquareRoot", &Library::SquareRoot, -kInf, 0.0},
        {"SquareRoot", &Library::SquareRoot, kInf, kInf},
        {"SquareRoot", &Library::SquareRoot, kNaN, 0.0},
        {"SignedSquare", &Library::SignedSquare, -3.0, -9.0},
        {"SignedSquare", &Library::SignedSquare, 3.0, 9.0},
        {"SignedSquare", &Library::SignedSquare, -kInf, -kInf},
        {"SignedSquare", &Library::SignedSquare, kNaN, kNaN},
        {"SignedSquareRoot", &Library::SignedSquareRoot, -9.0, -3.0},
        {"SignedSquareRoot", &Library::SignedSquareRoot, 0.0, 0.0},
        {"SignedSquareRoot", &Library::SignedSquareRoot, 9.0, 3.0},
        {"SignedSquareRoot", &Library::SignedSquareRoot, -kInf, -kInf},
        {"SignedSquareRoot", &Library::SignedSquareRoot, kNaN, kNaN},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(FunctionsLibraryTest, TranscendentalFunctionsAndDecibels)
{
    constexpr double kPi = std::numbers::pi;
    constexpr double kE = std::numbers::e;
    const SCase kCases[] = {
        {"Cos", &Library::Cos, 0.0, 1.0},
        {"Cos", &Library::Cos, kPi, -1.0},
        {"Sin", &Library::Sin, kPi / 2.0, 1.0},
        {"Sin", &Library::Sin, kInf, kNaN},
        {"Tan", &Library::Tan, kPi / 4.0, 0.9999999999999999},
        {"Cosh", &Library::Cosh, 0.0, 1.0},
        {"Cosh", &Library::Cosh, 1.0, (kE + 1.0 / kE) / 2.0},
        {"Sinh", &Library::Sinh, 1.0, (kE - 1.0 / kE) / 2.0},
        {"Tanh", &Library::Tanh, kInf, 1.0},
        {"Tanh", &Library::Tanh, -kInf, -1.0},
        {"Exp", &Library::Exp, 1.0, kE},
        {"Exp", &Library::Exp, -kInf, 0.0},
        {"Log", &Library::Log, kE, 1.0},
        {"Log", &Library::Log, 0.0, -kInf},
        {"Log", &Library::Log, -1.0, kNaN},
        {"FromdB", &Library::FromdB, 0.0, 1.0},
        {"FromdB", &Library::FromdB, 20.0, 10.0},
        {"FromdB", &Library::FromdB, -6.0, 0.5011872336272722},
        {"FromdB", &Library::FromdB, -kInf, 0.0},
        {"TodB", &Library::TodB, 1.0, 0.0},
        {"TodB", &Library::TodB, 10.0, 20.0},
        {"TodB", &Library::TodB, 0.0, -kInf},
        {"TodB", &Library::TodB, -1.0, kNaN},
        {"TodB", &Library::TodB, kInf, kInf},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(FunctionsLibraryTest, ResponseShapesOutsideTheirDomain)
{
    const SCase kCases[] = {
        {"NormLog", &Library::NormLog, 3.0, 2.0},
        {"NormLog", &Library::NormLog, -1.0, -kInf},
        {"NormLog", &Library::NormLog, -2.0, kNaN},
        {"NormExp", &Library::NormExp, 2.0, 3.0},
        {"NormExp", &Library::NormExp, -kInf, -1.0},
        {"NormSymSquare", &Library::NormSymSquare, 0.25, 0.375},
        {"NormSymSquare", &Library::NormSymSquare, 0.75, 0.625},
        {"NormSymSquare", &Library::NormSymSquare, 2.5, 8.5},
        {"NormSymSquareRoot", &Library::NormSymSquareRoot, 0.375, 0.25},
        {"NormSymSquareRoot", &Library::NormSymSquareRoot, 0.625, 0.75},
        {"NormSymSquareRoot", &Library::NormSymSquareRoot, 8.5, 2.5},
        {"NormLog1", &Library::NormLog1, 1.0, 1.0},
        {"NormExp3", &Library::NormExp3, kNaN, kNaN},
    };
    ExpectCases(kCases, std::size(kCases));
}

// Each shape maps 0 to 0, 0.5 to itself where symmetric, 1 to 1, and the two members of a pair
// undo each other on [0, 1]: a link's forward and inverse curves must agree.
TEST(FunctionsLibraryTest, ResponseShapePairsAreInversesOnTheUnitInterval)
{
    const struct
    {
        const char* name;
        ScalarFunction forward;
        ScalarFunction inverse;
    } kPairs[] = {
        {"NormLog/NormExp", &Library::NormLog, &Library::NormExp},
        {"NormLog1/NormExp1", &Library::NormLog1, &Library::NormExp1},
        {"NormLog2/NormExp2", &Library::NormLog2, &Library::NormExp2},
        {"NormLog3/NormExp3", &Library::NormLog3, &Library::NormExp3},
        {"NormSymSquare/NormSymSquareRoot", &Library::NormSymSquare, &Library::NormSymSquareRoot},
        {"Square/SquareRoot", &Library::Square, &Library::SquareRoot},
    };
    constexpr int kSteps = 20;
    constexpr double kTolerance = 1e-12;
    for (const auto& pair : kPairs)
    {
        SCOPED_TRACE(pair.name);
        EXPECT_NEAR(pair.forward(0.0), 0.0, kTolerance);
        EXPECT_NEAR(pair.forward(1.0), 1.0, kTolerance);
        EXPECT_NEAR(pair.inverse(0.0), 0.0, kTolerance);
        EXPECT_NEAR(pair.inverse(1.0), 1.0, kTolerance);
        for (int step = 0; step <= kSteps; ++step)
        {
            const double x = static_cast<double>(step) / kSteps;
            SCOPED_TRACE(x);
            EXPECT_NEAR(pair.inverse(pair.forward(x)), x, kTolerance);
            EXPECT_NEAR(pair.forward(pair.inverse(x)), x, kTolerance);
            EXPECT_GE(pair.forward(x), 0.0);
            EXPECT_LE(pair.forward(x), 1.0 + kTolerance);
        }
    }
    EXPECT_EQ(Library::NormSymSquare(0.5), 0.5);
    EXPECT_EQ(Library::NormSymSquareRoot(0.5), 0.5);
}

TEST(FunctionsLibraryTest, NormalizeToRange)
{
    const struct
    {
        double x;
        double min;
        double max;
        double expected;
    } kCases[] = {
        {5.0, 0.0, 10.0, 0.5},
        {5.0, 2.0, 2.0, 3.0},  // an empty range is not divided by
        {2.5, 10.0, 0.0, 0.75},
        {-5.0, 0.0, 10.0, -0.5},
        {5.0, kNaN, 10.0, kNaN},
        {5.0, 0.0, kNaN, kNaN},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.x) + " in [" + std::to_string(c.min) + ", " +
                     std::to_string(c.max) + "]");
        ExpectValue(Library::NormalizeToRange(c.x, c.min, c.max), c.expected);
    }
}

} // namespace
