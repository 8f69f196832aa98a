// The interface ids under which dynamic objects of the data model answer value serialization,
// file loading, groups, collections and the foundation's value and capture faces, held to the
// registered-ids table that stored data and lookups depend on.
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Mirren::Testing::SRegisteredId;

// Every row of the table that names the interface carries the interface's id, and one does.
template<typename Interface>
void ExpectInterfaceIdInTable(const std::string& name)
{
    // Each EXPECT below has one source line for all interfaces, so without this trace a failure
    // would not say which interface name it came from.
    SCOPED_TRACE(name);
    const std::vector<SRegisteredId>& rows = Mirren::Testing::GetRegisteredIds();
    // Rows are counted first because the loop below checks nothing when no row matches: a
    // misspelled name would otherwise pass silently.
    const auto count =
        std::count_if(rows.begin(), rows.end(),
                      [&name](const SRegisteredId& row) { return row.interfaceName == name; });
    // A non-fatal check, so the calls after this one still run and one test run reports each
    // interface that lacks a row.
    EXPECT_GT(count, 0) << "the table has no row of this interface";
    for (const SRegisteredId& row : rows)
    {
        if (row.interfaceName != name)
            continue;
        // Building a std::string makes this a comparison of characters instead of pointers. The
        // loop does not stop at the first match, since several rows may name the same interface
        // and each has to agree.
        EXPECT_EQ(std::string(Runtime::TTypeIds<Interface>::GetInterfaceId()), row.interfaceId);
    }
}

// The template argument picks the compiled id and the text picks the table rows. Nothing ties the
// two together, so renaming an interface means changing both, with the text spelled as the table
// spells it.
TEST(RegisteredValueSerializationIdsTest, SerializationAndFileInterfaces)
{
    ExpectInterfaceIdInTable<Serialization::IValueSerialize>(
        "Mirren::Serialization::IValueSerialize");
    ExpectInterfaceIdInTable<Serialization::IValueDeSerialize>(
        "Mirren::Serialization::IValueDeSerialize");
    ExpectInterfaceIdInTable<Serialization::IValueSerializable>(
        "Mirren::Serialization::IValueSerializable");
    ExpectInterfaceIdInTable<IFileLoader>("Mirren::DataModel::IFileLoader");
    ExpectInterfaceIdInTable<IFileSaver>("Mirren::DataModel::IFileSaver");
    ExpectInterfaceIdInTable<Objects::IDynamicPropertyValueLoader>(
        "Mirren::DataModel::Objects::IDynamicPropertyValueLoader");
    ExpectInterfaceIdInTable<Objects::IDynamicPropertyValueSaver>(
        "Mirren::DataModel::Objects::IDynamicPropertyValueSaver");
}

// The read-only and mutable faces are separate interfaces with separate names, so a check of one
// says nothing about the id of the other.
TEST(RegisteredValueSerializationIdsTest, GroupAndCollectionInterfaces)
{
    ExpectInterfaceIdInTable<IObjectsGroup>("Mirren::DataModel::IObjectsGroup");
    ExpectInterfaceIdInTable<IConstObjectsGroup>("Mirren::DataModel::IConstObjectsGroup");
    ExpectInterfaceIdInTable<ICollection>("Mirren::DataModel::ICollection");
    ExpectInterfaceIdInTable<IConstCollection>("Mirren::DataModel::IConstCollection");
}

// These interfaces live in Core, hence the different namespace in both the type and the looked-up
// name.
TEST(RegisteredValueSerializationIdsTest, FoundationFacesOfModelObjects)
{
    ExpectInterfaceIdInTable<Core::ICapture>("Mirren::Core::ICapture");
    ExpectInterfaceIdInTable<Core::IConstCapture>("Mirren::Core::IConstCapture");
    ExpectInterfaceIdInTable<Core::IValueChangedEventProvider>(
        "Mirren::Core::IValueChangedEventProvider");
    ExpectInterfaceIdInTable<Core::IRefreshTime>("Mirren::Core::IRefreshTime");
    ExpectInterfaceIdInTable<Core::IEventProvider>("Mirren::Core::IEventProvider");
}

} // namespace
} // namespace Mirren::DataModel
