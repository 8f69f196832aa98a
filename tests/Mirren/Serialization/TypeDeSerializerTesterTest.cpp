// The probe of stored typed-value records: whether the record exists, whether its stream is
// incremental, and which record entries an incremental record carries.
#include "Mirren/Serialization/TypeDeSerializerTester.h"

#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace Mirren::Serialization
{
namespace
{

using Testing::CWriteFunction;

TEST(TypeDeSerializerTesterTest, ReportsTheStoredRecord)
{
    // Writes the two entries that the probe looks for; the complete and the incremental case share
    // it, so only the kind of stream differs between them.
    const auto both = [](IWriteDataStream& s)
    { return s.WriteBool("isNull", false) && s.WriteString("type", "{A}"); };
    const struct
    {
        const char* label;
        // Each lambda has its own type; std::function lets them share one table.
        std::function<bool(IWriteDataStream&)> write;
        bool isIncremental;
        // Expected only for an incremental stream whose entry also has the right type: an Int32
        // named "isNull" does not count as the flag.
        bool hasIsNull;
        bool hasType;
    } kCases[] = {
        // A complete record is not searched: it always holds what a reader needs.
        {"complete record", both, false, false, false},
        {"incremental, both entries", both, true, true, true},
        {"incremental, isNull only",
         [](IWriteDataStream& s) { return s.WriteBool("isNull", true); }, true, true, false},
        {"incremental, type only", [](IWriteDataStream& s) { return s.WriteString("type", "{A}"); },
         true, false, true},
        {"incremental, entries of other types",
         [](IWriteDataStream& s) { return s.WriteInt32("isNull", 0) && s.WriteInt32("type", 1); },
         true, false, false},
        {"incremental, empty record", [](IWriteDataStream&) { return true; }, true, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        CMemDataObject state;
        // The record is nested under "value", because the tester is handed to ReadObject and
        // examines the stream it receives there.
        ASSERT_TRUE(state.WriteObject("value", CWriteFunction(c.write)));
        Testing::CIncrementalView incremental(state);
        IReadDataStream& stream = c.isIncremental ? static_cast<IReadDataStream&>(incremental)
                                                  : static_cast<IReadDataStream&>(state);
        CTypeDeSerializerTester tester;
        EXPECT_TRUE(stream.ReadObject("value", tester));
        EXPECT_TRUE(tester.WasInvoked());
        // Has to be asked before the two entry flags: for a complete record they are false even
        // though both entries are stored, so false means "missing" only when the stream is
        // incremental.
        EXPECT_EQ(tester.IsIncremental(), c.isIncremental);
        EXPECT_EQ(tester.HasIsNull(), c.hasIsNull);
        EXPECT_EQ(tester.HasType(), c.hasType);
    }
}

TEST(TypeDeSerializerTesterTest, MissingRecordLeavesEveryFlagFalse)
{
    CMemDataObject state;
    // An entry that exists but is a number and not an object. It has to give the same answer as an
    // absent name.
    ASSERT_TRUE(state.WriteInt32("value", 3));
    for (const char* name : {"absent", "value"})
    {
        SCOPED_TRACE(name);
        // A fresh tester for each name keeps the flags of one read from hiding the outcome of the
        // next.
        CTypeDeSerializerTester tester;
        EXPECT_FALSE(state.ReadObject(name, tester));
        // The failed lookup must not call the tester at all, which is how a caller tells "no
        // record" from an empty one, where WasInvoked is true.
        EXPECT_FALSE(tester.WasInvoked());
        EXPECT_FALSE(tester.IsIncremental());
        EXPECT_FALSE(tester.HasIsNull());
        EXPECT_FALSE(tester.HasType());
    }
}

} // namespace
} // namespace Mirren::Serialization
