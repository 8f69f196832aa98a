// The run-time type records of the model value interfaces and of the parameter description: the
// names and ids that lookups by kind and stored data use, held to the registered-ids table.
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Runtime/TypeInfo.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Mirren::Testing::RegisteredIdKind;
using Mirren::Testing::SRegisteredId;

// The record of Interface names it as the table's query row of that name does, and answers the
// row's id.
template<typename Interface>
void ExpectRecordInTable()
{
    const Runtime::IRTTypeInfo& record = Runtime::TTypeInfo<Interface>::Get();
    const std::string name = record.GetName();
    SCOPED_TRACE(name);
    const std::vector<SRegisteredId>& rows = Mirren::Testing::GetRegisteredIds();
    const auto row =
        std::find_if(rows.begin(), rows.end(),
                     [&name](const SRegisteredId& row)
                     { return row.kind == RegisteredIdKind::Query && row.interfaceName == name; });
    if (row == rows.end())
    {
        ADD_FAILURE() << "the table has no query row of this name";
        return;
    }
    EXPECT_EQ(std::string(record.GetId()), row->interfaceId);
    EXPECT_EQ(&Runtime::TTypeInfo<Interface>::Get(), &record) << "one record per interface";
}

TEST(RegisteredCaptureInterfacesTest, ParameterRecords)
{
    ExpectRecordInTable<TICaptureObject<double, Objects::IConstParamInfo>>();
    ExpectRecordInTable<TIConstCaptureObject<double, Objects::IConstParamInfo>>();
    ExpectRecordInTable<Objects::IConstParamInfo>();
}

TEST(RegisteredCaptureInterfacesTest, StringRecords)
{
    ExpectRecordInTable<TICaptureObject<const char*, Objects::IConstStringInfo>>();
    ExpectRecordInTable<TIConstCaptureObject<const char*, Objects::IConstStringInfo>>();
}

TEST(RegisteredCaptureInterfacesTest, CurveAndSurfaceRecords)
{
    ExpectRecordInTable<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>();
    ExpectRecordInTable<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>();
    ExpectRecordInTable<
        TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>();
    ExpectRecordInTable<
        TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>();
}

TEST(RegisteredCaptureInterfacesTest, CustomPropertyRecords)
{
    ExpectRecordInTable<TICaptureObject<const Objects::IDynamicPropertyValue&,
                                        Objects::IConstCustomPropertyInfo>>();
    ExpectRecordInTable<TIConstCaptureObject<const Objects::IDynamicPropertyValue&,
                                             Objects::IConstCustomPropertyInfo>>();
}

} // namespace
} // namespace Mirren::DataModel
