// The sampled curves are registered under the ids that stored data uses, one per table type, and
// each registration creates its class.
#include "Mirren/Math/CircularLUTFunction.h"
#include "Mirren/Math/DeprecatedCircularLUTFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/LUTFunction.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

namespace
{

using Mirren::Core::TLinearLookupTable;
using Mirren::Core::TNearestLookupTable;
using Mirren::Core::TSplineLookupTable;
using Mirren::Math::IFunction;
using Mirren::Math::TCircularLUTFunction;
using Mirren::Math::TDeprecatedCircularLUTFunction;
using Mirren::Math::TLUTFunction;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;

using CNearestFloatCurve = TLUTFunction<TNearestLookupTable<float>>;
using CLinearFloatCurve = TLUTFunction<TLinearLookupTable<float>>;
using CSplineFloatCurve = TLUTFunction<TSplineLookupTable<float>>;
using CNearestDoubleCurve = TLUTFunction<TNearestLookupTable<double>>;
using CLinearDoubleCurve = TLUTFunction<TLinearLookupTable<double>>;
using CSplineDoubleCurve = TLUTFunction<TSplineLookupTable<double>>;

// The class name of a table type as the table of registrations spells it.
#define CORE_TABLE(T, Interpolator)                                                                \
    "Mirren::Core::TLookupTable<" #T ", Mirren::Core::" #Interpolator "<" #T ", " #T ">>"

// The check has two halves. The first ties a curve type to the table row that carries its
// spelled-out class name, and the second starts from a name prefix and works through the
// registrations of the whole template. A wrong name shows up in the first half.
TEST(MathRegisteredLUTClassesTest, SampledCurvesCarryTheTableIdsAndAreCreatable)
{
    // Adjacent string literals are joined, so the name looked up here is
    // "Mirren::Math::TLUTFunction<Mirren::Core::TLookupTable<float,
    // Mirren::Core::TNearestInterpolator<float, float>>>". Two of the closing brackets come from
    // the macro and the last one from this line. Spacing is part of the name.
    ExpectIdsInTable<CNearestFloatCurve, IFunction>(
        "Mirren::Math::TLUTFunction<" CORE_TABLE(float, TNearestInterpolator) ">");
    ExpectIdsInTable<CLinearFloatCurve, IFunction>(
        "Mirren::Math::TLUTFunction<" CORE_TABLE(float, TLinearInterpolator) ">");
    // The alias says TSplineLookupTable, but the name in the table is built from the interpolator,
    // TConstrainedSplineInterpolator. The alias itself does not appear in the string.
    ExpectIdsInTable<CSplineFloatCurve, IFunction>(
        "Mirren::Math::TLUTFunction<" CORE_TABLE(float, TConstrainedSplineInterpolator) ">");
    // The element type enters the name three times, so float and double curves with the same
    // interpolator have different class names.
    ExpectIdsInTable<CNearestDoubleCurve, IFunction>(
        "Mirren::Math::TLUTFunction<" CORE_TABLE(double, TNearestInterpolator) ">");
    ExpectIdsInTable<CLinearDoubleCurve, IFunction>(
        "Mirren::Math::TLUTFunction<" CORE_TABLE(double, TLinearInterpolator) ">");
    ExpectIdsInTable<CSplineDoubleCurve, IFunction>(
        "Mirren::Math::TLUTFunction<" CORE_TABLE(double, TConstrainedSplineInterpolator) ">");
    // The prefix ends with the opening bracket and so covers this one template, whatever its table
    // type. No extra class names are needed, and the six pairs are three interpolators times two
    // element types.
    ExpectRegisteredAndCreatable("Mirren::Math::TLUTFunction<", {},
                                 {RegisteredPair<CNearestFloatCurve, IFunction>(),
                                  RegisteredPair<CLinearFloatCurve, IFunction>(),
                                  RegisteredPair<CSplineFloatCurve, IFunction>(),
                                  RegisteredPair<CNearestDoubleCurve, IFunction>(),
                                  RegisteredPair<CLinearDoubleCurve, IFunction>(),
                                  RegisteredPair<CSplineDoubleCurve, IFunction>()});
}

// The ring curves do not fill the whole grid of table types: float comes with three interpolators,
// double with the spline one, and the deprecated template with the float spline alone.
TEST(MathRegisteredLUTClassesTest, RingCurvesCarryTheTableIdsAndAreCreatable)
{
    ExpectIdsInTable<TCircularLUTFunction<TNearestLookupTable<float>>, IFunction>(
        "Mirren::Math::TCircularLUTFunction<" CORE_TABLE(float, TNearestInterpolator) ">");
    ExpectIdsInTable<TCircularLUTFunction<TLinearLookupTable<float>>, IFunction>(
        "Mirren::Math::TCircularLUTFunction<" CORE_TABLE(float, TLinearInterpolator) ">");
    // The line break inside the macro call does not reach the name, because the preprocessor drops
    // white space around an argument before turning it into a string.
    ExpectIdsInTable<TCircularLUTFunction<TSplineLookupTable<float>>, IFunction>(
        "Mirren::Math::TCircularLUTFunction<" CORE_TABLE(float,
                                                         TConstrainedSplineInterpolator) ">");
    ExpectIdsInTable<TCircularLUTFunction<TSplineLookupTable<double>>, IFunction>(
        "Mirren::Math::TCircularLUTFunction<" CORE_TABLE(double,
                                                         TConstrainedSplineInterpolator) ">");
    ExpectIdsInTable<TDeprecatedCircularLUTFunction<TSplineLookupTable<float>>, IFunction>(
        "Mirren::Math::TDeprecatedCircularLUTFunction<" CORE_TABLE(
            float, TConstrainedSplineInterpolator) ">");
    // TDeprecatedCircularLUTFunction does not start with this prefix, although its name contains
    // most of it, so it needs the separate call below.
    ExpectRegisteredAndCreatable(
        "Mirren::Math::TCircularLUTFunction<", {},
        {RegisteredPair<TCircularLUTFunction<TNearestLookupTable<float>>, IFunction>(),
         RegisteredPair<TCircularLUTFunction<TLinearLookupTable<float>>, IFunction>(),
         RegisteredPair<TCircularLUTFunction<TSplineLookupTable<float>>, IFunction>(),
         RegisteredPair<TCircularLUTFunction<TSplineLookupTable<double>>, IFunction>()});
    ExpectRegisteredAndCreatable(
        "Mirren::Math::TDeprecatedCircularLUTFunction<", {},
        {RegisteredPair<TDeprecatedCircularLUTFunction<TSplineLookupTable<float>>, IFunction>()});
}

} // namespace
