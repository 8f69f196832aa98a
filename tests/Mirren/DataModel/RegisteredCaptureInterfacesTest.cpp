// The run-time type records of the model value interfaces, the parameter description and the
// model interfaces that dynamic objects are queried for: their printed names, and the ids that
// lookups by kind and stored data use, held to the registered-ids table.
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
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

// The record of Interface answers the id of the table's query row for that interface and prints
// under printedName; without one, under the row's interface name.
template<typename Interface>
void ExpectRecordInTable(const char* printedName = nullptr)
{
    const Runtime::IRTTypeInfo& record = Runtime::TTypeInfo<Interface>::Get();
    const std::string id = record.GetId();
    SCOPED_TRACE(id);
    const std::vector<SRegisteredId>& rows = Mirren::Testing::GetRegisteredIds();
    const auto row =
        std::find_if(rows.begin(), rows.end(),
                     [&id](const SRegisteredId& row)
                     { return row.kind == RegisteredIdKind::Query && row.interfaceId == id; });
    if (row == rows.end())
    {
        ADD_FAILURE() << "the table has no query row of this id";
        return;
    }
    EXPECT_EQ(std::string(record.GetName()),
              printedName != nullptr ? std::string(printedName) : row->interfaceName);
    EXPECT_EQ(&Runtime::TTypeInfo<Interface>::Get(), &record) << "one record per interface";
}

TEST(RegisteredCaptureInterfacesTest, ParameterRecords)
{
    ExpectRecordInTable<TICaptureObject<double, Objects::IConstParamInfo>>("ICaptureParam");
    ExpectRecordInTable<TIConstCaptureObject<double, Objects::IConstParamInfo>>();
    ExpectRecordInTable<Objects::IConstParamInfo>();
}

TEST(RegisteredCaptureInterfacesTest, StringRecords)
{
    ExpectRecordInTable<TICaptureObject<const char*, Objects::IConstStringInfo>>(
        "ICaptureString");
    ExpectRecordInTable<TIConstCaptureObject<const char*, Objects::IConstStringInfo>>();
}

TEST(RegisteredCaptureInterfacesTest, CurveAndSurfaceRecords)
{
    ExpectRecordInTable<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>(
        "ICaptureCurve");
    ExpectRecordInTable<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>();
    ExpectRecordInTable<
        TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>(
        "ICaptureSurface");
    ExpectRecordInTable<
        TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>();
}

TEST(RegisteredCaptureInterfacesTest, CustomPropertyRecords)
{
    ExpectRecordInTable<TICaptureObject<const Objects::IDynamicPropertyValue&,
                                        Objects::IConstCustomPropertyInfo>>(
        "ICaptureCustomProperty");
    ExpectRecordInTable<TIConstCaptureObject<const Objects::IDynamicPropertyValue&,
                                             Objects::IConstCustomPropertyInfo>>();
}

// The records of the descriptions, groups, collections and events that dynamic objects are
// queried for print under the interface's short name.
TEST(RegisteredCaptureInterfacesTest, ModelInterfaceRecords)
{
    ExpectRecordInTable<IConstObjectInfo>("IConstObjectInfo");
    ExpectRecordInTable<IConstObjectsGroup>("IConstObjectsGroup");
    ExpectRecordInTable<IObjectsGroup>("IObjectsGroup");
    ExpectRecordInTable<IConstCollection>("IConstCollection");
    ExpectRecordInTable<ICollection>("ICollection");
    ExpectRecordInTable<Core::IEventProvider>("IEventProvider");
}

} // namespace
} // namespace Mirren::DataModel
