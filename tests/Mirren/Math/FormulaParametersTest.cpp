// The parameters of parametrized formulas: unknown names become constants, curves and surfaces
// listed by name, one object per occurrence, all reached when the name is set; built-in names,
// "pi" and the variables never become parameters.
#include "Mirren/Math/FormulaBuild.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Math/ParametrizedFunctionFormulaBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace
{

using Mirren::Containers::IConstValueIterator;
using Mirren::Math::BuildParametrizedBinaryFunction;
using Mirren::Math::BuildParametrizedConstant;
using Mirren::Math::BuildParametrizedFunction;
using Mirren::Math::CConstantBinaryFunction;
using Mirren::Math::CConstantFunction;
using Mirren::Math::CParametrizedFunctionFormulaBuilder;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::TBinaryFunction;
using Mirren::Math::TFunction;
using Mirren::Math::TIParametrizedFunction;

namespace FormulaParametersLibrary = Mirren::Math::FunctionsLibrary;

using Names = std::set<std::string>;

// Takes ownership of the iterator that the Get...Names calls create, so a caller passes the call's
// result straight in and deletes nothing. The result is a set: neither the order of the list nor a
// name listed twice shows in a comparison.
[[nodiscard]] Names ReadNames(IConstValueIterator<const char*>* created)
{
    const std::unique_ptr<IConstValueIterator<const char*>> names(created);
    Names result;
    // First() positions the iterator before IsDone() is asked, so an empty list gives an empty
    // set. Each name is copied into a std::string while the iterator still exists.
    for (names->First(); !names->IsDone(); names->Next())
        result.insert(names->GetCurrent());
    return result;
}

// The three name lists of a parametrized result.
struct SParameterNames
{
    Names constants;
    Names functions;
    Names binaryFunctions;
};

// T is deduced from the built result, so the same helper serves whichever kind of function was
// parametrized. The braces fill SParameterNames in the order of its fields: constants,
// one-argument functions, two-argument functions.
template<class T>
[[nodiscard]] SParameterNames ReadAllNames(const TIParametrizedFunction<T>& parametrized)
{
    return {ReadNames(parametrized.GetParameterNames()),
            ReadNames(parametrized.GetFunctionParameterNames()),
            ReadNames(parametrized.GetBinaryFunctionParameterNames())};
}

TEST(FormulaParametersTest, UnknownNamesAreListedByKind)
{
    // The number of arguments decides the kind: in "f + f(1) + f(1, 2)" the one name f lands in
    // all three lists. Arguments are searched too: "g(h(k), 1) or m" yields g as a binary
    // function, h as a function and k and m as constants.
    const struct
    {
        const char* formula;
        SParameterNames names;
    } kCases[] = {
        {"gain * 2", {{"gain"}, {}, {}}},
        {"dsp.gain * 2", {{"dsp.gain"}, {}, {}}},
        {"$a[1]_b.c + A", {{"$a[1]_b.c", "A"}, {}, {}}},
        {"True + Pi", {{"True", "Pi"}, {}, {}}},
        {"x", {{"x"}, {}, {}}}, // a constant formula has no variable
        {"a + a", {{"a"}, {}, {}}},
        {"SIN(2)", {{}, {"SIN"}, {}}},
        {"f + f(1) + f(1, 2)", {{"f"}, {"f"}, {"f"}}},
        {"if(a, b)", {{"a", "b"}, {}, {"if"}}}, // "if" is a built-in with three arguments only
        {"g(h(k), 1) or m", {{"k", "m"}, {"h"}, {"g"}}},
        // Built-in names keep their meaning.
        {"pi + sin(1) + min(1, 2) + if(1, 2, 3) + true", {{}, {}, {}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.formula);
        const auto parametrized = BuildParametrizedConstant(c.formula);
        // An assertion and not an expectation, because the next line dereferences the result.
        ASSERT_NE(parametrized, nullptr);
        const SParameterNames names = ReadAllNames(*parametrized);
        EXPECT_EQ(names.constants, c.names.constants);
        EXPECT_EQ(names.functions, c.names.functions);
        EXPECT_EQ(names.binaryFunctions, c.names.binaryFunctions);
    }
}

TEST(FormulaParametersTest, SurfaceConstantsHoldZeroUntilSet)
{
    const auto surface = BuildParametrizedBinaryFunction("a * x + b * y", "x", "y");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(ReadNames(surface->GetParameterNames()), (Names{"a", "b"}));
    EXPECT_TRUE(ReadNames(surface->GetFunctionParameterNames()).empty());
    EXPECT_TRUE(ReadNames(surface->GetBinaryFunctionParameterNames()).empty());
    // The pointer is fetched once and evaluated after every SetParameter below, so the test also
    // shows that setting a name acts on the function already handed out and does not replace it.
    const IBinaryFunction* const function = surface->GetFunction();
    EXPECT_EQ(function->Evaluate(3.0, 5.0), 0.0);

    EXPECT_TRUE(surface->SetParameter("a", 2.0));
    // 2 * 3 + 0 * 5 = 6: b still holds its initial zero.
    EXPECT_EQ(function->Evaluate(3.0, 5.0), 6.0);
    EXPECT_TRUE(surface->SetParameter("b", -1.0));
    // 2 * 3 + (-1) * 5 = 1. These small whole numbers are exact in a double, so plain equality is
    // enough.
    EXPECT_EQ(function->Evaluate(3.0, 5.0), 1.0);
    EXPECT_FALSE(surface->SetParameter("x", 7.0)) << "a variable is no parameter";
    EXPECT_FALSE(surface->SetParameter("c", 7.0));
    // The two refused names left the values of a and b as they were.
    EXPECT_EQ(function->Evaluate(3.0, 5.0), 1.0);
}

// Each formula is a sum of calls that give 0 at x = 0 until set; setting one name to a function
// that is 1 everywhere then counts the occurrences of that name.
TEST(FormulaParametersTest, EveryOccurrenceOfANameIsSetTogether)
{
    // Picks the setter to call, since each kind of parameter has its own and a name may exist in
    // several kinds at once.
    enum class EKind
    {
        kConstant,
        kFunction,
        kBinaryFunction,
    };
    const struct
    {
        const char* formula;
        EKind kind;
        const char* name;
        // The value expected at x = 0 after setting the name. In "a + b + a * 1 + -(-a)" setting a
        // to 1 gives 1 + 0 + 1 + 1 = 3, while setting b gives 1.
        int occurrences;
    } kCases[] = {
        {"a", EKind::kConstant, "a", 1},
        {"a + a", EKind::kConstant, "a", 2},
        {"a + b + a * 1 + -(-a)", EKind::kConstant, "a", 3},
        {"a + b + a * 1 + -(-a)", EKind::kConstant, "b", 1},
        {"f(x) + f(x * 2)", EKind::kFunction, "f", 2},
        {"f(x) + f(x * 2) + g(x, x)", EKind::kFunction, "f", 2},
        {"f(x) + f(x * 2) + g(x, x)", EKind::kBinaryFunction, "g", 1},
        {"g(x, x) + g(0, x) + g(x * 3, 0) + f(x)", EKind::kBinaryFunction, "g", 3},
        {"f(x) + f + f(x, x)", EKind::kFunction, "f", 1},
        {"f(x) + f + f(x, x)", EKind::kConstant, "f", 1},
        {"f(x) + f + f(x, x)", EKind::kBinaryFunction, "f", 1},
    };
    // Declared ahead of the loop, so both functions outlive every curve that is given their
    // address.
    const CConstantFunction one(1.0);
    const CConstantBinaryFunction binaryOne(1.0);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.formula << " / " << c.name);
        const auto curve = BuildParametrizedFunction(c.formula, "x");
        ASSERT_NE(curve, nullptr);
        // The count works only from a zero start. Unset constants are 0, an unset f returns its
        // argument and an unset g the average of its two, and the arguments used here are all 0 at
        // x = 0.
        EXPECT_EQ(curve->GetFunction()->Evaluate(0.0), 0.0);
        switch (c.kind)
        {
        case EKind::kConstant:
            EXPECT_TRUE(curve->SetParameter(c.name, 1.0));
            break;
        case EKind::kFunction:
            EXPECT_TRUE(curve->SetFunctionParameter(c.name, &one));
            break;
        case EKind::kBinaryFunction:
            EXPECT_TRUE(curve->SetBinaryFunctionParameter(c.name, &binaryOne));
            break;
        }
        // For "f(x) + f + f(x, x)" each of the three kinds gives 1 and not 3: parameters that
        // share a name but differ in kind are set separately.
        EXPECT_EQ(curve->GetFunction()->Evaluate(0.0), c.occurrences);
    }
}

TEST(FormulaParametersTest, FunctionParametersForwardToTheProxyDefaultsUntilSet)
{
    const auto curve = BuildParametrizedFunction("f(x) + g(x, 1)", "x");
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(ReadNames(curve->GetParameterNames()).empty());
    EXPECT_EQ(ReadNames(curve->GetFunctionParameterNames()), (Names{"f"}));
    EXPECT_EQ(ReadNames(curve->GetBinaryFunctionParameterNames()), (Names{"g"}));
    const IFunction* const function = curve->GetFunction();
    for (const double x : {-2.0, 0.0, 3.0})
    {
        SCOPED_TRACE(x);
        // An unset f returns x and an unset g the average of x and 1, so x = 3 gives 3 + 2 = 5 and
        // x = -2 gives -2 - 0.5 = -2.5.
        EXPECT_EQ(function->Evaluate(x), x + (x + 1.0) / 2.0) << "identity and average";
    }

    const TFunction<&FormulaParametersLibrary::Square> square;
    const TBinaryFunction<&FormulaParametersLibrary::Product> product;
    EXPECT_TRUE(curve->SetFunctionParameter("f", &square));
    // Only f has changed: 3 squared is 9, and g is still the average (3 + 1) / 2 = 2.
    EXPECT_EQ(function->Evaluate(3.0), 9.0 + 2.0);
    EXPECT_TRUE(curve->SetBinaryFunctionParameter("g", &product));
    // Now g multiplies, 3 * 1 = 3, and f keeps the square set before.
    EXPECT_EQ(function->Evaluate(3.0), 9.0 + 3.0);
    EXPECT_FALSE(curve->SetFunctionParameter("g", &square)) << "g takes two arguments";
    EXPECT_FALSE(curve->SetBinaryFunctionParameter("f", &product)) << "f takes one argument";
}

TEST(FormulaParametersTest, CaseSensitiveBuiltInNamesAreParametersInAnotherCase)
{
    const auto upper = BuildParametrizedFunction("SIN(x)", "x");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(ReadNames(upper->GetFunctionParameterNames()), (Names{"SIN"}));
    // Until it is set, SIN is an unknown function and returns its argument, which tells it apart
    // from the built-in sine.
    EXPECT_EQ(upper->GetFunction()->Evaluate(0.5), 0.5);
    const TFunction<&FormulaParametersLibrary::Sin> sine;
    EXPECT_TRUE(upper->SetFunctionParameter("SIN", &sine));
    EXPECT_EQ(upper->GetFunction()->Evaluate(0.5), std::sin(0.5));

    const auto lower = BuildParametrizedFunction("sin(x)", "x");
    ASSERT_NE(lower, nullptr);
    // The lower-case spelling is the built-in: it lists no parameter and gives the sine without
    // any setter call.
    EXPECT_TRUE(ReadNames(lower->GetFunctionParameterNames()).empty());
    EXPECT_EQ(lower->GetFunction()->Evaluate(0.5), std::sin(0.5));
}

TEST(FormulaParametersTest, IfWithTwoArgumentsIsABinaryFunctionParameter)
{
    const auto condition = BuildParametrizedConstant("if(a, b)");
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(ReadNames(condition->GetParameterNames()), (Names{"a", "b"}));
    EXPECT_EQ(ReadNames(condition->GetBinaryFunctionParameterNames()), (Names{"if"}));
    EXPECT_TRUE(condition->SetParameter("a", 2.0));
    EXPECT_TRUE(condition->SetParameter("b", 4.0));
    // (2 + 4) / 2 = 3: with two arguments the name gets the default of a binary parameter and
    // makes no choice between a and b.
    EXPECT_EQ(condition->GetFunction()->GetValue(), 3.0) << "the average until set";

    // Parameters exist for no, one or two arguments. A call with three or more must name a
    // built-in that takes that many, otherwise the whole build gives null.
    EXPECT_EQ(BuildParametrizedConstant("foo(1, 2, 3)"), nullptr);
    EXPECT_EQ(BuildParametrizedConstant("if(a, b, c, d)"), nullptr);
}

TEST(FormulaParametersTest, PlainBuildOfAParametrizedBuilderRefusesUnknownNames)
{
    // One builder serves all the builds of this test, so a refused formula must not spoil the ones
    // that follow it.
    CParametrizedFunctionFormulaBuilder builder("t");
    EXPECT_EQ(builder.Build("a * t"), nullptr);
    EXPECT_EQ(builder.Build("f(t)"), nullptr);
    const auto plain = builder.Build("t * 2");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Evaluate(4.0), 8.0);

    // The text that Build refused above is accepted here. With a = 3 the value at t = 4 is 12.
    const auto parametrized = builder.BuildParametrized("a * t");
    ASSERT_NE(parametrized, nullptr);
    EXPECT_TRUE(parametrized->SetParameter("a", 3.0));
    EXPECT_EQ(parametrized->GetFunction()->Evaluate(4.0), 12.0);
}

} // namespace
