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

namespace FunctionsLibraryLibrary = Mirren::Math::FunctionsLibrary;

using ScalarFunction = double (*)(double);

// As an expected value this marks a case whose result must be NaN. ExpectValue has to test for it
// with isnan, because NaN compares unequal even to itself.
constexpr double kFunctionsLibraryNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFunctionsLibraryInf = std::numeric_limits<double>::infinity();
// From 2^52 upward neighbouring doubles are at least 1 apart, so no fraction exists there. Just
// below it the spacing is 0.5, which makes kTwoTo52 - 0.5 exact and the largest double with a
// fraction.
constexpr double kTwoTo52 = 4503599627370496.0;
// 2^63 is one more than the largest signed 64-bit integer, while -2^63 is exactly the smallest.
// Ceil and Floor must return both unchanged, so a plain detour through a 64-bit integer would not
// do for the positive one.
constexpr double kFunctionsLibraryTwoTo63 = 9223372036854775808.0;
// Both 32-bit limits are exact in double with many bits to spare, so adding or subtracting 0.4 or
// 0.5 gives an argument that is really different from the limit.
constexpr double kInt32Max = 2147483647.0;
constexpr double kInt32Min = -2147483648.0;
// Relative tolerance of the transcendental cases, whose last bits are the math library's.
constexpr double kRelativeTolerance = 1e-12;

// One row of a test table: calling function with x must give expected. The name is needed only for
// the failure trace, as a function pointer prints nothing readable.
struct SFunctionsLibraryCase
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
    // NaN has to be handled first. It fails both conditions of the next test and would end in
    // EXPECT_NEAR, which cannot succeed with a NaN operand.
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(actual)) << actual;
        return;
    }
    // Infinities must not reach EXPECT_NEAR, since inf - inf is NaN. A whole number as the
    // expectation demands equality to the last bit, except that 0.0 and -0.0 compare equal;
    // SignsOfZeroResults covers that difference.
    if (std::isinf(expected) || expected == std::trunc(expected))
    {
        EXPECT_EQ(actual, expected);
        return;
    }
    // The max keeps the tolerance from shrinking for small expectations. For 0.375 it is 1e-12
    // absolute, for 8.5 it grows to 8.5e-12.
    EXPECT_NEAR(actual, expected, kRelativeTolerance * std::max(1.0, std::fabs(expected)));
}

// Takes a pointer and a count so that tables of different lengths share one loop. The checks
// inside are non-fatal, so a failing row does not hide the rows after it.
void FunctionsLibraryExpectCases(const SFunctionsLibraryCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const SFunctionsLibraryCase& c = cases[i];
        // A failure is reported at a line inside ExpectValue, which is the same for every row; the
        // trace tells which function and argument it was. std::to_string prints six decimals, so
        // 2^52 - 0.5 still shows its .5.
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
        ExpectValue(c.function(c.x), c.expected);
    }
}

// Ceil and Floor stay in double and pass NaN, infinities and 1e300 through, while Round yields
// values of the 32-bit integer range and turns NaN into 0. Code that swaps one for the other
// changes behaviour at these inputs.
TEST(FunctionsLibraryTest, IntegralFunctionsAtFractionsNaNInfinitiesAndRangeEnds)
{
    // Round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. At the upper limit,
    // 2147483647.4 rounds down to the limit itself, whereas 2147483647.5 would round to
    // 2147483648, which does not fit and is held at 2147483647. For Ceil, -(2^52 - 0.5) is
    // -4503599627370495.5 and goes up to -4503599627370495, that is -(2^52 - 1).
    const SFunctionsLibraryCase kCases[] = {
        {"Ceil", &FunctionsLibraryLibrary::Ceil, -0.5, 0.0},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, 2.0, 2.0},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, 2.1, 3.0},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, -2.1, -2.0},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, 1e300, 1e300},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, -1e300, -1e300},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, kFunctionsLibraryInf, kFunctionsLibraryInf},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, -kFunctionsLibraryInf, -kFunctionsLibraryInf},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, kFunctionsLibraryNaN, kFunctionsLibraryNaN},
        // The largest doubles with a fraction, and the ends of the 64-bit integer range.
        {"Ceil", &FunctionsLibraryLibrary::Ceil, kTwoTo52 - 0.5, kTwoTo52},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, -(kTwoTo52 - 0.5), -(kTwoTo52 - 1.0)},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, kFunctionsLibraryTwoTo63,
         kFunctionsLibraryTwoTo63},
        {"Ceil", &FunctionsLibraryLibrary::Ceil, -kFunctionsLibraryTwoTo63,
         -kFunctionsLibraryTwoTo63},
        {"Floor", &FunctionsLibraryLibrary::Floor, -0.5, -1.0},
        {"Floor", &FunctionsLibraryLibrary::Floor, -2.1, -3.0},
        {"Floor", &FunctionsLibraryLibrary::Floor, 2.9, 2.0},
        {"Floor", &FunctionsLibraryLibrary::Floor, 3.0, 3.0},
        {"Floor", &FunctionsLibraryLibrary::Floor, 1e300, 1e300},
        {"Floor", &FunctionsLibraryLibrary::Floor, -kFunctionsLibraryInf, -kFunctionsLibraryInf},
        {"Floor", &FunctionsLibraryLibrary::Floor, kFunctionsLibraryNaN, kFunctionsLibraryNaN},
        {"Floor", &FunctionsLibraryLibrary::Floor, kTwoTo52 - 0.5, kTwoTo52 - 1.0},
        {"Floor", &FunctionsLibraryLibrary::Floor, -(kTwoTo52 - 0.5), -kTwoTo52},
        {"Floor", &FunctionsLibraryLibrary::Floor, kFunctionsLibraryTwoTo63,
         kFunctionsLibraryTwoTo63},
        {"Floor", &FunctionsLibraryLibrary::Floor, -kFunctionsLibraryTwoTo63,
         -kFunctionsLibraryTwoTo63},
        {"Round", &FunctionsLibraryLibrary::Round, 2.5, 3.0},
        {"Round", &FunctionsLibraryLibrary::Round, -2.5, -3.0},
        {"Round", &FunctionsLibraryLibrary::Round, 0.5, 1.0},
        {"Round", &FunctionsLibraryLibrary::Round, 0.0, 0.0},
        {"Round", &FunctionsLibraryLibrary::Round, -0.4, 0.0},
        {"Round", &FunctionsLibraryLibrary::Round, 1.49, 1.0},
        {"Round", &FunctionsLibraryLibrary::Round, kInt32Max, kInt32Max},
        {"Round", &FunctionsLibraryLibrary::Round, kInt32Max + 0.4, kInt32Max},
        {"Round", &FunctionsLibraryLibrary::Round, kInt32Min, kInt32Min},
        {"Round", &FunctionsLibraryLibrary::Round, kInt32Min - 0.4, kInt32Min},
        // Beyond the 32-bit range the result saturates at the range's ends.
        {"Round", &FunctionsLibraryLibrary::Round, kInt32Max + 0.5, kInt32Max},
        {"Round", &FunctionsLibraryLibrary::Round, kInt32Min - 0.5, kInt32Min},
        {"Round", &FunctionsLibraryLibrary::Round, 1e300, kInt32Max},
        {"Round", &FunctionsLibraryLibrary::Round, -1e300, kInt32Min},
        {"Round", &FunctionsLibraryLibrary::Round, kFunctionsLibraryInf, kInt32Max},
        {"Round", &FunctionsLibraryLibrary::Round, -kFunctionsLibraryInf, kInt32Min},
        {"Round", &FunctionsLibraryLibrary::Round, kFunctionsLibraryNaN, 0.0},
    };
    // std::size takes the count from the array, so rows can be added without keeping a number in
    // step.
    FunctionsLibraryExpectCases(kCases, std::size(kCases));
}

// Not behaves as the comparison x == 0: -0.0 counts as zero and gives 1, while NaN equals nothing
// and therefore gives 0 like any nonzero value. The other functions here hand NaN on.
TEST(FunctionsLibraryTest, SignAndLogicFunctions)
{
    const SFunctionsLibraryCase kCases[] = {
        {"Abs", &FunctionsLibraryLibrary::Abs, -3.0, 3.0},
        {"Abs", &FunctionsLibraryLibrary::Abs, 2.5, 2.5},
        {"Abs", &FunctionsLibraryLibrary::Abs, -kFunctionsLibraryInf, kFunctionsLibraryInf},
        {"Abs", &FunctionsLibraryLibrary::Abs, kFunctionsLibraryNaN, kFunctionsLibraryNaN},
        {"Negate", &FunctionsLibraryLibrary::Negate, 3.0, -3.0},
        {"Negate", &FunctionsLibraryLibrary::Negate, -kFunctionsLibraryInf, kFunctionsLibraryInf},
        {"Negate", &FunctionsLibraryLibrary::Negate, kFunctionsLibraryNaN, kFunctionsLibraryNaN},
        {"Identity", &FunctionsLibraryLibrary::Identity, 7.25, 7.25},
        {"Identity", &FunctionsLibraryLibrary::Identity, -kFunctionsLibraryInf,
         -kFunctionsLibraryInf},
        {"Identity", &FunctionsLibraryLibrary::Identity, kFunctionsLibraryNaN,
         kFunctionsLibraryNaN},
        {"Not", &FunctionsLibraryLibrary::Not, 0.0, 1.0},
        {"Not", &FunctionsLibraryLibrary::Not, -0.0, 1.0},
        {"Not", &FunctionsLibraryLibrary::Not, 0.001, 0.0},
        {"Not", &FunctionsLibraryLibrary::Not, -3.0, 0.0},
        {"Not", &FunctionsLibraryLibrary::Not, kFunctionsLibraryInf, 0.0},
        {"Not", &FunctionsLibraryLibrary::Not, kFunctionsLibraryNaN, 0.0},
    };
    FunctionsLibraryExpectCases(kCases, std::size(kCases));
}

// ExpectValue cannot tell 0.0 from -0.0, so the sign bit is read directly. The sign matters to
// callers that divide by the result or print it.
TEST(FunctionsLibraryTest, SignsOfZeroResults)
{
    // A form such as x < 0 ? -x : x would fail here, because -0.0 is not less than zero and would
    // come back with its sign.
    EXPECT_FALSE(std::signbit(FunctionsLibraryLibrary::Abs(-0.0)));
    // Negation has to flip the sign bit. Computing 0.0 - x would give +0.0 for this argument.
    EXPECT_TRUE(std::signbit(FunctionsLibraryLibrary::Negate(0.0)));
    // The standard std::ceil returns -0.0 for -0.5, so Ceil must not pass that sign on.
    EXPECT_FALSE(std::signbit(FunctionsLibraryLibrary::Ceil(-0.5)));
    // IEEE 754 defines the square root of -0.0 as -0.0; SquareRoot is required to return +0.0
    // instead.
    EXPECT_FALSE(std::signbit(FunctionsLibraryLibrary::SquareRoot(-0.0)));
    // std::round would keep the minus sign for -0.4. A result that passes through an integer loses
    // it, as integers have no negative zero.
    EXPECT_FALSE(std::signbit(FunctionsLibraryLibrary::Round(-0.4)));
}

// The plain and the signed roots differ below zero and at NaN. SquareRoot gives 0 for negative
// arguments and for NaN, whereas SignedSquareRoot mirrors the positive side and propagates NaN.
TEST(FunctionsLibraryTest, PowersAndRoots)
{
    // The signed forms work on the magnitude and restore the sign: -3 becomes -(3 * 3) = -9, and
    // -9 goes back to -3. The SquareRoot rows agree with taking the root only where x > 0, a test
    // that NaN fails as well.
    const SFunctionsLibraryCase kCases[] = {
        {"Square", &FunctionsLibraryLibrary::Square, -3.0, 9.0},
        {"Square", &FunctionsLibraryLibrary::Square, -kFunctionsLibraryInf, kFunctionsLibraryInf},
        {"Square", &FunctionsLibraryLibrary::Square, kFunctionsLibraryNaN, kFunctionsLibraryNaN},
        {"SquareRoot", &FunctionsLibraryLibrary::SquareRoot, 9.0, 3.0},
        {"SquareRoot", &FunctionsLibraryLibrary::SquareRoot, 0.0, 0.0},
        {"SquareRoot", &FunctionsLibraryLibrary::SquareRoot, -4.0, 0.0},
        {"SquareRoot", &FunctionsLibraryLibrary::SquareRoot, -kFunctionsLibraryInf, 0.0},
        {"SquareRoot", &FunctionsLibraryLibrary::SquareRoot, kFunctionsLibraryInf,
         kFunctionsLibraryInf},
        {"SquareRoot", &FunctionsLibraryLibrary::SquareRoot, kFunctionsLibraryNaN, 0.0},
        {"SignedSquare", &FunctionsLibraryLibrary::SignedSquare, -3.0, -9.0},
        {"SignedSquare", &FunctionsLibraryLibrary::SignedSquare, 3.0, 9.0},
        {"SignedSquare", &FunctionsLibraryLibrary::SignedSquare, -kFunctionsLibraryInf,
         -kFunctionsLibraryInf},
        {"SignedSquare", &FunctionsLibraryLibrary::SignedSquare, kFunctionsLibraryNaN,
         kFunctionsLibraryNaN},
        {"SignedSquareRoot", &FunctionsLibraryLibrary::SignedSquareRoot, -9.0, -3.0},
        {"SignedSquareRoot", &FunctionsLibraryLibrary::SignedSquareRoot, 0.0, 0.0},
        {"SignedSquareRoot", &FunctionsLibraryLibrary::SignedSquareRoot, 9.0, 3.0},
        {"SignedSquareRoot", &FunctionsLibraryLibrary::SignedSquareRoot, -kFunctionsLibraryInf,
         -kFunctionsLibraryInf},
        {"SignedSquareRoot", &FunctionsLibraryLibrary::SignedSquareRoot, kFunctionsLibraryNaN,
         kFunctionsLibraryNaN},
    };
    FunctionsLibraryExpectCases(kCases, std::size(kCases));
}

// Out-of-domain arguments follow the math library here: Log(0) is -inf, Log(-1) and Sin(inf) are
// NaN. This is unlike SquareRoot, which maps bad input to 0.
TEST(FunctionsLibraryTest, TranscendentalFunctionsAndDecibels)
{
    constexpr double kPi = std::numbers::pi;
    constexpr double kE = std::numbers::e;
    // The decibel rows use the amplitude scale, 10^(x / 20): 20 dB gives 10 and -6 dB gives
    // 10^-0.3, about 0.5012. Tan at pi / 4 expects 0.9999999999999999 rather than 1.0, which also
    // puts the row under the tolerance; a whole number would be compared exactly, as the Cos and
    // Log rows are.
    const SFunctionsLibraryCase kCases[] = {
        {"Cos", &FunctionsLibraryLibrary::Cos, 0.0, 1.0},
        {"Cos", &FunctionsLibraryLibrary::Cos, kPi, -1.0},
        {"Sin", &FunctionsLibraryLibrary::Sin, kPi / 2.0, 1.0},
        {"Sin", &FunctionsLibraryLibrary::Sin, kFunctionsLibraryInf, kFunctionsLibraryNaN},
        {"Tan", &FunctionsLibraryLibrary::Tan, kPi / 4.0, 0.9999999999999999},
        {"Cosh", &FunctionsLibraryLibrary::Cosh, 0.0, 1.0},
        {"Cosh", &FunctionsLibraryLibrary::Cosh, 1.0, (kE + 1.0 / kE) / 2.0},
        {"Sinh", &FunctionsLibraryLibrary::Sinh, 1.0, (kE - 1.0 / kE) / 2.0},
        {"Tanh", &FunctionsLibraryLibrary::Tanh, kFunctionsLibraryInf, 1.0},
        {"Tanh", &FunctionsLibraryLibrary::Tanh, -kFunctionsLibraryInf, -1.0},
        {"Exp", &FunctionsLibraryLibrary::Exp, 1.0, kE},
        {"Exp", &FunctionsLibraryLibrary::Exp, -kFunctionsLibraryInf, 0.0},
        {"Log", &FunctionsLibraryLibrary::Log, kE, 1.0},
        {"Log", &FunctionsLibraryLibrary::Log, 0.0, -kFunctionsLibraryInf},
        {"Log", &FunctionsLibraryLibrary::Log, -1.0, kFunctionsLibraryNaN},
        {"FromdB", &FunctionsLibraryLibrary::FromdB, 0.0, 1.0},
        {"FromdB", &FunctionsLibraryLibrary::FromdB, 20.0, 10.0},
        {"FromdB", &FunctionsLibraryLibrary::FromdB, -6.0, 0.5011872336272722},
        {"FromdB", &FunctionsLibraryLibrary::FromdB, -kFunctionsLibraryInf, 0.0},
        {"TodB", &FunctionsLibraryLibrary::TodB, 1.0, 0.0},
        {"TodB", &FunctionsLibraryLibrary::TodB, 10.0, 20.0},
        {"TodB", &FunctionsLibraryLibrary::TodB, 0.0, -kFunctionsLibraryInf},
        {"TodB", &FunctionsLibraryLibrary::TodB, -1.0, kFunctionsLibraryNaN},
        {"TodB", &FunctionsLibraryLibrary::TodB, kFunctionsLibraryInf, kFunctionsLibraryInf},
    };
    FunctionsLibraryExpectCases(kCases, std::size(kCases));
}

// Nothing is clamped to [0, 1]: the shapes go on following their formulas, so callers that need a
// bounded result must limit the argument themselves.
TEST(FunctionsLibraryTest, ResponseShapesOutsideTheirDomain)
{
    // NormLog agrees with log2(1 + x): 3 gives log2(4) = 2, -1 gives log2(0) = -inf, and -2 is
    // undefined. NormExp agrees with 2^x - 1, so 2 gives 3. NormSymSquare agrees with 0.5 plus or
    // minus 2 * (x - 0.5)^2, the sign being that of x - 0.5: 0.25 gives 0.5 - 0.125 = 0.375, and
    // 2.5 gives 0.5 + 8 = 8.5.
    const SFunctionsLibraryCase kCases[] = {
        {"NormLog", &FunctionsLibraryLibrary::NormLog, 3.0, 2.0},
        {"NormLog", &FunctionsLibraryLibrary::NormLog, -1.0, -kFunctionsLibraryInf},
        {"NormLog", &FunctionsLibraryLibrary::NormLog, -2.0, kFunctionsLibraryNaN},
        {"NormExp", &FunctionsLibraryLibrary::NormExp, 2.0, 3.0},
        {"NormExp", &FunctionsLibraryLibrary::NormExp, -kFunctionsLibraryInf, -1.0},
        {"NormSymSquare", &FunctionsLibraryLibrary::NormSymSquare, 0.25, 0.375},
        {"NormSymSquare", &FunctionsLibraryLibrary::NormSymSquare, 0.75, 0.625},
        {"NormSymSquare", &FunctionsLibraryLibrary::NormSymSquare, 2.5, 8.5},
        {"NormSymSquareRoot", &FunctionsLibraryLibrary::NormSymSquareRoot, 0.375, 0.25},
        {"NormSymSquareRoot", &FunctionsLibraryLibrary::NormSymSquareRoot, 0.625, 0.75},
        {"NormSymSquareRoot", &FunctionsLibraryLibrary::NormSymSquareRoot, 8.5, 2.5},
        {"NormLog1", &FunctionsLibraryLibrary::NormLog1, 1.0, 1.0},
        {"NormExp3", &FunctionsLibraryLibrary::NormExp3, kFunctionsLibraryNaN,
         kFunctionsLibraryNaN},
    };
    FunctionsLibraryExpectCases(kCases, std::size(kCases));
}

// Each shape maps 0 to 0, 0.5 to itself where symmetric, 1 to 1, and the two members of a pair
// undo each other on [0, 1]: a link's forward and inverse curves must agree.
TEST(FunctionsLibraryTest, ResponseShapePairsAreInversesOnTheUnitInterval)
{
    // Both members have the same pointer type, so the compiler accepts them in either order. The
    // bounds checks in the loop look at forward only, which makes the order matter.
    const struct
    {
        const char* name;
        ScalarFunction forward;
        ScalarFunction inverse;
    } kPairs[] = {
        {"NormLog/NormExp", &FunctionsLibraryLibrary::NormLog, &FunctionsLibraryLibrary::NormExp},
        {"NormLog1/NormExp1", &FunctionsLibraryLibrary::NormLog1,
         &FunctionsLibraryLibrary::NormExp1},
        {"NormLog2/NormExp2", &FunctionsLibraryLibrary::NormLog2,
         &FunctionsLibraryLibrary::NormExp2},
        {"NormLog3/NormExp3", &FunctionsLibraryLibrary::NormLog3,
         &FunctionsLibraryLibrary::NormExp3},
        {"NormSymSquare/NormSymSquareRoot", &FunctionsLibraryLibrary::NormSymSquare,
         &FunctionsLibraryLibrary::NormSymSquareRoot},
        {"Square/SquareRoot", &FunctionsLibraryLibrary::Square,
         &FunctionsLibraryLibrary::SquareRoot},
    };
    // Twenty steps put a sample every 0.05, including both ends and, at step 10, the midpoint
    // where the symmetric shapes change halves.
    constexpr int kSteps = 20;
    constexpr double kTolerance = 1e-12;
    for (const auto& pair : kPairs)
    {
        SCOPED_TRACE(pair.name);
        // The ends are checked on their own because a round trip alone would also pass for a pair
        // that scales by 2 and then by one half.
        EXPECT_NEAR(pair.forward(0.0), 0.0, kTolerance);
        EXPECT_NEAR(pair.forward(1.0), 1.0, kTolerance);
        EXPECT_NEAR(pair.inverse(0.0), 0.0, kTolerance);
        EXPECT_NEAR(pair.inverse(1.0), 1.0, kTolerance);
        for (int step = 0; step <= kSteps; ++step)
        {
            // Dividing the step number avoids the rounding that repeated addition of 0.05 would
            // collect, and makes the last x exactly 1.
            const double x = static_cast<double>(step) / kSteps;
            SCOPED_TRACE(x);
            // Both orders are tried since each samples the curves at different places. For Square,
            // x = 0.05 sends 0.0025 to the inverse here, while the next check gives the inverse
            // 0.05 itself.
            EXPECT_NEAR(pair.inverse(pair.forward(x)), x, kTolerance);
            EXPECT_NEAR(pair.forward(pair.inverse(x)), x, kTolerance);
            // The lower bound has no tolerance, so rounding must not push a shape below zero even
            // slightly; at the top 1e-12 is allowed.
            EXPECT_GE(pair.forward(x), 0.0);
            EXPECT_LE(pair.forward(x), 1.0 + kTolerance);
        }
    }
    // At 0.5 the distance from the centre is zero and nothing needs rounding, so the fixed point
    // is required exactly.
    EXPECT_EQ(FunctionsLibraryLibrary::NormSymSquare(0.5), 0.5);
    EXPECT_EQ(FunctionsLibraryLibrary::NormSymSquareRoot(0.5), 0.5);
}

TEST(FunctionsLibraryTest, NormalizeToRange)
{
    // The result is (x - min) / (max - min), without clamping: -5 in [0, 10] gives -0.5. A
    // reversed range works by the same formula, (2.5 - 10) / (0 - 10) = 0.75. When min equals max
    // the result is the plain distance x - min, so 5 with both bounds at 2 gives 3. A NaN in
    // either bound makes the result NaN.
    const struct
    {
        double x;
        double min;
        double max;
        double expected;
    } kCases[] = {
        {5.0, 0.0, 10.0, 0.5},
        {5.0, 2.0, 2.0, 3.0}, // an empty range is not divided by
        {2.5, 10.0, 0.0, 0.75},
        {-5.0, 0.0, 10.0, -0.5},
        {5.0, kFunctionsLibraryNaN, 10.0, kFunctionsLibraryNaN},
        {5.0, 0.0, kFunctionsLibraryNaN, kFunctionsLibraryNaN},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.x) + " in [" + std::to_string(c.min) + ", " +
                     std::to_string(c.max) + "]");
        // Going through ExpectValue lets the NaN rows share the loop with the numeric ones.
        ExpectValue(FunctionsLibraryLibrary::NormalizeToRange(c.x, c.min, c.max), c.expected);
    }
}

} // namespace
