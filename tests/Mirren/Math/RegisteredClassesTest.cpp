// The constants and the library curves are registered under the ids that stored data uses, and
// each registration creates its class.
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/Function.h"

#include "LibraryCurves.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace
{

using Mirren::Math::CConstant;
using Mirren::Math::CConstantBinaryFunction;
using Mirren::Math::CConstantFunction;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::Testing::GetLibraryCurves;
using Mirren::Math::Testing::SLibraryCurve;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::GetRegisteredIds;
using Mirren::Testing::RegisteredIdKind;
using Mirren::Testing::RegisteredPair;

constexpr std::string_view kLibraryCurvePrefix = "Mirren::Math::TFunction<";
// The table's fields are separated by tabs, so no class name starts with one: rows selected with
// this prefix are those named exactly in the extra class names.
constexpr std::string_view kNoClassNamePrefix = "\t";

TEST(MathRegisteredClassesTest, ConstantsCarryTheTableIdsAndAreCreatable)
{
    ExpectIdsInTable<CConstantFunction, IFunction>("Mirren::Math::CConstantFunction");
    ExpectIdsInTable<CConstantBinaryFunction, IBinaryFunction>(
        "Mirren::Math::CConstantBinaryFunction");
    ExpectIdsInTable<CConstant, IConstant>("Mirren::Math::CConstant");
    ExpectRegisteredAndCreatable(kNoClassNamePrefix,
                                 {"Mirren::Math::CConstantFunction",
                                  "Mirren::Math::CConstantBinaryFunction",
                                  "Mirren::Math::CConstant"},
                                 {RegisteredPair<CConstantFunction, IFunction>(),
                                  RegisteredPair<CConstantBinaryFunction, IBinaryFunction>(),
                                  RegisteredPair<CConstant, IConstant>()});
}

TEST(MathRegisteredClassesTest, EveryLibraryCurveCarriesItsTableIdsAndIsCreatable)
{
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        curve.expectIdsInTable(curve.className);
        ExpectRegisteredAndCreatable(kNoClassNamePrefix, {curve.className},
                                     {curve.registeredPair});
    }
}

TEST(MathRegisteredClassesTest, TheTableListsNoLibraryCurveBeyondTheBuiltOnes)
{
    const auto& curves = GetLibraryCurves();
    int tableRows = 0;
    for (const auto& row : GetRegisteredIds())
    {
        const bool isLibraryCurve = row.kind == RegisteredIdKind::Factory &&
                                    row.className.starts_with(kLibraryCurvePrefix);
        if (!isLibraryCurve)
            continue;
        ++tableRows;
        SCOPED_TRACE(row.className);
        EXPECT_TRUE(std::any_of(curves.begin(), curves.end(), [&row](const SLibraryCurve& curve) {
            return curve.className == row.className;
        }));
    }
    EXPECT_EQ(tableRows, static_cast<int>(curves.size()));
    EXPECT_EQ(curves.size(), 31u);
}

} // namespace
