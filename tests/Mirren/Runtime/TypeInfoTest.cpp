// Run-time type records: one record per interface, answering its printable name and its id.
#include "Mirren/Runtime/TypeInfo.h"

#include "Mirren/Runtime/DynamicObject.h"

#include "DynamicObjectTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Runtime
{
namespace
{

// Compares the name and id that each interface's record answers with literal texts, then compares
// record addresses to show that an interface has one record and two interfaces have different
// ones.
TEST(TypeInfoTest, RecordsAnswerNameAndInterfaceId)
{
    const struct
    {
        // A reference, so the record itself is asked and not a copy.
        const IRTTypeInfo& record;
        const char* name;
        const char* id;
    } kCases[] = {
        {TTypeInfo<IDynamicObject>::Get(), "Runtime::IDynamicObject",
         "{D8677D56-C42F-4831-BB39-F0F1036244A9}"},
        {TTypeInfo<Testing::IGauge>::Get(), "Testing::IGauge",
         "{1435C2D4-1D5B-4878-8764-E9D146486BED}"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.record.GetName(), c.name);
        EXPECT_STREQ(c.record.GetId(), c.id);
    }
}

TEST(TypeInfoTest, OneRecordPerInterface)
{
    const IRTTypeInfo* const first = &TTypeInfo<IDynamicObject>::Get();
    EXPECT_EQ(first, &TTypeInfo<IDynamicObject>::Get());
    // The cast brings both operands to the same base pointer type, so the comparison is between
    // addresses of the common base.
    EXPECT_NE(first, static_cast<const IRTTypeInfo*>(&TTypeInfo<Testing::IGauge>::Get()));
}

} // namespace
} // namespace Mirren::Runtime
