// The table of registered ids that stored data depends on: the fixture is complete and well
// formed, and the serialization layer's classes and plain value types are registered under the
// table's ids and create their objects.
#include "tests/Support/RegisteredClasses.h"

#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/Serialization/DataBuffer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::GetRegisteredIds;
using Mirren::Testing::IsWellFormedId;
using Mirren::Testing::ParseRegisteredIds;
using Mirren::Testing::RegisteredIdKind;
using Mirren::Testing::RegisteredPair;
using Mirren::Testing::SRegisteredId;

// What the table announces: registrations through the generic factory, audio plug-in
// factories (the product's own and the built-in effects), and interface ids used only to query.
constexpr int kFactoryRegistrations = 122;
// With the 122 factory rows these make 122 + 42 = 164 rows that name a class, the number of
// distinct id pairs NoPairOrQueryIdRepeats expects.
constexpr int kPluginFactories = 42;
constexpr int kQueryInterfaces = 31;

[[nodiscard]] int CountRows(RegisteredIdKind kind)
{
    int count = 0;
    for (const SRegisteredId& row : GetRegisteredIds())
        count += row.kind == kind ? 1 : 0;
    return count;
}

// The three kinds are counted apart, so a row moved from one kind to another shows up even though
// the total stays the same. A row added to or taken from the table needs the matching constant
// above changed with it.
TEST(RegisteredClassesTest, FixtureHoldsEveryAnnouncedId)
{
    EXPECT_EQ(CountRows(RegisteredIdKind::Factory), kFactoryRegistrations);
    EXPECT_EQ(CountRows(RegisteredIdKind::Plugin), kPluginFactories);
    EXPECT_EQ(CountRows(RegisteredIdKind::Query), kQueryInterfaces);
}

TEST(RegisteredClassesTest, EveryIdIsWellFormed)
{
    const std::vector<SRegisteredId>& rows = GetRegisteredIds();
    // An empty table would let the loop below pass without checking a single row.
    ASSERT_FALSE(rows.empty());
    for (const SRegisteredId& row : rows)
    {
        SCOPED_TRACE(row.className + " as " + row.interfaceName);
        EXPECT_FALSE(row.interfaceName.empty());
        EXPECT_TRUE(IsWellFormedId(row.interfaceId)) << row.interfaceId;
        // A query row names an interface and no class, so both class fields must be empty. The
        // continue keeps it away from the checks below, which demand the opposite.
        if (row.kind == RegisteredIdKind::Query)
        {
            EXPECT_TRUE(row.className.empty());
            EXPECT_TRUE(row.classId.empty());
            continue;
        }
        EXPECT_FALSE(row.className.empty());
        EXPECT_TRUE(IsWellFormedId(row.classId)) << row.classId;
    }
}

TEST(RegisteredClassesTest, NoPairOrQueryIdRepeats)
{
    // What must be unique is the pair: a class id may come back with another interface id, and an
    // interface id with another class. Factory and plug-in rows share this set, so a pair listed
    // once under each kind counts as a repeat.
    std::set<std::pair<std::string, std::string>> pairs;
    std::set<std::string> queryIds;
    for (const SRegisteredId& row : GetRegisteredIds())
    {
        SCOPED_TRACE(row.className + " as " + row.interfaceName);
        // Inserting into a set yields false in second when the key is already there, so the
        // failure is reported at the repeated row, with its names in the trace.
        if (row.kind == RegisteredIdKind::Query)
            EXPECT_TRUE(queryIds.insert(row.interfaceId).second);
        else
            EXPECT_TRUE(pairs.insert({row.classId, row.interfaceId}).second);
    }
    EXPECT_EQ(pairs.size(), static_cast<std::size_t>(kFactoryRegistrations + kPluginFactories));
}

// Stored data names classes by these texts and compares them byte for byte: a lower-case group
// written in upper case would name nothing.
TEST(RegisteredClassesTest, IdsKeepTheCaseOfEveryGroup)
{
    // In all four ids the third group has lower-case letters, such as 44e5, while letters
    // elsewhere are upper case. IsWellFormedId cannot guard this, as it also accepts an id written
    // wholly in lower case, so the exact texts are spelled out here.
    const struct
    {
        const char* className;
        const char* classId;
        const char* interfaceName;
        const char* interfaceId;
    } kCases[] = {
        {"Mirren::DataModel::Objects::CEmptyDynamicPropertyValue",
         "{161949FE-1A10-44e5-80F6-0B946CA65F5B}",
         "Mirren::DataModel::Objects::IDynamicPropertyValue",
         "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"},
        {"Mirren::Math::TFunction<&Mirren::Math::FunctionsLibrary::Sin>",
         "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", "Mirren::Math::IFunction",
         "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"},
    };
    const std::vector<SRegisteredId>& rows = GetRegisteredIds();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.className);
        // Both names are compared, because a class listed under two interfaces would otherwise
        // match whichever row came first.
        const auto row = std::find_if(rows.begin(), rows.end(), [&c](const SRegisteredId& r) {
            return r.className == c.className && r.interfaceName == c.interfaceName;
        });
        // A missing row has to end the test here, since the next lines dereference the iterator.
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->classId, c.classId);
        EXPECT_EQ(row->interfaceId, c.interfaceId);
    }
}

TEST(RegisteredClassesTest, WellFormedIdShape)
{
    // A well-formed id has 38 characters: 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12,
    // four dashes and two braces. The braceless case has 36 + 2 extra digits = 38, and the
    // misplaced dash gives groups of 9 and 3, so neither can be rejected by its length alone.
    const struct
    {
        const char* id;
        bool isWellFormed;
    } kCases[] = {
        {"{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}", true},
        {"{e39ef26d-bed5-40a7-8e3f-f563b4fc5cce}", true},
        {"{E39EF26D-BED5-40a7-8E3F-F563B4FC5CC}", false},    // a digit short
        {"{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE0}", false},  // a digit long
        {"E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE00", false},   // no braces, right length
        {"{E39EF26DB-ED5-40a7-8E3F-F563B4FC5CCE}", false},   // dash out of place
        {"{E39EF26D-BED5-40g7-8E3F-F563B4FC5CCE}", false},   // not hexadecimal
        {"", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(IsWellFormedId(c.id), c.isWellFormed);
    }
}

TEST(RegisteredClassesTest, ParseReadsFieldsAndRejectsMalformedLines)
{
    // A line has six fields parted by tabs: kind, interface name, interface id, class name, class
    // id and display name. A lone dash stands for an empty field, and a line starting with #
    // yields no row. The blanks in "F<E, int>" and "Echo Delay" must survive the split.
    std::istringstream good("# kind\tinterface\n"
                            "query\tI\t{Q}\t-\t-\t-\n"
                            "plugin\tP\t{P}\tF<E, int>\t{C}\tEcho Delay\n");
    std::vector<SRegisteredId> rows;
    std::string error;
    ASSERT_TRUE(ParseRegisteredIds(good, rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, RegisteredIdKind::Query);
    EXPECT_EQ(rows[0].interfaceId, "{Q}");
    EXPECT_TRUE(rows[0].className.empty());
    EXPECT_TRUE(rows[0].displayName.empty());
    EXPECT_EQ(rows[1].kind, RegisteredIdKind::Plugin);
    EXPECT_EQ(rows[1].className, "F<E, int>");
    EXPECT_EQ(rows[1].classId, "{C}");
    EXPECT_EQ(rows[1].displayName, "Echo Delay");

    const char* const kMalformedLines[] = {
        "factory\tI\t{I}\tC\t{C}",          // a field short
        "factory\tI\t{I}\tC\t{C}\t-\tx",    // a field too many
        "Factory\tI\t{I}\tC\t{C}\t-",       // kinds are lower case
        "factory I {I} C {C} -",            // spaces are no separators
    };
    for (const char* line : kMalformedLines)
    {
        SCOPED_TRACE(line);
        std::istringstream input(std::string("# comment\n") + line + "\n");
        EXPECT_FALSE(ParseRegisteredIds(input, rows, error));
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(RegisteredClassesTest, SerializationClassesAreRegisteredAndCreatable)
{
    // The plain value types have no namespace for the prefix to match, so they are selected by
    // their full names.
    ExpectRegisteredAndCreatable("Mirren::Serialization::", {"char", "float", "double"},
                                 {RegisteredPair<CDataBuffer, CDataBuffer>(),
                                  RegisteredPair<char, char>(), RegisteredPair<float, float>(),
                                  RegisteredPair<double, double>()});
}

TEST(RegisteredClassesTest, SerializationTypesCarryTheTableIds)
{
    // Here the ids come from the C++ types and the name from the text, which ties each type to the
    // row bearing its name.
    ExpectIdsInTable<CDataBuffer, CDataBuffer>("Mirren::Serialization::CDataBuffer");
    ExpectIdsInTable<char, char>("char");
    ExpectIdsInTable<float, float>("float");
    ExpectIdsInTable<double, double>("double");
}

// Later layers rely on these checks: each must fail when the table and the code disagree.
TEST(RegisteredClassesTest, ChecksFailWhenTableAndCodeDisagree)
{
    // EXPECT_NONFATAL_FAILURE passes when its statement yields exactly one non-fatal failure
    // containing the given text. The extra parentheses keep the preprocessor from splitting the
    // call at commas inside braces and template arguments.
    EXPECT_NONFATAL_FAILURE((ExpectRegisteredAndCreatable("Mirren::Serialization::", {}, {})),
                            "no C++ types were given");
    // The prefix selects CDataBuffer but not float, and no extra names are given, so float is the
    // one type left over.
    EXPECT_NONFATAL_FAILURE(
        (ExpectRegisteredAndCreatable("Mirren::Serialization::", {},
                                      {RegisteredPair<CDataBuffer, CDataBuffer>(),
                                       RegisteredPair<float, float>()})),
        "is not among the selected registrations");
    EXPECT_NONFATAL_FAILURE((ExpectRegisteredAndCreatable("Mirren::NoSuchLayer::", {}, {})),
                            "no registration of the table is named");
    // The matched text is how GoogleTest prints a compared value, so this case depends on the form
    // of the comparison inside the helper as well as on its result.
    EXPECT_NONFATAL_FAILURE((ExpectIdsInTable<CDataBuffer, CDataBuffer>("float")),
                            "Which is: \"float\"");
    // Both types have rows, each paired with itself, but no row joins the class id of float to the
    // interface id of double.
    EXPECT_NONFATAL_FAILURE((ExpectIdsInTable<float, double>("float")),
                            "no registration of the table has the class id");
}

} // namespace
} // namespace Mirren::Serialization
