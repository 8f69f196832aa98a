// Plain arithmetic reckoned from the text, as the skin reader reckons its layout's numbers: the
// texts it takes get, to the last bit, the value the full parse gives them (as a constant and as a
// curve), also when the operations round; every other text is left to the parse.
#include "Mirren/Math/PlainArithmetic.h"

#include "Mirren/Math/FormulaBuild.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

using Mirren::Math::BuildConstant;
using Mirren::Math::BuildFunction;
using Mirren::Math::EvaluatePlainArithmetic;

std::uint64_t Bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

TEST(PlainArithmeticTest, TakenTextsHaveTheValueOfTheFullParse)
{
    const char* const texts[] = {
        "76-8", "129+23*(3-1)", "0", "007", "0.5", ".25", "1.5e", "10/4", "1/3", "2/3*3",
        "0.1+0.2", "0.1+0.2+0.3", "1-2-3", "8/4/2", "2*3+4*5", "2+3*4-5/2", " ( 1 +\t2 )\n* 3 ",
        "-3", "- 3", "2*-3", "-(2+3)*4", "4--3", "1/0", "-1/0", "0/0", "((((((1))))))",
        "123456789.123456789*987654321.987654321",
    };
    for (const char* const text : texts)
    {
        SCOPED_TRACE(text);
        const std::unique_ptr<Mirren::Math::IFunction> parsed = BuildFunction(text, "x");
        double value = 42.0;
        const bool isTaken = EvaluatePlainArithmetic(text, value);
        if (parsed == nullptr)
        {
            // Not a formula ("1.5e" reads a name): left to the parse, which refuses it.
            EXPECT_FALSE(isTaken);
            EXPECT_EQ(value, 42.0);
            EXPECT_EQ(BuildConstant(text), nullptr);
            continue;
        }
        ASSERT_TRUE(isTaken);
        const double reference = parsed->Evaluate(0.0);
        EXPECT_EQ(Bits(value), Bits(reference)) << value << " against " << reference;
        const std::unique_ptr<Mirren::Math::IConstant> constant = BuildConstant(text);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(Bits(constant->GetValue()), Bits(reference));
    }
}

TEST(PlainArithmeticTest, OtherTextsAreLeftToTheFullParse)
{
    std::string longSum = "1";
    for (int term = 0; term < 200; ++term)
        longSum += "+1";
    std::string deepBrackets = std::string(40, '(') + "1" + std::string(40, ')');
    const struct
    {
        std::string text;
        // What the parse makes of it as a constant, which the reader then takes; NaN for a
        // refusal.
        double parsed;
    } cases[] = {
        {"pi", 3.141592653589793},
        {"2^3", 8.0},
        {"7%4", 3.0},
        {"max(1, 2)", 2.0},
        {"1<2", 1.0},
        {"x+1", std::nan("")},
        {"--3", std::nan("")},
        {"+3", std::nan("")},
        {"1 2", std::nan("")},
        {"(1", std::nan("")},
        {"1)", std::nan("")},
        {"", std::nan("")},
        {"1+", std::nan("")},
        {"*2", std::nan("")},
        {longSum, 201.0},
        {deepBrackets, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 40));
        double value = 42.0;
        EXPECT_FALSE(EvaluatePlainArithmetic(c.text.c_str(), value));
        EXPECT_EQ(value, 42.0);
        const std::unique_ptr<Mirren::Math::IConstant> constant = BuildConstant(c.text.c_str());
        if (std::isnan(c.parsed))
            EXPECT_EQ(constant, nullptr);
        else
        {
            ASSERT_NE(constant, nullptr);
            EXPECT_DOUBLE_EQ(constant->GetValue(), c.parsed);
        }
    }
    double value = 42.0;
    EXPECT_FALSE(EvaluatePlainArithmetic(nullptr, value));
}

} // namespace
