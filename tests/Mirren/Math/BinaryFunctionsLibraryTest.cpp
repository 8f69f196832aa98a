// The scalar functions of two variables: values at ordinary points, at NaN and infinities, at the
// ends of the double range and, for BitValue, at the ends of the integer ranges.
#include "Mirren/Math/BinaryFunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

namespace Library = Mirren::Math::FunctionsLibrary;

using BinaryScalar = double (*)(double, double);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTwoTo30 = 1073741824.0;
constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoTo62 = 4611686018427387904.0;
constexpr double kTwoTo63 = 9223372036854775808.0;

struct SCase
{
    const char* name;
    BinaryScalar function;
    double x;
    double y;
    double expected;
};

// Every expected value here is exact: NaN must give NaN, anything else the same double with
// the same sign, so that -0 and +0 are told apart.
void ExpectCases(const SCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const SCase& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                     ")");
        const double actual = c.function(c.x, c.y);
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(std::isnan(actual)) << actual;
            continue;
        }
        EXPECT_EQ(actual, c.expected);
        EXPECT_EQ(std::signbit(actual), std::signbit(c.expected)) << actual;
    }
}

template<size_t N>
void ExpectCases(const SCase (&cases)[N])
{
    ExpectCases(cases, N);
}

TEST(BinaryFunctionsLibraryTest, Arithmetic)
{
    const SCase kCases[] = {
        {"Sum", &Library::Sum, 1.0, 2.0, 3.0},
        {"Sum", &Library::Sum, kMax, kMax, kInf},
        {"Sum", &Library::Sum, kInf, -kInf, kNaN},
        {"Difference", &Library::Difference, 5.0, 3.0, 2.0},
        {"Difference", &Library::Difference, -0.0, 0.0, -0.0},
        {"Difference", &Library::Difference, kInf, kInf, kNaN},
        {"Product", &Library::Product, 3.0, -4.0, -12.0},
        {"Product", &Library::Product, -2.0, kInf, -kInf},
        {"Product", &Library::Product, 0.0, kInf, kNaN},
        {"Division", &Library::Division, 6.0, 3.0, 2.0},
        {"Division", &Library::Division, 1.0, 0.0, kInf},
        {"Division", &Library::Division, -1.0, 0.0, -kInf},
        {"Division", &Library::Division, 1.0, -0.0, -kInf},
        {"Division", &Library::Division, 0.0, 0.0, kNaN},
        {"Division", &Library::Division, -1.0, kInf, -0.0},
        {"Average", &Library::Average, 1.0, 2.0, 1.5},
        {"Average", &Library::Average, -3.0, 3.0, 0.0},
        // Added before halving, so two large operands overflow.
        {"Average", &Library::Average, kMax, kMax, kInf},
        {"Average", &Library::Average, kInf, -kInf, kNaN},
        {"Distance", &Library::Distance, 2.0, 5.0, 3.0},
        {"Distance", &Library::Distance, 5.0, 2.0, 3.0},
        {"Distance", &Library::Distance, -kInf, kInf, kInf},
        {"Distance", &Library::Distance, kNaN, 1.0, kNaN},
        {"Module", &Library::Module, 3.0, 4.0, 5.0},
        {"Module", &Library::Module, -3.0, -4.0, 5.0},
        {"Module", &Library::Module, -0.0, 0.0, 0.0},
        // No scaled hypotenuse: the sum of squares overflows, and an infinite operand with a NaN
        // gives NaN where a hypotenuse would give infinity.
        {"Module", &Library::Module, 1e200, 1e200, kInf},
        {"Module", &Library::Module, kInf, kNaN, kNaN},
        {"Modulo", &Library::Modulo, 5.5, 2.0, 1.5},
        {"Modulo", &Library::Modulo, -5.5, 2.0, -1.5},
        {"Modulo", &Library::Modulo, -7.0, 3.0, -1.0},
        {"Modulo", &Library::Modulo, 7.0, -3.0, 1.0},
        {"Modulo", &Library::Modulo, -0.0, 3.0, -0.0},
        {"Modulo", &Library::Modulo, 5.0, kInf, 5.0},
        {"Modulo", &Library::Modulo, 5.0, 0.0, kNaN},
        {"Modulo", &Library::Modulo, kInf, 2.0, kNaN},
        {"Power", &Library::Power, 2.0, 10.0, 1024.0},
        {"Power", &Library::Power, 0.0, 0.0, 1.0},
        {"Power", &Library::Power, 0.0, -1.0, kInf},
        {"Power", &Library::Power, -0.0, -1.0, -kInf},
        {"Power", &Library::Power, -8.0, 1.0 / 3.0, kNaN},
        {"Power", &Library::Power, kNaN, 0.0, 1.0},
        {"Power", &Library::Power, 1.0, kNaN, 1.0},
    };
    ExpectCases(kCases);
}

TEST(BinaryFunctionsLibraryTest, MaxAndMinReturnYUnlessTheStrictTestHolds)
{
    const SCase kCases[] = {
        {"Max", &Library::Max, 2.0, 3.0, 3.0},
        {"Max", &Library::Max, 3.0, 2.0, 3.0},
        {"Max", &Library::Max, -kInf, 5.0, 5.0},
        {"Max", &Library::Max, kMax, kInf, kInf},
        // Equal operands give y, which shows in the sign of a zero.
        {"Max", &Library::Max, -0.0, 0.0, 0.0},
        {"Max", &Library::Max, 0.0, -0.0, -0.0},
        {"Max", &Library::Max, kNaN, 3.0, 3.0},
        {"Max", &Library::Max, 3.0, kNaN, kNaN},
        {"Min", &Library::Min, 2.0, 3.0, 2.0},
        {"Min", &Library::Min, 3.0, 2.0, 2.0},
        {"Min", &Library::Min, -kInf, -kMax, -kInf},
        {"Min", &Library::Min, -0.0, 0.0, 0.0},
        {"Min", &Library::Min, 0.0, -0.0, -0.0},
        {"Min", &Library::Min, kNaN, 3.0, 3.0},
        {"Min", &Library::Min, 3.0, kNaN, kNaN},
    };
    ExpectCases(kCases);
}

TEST(BinaryFunctionsLibraryTest, LogicAnswersExactlyOneOrZero)
{
    const SCase kCases[] = {
        {"And", &Library::And, 0.001, -2.0, 1.0},
        {"And", &Library::And, 0.0, 5.0, 0.0},
        {"And", &Library::And, 5.0, -0.0, 0.0},
        {"And", &Library::And, kInf, -kInf, 1.0},
        // NaN is unequal to zero, so it counts as true.
        {"And", &Library::And, kNaN, 1.0, 1.0},
        {"And", &Library::And, kNaN, 0.0, 0.0},
        {"Or", &Library::Or, 0.0, -0.5, 1.0},
        {"Or", &Library::Or, 0.0, 0.0, 0.0},
        {"Or", &Library::Or, -0.0, 0.0, 0.0},
        {"Or", &Library::Or, 0.0, -kInf, 1.0},
        {"Or", &Library::Or, kNaN, 0.0, 1.0},
    };
    ExpectCases(kCases);
}

TEST(BinaryFunctionsLibraryTest, ComparisonsAreExact)
{
    const SCase kCases[] = {
        {"Equality", &Library::Equality, 0.1 + 0.2, 0.3, 0.0},
        {"Equality", &Library::Equality, 1.0, 1.0, 1.0},
        {"Equality", &Library::Equality, 0.0, -0.0, 1.0},
        {"Equality", &Library::Equality, kInf, kInf, 1.0},
        {"GreaterThan", &Library::GreaterThan, 1.0, 1.0, 0.0},
        {"GreaterThan", &Library::GreaterThan, 2.0, 1.0, 1.0},
        {"GreaterThan", &Library::GreaterThan, kInf, kMax, 1.0},
        {"GreaterThanEqual", &Library::GreaterThanEqual, 1.0, 1.0, 1.0},
        {"GreaterThanEqual", &Library::GreaterThanEqual, 1.0, 2.0, 0.0},
        {"LowerThan", &Library::LowerThan, 1.0, 1.0, 0.0},
        {"LowerThan", &Library::LowerThan, -kInf, kInf, 1.0},
        {"LowerThan", &Library::LowerThan, -0.0, 0.0, 0.0},
        {"LowerThanEqual", &Library::LowerThanEqual, 1.0, 1.0, 1.0},
        {"LowerThanEqual", &Library::LowerThanEqual, 2.0, 1.0, 0.0},
    };
    ExpectCases(kCases);
}

TEST(BinaryFunctionsLibraryTest, NaNFailsEveryOrderingAndNotEqualIsTheComplementOfEquality)
{
    const double kOperands[] = {kNaN, -kInf, -1.0, -0.0, 0.0, 0.3, 0.1 + 0.2, kMax, kInf};
    for (const double x : kOperands)
    {
        for (const double y : kOperands)
        {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            EXPECT_EQ(Library::NotEqual(x, y), 1.0 - Library::Equality(x, y));
            if (!std::isnan(x) && !std::isnan(y))
                continue;
            EXPECT_EQ(Library::Equality(x, y), 0.0);
            EXPECT_EQ(Library::GreaterThan(x, y), 0.0);
            EXPECT_EQ(Library::GreaterThanEqual(x, y), 0.0);
            EXPECT_EQ(Library::LowerThan(x, y), 0.0);
            EXPECT_EQ(Library::LowerThanEqual(x, y), 0.0);
        }
    }
}

TEST(BinaryFunctionsLibraryTest, BitValueMasksWithTwiceTheIntegerPartOfY)
{
    const SCase kCases[] = {
        {"BitValue", &Library::BitValue, 6.0, 1.0, 1.0},
        {"BitValue", &Library::BitValue, 5.0, 1.0, 0.0},
        {"BitValue", &Library::BitValue, 5.0, 2.0, 1.0},
        // 2 AND 6.
        {"BitValue", &Library::BitValue, 2.0, 3.0, 1.0},
        // 7 AND 2, both truncated.
        {"BitValue", &Library::BitValue, 7.9, 1.9, 1.0},
        // -3 AND 2.
        {"BitValue", &Library::BitValue, -3.7, 1.0, 0.0},
        // The mask of -1 is -2: every bit but bit 0.
        {"BitValue", &Library::BitValue, -1.0, 3.0, 1.0},
        {"BitValue", &Library::BitValue, 1.0, -1.0, 0.0},
        {"BitValue", &Library::BitValue, 2.0, -1.0, 1.0},
        // y = 0 selects nothing, whatever x is.
        {"BitValue", &Library::BitValue, -1.0, 0.0, 0.0},
        {"BitValue", &Library::BitValue, 1e18, 0.0, 0.0},
        {"BitValue", &Library::BitValue, kNaN, 0.0, 0.0},
        {"BitValue", &Library::BitValue, 0.0, -1.0, 0.0},
        // Bits beyond 32 of x take part.
        {"BitValue", &Library::BitValue, kTwoTo62, -1.0, 1.0},
        // Doubling 2^30 wraps to the most negative 32-bit mask, widened with its sign.
        {"BitValue", &Library::BitValue, kTwoTo31, kTwoTo30, 1.0},
        {"BitValue", &Library::BitValue, -1.0, kTwoTo30, 1.0},
        {"BitValue", &Library::BitValue, kTwoTo31 - 1.0, kTwoTo30, 0.0},
        // An x beyond the 64-bit range, infinite or NaN reads as the most negative integer,
        // whose only set bit is bit 63.
        {"BitValue", &Library::BitValue, kTwoTo63, 1.0, 0.0},
        {"BitValue", &Library::BitValue, kTwoTo63, -1.0, 1.0},
        {"BitValue", &Library::BitValue, -kTwoTo63, -1.0, 1.0},
        {"BitValue", &Library::BitValue, kInf, -1.0, 1.0},
        {"BitValue", &Library::BitValue, -kInf, 1.0, 0.0},
        {"BitValue", &Library::BitValue, kNaN, -1.0, 1.0},
        {"BitValue", &Library::BitValue, kNaN, 1.0, 0.0},
        // A y beyond the 32-bit range or NaN reads as the most negative integer, whose doubling
        // wraps to an empty mask.
        {"BitValue", &Library::BitValue, -1.0, kTwoTo31, 0.0},
        {"BitValue", &Library::BitValue, -1.0, -kTwoTo31 - 1.0, 0.0},
        {"BitValue", &Library::BitValue, -1.0, -kTwoTo31, 0.0},
        {"BitValue", &Library::BitValue, -1.0, kInf, 0.0},
        {"BitValue", &Library::BitValue, -1.0, kNaN, 0.0},
    };
    ExpectCases(kCases);
}

TEST(BinaryFunctionsLibraryTest, VariablesPassThroughUnchanged)
{
    const SCase kCases[] = {
        {"X", &Library::X, 4.0, 9.0, 4.0},
        {"Y", &Library::Y, 4.0, 9.0, 9.0},
        // The other variable is never looked at, NaN or not, and the sign of a zero survives.
        {"X", &Library::X, kNaN, 1.0, kNaN},
        {"X", &Library::X, -0.0, kNaN, -0.0},
        {"Y", &Library::Y, kNaN, -0.0, -0.0},
        {"Y", &Library::Y, 1.0, -kInf, -kInf},
    };
    ExpectCases(kCases);
}

} // namespace
