// Numbers written and read in the "C" locale, also when the process or another thread uses a
// locale whose decimal separator is a comma.
#include "Mirren/Core/NumberText.h"

#include "Mirren/Core/CharString.h"
#include "tests/Mirren/Core/CommaLocale.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <latch>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Core
{
namespace
{

// Returns the formatted text as a std::string, because the CCharString ends with the call. The
// check is an EXPECT, since the ASSERT macros need a function that returns void.
template<class T>
std::string Formatted(const T& value, int flags = 0)
{
    CCharString text;
    EXPECT_TRUE(FormatNumber(value, text, true, flags));
    return text.c_str();
}

// Run both in the plain locale and under the comma locale, so the same texts and values are
// demanded in each.
void ExpectNumberTextsInCLocale()
{
    // General notation writes 20 significant digits and fixed notation 20 decimals. For 0.1 both
    // give the same text, as the zero before the point is not significant.
    EXPECT_EQ(Formatted(0.1), "0.10000000000000000555");
    EXPECT_EQ(Formatted(0.1, kFormatNumberFixed), "0.10000000000000000555");
    // General notation drops trailing zeros and the point; fixed notation keeps them.
    EXPECT_EQ(Formatted(2.0), "2");
    EXPECT_EQ(Formatted(2.0, kFormatNumberFixed), "2.00000000000000000000");
    EXPECT_EQ(Formatted(1234567), "1234567");

    double value = 0.0;
    EXPECT_TRUE(CCharString("1.5").ToDouble(&value));
    EXPECT_EQ(value, 1.5);
    const char* const text = "2.25;";
    const char* end = nullptr;
    EXPECT_EQ(ParseDoubleInCLocale(text, &end), 2.25);
    // Parsing stops at the semicolon, four characters in, and reports that place through end.
    EXPECT_EQ(end, text + 4);
}

TEST(NumberTextTest, FormatsWithTypePrecision)
{
    const float tenth = 0.1f;
    // A float gets 11 significant digits, which already show that 0.1f is not exactly 0.1.
    EXPECT_EQ(Formatted(tenth), "0.10000000149");
    EXPECT_EQ(Formatted(3.0f), "3");
    EXPECT_EQ(Formatted(1.0 / 3.0), "0.33333333333333331483");
    EXPECT_EQ(Formatted(1e300), "1.0000000000000000525e+300");
    EXPECT_EQ(Formatted(-1.5, kFormatNumberFixed), "-1.50000000000000000000");
    EXPECT_EQ(Formatted(-7), "-7");
    // The fixed flag has no effect on integers.
    EXPECT_EQ(Formatted(42, kFormatNumberFixed), "42");
    EXPECT_EQ(Formatted(4000000000u), "4000000000");
    // The smallest int64 has no positive counterpart, so code that negates first and then writes
    // digits would overflow here.
    EXPECT_EQ(Formatted(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Formatted(true), "1");
    EXPECT_EQ(Formatted(false), "0");
    ExpectNumberTextsInCLocale();
}

// The texts are printf's in the "C" locale, across magnitudes, the largest values in fixed
// notation, both zeros, infinities and NaNs.
TEST(NumberTextTest, DoublesAndFloatsReadAsPrintfWritesThem)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed makes each run of the same build test the same values.
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i)
    {
        // The exponent range goes below the smallest subnormal, 2^-1074, so some values end as
        // subnormals or zeros, and up to the top of the double range.
        const double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(random);
        values.push_back(
            std::ldexp(mantissa, std::uniform_int_distribution<int>(-1080, 1024)(random)));
    }
    for (const double value : values)
    {
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        // The longest text is the negative largest double in fixed notation: a sign, 309 digits, a
        // point and 20 decimals, 331 characters and the terminator.
        std::array<char, 400> expected{};
        std::snprintf(expected.data(), expected.size(), "%.20g", value);
        EXPECT_EQ(Formatted(value), expected.data());
        std::snprintf(expected.data(), expected.size(), "%.20f", value);
        EXPECT_EQ(Formatted(value, kFormatNumberFixed), expected.data());
        const auto single = static_cast<float>(value);
        // Widening a float to double is exact, so printf sees the very value that the float
        // overload formats.
        std::snprintf(expected.data(), expected.size(), "%.11g", static_cast<double>(single));
        EXPECT_EQ(Formatted(single), expected.data());
    }
}

TEST(NumberTextTest, FormatKeepsCapacityWithoutShrink)
{
    CCharString text;
    text.Reserve(100);
    // The capacity is read back instead of assumed to be 100, since Reserve may round it up.
    const int capacity = text.GetCapacity();
    ASSERT_TRUE(FormatNumber(5, text, false, 0));
    EXPECT_STREQ(text.c_str(), "5");
    EXPECT_EQ(text.GetCapacity(), capacity);
    ASSERT_TRUE(FormatNumber(5, text, true, 0));
    // With shrinking on, the buffer has to drop from the reserved size towards what one digit
    // needs.
    EXPECT_LT(text.GetCapacity(), capacity);
}

TEST(NumberTextTest, ParsesLikeTheCFunctions)
{
    // consumed counts from the start of the text, leading blanks included: two blanks and "-2e3"
    // make 6. Without a number the result is 0 and end stays at the start; a null text gives 0 and
    // a null end.
    const struct
    {
        const char* text;
        double value;
        int consumed;
    } kDoubles[] = {
        {"1.5", 1.5, 3}, {"  -2e3x", -2000.0, 6}, {"1,5", 1.0, 1}, {"abc", 0.0, 0},
        {"", 0.0, 0},    {nullptr, 0.0, 0},
    };
    for (const auto& c : kDoubles)
    {
        SCOPED_TRACE(c.text ? c.text : "null");
        const char* end = nullptr;
        EXPECT_EQ(ParseDoubleInCLocale(c.text, &end), c.value);
        EXPECT_EQ(end, c.text == nullptr ? nullptr : c.text + c.consumed);
    }

    // Base 16 accepts the 0x prefix after the sign. Base 0 takes the base from the text, so "077"
    // is octal: 7 · 8 + 7 = 63.
    const struct
    {
        const char* text;
        int base;
        long value;
        int consumed;
    } kLongs[] = {{"123 ", 10, 123, 3}, {"-0x10", 16, -16, 5}, {"077", 0, 63, 3}, {"z", 10, 0, 0}};
    for (const auto& c : kLongs)
    {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(ParseLongInCLocale(c.text, &end, c.base), c.value);
        EXPECT_EQ(end, c.text + c.consumed);
    }
    // 2^32 does not fit 32 bits, so a narrower intermediate type would lose it. The call also
    // shows that the end pointer may be null.
    EXPECT_EQ(ParseUnsignedLongInCLocale("4294967296", nullptr), 4294967296ul);
}

using NumberTextCommaLocaleTest = CCommaLocaleTest;

TEST_F(NumberTextCommaLocaleTest, NumberTextsStayInCLocale)
{
    // Proves first that printf really writes a comma here; otherwise the checks below would pass
    // without testing anything.
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    ASSERT_STREQ(check, "1,5") << "the comma locale is not in effect";

    ExpectNumberTextsInCLocale();
    double value = 0.0;
    // The comma ends the number, so the conversion succeeds with 1 and not with 1.5.
    EXPECT_TRUE(CCharString("1,5").ToDouble(&value));
    EXPECT_EQ(value, 1.0);
    CCharString formatted;
    ASSERT_TRUE(FormatNumber(2.5f, formatted, true, 0));
    EXPECT_STREQ(formatted.c_str(), "2.5");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "the process locale must stay";
}

TEST(NumberTextThreadTest, OtherThreadLocaleIsNotDisturbed)
{
    // newlocale returns null if the locale is not installed, which would otherwise look like a
    // formatting failure later on.
    const locale_t commaLocale =
        newlocale(LC_ALL_MASK, kCommaLocale, static_cast<locale_t>(nullptr));
    ASSERT_NE(commaLocale, static_cast<locale_t>(nullptr))
        << kCommaLocale << " is not installed on this machine";

    constexpr int kConversions = 2000;
    // Holds both threads until the other one has its comma locale in effect, so no conversion runs
    // before that.
    std::latch started(2);
    std::atomic<bool> converting{true};
    // Both counters are plain ints: the comma thread alone writes them, and they are read after
    // join. The flag above is atomic because both threads use it while running.
    int disturbedChecks = 0;
    int checks = 0;
    std::thread commaThread(
        [&]
        {
            uselocale(commaLocale);
            started.arrive_and_wait();
            // At least one check runs after the conversions are over.
            bool lastRound = false;
            while (!lastRound)
            {
                // The flag is read before the check, so the round that sees it cleared still makes
                // one full check afterwards.
                lastRound = !converting.load();
                char text[16];
                std::snprintf(text, sizeof text, "%.1f", 1.5);
                // Looks at the locale in three ways: the separator it reports, what printf writes
                // and what strtod reads.
                const bool commaKept = std::strcmp(nl_langinfo(RADIXCHAR), ",") == 0 &&
                                       std::strcmp(text, "1,5") == 0 &&
                                       std::strtod("2,5", nullptr) == 2.5;
                disturbedChecks += commaKept ? 0 : 1;
                ++checks;
            }
            // The thread lets go of the locale before it ends, because the main thread frees it
            // after join.
            uselocale(LC_GLOBAL_LOCALE);
        });

    started.arrive_and_wait();
    int wrongResults = 0;
    for (int index = 0; index < kConversions; ++index)
    {
        double value = 0.0;
        CCharString text;
        const bool parsed = CCharString("0.5").ToDouble(&value);
        const bool formatted = FormatNumber(0.25, text, true, 0);
        // The conditional covers the whole && chain, so this adds 1 when any part fails. Counting
        // gives one failure at the end instead of up to 2000.
        wrongResults += parsed && formatted && value == 0.5 && text.Equals("0.25") ? 0 : 1;
    }
    // Clearing the flag has to come before join, as the other thread loops until it sees it.
    converting.store(false);
    commaThread.join();
    freelocale(commaLocale);

    EXPECT_EQ(wrongResults, 0);
    EXPECT_GT(checks, 0);
    EXPECT_EQ(disturbedChecks, 0);
}

TEST(NumberTextThreadTest, ConversionsKeepTheCallingThreadLocale)
{
    const locale_t commaLocale =
        newlocale(LC_ALL_MASK, kCommaLocale, static_cast<locale_t>(nullptr));
    ASSERT_NE(commaLocale, static_cast<locale_t>(nullptr))
        << kCommaLocale << " is not installed on this machine";
    double value = 0.0;
    std::string formatted;
    locale_t localeAfter = static_cast<locale_t>(nullptr);
    std::thread worker(
        [&]
        {
            // uselocale affects the calling thread alone, so the main thread and its locale stay
            // out of this test.
            uselocale(commaLocale);
            const bool parsed = CCharString("1.25").ToDouble(&value);
            CCharString text;
            const bool written = FormatNumber(0.5, text, true, 0);
            // The marker "failed" differs from the expected "0.5", so a failed conversion shows up
            // in the main thread's comparison.
            formatted = parsed && written ? text.c_str() : "failed";
            // A null argument asks for the thread's locale without changing it; the conversions
            // must have put back the same handle.
            localeAfter = uselocale(static_cast<locale_t>(nullptr));
            uselocale(LC_GLOBAL_LOCALE);
        });
    worker.join();
    freelocale(commaLocale);
    EXPECT_EQ(value, 1.25);
    EXPECT_EQ(formatted, "0.5");
    EXPECT_EQ(localeAfter, commaLocale);
}

} // namespace
} // namespace Mirren::Core
