// The function-valued custom properties are registered under the ids that stored presets and
// states use, and each registration creates an empty value of its kind.
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/GenericPropertyValueWrapper.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace
{

using Mirren::DataModel::Objects::GenericPropertyValueWrapper;
using Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;

using CurveValue = GenericPropertyValueWrapper<IFunction>;
using SurfaceValue = GenericPropertyValueWrapper<IBinaryFunction>;

constexpr std::string_view kCurveValueName =
    "Mirren::DataModel::Objects::GenericPropertyValueWrapper<Mirren::Math::IFunction>";
constexpr std::string_view kSurfaceValueName =
    "Mirren::DataModel::Objects::GenericPropertyValueWrapper<Mirren::Math::IBinaryFunction>";

// No class name of the table starts with a tab (its field separator): with this prefix only the
// rows named among the extra class names are selected.
constexpr std::string_view kNoClassNamePrefix = "\t";

TEST(DataModelRegisteredPropertyValueClassesTest, TheValuesCarryTheTableIdsAndAreCreatable)
{
    ExpectIdsInTable<CurveValue, IDynamicPropertyValue>(kCurveValueName);
    ExpectIdsInTable<SurfaceValue, IDynamicPropertyValue>(kSurfaceValueName);
    ExpectRegisteredAndCreatable(kNoClassNamePrefix, {kCurveValueName, kSurfaceValueName},
                                 {RegisteredPair<CurveValue, IDynamicPropertyValue>(),
                                  RegisteredPair<SurfaceValue, IDynamicPropertyValue>()});
}

TEST(DataModelRegisteredPropertyValueClassesTest, TheClassIdsCreateEmptyValuesOfTheirKind)
{
    const struct
    {
        const char* classId;
        const char* functionInterfaceId;
    } kCases[] = {
        {CurveValue::kClassId, IFunction::kInterfaceId},
        {SurfaceValue::kClassId, IBinaryFunction::kInterfaceId},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.classId);
        const std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(
            Mirren::Runtime::CreateObject(c.classId, IDynamicPropertyValue::kInterfaceId)));
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->GetTypeId(), c.classId);
        EXPECT_NE(value->GetInterface(c.classId), nullptr);
        EXPECT_EQ(value->GetInterface(c.functionInterfaceId), nullptr);
        EXPECT_EQ(Mirren::Runtime::CreateObject(c.classId, c.functionInterfaceId), nullptr);
    }
}

} // namespace
