// The data model's creatable property values are registered under the ids stored data uses, and
// every interface that lookups among named objects ask for carries the id of the table.
#include "tests/Support/RegisteredClasses.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"
#include "Mirren/DataModel/GenericPropertyValueWrapper.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/TypeInfo.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectQueryIdInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;
using Objects::CEmptyDynamicPropertyValue;
using Objects::GenericPropertyValueWrapper;
using Objects::IDynamicPropertyValue;

using CurveValue = GenericPropertyValueWrapper<Math::IFunction>;
using SurfaceValue = GenericPropertyValueWrapper<Math::IBinaryFunction>;

// Each instantiation of GenericPropertyValueWrapper is a class of its own, so the curve wrapper
// and the surface wrapper each need a pair here. A wrapper for another kind of function would not
// be covered by these two.
TEST(DataModelRegisteredClassesTest, PropertyValuesAreRegisteredAndCreatable)
{
    // The prefix selects table rows by the start of their class name, and the empty list names no
    // further classes. Each pair joins a class to the interface it is created through.
    ExpectRegisteredAndCreatable(
        "Mirren::DataModel::", {},
        {RegisteredPair<CEmptyDynamicPropertyValue, IDynamicPropertyValue>(),
         RegisteredPair<CurveValue, IDynamicPropertyValue>(),
         RegisteredPair<SurfaceValue, IDynamicPropertyValue>()});
}

TEST(DataModelRegisteredClassesTest, PropertyValuesCarryTheTableIds)
{
    // The class names are given as text with full namespaces, template arguments included. The
    // aliases CurveValue and SurfaceValue exist just in this test, so renaming them does not touch
    // the strings, while moving or renaming the real class does.
    ExpectIdsInTable<CEmptyDynamicPropertyValue, IDynamicPropertyValue>(
        "Mirren::DataModel::Objects::CEmptyDynamicPropertyValue");
    ExpectIdsInTable<CurveValue, IDynamicPropertyValue>(
        "Mirren::DataModel::Objects::GenericPropertyValueWrapper<Mirren::Math::IFunction>");
    ExpectIdsInTable<SurfaceValue, IDynamicPropertyValue>(
        "Mirren::DataModel::Objects::GenericPropertyValueWrapper<Mirren::Math::IBinaryFunction>");
}

// Goes through the factory by id, as a reader of stored data would, and then queries the new
// object. A value made this way holds no function yet, which shows in what it answers and what it
// refuses.
TEST(DataModelRegisteredClassesTest, FunctionValueClassIdsCreateEmptyValuesOfTheirKind)
{
    // A row pairs a wrapper's class id with the interface id of the function it wraps. The two
    // must be of the same kind: a curve id beside the surface interface would let the null checks
    // below pass without testing the curve's own function.
    const struct
    {
        const char* classId;
        const char* functionInterfaceId;
    } kCases[] = {
        {CurveValue::kClassId, Math::IFunction::kInterfaceId},
        {SurfaceValue::kClassId, Math::IBinaryFunction::kInterfaceId},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.classId);
        // The static_cast checks nothing at run time, so the interface id passed to CreateObject
        // has to be that of the type cast to; change both together. The unique_ptr then owns the
        // object and deletes it through that interface.
        const std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(
            Runtime::CreateObject(c.classId, IDynamicPropertyValue::kInterfaceId)));
        // The lines below dereference the value, so a null must end the test here. It also ends
        // the loop: if the curve case fails, the surface case does not run.
        ASSERT_NE(value, nullptr);
        // Ids are C strings, so their characters are compared and not their addresses.
        EXPECT_STREQ(value->GetTypeId(), c.classId);
        // The query accepts the class's own id as well, not just interface ids.
        EXPECT_NE(value->GetInterface(c.classId), nullptr);
        // With no function inside, the query has to give null, so that a caller finds out there is
        // nothing to evaluate.
        EXPECT_EQ(value->GetInterface(c.functionInterfaceId), nullptr);
        // The factory refuses the same interface for this class: a function value is created as a
        // property value or not at all. Null is expected, so nothing takes ownership of the
        // result.
        EXPECT_EQ(Runtime::CreateObject(c.classId, c.functionInterfaceId), nullptr);
    }
}

// The names below are the table's own spelling of each interface.
TEST(DataModelRegisteredClassesTest, ModelValueInterfacesCarryTheTableIds)
{
    using Math::IBinaryFunction;
    using Math::IFunction;
    using Objects::IConstCurveInfo;
    using Objects::IConstCustomPropertyInfo;
    using Objects::IConstParamInfo;
    using Objects::IConstStringInfo;
    using Objects::IConstSurfaceInfo;

    // The value type and the description type together make the interface, so each combination has
    // its own id. The five combinations come first with TICaptureObject and then again with
    // TIConstCaptureObject; a new kind of value needs a line in both halves.
    ExpectQueryIdInTable<TICaptureObject<double, IConstParamInfo>>(
        "Mirren::DataModel::TICaptureObject<double, Mirren::DataModel::Objects::IConstParamInfo>");
    // Adjacent literals are joined into one string, so the space that ends the first piece belongs
    // to the name: "IFunction&, " and "Mirren::" give "IFunction&, Mirren::".
    ExpectQueryIdInTable<TICaptureObject<const IFunction&, IConstCurveInfo>>(
        "Mirren::DataModel::TICaptureObject<const Mirren::Math::IFunction&, "
        "Mirren::DataModel::Objects::IConstCurveInfo>");
    ExpectQueryIdInTable<TICaptureObject<const IBinaryFunction&, IConstSurfaceInfo>>(
        "Mirren::DataModel::TICaptureObject<const Mirren::Math::IBinaryFunction&, "
        "Mirren::DataModel::Objects::IConstSurfaceInfo>");
    ExpectQueryIdInTable<TICaptureObject<const char*, IConstStringInfo>>(
        "Mirren::DataModel::TICaptureObject<const char*, "
        "Mirren::DataModel::Objects::IConstStringInfo>");
    // Here the break falls after "const", and the space before the closing quote keeps it apart
    // from the type name.
    ExpectQueryIdInTable<TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>>(
        "Mirren::DataModel::TICaptureObject<const "
        "Mirren::DataModel::Objects::IDynamicPropertyValue&, "
        "Mirren::DataModel::Objects::IConstCustomPropertyInfo>");
    ExpectQueryIdInTable<TIConstCaptureObject<double, IConstParamInfo>>(
        "Mirren::DataModel::TIConstCaptureObject<double, "
        "Mirren::DataModel::Objects::IConstParamInfo>");
    ExpectQueryIdInTable<TIConstCaptureObject<const IFunction&, IConstCurveInfo>>(
        "Mirren::DataModel::TIConstCaptureObject<const Mirren::Math::IFunction&, "
        "Mirren::DataModel::Objects::IConstCurveInfo>");
    ExpectQueryIdInTable<TIConstCaptureObject<const IBinaryFunction&, IConstSurfaceInfo>>(
        "Mirren::DataModel::TIConstCaptureObject<const Mirren::Math::IBinaryFunction&, "
        "Mirren::DataModel::Objects::IConstSurfaceInfo>");
    ExpectQueryIdInTable<TIConstCaptureObject<const char*, IConstStringInfo>>(
        "Mirren::DataModel::TIConstCaptureObject<const char*, "
        "Mirren::DataModel::Objects::IConstStringInfo>");
    ExpectQueryIdInTable<
        TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>>(
        "Mirren::DataModel::TIConstCaptureObject<const "
        "Mirren::DataModel::Objects::IDynamicPropertyValue&, "
        "Mirren::DataModel::Objects::IConstCustomPropertyInfo>");
}

TEST(DataModelRegisteredClassesTest, ModelAndFoundationInterfacesCarryTheTableIds)
{
    ExpectQueryIdInTable<IConstObjectInfo>("Mirren::DataModel::IConstObjectInfo");
    ExpectQueryIdInTable<Objects::IConstParamInfo>("Mirren::DataModel::Objects::IConstParamInfo");
    ExpectQueryIdInTable<Objects::IConstAction>("Mirren::DataModel::Objects::IConstAction");
    // The id can be read from the interface's constant and from its run-time record; this holds
    // the two to the same text.
    EXPECT_STREQ(Runtime::TTypeInfo<Objects::IConstAction>::Get().GetId(),
                 Objects::IConstAction::kInterfaceId);
    // The writable and read-only faces are separate interfaces with separate rows, so one passing
    // says nothing about the other.
    ExpectQueryIdInTable<ICollection>("Mirren::DataModel::ICollection");
    ExpectQueryIdInTable<IConstCollection>("Mirren::DataModel::IConstCollection");
    ExpectQueryIdInTable<IObjectsGroup>("Mirren::DataModel::IObjectsGroup");
    ExpectQueryIdInTable<IConstObjectsGroup>("Mirren::DataModel::IConstObjectsGroup");
    ExpectQueryIdInTable<IFileLoader>("Mirren::DataModel::IFileLoader");
    ExpectQueryIdInTable<IFileSaver>("Mirren::DataModel::IFileSaver");
    ExpectQueryIdInTable<Core::IEventProvider>("Mirren::Core::IEventProvider");
    ExpectQueryIdInTable<Core::IValueChangedEventProvider>(
        "Mirren::Core::IValueChangedEventProvider");
    ExpectQueryIdInTable<Core::IConstCapture>("Mirren::Core::IConstCapture");
    ExpectQueryIdInTable<Core::ICapture>("Mirren::Core::ICapture");
    ExpectQueryIdInTable<Core::IRefreshTime>("Mirren::Core::IRefreshTime");
    ExpectQueryIdInTable<Serialization::IValueSerialize>("Mirren::Serialization::IValueSerialize");
    ExpectQueryIdInTable<Serialization::IValueDeSerialize>(
        "Mirren::Serialization::IValueDeSerialize");
    ExpectQueryIdInTable<Serialization::IValueSerializable>(
        "Mirren::Serialization::IValueSerializable");
    ExpectQueryIdInTable<Runtime::IDynamicObject>("Mirren::Runtime::IDynamicObject");
    ExpectQueryIdInTable<Runtime::INamedObjectsFactory>("Mirren::Runtime::INamedObjectsFactory");
}

// Interfaces of the layers above, which lookups and imports already ask for.
TEST(DataModelRegisteredClassesTest, InterfacesOfLaterLayersCarryTheTableIds)
{
    ExpectQueryIdInTable<AppEngine::ISkinModel>("Mirren::AppEngine::ISkinModel");
    const std::vector<Mirren::Testing::SRegisteredId>& rows = Mirren::Testing::GetRegisteredIds();
    // The widget interface is known here just by an id constant, with no type to give the template
    // helper, so its row is looked up by name.
    const auto widget =
        std::find_if(rows.begin(), rows.end(),
                     [](const auto& row)
                     {
                         // The name alone does not tell the kind of row, so both must match.
                         return row.kind == Mirren::Testing::RegisteredIdKind::Query &&
                                row.interfaceName == "Mirren::GUI::IWidget";
                     });
    // The end iterator must not be dereferenced, so a missing row stops the test before the id is
    // read.
    ASSERT_NE(widget, rows.end());
    EXPECT_EQ(widget->interfaceId, Runtime::kWidgetInterfaceId);
}

} // namespace
} // namespace Mirren::DataModel
