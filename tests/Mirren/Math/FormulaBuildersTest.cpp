// The formula builders: formula texts evaluate to the right values as constants, curves and
// surfaces, plain and parametrized; texts that are no formula, or use what the language lacks,
// are refused by every builder without leaving anything behind.
#include "Mirren/Math/FormulaBuild.h"

#include "Mirren/Math/BinaryFunctionFormulaBuilder.h"
#include "Mirren/Math/ConstantsCombination.h"
#include "Mirren/Math/FunctionFormulaBuilder.h"
#include "Mirren/Math/FunctionsComposition.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Mirren::Math::BuildConstant;
using Mirren::Math::BuildFunction;
using Mirren::Math::BuildParametrizedBinaryFunction;
using Mirren::Math::BuildParametrizedConstant;
using Mirren::Math::BuildParametrizedFunction;
using Mirren::Math::CBinaryFunctionFormulaBuilder;
using Mirren::Math::CConstantsCombination;
using Mirren::Math::CFunctionFormulaBuilder;
using Mirren::Math::CFunctionsComposition;
using Mirren::Math::IFunction;
using Mirren::Math::TFunction;

namespace FormulaBuildersLibrary = Mirren::Math::FunctionsLibrary;

constexpr double kFormulaBuildersNaN = std::numeric_limits<double>::quiet_NaN();
// A negative value, zero, a fraction and a value above one, so that conditions on the sign or on
// zero take both branches.
constexpr double kXs[] = {-1.5, 0.0, 0.25, 2.0};
// Holds points with x below, above and equal to y, and the origin, so that comparisons of x with y
// go both ways.
constexpr struct
{
    double x;
    double y;
} kPoints[] = {{1.0, 2.0}, {3.0, -1.0}, {0.5, 0.5}, {-2.0, 4.0}, {0.0, 0.0}};

void ExpectClose(double actual, double expected)
{
    // NaN equals nothing, itself included, so it needs its own test.
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(actual)) << actual;
        return;
    }
    // The difference of two equal infinities is NaN, which no tolerance accepts; plain equality
    // also checks the sign.
    if (std::isinf(expected))
    {
        EXPECT_EQ(actual, expected);
        return;
    }
    // The tolerance is absolute up to 1 and relative above it: an expected 14 allows 1.4e-11.
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::abs(expected)));
}

// Every builder gives a formula without names the same value, at every argument.
void ExpectValueInEveryBuilder(const char* formula, double expected)
{
    const auto constant = BuildConstant(formula);
    // Each result is asserted before it is used, because a builder answers a refused text with
    // null.
    ASSERT_NE(constant, nullptr);
    ExpectClose(constant->GetValue(), expected);

    // A parametrized builder returns a holder, and the function to evaluate comes from its
    // GetFunction.
    const auto parametrizedConstant = BuildParametrizedConstant(formula);
    ASSERT_NE(parametrizedConstant, nullptr);
    ExpectClose(parametrizedConstant->GetFunction()->GetValue(), expected);

    const auto curve = BuildFunction(formula, "x");
    const auto parametrizedCurve = BuildParametrizedFunction(formula, "x");
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(parametrizedCurve, nullptr);
    // The formula uses no variable, so each argument must give the same value.
    for (const double x : kXs)
    {
        ExpectClose(curve->Evaluate(x), expected);
        ExpectClose(parametrizedCurve->GetFunction()->Evaluate(x), expected);
    }

    const auto surface = BuildParametrizedBinaryFunction(formula, "x", "y");
    ASSERT_NE(surface, nullptr);
    for (const auto& point : kPoints)
        ExpectClose(surface->GetFunction()->Evaluate(point.x, point.y), expected);
}

TEST(FormulaBuildersTest, FormulasWithoutNamesGiveTheirValueInEveryBuilder)
{
    // Comparisons and logic yield 1 or 0, and any value but zero counts as true. "1 < 2 = 1" is (1
    // < 2) = 1 and gives 1; grouped the other way it would be 1 < 0, so 0. bitvalue(6, 1) reads
    // bit 1 of binary 110, which is set, and in 5, binary 101, it is clear. The square root of a
    // negative number is 0, not NaN.
    const struct
    {
        const char* formula;
        double value;
    } kCases[] = {
        {"2 + 3 * 4", 14.0},
        {"(2 + 3) * 4", 20.0},
        {"2^3^2", 64.0}, // left-associative: (2^3)^2
        {"-2^2", 4.0},   // unary minus binds to the primary: (-2)^2
        {"2 * 3 ^ 2", 18.0},
        {"10 - 4 - 3", 3.0},
        {"8 / 4 / 2", 1.0},
        {"10 % 4", 2.0},
        {"-7 % 3", -1.0}, // the floating remainder keeps the sign of the dividend
        {"7.5 % 2", 1.5},
        {"1 / 0", std::numeric_limits<double>::infinity()},
        {"1 = 1", 1.0},
        {"1 == 1", 1.0},
        {"1 = 2", 0.0},
        {"1 <> 2", 1.0},
        {"1 != 2", 1.0},
        {"2 <> 2", 0.0},
        {"2 < 3", 1.0},
        {"3 <= 3", 1.0},
        {"2 > 3", 0.0},
        {"3 >= 4", 0.0},
        {"1 + 2 < 4", 1.0},
        {"1 < 2 = 1", 1.0},
        {"1 and 0", 0.0},
        {"1 && 2", 1.0},
        {"0 || 2", 1.0},
        {"0 or 0", 0.0},
        {"1 or 1 and 0", 1.0}, // and binds tighter than or
        {"not 0", 1.0},
        {"!3", 0.0},
        {"not 1 + 1", 1.0}, // not applies to the primary: (not 1) + 1
        {"true", 1.0},
        {"false", 0.0},
        {"pi", 3.141592653589793},
        {"2 * pi", 2.0 * std::numbers::pi},
        {".5", 0.5},
        {"1.25", 1.25},
        {"007", 7.0},
        {"-(-3)", 3.0},
        {"- 3", -3.0},
        {"if(1, 2, 3)", 2.0},
        {"if(0, 2, 3)", 3.0},
        {"if(-1, 2, 3)", 2.0},
        {"if(0 / 0, 2, 3)", 3.0}, // a NaN condition is false
        {"if(1, 2, 1 / 0)", 2.0},
        {"exp(0)", 1.0},
        {"log(1)", 0.0},
        {"cosh(0)", 1.0},
        {"sinh(1)", std::sinh(1.0)},
        {"tanh(1)", std::tanh(1.0)},
        {"sqrt(16)", 4.0},
        {"sqrt(-4)", 0.0},
        {"cos(pi)", -1.0},
        {"sin(pi / 2)", 1.0},
        {"tan(1)", std::tan(1.0)},
        {"floor(2.7)", 2.0},
        {"ceil(2.1)", 3.0},
        {"round(2.5)", 3.0},
        {"abs(-2)", 2.0},
        {"min(1, 2)", 1.0},
        {"max(1, 2)", 2.0},
        {"bitvalue(6, 1)", 1.0},
        {"bitvalue(5, 1)", 0.0},
        {"sqrt(abs(-16)) + min(max(1, 2), 3)", 6.0},
        {" \t2\n+\r3 ", 5.0},
        {"2 @+ 3", 5.0}, // a character that begins no token is skipped
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        ExpectValueInEveryBuilder(c.formula, c.value);
    }
}

TEST(FormulaBuildersTest, CurvesEvaluateTheirVariable)
{
    const struct
    {
        const char* formula;
        const char* variable;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        double (*expected)(double);
    } kCases[] = {
        {"x", "x", [](double x) { return x; }},
        {"x * 2", "x", [](double x) { return x * 2.0; }},
        {"t * 2", "t", [](double t) { return t * 2.0; }},
        {"-x", "x", [](double x) { return -x; }},
        {"-(-x)", "x", [](double x) { return x; }},
        {"x ^ 2 - 1", "x", [](double x) { return x * x - 1.0; }},
        {"0.5 * (1 + sin(2 * pi * x))", "x",
         [](double x) { return 0.5 * (1.0 + std::sin(2.0 * std::numbers::pi * x)); }},
        {"if(x > 0, x, -x)", "x", [](double x) { return std::abs(x); }},
        {"if(x, 2, 3)", "x", [](double x) { return x != 0.0 ? 2.0 : 3.0; }},
        {"min(x, 1) + max(x, 0)", "x",
         [](double x) { return std::min(x, 1.0) + std::max(x, 0.0); }},
        {"not x", "x", [](double x) { return x == 0.0 ? 1.0 : 0.0; }},
        {"exp(abs(x))", "x", [](double x) { return std::exp(std::abs(x)); }},
        {"x % 1", "x", [](double x) { return std::fmod(x, 1.0); }},
        {"pi", "pi", [](double) { return std::numbers::pi; }}, // "pi" wins over the variable
        {"dsp.gain[0] * 3", "dsp.gain[0]", [](double x) { return x * 3.0; }},
    };
    // Each formula goes through the plain and the parametrized builder, and both must match the
    // C++ expression. For "x % 1" at -1.5 that is -0.5, since the remainder keeps the sign.
    // "dsp.gain[0]" shows that a dot and brackets can belong to a single name.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        const auto curve = BuildFunction(c.formula, c.variable);
        const auto parametrized = BuildParametrizedFunction(c.formula, c.variable);
        ASSERT_NE(curve, nullptr);
        ASSERT_NE(parametrized, nullptr);
        for (const double x : kXs)
        {
            SCOPED_TRACE(x);
            ExpectClose(curve->Evaluate(x), c.expected(x));
            ExpectClose(parametrized->GetFunction()->Evaluate(x), c.expected(x));
        }
    }
}

TEST(FormulaBuildersTest, SurfacesEvaluateTheirTwoVariables)
{
    // The first name stands for the first argument of Evaluate and the second for the second,
    // wherever they appear in the text: with the names a and b, "a - b" gives -1 at (1, 2) and "b
    // - a" gives 1.
    const struct
    {
        const char* formula;
        const char* xVariable;
        const char* yVariable;
        double (*expected)(double, double);
    } kCases[] = {
        {"x - y", "x", "y", [](double x, double y) { return x - y; }},
        {"if(x > y, x, y)", "x", "y", [](double x, double y) { return x > y ? x : y; }},
        {"min(x, y) * 2 + y", "x", "y", [](double x, double y) { return std::min(x, y) * 2 + y; }},
        {"sin(x) * y", "x", "y", [](double x, double y) { return std::sin(x) * y; }},
        {"-x / 2 + -y", "x", "y", [](double x, double y) { return -x / 2 - y; }},
        {"x >= y and not y", "x", "y",
         [](double x, double y) { return x >= y && y == 0 ? 1.0 : 0.0; }},
        {"a - b", "a", "b", [](double a, double b) { return a - b; }},
        {"b - a", "a", "b", [](double a, double b) { return b - a; }},
        {"v", "v", "v", [](double x, double) { return x; }}, // the first name is tested first
        {"x * pi", "x", "pi", [](double x, double) { return x * std::numbers::pi; }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        const auto parametrized =
            BuildParametrizedBinaryFunction(c.formula, c.xVariable, c.yVariable);
        // The plain surface comes straight from the builder class and is held to the same expected
        // values as the parametrized one.
        CBinaryFunctionFormulaBuilder plainBuilder(c.xVariable, c.yVariable);
        const auto plain = plainBuilder.Build(c.formula);
        ASSERT_NE(parametrized, nullptr);
        ASSERT_NE(plain, nullptr);
        for (const auto& point : kPoints)
        {
            SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
            ExpectClose(parametrized->GetFunction()->Evaluate(point.x, point.y),
                        c.expected(point.x, point.y));
            ExpectClose(plain->Evaluate(point.x, point.y), c.expected(point.x, point.y));
        }
    }
}

TEST(FormulaBuildersTest, NotAndExclamationMarkBuildTheSameFunction)
{
    const auto word = BuildFunction("not x", "x");
    const auto mark = BuildFunction("!x", "x");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(mark, nullptr);
    // Equal type ids show that both spellings end in the same kind of node, not merely in equal
    // numbers.
    EXPECT_STREQ(word->GetTypeId(), mark->GetTypeId());
    // Both zeros and NaN are included. EXPECT_EQ fails on two NaN results, so "not" of NaN has to
    // give an ordinary number.
    for (const double x : {-1.0, -0.0, 0.0, 0.5, kFormulaBuildersNaN})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(word->Evaluate(x), mark->Evaluate(x));
    }
}

TEST(FormulaBuildersTest, TextsThatAreNoFormulaAreRefusedByEveryBuilder)
{
    // Text and date literals are refused even deep inside a call. Unknown functions of one or two
    // arguments can be parameters of the parametrized builders, as the next test shows, but with
    // three or four arguments no builder takes them. "--x" fails while "-(-x)" works, because the
    // parentheses make a primary.
    const char* const kRefused[] = {
        nullptr,
        "",
        "   ",
        "1 +",
        "(1",
        "1)",
        "1 2",
        "()",
        ",",
        "2 +* 3",
        "--x", // unary minus needs a primary
        "1e3", // a number followed by a name
        "'text'",
        "'a' + 1",
        "#2020-01-01#",
        "if(1, 'yes', 2)",
        "sin('a')",
        "min(1, #2020-01-01#)",
        "sin()",
        "foo()",
        "min(1, 2, 3)",
        "foo(1, 2, 3)",
        "f(1, 2, 3, 4)",
        "a + b + 'text'", // parameters already made are released again
        "f(a) + g(a, 1) > #1#",
    };
    for (const char* formula : kRefused)
    {
        SCOPED_TRACE(formula == nullptr ? "null" : formula);
        // One refusal is expected from each builder function, the parametrized ones included, so
        // none of these texts may be taken for a formula with parameters.
        EXPECT_EQ(BuildConstant(formula), nullptr);
        EXPECT_EQ(BuildFunction(formula, "x"), nullptr);
        EXPECT_EQ(BuildParametrizedConstant(formula), nullptr);
        EXPECT_EQ(BuildParametrizedFunction(formula, "x"), nullptr);
        EXPECT_EQ(BuildParametrizedBinaryFunction(formula, "x", "y"), nullptr);
    }
}

TEST(FormulaBuildersTest, PlainBuildersRefuseUnknownNamesThatParametrizedOnesAccept)
{
    // A name the language doesn't know is an error for the plain builders and a parameter for the
    // parametrized ones. That also holds for "if" with two arguments, which is not the
    // three-argument conditional.
    const struct
    {
        const char* formula;
        const char* variable;
        bool isConstant; // accepted by the plain constant builder
        bool isCurve;    // accepted by the plain curve builder
    } kCases[] = {
        {"x", "x", false, true},
        {"a + 1", "x", false, false},
        {"SIN(x)", "x", false, false}, // names are case-sensitive
        {"Pi", "x", false, false},
        {"True", "x", false, false},
        {"x * 2", "t", false, false},
        {"t * 2", "t", false, true},
        {"f(1)", "x", false, false},
        {"g(1, 2)", "x", false, false},
        {"if(1, 2)", "x", false, false},
        {"x", nullptr, false, false}, // a null variable name matches nothing
        {"2", nullptr, true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        // Only whether a result exists is compared here; its values are the business of the tests
        // above.
        EXPECT_EQ(BuildConstant(c.formula) != nullptr, c.isConstant);
        EXPECT_EQ(BuildFunction(c.formula, c.variable) != nullptr, c.isCurve);
        // The parametrized builders must accept every row, including those with a null variable
        // name, where "x" becomes a parameter.
        EXPECT_NE(BuildParametrizedConstant(c.formula), nullptr);
        EXPECT_NE(BuildParametrizedFunction(c.formula, c.variable), nullptr);
        EXPECT_NE(BuildParametrizedBinaryFunction(c.formula, c.variable, "y"), nullptr);
    }
}

TEST(FormulaBuildersTest, BuiltTreesOwnClonesOfTheLibraryFunctions)
{
    const auto constant = BuildConstant("1 + 2");
    // The sum of two constants has a combination as its root, and the cast gives null if the
    // builder made another kind of node.
    const auto* const combination = dynamic_cast<const CConstantsCombination*>(constant.get());
    ASSERT_NE(combination, nullptr);
    EXPECT_TRUE(combination->IsOwned());

    auto curve = BuildFunction("sin(x)", "x");
    const auto* const chain = dynamic_cast<const CFunctionsComposition*>(curve.get());
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->IsOwned());
    // "sin(x)" is a chain applied from the inside out: the variable as the identity at position 0,
    // then the sine at position 1.
    ASSERT_EQ(chain->GetCount(), 2);
    EXPECT_STREQ(chain->GetFunctionAt(0)->GetTypeId(),
                 TFunction<&FormulaBuildersLibrary::Identity>::kClassId);
    // Same class id but another address: the tree holds its own copy and not the shared instance,
    // so deleting the tree can't delete the shared one.
    EXPECT_NE(chain->GetFunctionAt(0), TFunction<&FormulaBuildersLibrary::Identity>::GetInstance());
    EXPECT_STREQ(chain->GetFunctionAt(1)->GetTypeId(),
                 TFunction<&FormulaBuildersLibrary::Sin>::kClassId);
    EXPECT_NE(chain->GetFunctionAt(1), TFunction<&FormulaBuildersLibrary::Sin>::GetInstance());

    // A clone stands alone once the original is gone.
    const std::unique_ptr<IFunction> clone(curve->Clone());
    // The original goes first, so a clone that still pointed into its nodes would now read freed
    // memory.
    curve.reset();
    EXPECT_EQ(clone->Evaluate(0.5), std::sin(0.5));
}

// n terms joined by "+": a tree n nodes deep, since every operator nests the terms before it.
[[nodiscard]] std::string SumOfTerms(const char* term, int n)
{
    // The first term stands without an operator, so SumOfTerms("x", 3) gives "x + x + x", and any
    // n below 2 gives the term alone.
    std::string formula = term;
    for (int index = 1; index < n; ++index)
        formula.append(" + ").append(term);
    return formula;
}

TEST(FormulaBuildersTest, TreesDeeperThanTheLimitAreRefused)
{
    constexpr int kLimit = CFunctionFormulaBuilder::kMaxTreeDepth;
    // Exactly at the limit the formula must still build. Each term is 2 at x = 2, so the sum is 2
    // * kLimit, exact in a double.
    const auto deepest = BuildFunction(SumOfTerms("x", kLimit).c_str(), "x");
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->Evaluate(2.0), 2.0 * kLimit);

    // Far beyond the limit the walk would run out of stack before the result did.
    for (const int terms : {kLimit + 1, 100 * kLimit})
    {
        SCOPED_TRACE(terms);
        EXPECT_EQ(BuildConstant(SumOfTerms("1", terms).c_str()), nullptr);
        EXPECT_EQ(BuildParametrizedFunction(SumOfTerms("f(a)", terms).c_str(), "x"), nullptr);
    }
    // Nested calls deepen the tree as well: kLimit sines around x make one level more than the
    // limit allows.
    std::string nested;
    for (int index = 0; index < kLimit; ++index)
        nested.append("sin(");
    nested.append("x").append(static_cast<std::size_t>(kLimit), ')');
    EXPECT_EQ(BuildFunction(nested.c_str(), "x"), nullptr);
}

TEST(FormulaBuildersTest, ResultsDoNotReferToTheFormulaText)
{
    std::string formula = "x * 3 + 1";
    const auto curve = BuildFunction(formula.c_str(), "x");
    std::string variable = "v";
    CFunctionFormulaBuilder builder(variable.c_str());
    // Changed between constructing the builder and calling Build: a builder that kept only the
    // pointer would no longer find "v", and "v - 1" would be refused.
    variable = "w";
    const auto named = builder.Build("v - 1");
    // The characters are first overwritten in place, then the longer text replaces the storage, so
    // a result that still looked at the old text would go wrong either way.
    std::fill(formula.begin(), formula.end(), '?');
    formula = std::string(1000, '#');
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(named, nullptr);
    // 2 * 3 + 1 is 7, and 2 - 1 is 1.
    EXPECT_EQ(curve->Evaluate(2.0), 7.0);
    EXPECT_EQ(named->Evaluate(2.0), 1.0);
}

TEST(FormulaBuildersTest, BuildersNameTheirVariablesXAndYByDefault)
{
    CFunctionFormulaBuilder curveBuilder;
    const auto curve = curveBuilder.Build("x / 2");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Evaluate(3.0), 1.5);

    CBinaryFunctionFormulaBuilder surfaceBuilder;
    const auto surface = surfaceBuilder.Build("x ^ y");
    // The power tells the two variables apart: 2 ^ 3 is 8, while swapped arguments would give 9.
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Evaluate(2.0, 3.0), 8.0);
}

TEST(FormulaBuildersTest, NumbersIgnoreTheProcessLocale)
{
    // In this locale the decimal separator is a comma; formulas always use the point.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The locale belongs to the whole process. If this one is not installed the call returns null
    // and changes nothing.
    const bool isSwitched = std::setlocale(LC_ALL, "de_DE.utf8") != nullptr;
    // Once with the point as the first character and once within a number, since a reader that
    // followed the locale would stop at the point.
    const auto half = BuildConstant(".5");
    const auto sum = BuildConstant("1.25 + 2.5");
    // Restored before the first check, because a skip or a failed assertion returns at once and
    // would leave the other tests in the wrong locale.
    std::setlocale(LC_ALL, previous.c_str());
    if (!isSwitched)
        GTEST_SKIP() << "no locale with a comma separator is installed";
    ASSERT_NE(half, nullptr);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(half->GetValue(), 0.5);
    EXPECT_EQ(sum->GetValue(), 3.75);
}

TEST(FormulaBuildersTest, ThreadsBuildAtTheSameTime)
{
    constexpr int kThreads = 4;
    constexpr int kBuildsPerThread = 50;
    constexpr double kX = 0.1;
    const double expected = 0.5 * (1.0 + std::sin(2.0 * std::numbers::pi * kX));
    // One slot per thread, sized before the threads start, so each thread writes only its own
    // element and no lock is needed.
    std::vector<int> wrongResults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
    {
        // The counters are captured by reference and outlive the threads, which are joined below;
        // index is captured by value because the loop goes on changing it.
        threads.emplace_back(
            [&wrongResults, expected, index]()
            {
                for (int build = 0; build < kBuildsPerThread; ++build)
                {
                    // Here f is an unknown function and so a parameter, which has to be set to the
                    // sine before the curve gives the expected value.
                    const auto curve = BuildParametrizedFunction("0.5 * (1 + f(2 * pi * x))", "x");
                    if (curve == nullptr)
                    {
                        // A refused build counts once and skips the rest, which would use the null
                        // result.
                        ++wrongResults[index];
                        continue;
                    }
                    const TFunction<&FormulaBuildersLibrary::Sin> sine;
                    // The parameter is set first, and the curve is evaluated only if that
                    // succeeded; either failure adds one to the count.
                    if (!curve->SetFunctionParameter("f", &sine) ||
                        std::abs(curve->GetFunction()->Evaluate(kX) - expected) > 1e-12)
                        ++wrongResults[index];
                }
            });
    }
    // The counters may be read only after every join. A thread still joinable when destroyed would
    // also end the program.
    for (std::thread& thread : threads)
        thread.join();
    for (int index = 0; index < kThreads; ++index)
        EXPECT_EQ(wrongResults[index], 0) << "thread " << index;
}

} // namespace
