// The persistent sub-skin value: its record in an XML data object (exact text and a round trip
// through a value the runtime factory makes), what a reader tolerates, copies and comparison.
#include "Mirren/AppEngine/SubSkinPersistentData.h"

#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::Objects::IDynamicPropertyValue;

// ToText hands over an array that the caller frees, and the smart pointer does so after the
// returned string has copied it. If no text is made, the pointer stays null and the result is
// empty.
std::string SubSkinRecordText(const CSubSkinPersistentData& value)
{
    Serialization::CXmlDataObject xml("value");
    EXPECT_TRUE(value.Serialize(xml));
    char* text = nullptr;
    xml.ToText(text);
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "";
}

std::unique_ptr<IDynamicPropertyValue> MakeSubSkinValueByFactory()
{
    // The cast is correct only because the interface asked for is the one of the type cast to.
    // When the factory makes nothing, the null passes through as an empty pointer.
    return std::unique_ptr<IDynamicPropertyValue>(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(CSubSkinPersistentData::kClassId, IDynamicPropertyValue::kInterfaceId)));
}

// The state holds exactly one parameter, which SubSkinGainOf relies on to read it back.
CSubSkinPersistentData MakeSubSkinValue(std::int32_t index, const char* text, double gain)
{
    CSubSkinPersistentData value;
    value.SetSourceIndex(index);
    value.SetSourceText(text);
    value.GetModelState().GetParams().emplace_back("gain", gain);
    return value;
}

double SubSkinGainOf(const CSubSkinPersistentData& value)
{
    const auto& params = value.GetModelState().GetParams();
    // Minus one marks a state that does not have exactly one parameter; no test here uses a
    // negative gain.
    return params.size() == 1 ? params[0].GetValue() : -1.0;
}

// The whole text is compared, so a change in element names, attribute order or number format fails
// here. Index 0 is written as "file", and the parameters are preceded by their count.
TEST(SubSkinPersistentDataTest, TheRecordIsTheSourceTypeTheSourceAndTheState)
{
    EXPECT_EQ(SubSkinRecordText(MakeSubSkinValue(0, "panels/eq.xml", 0.5)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<value srcType=\"file\" src=\"panels/eq.xml\"><state version=\"5\">"
              "<params pCount=\"1\"><p0 name=\"gain\" value=\"0.5\"/></params></state></value>");
}

TEST(SubSkinPersistentDataTest, RecordsRoundTripByteForByteThroughAFactoryValue)
{
    // A file, markup whose quotes, brackets and ampersand need escaping inside an attribute, and
    // empty markup with a zero gain, which must not be mistaken for a missing source.
    const CSubSkinPersistentData kValues[] = {
        MakeSubSkinValue(0, "panels/eq.xml", 0.5),
        MakeSubSkinValue(1, "<SKIN><TEXT text=\"a &amp; b\"/></SKIN>", 2.0),
        MakeSubSkinValue(1, "", 0.0),
    };
    for (const CSubSkinPersistentData& value : kValues)
    {
        SCOPED_TRACE(value.GetSourceText());
        Serialization::CXmlDataObject xml("value");
        ASSERT_TRUE(value.Serialize(xml));
        const std::unique_ptr<IDynamicPropertyValue> read = MakeSubSkinValueByFactory();
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetTypeId(), CSubSkinPersistentData::kClassId);
        // The value comes fresh from the factory, so what is compared below was read from the
        // record and not left over.
        ASSERT_TRUE(read->DeSerialize(xml));
        const CSubSkinPersistentData* const readValue =
            CSubSkinPersistentData::FromPropertyValue(*read);
        ASSERT_NE(readValue, nullptr);
        EXPECT_EQ(readValue->GetSourceIndex(), value.GetSourceIndex());
        EXPECT_STREQ(readValue->GetSourceText(), value.GetSourceText());
        // Comparing the two records as text covers the model state as well, which the checks above
        // do not look at.
        EXPECT_EQ(SubSkinRecordText(*readValue), SubSkinRecordText(value));
        EXPECT_TRUE(read->IsEqual(value));
    }
}

TEST(SubSkinPersistentDataTest, AnIndexWithoutASourceTypeWritesTheRestAndFails)
{
    // Index 0 has the type "file" and 1 has "string"; 2 has neither. Serialize leaves out srcType
    // and reports failure, but still writes the source and the state.
    const CSubSkinPersistentData value = MakeSubSkinValue(2, "x.xml", 1.0);
    Serialization::CMemDataObject record;
    EXPECT_FALSE(value.Serialize(record));
    EXPECT_FALSE(record.HasEntry("srcType"));
    EXPECT_TRUE(record.HasEntry("src"));
    EXPECT_TRUE(record.HasEntry("state"));
}

TEST(SubSkinPersistentDataTest, TheSourceTypeSetsTheIndexOnlyWhenItIsKnown)
{
    struct Case
    {
        const char* type;
        std::int32_t before;
        std::int32_t after;
    };
    // The match is exact, so "File" leaves the index at 1. For the two known types the starting
    // index is the opposite one, so a read that did nothing would be noticed. An unknown type does
    // not fail the read, and the source is still taken.
    const Case kCases[] = {
        {"file", 1, 0}, {"string", 0, 1}, {"File", 1, 1}, {"url", 0, 0}, {"", 1, 1},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.type);
        Serialization::CMemDataObject record;
        ASSERT_TRUE(record.WriteString("srcType", row.type));
        ASSERT_TRUE(record.WriteString("src", "b.xml"));
        ASSERT_TRUE(record.WriteObject("state", CModelState()));
        CSubSkinPersistentData value = MakeSubSkinValue(row.before, "a.xml", 1.0);
        EXPECT_TRUE(value.DeSerialize(record));
        EXPECT_EQ(value.GetSourceIndex(), row.after);
        EXPECT_STREQ(value.GetSourceText(), "b.xml");
    }
}

// A complete reader needs both parts, while an incremental one takes a missing part as unchanged.
// Either way what is present is applied and the rest is kept, so a failed read still leaves the
// index at 1.
TEST(SubSkinPersistentDataTest, AMissingSourceOrStateFailsOnlyACompleteReader)
{
    struct Case
    {
        const char* name;
        bool hasSource;
        bool hasState;
    };
    const Case kCases[] = {{"no src", false, true}, {"no state", true, false}, {"neither", false, false}};
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.name);
        CModelState written;
        written.GetParams().emplace_back("gain", 3.0);
        Serialization::CMemDataObject record;
        ASSERT_TRUE(record.WriteString("srcType", "string"));
        if (row.hasSource)
        {
            ASSERT_TRUE(record.WriteString("src", "<SKIN/>"));
        }
        if (row.hasState)
        {
            ASSERT_TRUE(record.WriteObject("state", written));
        }
        for (const bool isIncremental : {false, true})
        {
            SCOPED_TRACE(isIncremental ? "incremental" : "complete");
            CSubSkinPersistentData value = MakeSubSkinValue(0, "a.xml", 1.0);
            Serialization::Testing::CIncrementalView view(record);
            // Both readers see the same record. The cast gives the two branches a common type, so
            // the reference binds to the stream itself.
            Serialization::IReadDataStream& stream =
                isIncremental ? static_cast<Serialization::IReadDataStream&>(view) : record;
            EXPECT_EQ(value.DeSerialize(stream), isIncremental);
            EXPECT_EQ(value.GetSourceIndex(), 1);
            EXPECT_STREQ(value.GetSourceText(), row.hasSource ? "<SKIN/>" : "a.xml");
            // The written state has a gain of 3.0 and the value started with 1.0, so the number
            // tells whether the state was read or kept.
            EXPECT_EQ(SubSkinGainOf(value), row.hasState ? 3.0 : 1.0);
        }
    }
}

TEST(SubSkinPersistentDataTest, TheFactoryMakesAValueOnlyForItsClassAndTheValueInterface)
{
    EXPECT_NE(MakeSubSkinValueByFactory(), nullptr);
    // Both ids have to match: the right class with another interface gives null, and so does
    // another class with the right interface.
    EXPECT_EQ(Runtime::CreateObject(CSubSkinPersistentData::kClassId, "{00000000-0000-0000-0000-000000000000}"),
              nullptr);
    EXPECT_EQ(Runtime::CreateObject("{C01F507E-1AD7-494C-819F-CD269B04257C}",
                                    IDynamicPropertyValue::kInterfaceId),
              nullptr);
}

TEST(SubSkinPersistentDataTest, ClonesAreEqualAndEachPartMakesADifference)
{
    const CSubSkinPersistentData value = MakeSubSkinValue(1, "<SKIN/>", 0.5);
    // Clone returns a new object that the caller owns.
    const std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
    EXPECT_TRUE(clone->IsEqual(value));
    EXPECT_FALSE(value.IsEqual(MakeSubSkinValue(0, "<SKIN/>", 0.5)));
    // The source is compared as text, not as markup, so two spellings of the same empty element
    // are different.
    EXPECT_FALSE(value.IsEqual(MakeSubSkinValue(1, "<SKIN></SKIN>", 0.5)));
    EXPECT_FALSE(value.IsEqual(MakeSubSkinValue(1, "<SKIN/>", 0.25)));
    // A default value is a file source with an empty path and no parameters.
    const CSubSkinPersistentData empty;
    EXPECT_EQ(empty.GetSourceIndex(), 0);
    EXPECT_STREQ(empty.GetSourceText(), "");
    EXPECT_TRUE(empty.GetModelState().GetParams().empty());
}

} // namespace
} // namespace Mirren::AppEngine
