// The swept histories are registered under the ids that stored presets and states use: each
// registration creates an empty history of its class, only for the interface it is registered
// with, and the factory deletes only objects handed out through that interface.
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/SweptCurvesFunction.h"
#include "Mirren/Math/SweptValues.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include "MemberRecords.h"
#include "MiscasedIds.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace
{

using Mirren::Math::CSweptCurvesFunction;
using Mirren::Math::CSweptValues;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;

// No class name of the table starts with a tab (its field separator): with this prefix only the
// rows named among the extra class names are selected.
constexpr std::string_view kNoClassNamePrefix = "\t";

TEST(MathRegisteredSweptClassesTest, TheHistoriesCarryTheTableIdsAndAreCreatable)
{
    ExpectIdsInTable<CSweptValues, IFunction>("Mirren::Math::CSweptValues");
    ExpectIdsInTable<CSweptCurvesFunction, IBinaryFunction>("Mirren::Math::CSweptCurvesFunction");
    ExpectRegisteredAndCreatable(
        kNoClassNamePrefix, {"Mirren::Math::CSweptValues", "Mirren::Math::CSweptCurvesFunction"},
        {RegisteredPair<CSweptValues, IFunction>(),
         RegisteredPair<CSweptCurvesFunction, IBinaryFunction>()});
}

TEST(MathRegisteredSweptClassesTest, TheClassIdsCreateEmptyHistoriesOfTheirClass)
{
    const auto values = CreateById<IFunction>(CSweptValues::kClassId);
    ASSERT_NE(dynamic_cast<CSweptValues*>(values.get()), nullptr);
    EXPECT_STREQ(values->GetTypeId(), CSweptValues::kClassId);
    EXPECT_EQ(values->Evaluate(0.0), 0.0);

    const auto curves = CreateById<IBinaryFunction>(CSweptCurvesFunction::kClassId);
    ASSERT_NE(dynamic_cast<CSweptCurvesFunction*>(curves.get()), nullptr);
    EXPECT_STREQ(curves->GetTypeId(), CSweptCurvesFunction::kClassId);
    EXPECT_EQ(curves->Evaluate(-1.0, 5.0), 0.0);

    const struct
    {
        const char* classId;
        const char* otherInterfaceId;
    } kCases[] = {
        {CSweptValues::kClassId, IBinaryFunction::kInterfaceId},
        {CSweptCurvesFunction::kClassId, IFunction::kInterfaceId},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.classId);
        EXPECT_EQ(Mirren::Runtime::CreateObject(c.classId, c.otherInterfaceId), nullptr);
        EXPECT_EQ(Mirren::Runtime::CreateObject(MiscasedId(c.classId).c_str(),
                                                c.otherInterfaceId),
                  nullptr);
    }
    EXPECT_EQ(CreateById<IFunction>(MiscasedId(CSweptValues::kClassId).c_str()), nullptr);
    EXPECT_EQ(CreateById<IBinaryFunction>(MiscasedId(CSweptCurvesFunction::kClassId).c_str()),
              nullptr);
}

TEST(MathRegisteredSweptClassesTest, TheFactoryDeletesOnlyThroughTheRegisteredInterface)
{
    using Factory = Mirren::Runtime::TObjectFactory<CSweptValues, IFunction>;
    const auto* const factory = dynamic_cast<const Factory*>(
        Mirren::Runtime::GetObjectFactory(CSweptValues::kClassId, IFunction::kInterfaceId));
    ASSERT_NE(factory, nullptr);
    auto created = CreateById<IFunction>(CSweptValues::kClassId);
    EXPECT_FALSE(factory->DestroyObject(IBinaryFunction::kInterfaceId, created.get()));
    EXPECT_TRUE(factory->DestroyObject(IFunction::kInterfaceId, created.release()));
    EXPECT_TRUE(factory->DestroyObject(IFunction::kInterfaceId, nullptr));
}

} // namespace
