// Dynamic objects answer the read-only face of an action by the id of the table that stored data
// and lookups use; the face's run-time type record carries the same id.
#include "Mirren/DataModel/Action.h"
#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/Runtime/TypeInfo.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{

using Mirren::DataModel::Objects::IConstAction;
using Mirren::Testing::GetRegisteredIds;
using Mirren::Testing::RegisteredIdKind;
using Mirren::Testing::SRegisteredId;

TEST(DataModelRegisteredActionClassesTest, ReadOnlyActionFaceCarriesTheTableId)
{
    constexpr std::string_view kInterfaceName = "Mirren::DataModel::Objects::IConstAction";
    const std::vector<SRegisteredId>& rows = GetRegisteredIds();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const SRegisteredId& candidate) {
        return candidate.kind == RegisteredIdKind::Query &&
               candidate.interfaceName == kInterfaceName;
    });
    ASSERT_NE(row, rows.end()) << "the table has no query row for " << kInterfaceName;
    EXPECT_EQ(row->interfaceId, Mirren::Runtime::TTypeIds<IConstAction>::GetInterfaceId());
    EXPECT_EQ(row->interfaceId, Mirren::Runtime::TTypeInfo<IConstAction>::Get().GetId());
}

} // namespace
