// The builder's number texts: general notation with 20 significant digits, '.' whatever the
// locale.
#include "Mirren/AppEngine/DoubleToText.h"

#include "Mirren/Core/CharString.h"

#include <gtest/gtest.h>

#include <limits>

namespace Mirren::AppEngine
{
namespace
{

struct CDoubleToTextCase
{
    double value;
    const char* text;
};

TEST(DoubleToTextTest, PrintsTwentySignificantDigitsWithoutTrailingZeros)
{
    // Twenty digits show the stored double, not the literal: the double nearest to 0.1 prints as
    // 0.10000000000000000555. General notation changes to an exponent below 1e-4 and from 1e20 on,
    // which 1e-7 and 1e+30 reach.
    const CDoubleToTextCase cases[] = {
        {1.0, "1"},
        {1.5, "1.5"},
        {2.5, "2.5"},
        {2.0, "2"},
        {-0.75, "-0.75"},
        {0.1, "0.10000000000000000555"},
        {1e+30, "1.0000000000000000199e+30"},
        {1e-7, "9.9999999999999995475e-08"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const CDoubleToTextCase& item : cases)
    {
        // Not empty at the start, so a conversion that appended to the old text would fail.
        Core::CCharString text("previous");
        DoubleToText(item.value, text);
        EXPECT_STREQ(text.c_str(), item.text) << item.value;
    }
}

} // namespace
} // namespace Mirren::AppEngine
