// Named pointers and attribute sets as stream objects: round trips, and what a missing entry
// means in a complete and in an incremental stream.
#include "Mirren/Serialization/SerializableNamedPointer.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/SerializableNamedAttributes.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Serialization
{
namespace
{

using Containers::CNamedAttributes;
using CAttributesPointer = TSerializableNamedPointer<CSerializableNamedAttributes>;

TEST(SerializableNamedPointerTest, ANamedSetRoundTrips)
{
    CNamedAttributes written;
    written.SetValue("gain", "2");
    // A null value is stored as an attribute of its own and counts towards the expected total of
    // 2.
    written.SetValue("empty", nullptr);
    CSerializableNamedAttributes writtenView(&written);
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("item", CAttributesPointer("knob", &writtenView)));

    CNamedAttributes read;
    // Reading replaces the content of the set: this attribute must be gone afterwards, not merged
    // with the new ones.
    read.SetValue("stale", "1");
    CSerializableNamedAttributes readView(&read);
    // The name starts out null, so "knob" can only have come from the stream.
    CAttributesPointer item(nullptr, &readView);
    ASSERT_TRUE(stream.ReadObject("item", item));
    EXPECT_STREQ(item.GetName(), "knob");
    EXPECT_STREQ(read.GetValue("gain"), "2");
    EXPECT_EQ(read.GetValue("stale"), nullptr);
    // GetValue gives null for an absent name, so the count is what proves that "empty" survived
    // beside "gain".
    EXPECT_EQ(read.GetCount(), 2);
}

TEST(SerializableNamedPointerTest, AMissingEntryFailsOnlyACompleteStream)
{
    for (const char* missing : {"name", "value"})
    {
        SCOPED_TRACE(missing);
        CNamedAttributes written;
        written.SetValue("gain", "2");
        CSerializableNamedAttributes writtenView(&written);
        CMemDataObject item;
        ASSERT_TRUE(CAttributesPointer("knob", &writtenView).Serialize(item));
        // The asserted removal proves that the entry was written under this very name.
        ASSERT_TRUE(item.RemoveEntry(missing));

        CNamedAttributes read;
        CSerializableNamedAttributes readView(&read);
        CAttributesPointer complete(nullptr, &readView);
        EXPECT_FALSE(complete.DeSerialize(item));
        // The same record is read again, so the differing results come from the stream calling
        // itself incremental.
        Testing::CIncrementalView incremental(item);
        CAttributesPointer tolerant(nullptr, &readView);
        EXPECT_TRUE(tolerant.DeSerialize(incremental));
    }
}

TEST(SerializableNamedPointerTest, NothingIsWrittenForANullPointeeOrANullSet)
{
    CMemDataObject stream;
    EXPECT_FALSE(CAttributesPointer("knob", nullptr).Serialize(stream));
    // The view itself exists here but wraps no set, unlike the null pointee above, and it must
    // refuse both directions.
    CSerializableNamedAttributes noSet(nullptr);
    EXPECT_FALSE(noSet.Serialize(stream));
    EXPECT_FALSE(noSet.DeSerialize(stream));
}

} // namespace
} // namespace Mirren::Serialization
