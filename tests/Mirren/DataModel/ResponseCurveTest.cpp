// Response curves: which library curve each number selects both ways, and the skin words that
// name curves and parameter types.
#include "Mirren/DataModel/ResponseCurve.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/ParamTypeReader.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

namespace Mirren::DataModel
{
namespace
{

namespace Library = Math::FunctionsLibrary;
using Curve = double (*)(double);

// The numbers mirror around 6: curve n and curve 12 - n swap forward and inverse. For example 1 is
// NormLog2 with inverse NormExp2, and 11 is NormExp2 with inverse NormLog2. The numbers 3, 6 and 9
// are the identity both ways, and so are 13 and -1, which stand for values outside 0 to 12.
TEST(ResponseCurveTest, EachNumberSelectsItsCurveAndItsInverse)
{
    const struct
    {
        ResponseCurve curve;
        Curve forward;
        Curve inverse;
    } kCases[] = {
        {0, &Library::NormLog3, &Library::NormExp3},
        {1, &Library::NormLog2, &Library::NormExp2},
        {2, &Library::NormLog1, &Library::NormExp1},
        {3, &Library::Identity, &Library::Identity},
        {4, &Library::SquareRoot, &Library::Square},
        {5, &Library::NormLog, &Library::NormExp},
        {6, &Library::Identity, &Library::Identity},
        {7, &Library::NormExp, &Library::NormLog},
        {8, &Library::Square, &Library::SquareRoot},
        {9, &Library::Identity, &Library::Identity},
        {10, &Library::NormExp1, &Library::NormLog1},
        {11, &Library::NormExp2, &Library::NormLog2},
        {12, &Library::NormExp3, &Library::NormLog3},
        {13, &Library::Identity, &Library::Identity},
        {-1, &Library::Identity, &Library::Identity},
    };
    // Every curve of the table differs from the others here.
    const double kProbes[] = {0.3, 0.8};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.curve);
        const ResponseCurveFunctions functions = GetResponseCurveFunctions(c.curve);
        // Fatal checks, because the pointers are dereferenced below. A null ends the whole test,
        // so the cases after it do not run.
        ASSERT_NE(functions.forward, nullptr);
        ASSERT_NE(functions.inverse, nullptr);
        for (const double x : kProbes)
        {
            // Comparing results at the probes identifies the curve without knowing its object. At
            // 0.3, for example, Square gives 0.09, Identity 0.3 and SquareRoot about 0.548,
            // whereas 0 and 1 would not tell these three apart.
            EXPECT_DOUBLE_EQ(functions.forward->Evaluate(x), c.forward(x));
            EXPECT_DOUBLE_EQ(functions.inverse->Evaluate(x), c.inverse(x));
        }
        // Shared curves: asking twice gives the same objects, which nobody deletes.
        EXPECT_EQ(GetResponseCurveFunctions(c.curve).forward, functions.forward);
        EXPECT_EQ(GetResponseCurveFunctions(c.curve).inverse, functions.inverse);
    }
}

// Matching is exact: "LOG" differs in case and "log " has a trailing space, so both are expected
// to read as linear, like an empty or absent word.
TEST(ResponseCurveTest, ReadsTheSkinWordsExactly)
{
    const struct
    {
        const char* word;
        ResponseCurve curve;
    } kCases[] = {
        {"log3", kResponseCurveLog3},
        {"log2", kResponseCurveLog2},
        {"log1", kResponseCurveLog1},
        {"square_root", kResponseCurveSquareRoot},
        {"log", kResponseCurveLog},
        {"exp", kResponseCurveExp},
        {"square", kResponseCurveSquare},
        {"exp1", kResponseCurveExp1},
        {"exp2", kResponseCurveExp2},
        {"exp3", kResponseCurveExp3},
        {"linear", kResponseCurveLinear},
        {"LOG", kResponseCurveLinear},
        {"log ", kResponseCurveLinear},
        {"", kResponseCurveLinear},
        {nullptr, kResponseCurveLinear},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.word == nullptr ? "(absent)" : c.word);
        Containers::CNamedAttributes attributes;
        // A null word leaves the attribute unset, while "" sets it to an empty text. These are two
        // different inputs that must both end in linear, and the trace prints "(absent)" to tell
        // them apart.
        if (c.word != nullptr)
            attributes.SetValue("response_curve", c.word);
        EXPECT_EQ(ReadResponseCurve(attributes, "response_curve"), c.curve);
    }
}

// Only "boolean", "integer" and "enumeration" select a type of their own, the last two sharing the
// integer type. Other words, including "Boolean" with a capital, and an absent attribute yield the
// default the caller passes, which is real here.
TEST(ResponseCurveTest, ReadsParameterTypeWords)
{
    constexpr Objects::ParamType kDefault = Objects::kParamTypeReal;
    const struct
    {
        const char* word;
        Objects::ParamType type;
    } kCases[] = {
        {"boolean", Objects::kParamTypeBoolean},
        {"integer", Objects::kParamTypeInteger},
        {"enumeration", Objects::kParamTypeInteger},
        // Real and trigger parameters come from the caller's default.
        {"real", kDefault},
        {"trigger", kDefault},
        {"Boolean", kDefault},
        {nullptr, kDefault},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.word == nullptr ? "(absent)" : c.word);
        Containers::CNamedAttributes attributes;
        if (c.word != nullptr)
            attributes.SetValue("type", c.word);
        EXPECT_EQ(Objects::ReadParamType(attributes, "type", kDefault), c.type);
    }
}

} // namespace
} // namespace Mirren::DataModel
