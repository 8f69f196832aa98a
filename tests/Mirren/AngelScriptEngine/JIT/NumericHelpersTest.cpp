// The numeric runtime helpers called directly: conversion edges, 64-bit compares, division and
// remainder, floating remainders and the powers with their overflow flag.
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

// Feeds edge-case operands held in plain C++ variables to the helpers and checks what comes back.
// Most operands go in by address and most results come out through a pointer, so a test can seed
// its result variable with a marker such as 7, 9 or 99 and see whether the helper wrote to it.
// Many helpers also return a value, which is compared apart from the stored one. The tests create
// no script engine and share nothing but the constants below.
constexpr double kTwoPow63 = 9223372036854775808.0;
// Exact as a double and one above the largest uint64_t, just as 2^63 is one above the largest
// int64_t, so both sit on the first value that does not fit.
constexpr double kTwoPow64 = 18446744073709551616.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Out-of-range input has one fixed answer per target: INT32_MIN for int32_t and only bit 63 set
// for uint64_t. The uint32_t answers are the low half of a signed 64-bit conversion, which is why
// -2.7 gives 0xFFFFFFFE and 2^63 + 4096 gives 0 instead of 0x1000.
TEST(JITNumericHelpersTest, ConversionsToUnsignedAndOutOfRange)
{
    const struct
    {
        double value;
        uint32_t toUInt32;
        int32_t toInt32;
        uint64_t toUInt64;
    } kDoubles[] = {
        {4294967295.0, 0xFFFFFFFFu, INT32_MIN, 0xFFFFFFFFu},
        {-1.0, 0xFFFFFFFFu, -1, 0xFFFFFFFFFFFFFFFFu}, // the low half of -1
        {-2.7, 0xFFFFFFFEu, -2, 0xFFFFFFFFFFFFFFFEu},
        {1.9, 1, 1, 1},
        {kTwoPow63, 0, INT32_MIN, 0x8000000000000000u},
        {kTwoPow63 + 4096.0, 0, INT32_MIN, 0x8000000000001000u},
        {kTwoPow64, 0, INT32_MIN, 0x8000000000000000u}, // no bit 63 added on the indefinite value
        {kNaN, 0, INT32_MIN, 0x8000000000000000u},
    };
    for (const auto& c : kDoubles)
    {
        SCOPED_TRACE(c.value);
        // 7 is not an expected value in the table, so a helper that stored nothing would fail the
        // comparison.
        uint32_t u32 = 7;
        int32_t i32 = 7;
        uint64_t u64 = 7;
        EXPECT_EQ(jitDoubleToUInt32(&c.value, &u32), c.toUInt32);
        EXPECT_EQ(u32, c.toUInt32);
        jitDoubleToInt32(&c.value, &i32);
        EXPECT_EQ(i32, c.toInt32);
        jitDoubleToUInt64(&c.value, &u64);
        EXPECT_EQ(u64, c.toUInt64);
    }
    // Both powers of two convert to float without rounding, so the float helper meets the same two
    // boundaries as the double one.
    const float floatTwoPow63 = static_cast<float>(kTwoPow63);
    const float floatTwoPow64 = static_cast<float>(kTwoPow64);
    uint64_t u64 = 0;
    EXPECT_EQ(jitFloatToUInt64(&floatTwoPow63, &u64), 0x8000000000000000u);
    EXPECT_EQ(jitFloatToUInt64(&floatTwoPow64, &u64), 0x8000000000000000u);
    // 3e9 is a multiple of 256, the spacing of floats in this range, so it is held exactly. It is
    // too large for int32_t but fits uint32_t and int64_t, so one operand gives the indefinite
    // value once and 3000000000 twice.
    const float big = 3e9f;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    EXPECT_EQ(jitFloatToInt32(&big, &i32), INT32_MIN);
    EXPECT_EQ(jitFloatToUInt32(&big, &u32), 3000000000u);
    EXPECT_EQ(jitFloatToInt64(&big, &i64), 3000000000);
    EXPECT_EQ(jitDoubleToInt64(&kInfinity, &i64), INT64_MIN);
}

TEST(JITNumericHelpersTest, ConversionsFromIntegers)
{
    // 2^64 - 1 needs 64 significant bits and a double has 53, so the conversion rounds up to 2^64.
    // A helper that read the bits as signed would give -1.
    const uint64_t all = 0xFFFFFFFFFFFFFFFFu;
    double d = 0;
    float f = 0;
    EXPECT_EQ(jitUInt64ToDouble(&all, &d), kTwoPow64);
    EXPECT_EQ(d, kTwoPow64);
    EXPECT_EQ(jitUInt64ToFloat(&all, &f), static_cast<float>(kTwoPow64));
    const uint64_t one = 1;
    EXPECT_EQ(jitUInt64ToDouble(&one, &d), 1.0);
    const uint32_t max32 = 0xFFFFFFFFu;
    EXPECT_EQ(jitUInt32ToDouble(&max32, &d), 4294967295.0);
    // A float has 24 significant bits, so 2^32 - 1 rounds up to 2^32 here, while the double above
    // keeps it exactly.
    EXPECT_EQ(jitUInt32ToFloat(&max32, &f), 4294967296.0f);
    uint64_t u64 = 0;
    // Widening an unsigned value fills the upper half with zeros; the signed case below copies the
    // sign bit, so -1 stays -1.
    EXPECT_EQ(jitUInt32ToUInt64(&max32, &u64), 0xFFFFFFFFu);
    const int32_t minusOne = -1;
    int64_t i64 = 0;
    EXPECT_EQ(jitInt32ToInt64(&minusOne, &i64), -1);
    // Bit 32 is set above a low half of 5, and narrowing keeps just the low half.
    const int64_t wide = 0x100000005;
    int32_t i32 = 0;
    EXPECT_EQ(jitInt64ToInt32(&wide, &i32), 5);
    const int64_t negative = -3;
    EXPECT_EQ(jitInt64ToDouble(&negative, &d), -3.0);
    EXPECT_EQ(jitInt64ToFloat(&negative, &f), -3.0f);
}

// The same bit patterns go through both compares, and the answer must be exactly -1, 0 or 1. The
// last pair rules out taking the sign of a wrapped difference: 0x8000000000000000 -
// 0x7FFFFFFFFFFFFFFF is 1, yet the signed answer is -1.
TEST(JITNumericHelpersTest, CompareInt64)
{
    const struct
    {
        uint64_t a;
        uint64_t b;
        int asSigned;
        int asUnsigned;
    } kCases[] = {
        {0xFFFFFFFFFFFFFFFFu, 1, -1, 1},
        {1, 0xFFFFFFFFFFFFFFFFu, 1, -1},
        {5, 5, 0, 0},
        {0x8000000000000000u, 0x7FFFFFFFFFFFFFFFu, -1, 1},
    };
    for (const auto& c : kCases)
    {
        const int64_t a = static_cast<int64_t>(c.a);
        const int64_t b = static_cast<int64_t>(c.b);
        EXPECT_EQ(jitCompareInt64(&a, &b), c.asSigned);
        EXPECT_EQ(jitCompareUInt64(&c.a, &c.b), c.asUnsigned);
    }
}

// Division truncates toward zero and the remainder takes the dividend's sign: -7 by 2 gives -3 and
// -1, since -3 * 2 - 1 = -7.
TEST(JITNumericHelpersTest, DivisionAndRemainder)
{
    const struct
    {
        int64_t a;
        int64_t b;
        int64_t quotient;
        int64_t remainder;
    } kCases[] = {
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-7, -2, 3, -1},
        {INT64_MIN, 1, INT64_MIN, 0},
        {INT64_MAX, INT64_MAX, 1, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.a);
        int64_t quotient = 0;
        int64_t remainder = 0;
        EXPECT_EQ(jitDivInt64(&c.a, &c.b, &quotient), c.quotient);
        EXPECT_EQ(quotient, c.quotient);
        // The remainder helper returns the quotient and delivers the remainder through the pointer
        // alone.
        EXPECT_EQ(jitModInt64(&c.a, &c.b, &remainder), c.quotient);
        EXPECT_EQ(remainder, c.remainder);
    }
    // Operands the compiled code leaves to the interpreter never trap here.
    const int64_t zero = 0;
    const int64_t minusOne = -1;
    const int64_t smallest = INT64_MIN;
    int64_t untouched = 99;
    // A zero divisor leaves the result variable as it was, so 99 survives both calls.
    jitDivInt64(&smallest, &zero, &untouched);
    jitModInt64(&smallest, &zero, &untouched);
    EXPECT_EQ(untouched, 99);
    int64_t wrapped = 0;
    // The true quotient, 2^63, does not fit in int64_t. It wraps back to INT64_MIN, and the
    // remainder is 0.
    EXPECT_EQ(jitDivInt64(&smallest, &minusOne, &wrapped), INT64_MIN);
    EXPECT_EQ(jitModInt64(&smallest, &minusOne, &wrapped), INT64_MIN);
    EXPECT_EQ(wrapped, 0);
    // The remainder written over the divisor's or the dividend's own variable (the script
    // compiler reuses them).
    int64_t dividend = 23;
    // 23 = 3 * 7 + 2. The helper has to finish reading both operands before it stores, because the
    // result pointer may be one of them.
    int64_t divisor = 7;
    EXPECT_EQ(jitModInt64(&dividend, &divisor, &divisor), 3);
    EXPECT_EQ(divisor, 2);
    // The call before left the remainder 2 here, so the divisor is set again.
    divisor = 7;
    EXPECT_EQ(jitModInt64(&dividend, &divisor, &dividend), 3);
    EXPECT_EQ(dividend, 2);
}

// As with integers, the sign follows the dividend: -5.5 by 2 leaves -1.5, and 5.5 by -2 leaves
// 1.5. These helpers return the remainder directly, and a zero divisor gives NaN.
TEST(JITNumericHelpersTest, FloatingRemainder)
{
    const double a = -5.5;
    const double b = 2.0;
    const double zero = 0.0;
    EXPECT_EQ(jitModDouble(&a, &b), -1.5);
    EXPECT_TRUE(std::isnan(jitModDouble(&a, &zero)));
    const float af = 5.5f;
    const float bf = -2.0f;
    EXPECT_EQ(jitModFloat(&af, &bf), 1.5f);
}

TEST(JITNumericHelpersTest, PowersReportOverflowAndKeepTheResult)
{
    const struct
    {
        double base;
        int32_t exponent;
        uint8_t overflow;
        double stored; // what the result variable holds afterwards (it starts at 7)
    } kCases[] = {
        {10.0, 400, 1, 7.0},         // +infinity: overflow, result untouched
        {-10.0, 401, 0, -kInfinity}, // -infinity is a result
        {1.5, 2, 0, 2.25},           // squared by multiplication
        {2.0, -1, 0, 0.5},           {kNaN, 3, 0, kNaN},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.base);
        // 9 is neither flag value, so the check shows that the helper writes the flag on success
        // as well as on overflow.
        uint8_t overflow = 9;
        double result = 7.0;
        jitPowDoubleInt(&c.base, c.exponent, &overflow, &result);
        EXPECT_EQ(overflow, c.overflow);
        // NaN compares unequal to itself, so EXPECT_EQ could not confirm it.
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(result));
        else
            EXPECT_EQ(result, c.stored);
    }
    uint8_t overflow = 9;
    double d = 7.0;
    // The square, 1e400, is beyond the largest double, about 1.8e308. The float case below does
    // the same with 1e60 against about 3.4e38.
    const double base = 1e200;
    const double two = 2.0;
    jitPowDouble(&base, &two, &overflow, &d);
    EXPECT_EQ(overflow, 1);
    EXPECT_EQ(d, 7.0);
    float f = 7.0f;
    const float fbase = 1e30f;
    const float ftwo = 2.0f;
    jitPowFloat(&fbase, &ftwo, &overflow, &f);
    EXPECT_EQ(overflow, 1);
    EXPECT_EQ(f, 7.0f);
    const float fsmall = 3.0f;
    // The flag is still 1 from the call before, so this also shows that a power that fits clears
    // it.
    jitPowFloat(&fsmall, &ftwo, &overflow, &f);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(f, 9.0f);
}

// 2^62 fits in int64_t, while 2^63 is one above its maximum and 10^19 is above it too. On overflow
// the flag is 1 and the result keeps its earlier value.
TEST(JITNumericHelpersTest, IntegerPowersThroughTheEngine)
{
    const struct
    {
        int64_t base;
        int64_t exponent;
        uint8_t overflow;
        int64_t stored;
    } kSigned[] = {
        {2, 62, 0, int64_t{1} << 62},
        {2, 63, 1, 7},
        {-3, 3, 0, -27},
        {10, 19, 1, 7},
    };
    for (const auto& c : kSigned)
    {
        SCOPED_TRACE(c.exponent);
        uint8_t overflow = 9;
        int64_t result = 7;
        jitPowInt64(&c.base, &c.exponent, &overflow, &result);
        EXPECT_EQ(overflow, c.overflow);
        EXPECT_EQ(result, c.stored);
    }
    const uint64_t two = 2;
    const uint64_t e63 = 63;
    const uint64_t e64 = 64;
    uint8_t overflow = 9;
    uint64_t result = 7;
    jitPowUInt64(&two, &e63, &overflow, &result);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(result, uint64_t{1} << 63);
    // 2^64 is one above the largest uint64_t, so the result still holds 2^63 from the previous
    // call.
    jitPowUInt64(&two, &e64, &overflow, &result);
    EXPECT_EQ(overflow, 1);
    EXPECT_EQ(result, uint64_t{1} << 63);
}

TEST(JITNumericHelpersTest, ZeroedAllocation)
{
    constexpr uint32_t kBytes = 200;
    auto* const block = static_cast<unsigned char*>(jitAllocZeroed(kBytes));
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < kBytes; ++i)
        ASSERT_EQ(block[i], 0) << i;
    // The block goes back through the library's own free function, so the helper must take it from
    // the matching allocator.
    AngelScript::asFreeMem(block);
}

} // namespace
} // namespace Mirren::AngelScriptEngine::JIT
