// The empty custom-property value is registered under the ids that stored data uses, and the
// description interfaces carry the ids under which objects are queried for them.
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace
{

using Mirren::DataModel::IConstObjectInfo;
using Mirren::DataModel::Objects::CEmptyDynamicPropertyValue;
using Mirren::DataModel::Objects::IConstParamInfo;
using Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::Runtime::INamedObjectsFactory;
using Mirren::Runtime::TTypeIds;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::GetRegisteredIds;
using Mirren::Testing::RegisteredIdKind;
using Mirren::Testing::RegisteredPair;
using Mirren::Testing::SRegisteredId;

// The table's fields are separated by tabs, so no class name starts with one: rows selected with
// this prefix are those named exactly in the extra class names.
constexpr std::string_view kNoClassNamePrefix = "\t";

TEST(DataModelRegisteredDescriptionClassesTest, EmptyValueCarriesTheTableIdsAndIsCreatable)
{
    constexpr std::string_view kClassName =
        "Mirren::DataModel::Objects::CEmptyDynamicPropertyValue";
    ExpectIdsInTable<CEmptyDynamicPropertyValue, IDynamicPropertyValue>(kClassName);
    ExpectRegisteredAndCreatable(
        kNoClassNamePrefix, {kClassName},
        {RegisteredPair<CEmptyDynamicPropertyValue, IDynamicPropertyValue>()});
}

TEST(DataModelRegisteredDescriptionClassesTest, InterfacesCarryTheTableIds)
{
    const struct
    {
        std::string_view interfaceName;
        const char* interfaceId;
    } kInterfaces[] = {
        {"Mirren::DataModel::IConstObjectInfo", TTypeIds<IConstObjectInfo>::GetInterfaceId()},
        {"Mirren::DataModel::Objects::IConstParamInfo",
         TTypeIds<IConstParamInfo>::GetInterfaceId()},
        {"Mirren::Runtime::INamedObjectsFactory", TTypeIds<INamedObjectsFactory>::GetInterfaceId()},
        {"Mirren::DataModel::Objects::IDynamicPropertyValue",
         TTypeIds<IDynamicPropertyValue>::GetInterfaceId()},
    };
    const auto& rows = GetRegisteredIds();
    for (const auto& c : kInterfaces)
    {
        SCOPED_TRACE(std::string(c.interfaceName));
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&c](const SRegisteredId& r)
                                      { return r.interfaceName == c.interfaceName; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->interfaceId, c.interfaceId);
    }
}

} // namespace
