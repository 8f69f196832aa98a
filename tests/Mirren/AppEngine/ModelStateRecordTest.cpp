// The model state record: its exact images in the binary record and in XML, round trips of a
// full state, shared typed values, what a reader tolerates (complete and incremental streams),
// typed entries, the order of entries and the post-create callbacks of property entries.
#include "Mirren/AppEngine/ModelState.h"

#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include "ModelStateTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using Serialization::CDataBuffer;
using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;
using Serialization::DataBufferType;
using Testing::CCallbackFactoryProbe;
using Serialization::Testing::CIncrementalView;
using Testing::CNumberValue;
using Testing::CNumberValueRegistration;
using Testing::NamesOf;
using Testing::NumberOf;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The compact text of an indented document: line breaks and the indentation after them go.
std::string Compact(const std::string& indented)
{
    // Spaces are dropped only straight after a line break, so those between attributes stay:
    // "<a>", a break, four spaces and "<b n="1"/>" become "<a><b n="1"/>". A text value holding a
    // line break would be altered as well.
    std::string text;
    for (size_t index = 0; index < indented.size(); ++index)
    {
        if (indented[index] != '\n')
        {
            text += indented[index];
            continue;
        }
        // The bound is tested before the next character is read, which matters for a document that
        // ends in a line break.
        while (index + 1 < indented.size() && indented[index + 1] == ' ')
            ++index;
    }
    return text;
}

// Every entry of a binary record, nested records in braces, names in byte order:
// "name=i:5", "name=d:0.5", "name=s:text", "name=b:1", "name{...}".
std::string Outline(const CMemDataObject& record)
{
    std::map<std::string, const CDataBuffer*> entries;
    // The map puts the entries in byte order whatever order the record visits them in, so expected
    // texts stay stable. It stores addresses into the record, which must stay alive and unchanged
    // until the loop below is done.
    record.ForEachEntry([&](const char* name, const CDataBuffer& value) { entries[name] = &value; });
    std::string text;
    for (const auto& [name, constValue] : entries)
    {
        if (!text.empty())
            text += " ";
        // The Read functions need a non-const buffer, while the record hands out const ones.
        auto& value = const_cast<CDataBuffer&>(*constValue);
        text += name;
        switch (value.GetType())
        {
        case DataBufferType::Object:
            // A nested record is outlined by the same function, so its entries are sorted within
            // their own braces.
            text += "{" + Outline(*value.GetObject()) + "}";
            break;
        case DataBufferType::Int32:
        {
            int32_t number = 0;
            EXPECT_TRUE(value.ReadInt32(number));
            text += "=i:" + std::to_string(number);
            break;
        }
        case DataBufferType::Float64:
        {
            double number = 0.0;
            EXPECT_TRUE(value.ReadDouble(number));
            std::string printed = std::to_string(number);
            // std::to_string prints six decimals, so 0.5 goes from "0.500000" to "0.5" and 2 from
            // "2.000000" to "2.". The point stays, which is why whole doubles read "2." in the
            // expected texts and cannot be taken for integers.
            printed.erase(printed.find_last_not_of('0') + 1);
            text += "=d:" + printed;
            break;
        }
        case DataBufferType::String:
        {
            char* read = nullptr;
            EXPECT_TRUE(value.ReadString(read));
            // ReadString hands over an array that the caller has to free with delete[], which this
            // owner does on leaving the case.
            const std::unique_ptr<char[]> owned(read);
            text += "=s:" + std::string(read != nullptr ? read : "");
            break;
        }
        case DataBufferType::Bool:
        {
            bool flag = false;
            EXPECT_TRUE(value.ReadBool(flag));
            text += flag ? "=b:1" : "=b:0";
            break;
        }
        default:
            // A type without a case of its own still shows up in the text, so an unexpected entry
            // makes a comparison fail instead of vanishing.
            text += "=?";
        }
    }
    return text;
}

std::string RecordOutline(const CModelState& state)
{
    // Serialize is expected to succeed here, so a failed write is reported apart from a differing
    // image.
    CMemDataObject record;
    EXPECT_TRUE(state.Serialize(record));
    return Outline(record);
}

std::string XmlText(const CModelState& state)
{
    CXmlDataObject xml("state");
    EXPECT_TRUE(state.Serialize(xml));
    char* text = nullptr;
    xml.ToText(text);
    // The text is copied into the returned string before the owner frees the array.
    const std::unique_ptr<char[]> owned(text);
    return text;
}

// The content entry name of a typed record of class classId.
std::string ContentName(const char* classId)
{
    // The name is asked of the serializer, so the expected images follow its rule for class ids
    // instead of repeating it.
    Core::CCharString name;
    Serialization::CTypeSerializer::GetContentEntryName(classId, name);
    return name.c_str();
}

void AddParam(CModelState& state, const char* name, double value)
{
    // Appends without sorting or looking for the same name, so the order of calls is the order of
    // entries until something sorts them.
    state.GetParams().emplace_back(name, value);
}

// "name=value,..." of the params.
std::string ParamsOf(const CModelState& state)
{
    std::string text;
    for (const auto& entry : state.GetParams())
    {
        if (!text.empty())
            text += ",";
        // Values are cut to whole numbers, so the cases that use this text stick to integers: 0.5
        // would show as 0.
        text += std::string(entry.GetName()) + "=" + std::to_string(int(entry.GetValue()));
    }
    return text;
}

// One entry of each list, a group holding a group, and a meta entry.
CModelState MakeFullState()
{
    // Each list gets a single entry, so the order within a list plays no part in the expected
    // images.
    CModelState state;
    AddParam(state, "gain", 0.5);
    auto& curve = state.GetCurves().emplace_back();
    curve.SetName("shape");
    // The entry takes over the new object and frees it with the last state that shares it, so
    // nothing is deleted here.
    curve.SetValue(new Math::CConstantFunction(0.25));
    auto& surface = state.GetSurfaces().emplace_back();
    surface.SetName("field");
    surface.SetValue(new Math::CConstantBinaryFunction(2.0));
    state.GetStrings().emplace_back("title", Core::CCharString("Hello"));
    state.GetCollectionCounts().emplace_back("voices.count", 3);
    auto& property = state.GetProperties().emplace_back();
    property.SetName("data");
    property.SetValue(new CNumberValue(7));
    auto& outer = state.GetGroups().emplace_back();
    outer.SetName("strip");
    AddParam(outer.GetValue(), "mute", 1.0);
    // The new entry goes into the list of the outer group's own state, so the reference to the
    // outer entry stays valid. A second entry in the top list could move it.
    auto& inner = outer.GetValue().GetGroups().emplace_back();
    inner.SetName("eq");
    AddParam(inner.GetValue(), "low", 2.0);
    auto& meta = state.GetMeta().emplace_back();
    meta.SetName("gain.meta");
    AddParam(meta.GetValue(), "locked", 1.0);
    return state;
}

TEST(ModelStateRecordTest, EmptyStateWritesOnlyTheVersion)
{
    const CModelState state;
    // Sections without entries are left out altogether, not written with a count of 0.
    EXPECT_EQ(RecordOutline(state), "version=i:5");
    EXPECT_EQ(XmlText(state), std::string(kDeclaration) + "<state version=\"5\"/>");
}

TEST(ModelStateRecordTest, TwoParamsAreCountedAndWrittenInNameOrder)
{
    CModelState state;
    AddParam(state, "b", 2.0);
    AddParam(state, "a", 0.5);
    // Entries appended by hand stay in the order given, so without this call "b" would be written
    // as p0.
    state.SortEntries();
    EXPECT_EQ(RecordOutline(state),
              "params{p0{name=s:a value=d:0.5} p1{name=s:b value=d:2.} pCount=i:2} version=i:5");
}

TEST(ModelStateRecordTest, EverySectionUnderItsNameAndPrefixInWriteOrder)
{
    // Registers the value class for as long as the state made below exists.
    const CNumberValueRegistration registration;
    const CModelState state = MakeFullState();
    const std::string curveContent = ContentName(Math::CConstantFunction::kClassId);
    const std::string surfaceContent = ContentName(Math::CConstantBinaryFunction::kClassId);
    const std::string valueContent = ContentName(CNumberValue::kClassId);
    // XML keeps the order of writing, so this text fixes the order of the sections as well as
    // their names. Several sections share an item prefix, such as p for params and properties or s
    // for surfaces and strings, which does not clash because items are numbered within their own
    // section. Nested states carry their own version and leave out their empty sections.
    EXPECT_EQ(XmlText(state),
              Compact(std::string(kDeclaration) + "<state version=\"5\">\n"
              "    <params pCount=\"1\">\n"
              "        <p0 name=\"gain\" value=\"0.5\"/>\n"
              "    </params>\n"
              "    <curves cCount=\"1\">\n"
              "        <c0 name=\"shape\">\n"
              "            <value isNull=\"0\" type=\"" + Math::CConstantFunction::kClassId + "\">\n"
              "                <" + curveContent + " value=\"0.25\"/>\n"
              "            </value>\n"
              "        </c0>\n"
              "    </curves>\n"
              "    <surfaces sCount=\"1\">\n"
              "        <s0 name=\"field\">\n"
              "            <value isNull=\"0\" type=\"" + Math::CConstantBinaryFunction::kClassId +
              "\">\n"
              "                <" + surfaceContent + " value=\"2\"/>\n"
              "            </value>\n"
              "        </s0>\n"
              "    </surfaces>\n"
              "    <strings sCount=\"1\">\n"
              "        <s0 name=\"title\" value=\"Hello\"/>\n"
              "    </strings>\n"
              "    <collectionCounts cCount=\"1\">\n"
              "        <c0 name=\"voices.count\" value=\"3\"/>\n"
              "    </collectionCounts>\n"
              "    <properties pCount=\"1\">\n"
              "        <p0 name=\"data\">\n"
              "            <value isNull=\"0\" type=\"" + CNumberValue::kClassId + "\">\n"
              "                <" + valueContent + " n=\"7\"/>\n"
              "            </value>\n"
              "        </p0>\n"
              "    </properties>\n"
              "    <groups gCount=\"1\">\n"
              "        <g0 name=\"strip\">\n"
              "            <value version=\"5\">\n"
              "                <params pCount=\"1\">\n"
              "                    <p0 name=\"mute\" value=\"1\"/>\n"
              "                </params>\n"
              "                <groups gCount=\"1\">\n"
              "                    <g0 name=\"eq\">\n"
              "                        <value version=\"5\">\n"
              "                            <params pCount=\"1\">\n"
              "                                <p0 name=\"low\" value=\"2\"/>\n"
              "                            </params>\n"
              "                        </value>\n"
              "                    </g0>\n"
              "                </groups>\n"
              "            </value>\n"
              "        </g0>\n"
              "    </groups>\n"
              "    <meta mCount=\"1\">\n"
              "        <m0 name=\"gain.meta\">\n"
              "            <value version=\"5\">\n"
              "                <params pCount=\"1\">\n"
              "                    <p0 name=\"locked\" value=\"1\"/>\n"
              "                </params>\n"
              "            </value>\n"
              "        </m0>\n"
              "    </meta>\n"
              "</state>\n"));
}

TEST(ModelStateRecordTest, EverySectionInTheBinaryRecord)
{
    const CNumberValueRegistration registration;
    const std::string curveContent = ContentName(Math::CConstantFunction::kClassId);
    const std::string surfaceContent = ContentName(Math::CConstantBinaryFunction::kClassId);
    const std::string valueContent = ContentName(CNumberValue::kClassId);
    // The outline sorts by name, so this checks the content and the stored types but not the order
    // of writing. Counts and the version are integers, parameter values doubles and "isNull" a
    // flag, distinctions that the XML text does not show.
    EXPECT_EQ(RecordOutline(MakeFullState()),
              "collectionCounts{c0{name=s:voices.count value=i:3} cCount=i:1} "
              "curves{c0{name=s:shape value{" + curveContent + "{value=d:0.25} isNull=b:0 type=s:" +
                  Math::CConstantFunction::kClassId + "}} cCount=i:1} "
              "groups{g0{name=s:strip value{groups{g0{name=s:eq value{params{p0{name=s:low "
              "value=d:2.} pCount=i:1} version=i:5}} gCount=i:1} params{p0{name=s:mute "
              "value=d:1.} pCount=i:1} version=i:5}} gCount=i:1} "
              "meta{m0{name=s:gain.meta value{params{p0{name=s:locked value=d:1.} pCount=i:1} "
              "version=i:5}} mCount=i:1} "
              "params{p0{name=s:gain value=d:0.5} pCount=i:1} "
              "properties{p0{name=s:data value{" + valueContent + "{n=i:7} isNull=b:0 type=s:" +
                  CNumberValue::kClassId + "}} pCount=i:1} "
              "strings{s0{name=s:title value=s:Hello} sCount=i:1} "
              "surfaces{s0{name=s:field value{" + surfaceContent + "{value=d:2.} isNull=b:0 "
              "type=s:" + Math::CConstantBinaryFunction::kClassId + "}} sCount=i:1} "
              "version=i:5");
}

TEST(ModelStateRecordTest, TypedEntriesAndNestedStatesInTheBinaryRecord)
{
    const CNumberValueRegistration registration;
    CModelState state;
    auto& empty = state.GetProperties().emplace_back();
    // This entry gets a name but no value. It is written with "isNull" alone, without type or
    // content, so a reader can tell it from an entry that is absent.
    empty.SetName("none");
    auto& full = state.GetProperties().emplace_back();
    full.SetName("some");
    full.SetValue(new CNumberValue(4));
    auto& group = state.GetGroups().emplace_back();
    // The state of the group is left empty, yet its version is written, so an empty group survives
    // storing.
    group.SetName("g");
    EXPECT_EQ(RecordOutline(state),
              "groups{g0{name=s:g value{version=i:5}} gCount=i:1} "
              "properties{p0{name=s:none value{isNull=b:1}} "
              "p1{name=s:some value{" + ContentName(CNumberValue::kClassId) +
              "{n=i:4} isNull=b:0 type=s:" + CNumberValue::kClassId + "}} pCount=i:2} "
              "version=i:5");
}

// Reads what state writes into a fresh state through stream form and compares their XML texts.
TEST(ModelStateRecordTest, FullStateRoundTripsThroughBothStreamForms)
{
    const CNumberValueRegistration registration;
    const CModelState state = MakeFullState();
    // The XML text serves as the measure of equality: it covers all sections and nested states, so
    // a read that loses or changes something gives a different text.
    const std::string written = XmlText(state);

    CMemDataObject record;
    ASSERT_TRUE(state.Serialize(record));
    CModelState fromRecord;
    // The target is a fresh state, so nothing in it can hide an entry that was not read.
    EXPECT_TRUE(fromRecord.DeSerialize(record));
    EXPECT_EQ(XmlText(fromRecord), written);

    CXmlDataObject xml("state");
    ASSERT_TRUE(state.Serialize(xml));
    CModelState fromXml;
    EXPECT_TRUE(fromXml.DeSerialize(xml));
    EXPECT_EQ(XmlText(fromXml), written);
    // The text comparison is backed by direct looks at a typed value and at a group within a
    // group.
    EXPECT_EQ(NumberOf(fromXml.GetProperties().at(0).GetValue()), 7);
    EXPECT_EQ(fromXml.GetGroups().at(0).GetValue().GetGroups().at(0).GetName(),
              std::string("eq"));
}

TEST(ModelStateRecordTest, CopiesShareTypedValuesAndFreeEachOnce)
{
    const CNumberValueRegistration registration;
    {
        // Held through a pointer so that the original can be destroyed while its copy lives on.
        auto original = std::make_unique<CModelState>(MakeFullState());
        const CModelState copy(*original);
        // Equal addresses mean that copying shares the typed value instead of cloning it, so a
        // change made through one state would be visible in the other.
        EXPECT_EQ(copy.GetProperties().at(0).GetValue(), original->GetProperties().at(0).GetValue());
        EXPECT_EQ(copy.GetCurves().at(0).GetValue(), original->GetCurves().at(0).GetValue());
        // Nested states are copies of their own.
        original->GetGroups().at(0).GetValue().GetParams().at(0).SetValue(0.0);
        // The original's nested parameter was just set to 0 and the copy still reads 1, so nested
        // states, unlike typed values, are independent.
        EXPECT_EQ(copy.GetGroups().at(0).GetValue().GetParams().at(0).GetValue(), 1.0);
        original.reset();
        EXPECT_EQ(CNumberValue::alive, 1) << "the copy still holds the value";
        EXPECT_EQ(NumberOf(copy.GetProperties().at(0).GetValue()), 7);
    }
    // The copy, the last holder, went with the inner scope. A count of 0 means that the shared
    // value was freed, and freed once.
    EXPECT_EQ(CNumberValue::alive, 0);
}

// The state a reading case starts from.
enum class Start
{
    // The start matters because a read may replace, keep or trim what the state already holds.
    Empty,
    ParamsAB,    // params a=1, b=2
    ParamsABC,   // params a=1, b=2, c=3
    CurveK,      // one curve "k"
};

CModelState MakeStart(Start start)
{
    // The entries are added in name order, which is also the order of the slots that a read
    // overwrites.
    CModelState state;
    if (start == Start::ParamsAB || start == Start::ParamsABC)
    {
        AddParam(state, "a", 1.0);
        AddParam(state, "b", 2.0);
    }
    if (start == Start::ParamsABC)
        AddParam(state, "c", 3.0);
    if (start == Start::CurveK)
    {
        auto& curve = state.GetCurves().emplace_back();
        curve.SetName("k");
        curve.SetValue(new Math::CConstantFunction(1.0));
    }
    return state;
}

TEST(ModelStateRecordTest, ReadingRulesOfCompleteAndIncrementalStreams)
{
    const CNumberValueRegistration registration;
    // Both this record and the next hold a property, so an empty properties column means that it
    // was skipped on purpose. A complete stream reads none at version 1 or with no version, while
    // an incremental one does.
    constexpr char kVersion1[] =
        "<s version=\"1\"><params pCount=\"1\"><p0 name=\"a\" value=\"1\"/></params>"
        "<properties pCount=\"1\"><p0 name=\"x\"><value isNull=\"1\"/></p0></properties></s>";
    constexpr char kNoVersion[] =
        "<s><params pCount=\"1\"><p0 name=\"a\" value=\"1\"/></params>"
        "<properties pCount=\"1\"><p0 name=\"x\"><value isNull=\"1\"/></p0></properties></s>";
    constexpr char kNoCurves[] =
        "<s version=\"5\"><params pCount=\"1\"><p0 name=\"a\" value=\"1\"/></params></s>";
    // Without a count a complete read fails and leaves a and b alone. An incremental read takes
    // the items it finds into the existing slots: p0 turns a=1 into c=5, b=2 stays, and sorting
    // gives "b=2,c=5".
    constexpr char kNoCount[] =
        "<s version=\"5\"><params><p0 name=\"c\" value=\"5\"/></params></s>";
    // The second item has no value. Reading stops there, so "a" is kept, "b" is not added and the
    // readable "c" after it is not reached.
    constexpr char kSecondUnreadable[] =
        "<s version=\"5\"><params pCount=\"3\"><p0 name=\"a\" value=\"1\"/><p1 name=\"b\"/>"
        "<p2 name=\"c\" value=\"3\"/></params></s>";
    // A negative count, like the huge one below, yields no entry even though p0 is present. A
    // complete read fails and an incremental one succeeds, and both keep the entries the state
    // had.
    constexpr char kNegativeCount[] =
        "<s version=\"5\"><params pCount=\"-1\"><p0 name=\"z\" value=\"9\"/></params></s>";
    constexpr char kHugeCount[] =
        "<s version=\"5\"><params pCount=\"2147483647\"><p0 name=\"z\" value=\"9\"/></params></s>";
    // One item read over three entries takes the first slot, and the other two are removed. This
    // holds for incremental streams too: a section that is present with its count sets the length
    // of the list.
    constexpr char kOneItem[] =
        "<s version=\"5\"><params pCount=\"1\"><p0 name=\"z\" value=\"9\"/></params></s>";
    const struct
    {
        // The record, the kind of stream and the start are the input. The result and the names
        // left in each list are expected together, since a failed read may still leave entries
        // behind.
        const char* name;
        const char* record;
        bool isIncremental;
        Start start;
        bool result;
        const char* params;
        const char* curves;
        const char* properties;
    } kCases[] = {
        {"version 1 reads no properties", kVersion1, false, Start::Empty, true, "a=1", "", ""},
        {"no version reads no properties", kNoVersion, false, Start::Empty, true, "a=1", "", ""},
        {"incremental reads every section", kVersion1, true, Start::Empty, true, "a=1", "", "x"},
        {"missing section empties", kNoCurves, false, Start::CurveK, true, "a=1", "", ""},
        {"missing section kept", kNoCurves, true, Start::CurveK, true, "a=1", "k", ""},
        {"missing count fails", kNoCount, false, Start::ParamsAB, false, "a=1,b=2", "", ""},
        {"missing count in place", kNoCount, true, Start::ParamsAB, true, "b=2,c=5", "", ""},
        {"second item unreadable", kSecondUnreadable, false, Start::Empty, false, "a=1", "", ""},
        {"negative count", kNegativeCount, false, Start::ParamsAB, false, "a=1,b=2", "", ""},
        {"negative count", kNegativeCount, true, Start::ParamsAB, true, "a=1,b=2", "", ""},
        {"count 2^31 - 1", kHugeCount, false, Start::ParamsAB, false, "a=1,b=2", "", ""},
        {"count 2^31 - 1", kHugeCount, true, Start::ParamsAB, true, "a=1,b=2", "", ""},
        {"surplus removed", kOneItem, false, Start::ParamsABC, true, "z=9", "", ""},
        {"surplus removed", kOneItem, true, Start::ParamsABC, true, "z=9", "", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.isIncremental ? " (incremental)" : " (complete)"));
        // Parsed afresh for each case, so no case depends on what an earlier one read.
        CXmlDataObject xml("s");
        ASSERT_TRUE(xml.Parse(c.record));
        // The view presents the same document as an incremental stream, so both kinds of reading
        // see identical content.
        CIncrementalView incremental(xml);
        // The two branches have different types, so one is cast to the common interface and the
        // other then converts to it. The result is a reference to the existing object, not a copy.
        Serialization::IReadDataStream& stream =
            c.isIncremental ? static_cast<Serialization::IReadDataStream&>(incremental) : xml;
        CModelState state = MakeStart(c.start);
        EXPECT_EQ(state.DeSerialize(stream), c.result);
        EXPECT_EQ(ParamsOf(state), c.params);
        EXPECT_EQ(NamesOf(state.GetCurves()), c.curves);
        EXPECT_EQ(NamesOf(state.GetProperties()), c.properties);
        // The start states are complete ones, so the incremental cases show that reading takes the
        // mode over from the stream.
        EXPECT_EQ(state.IsIncremental(), c.isIncremental);
    }
}

// The value record of a typed entry named "x"; classId null writes "isNull" true.
std::string TypedEntry(const char* classId, int n)
{
    // The number is not used for a null entry, since such a record has neither type nor content.
    if (classId == nullptr)
        return "<e name=\"x\"><value isNull=\"1\"/></e>";
    return "<e name=\"x\"><value isNull=\"0\" type=\"" + std::string(classId) + "\"><content n=\"" +
           std::to_string(n) + "\"/></value></e>";
}

TEST(ModelStateRecordTest, TypedEntriesReadInPlaceByTypeOrNotAtAll)
{
    const CNumberValueRegistration registration;
    CCallbackFactoryProbe factory;
    using Entry = CModelState::CPropertyEntry;

    Entry entry;
    entry.SetValue(new CNumberValue(1));
    entry.SetPostCreateCommand(factory.Create());
    // Kept to compare addresses after reading. The entry owns the object, so this pointer must not
    // be followed once the entry has let go of it.
    CNumberValue* const held = dynamic_cast<CNumberValue*>(entry.GetValue());

    CXmlDataObject sameType("e");
    ASSERT_TRUE(sameType.Parse(TypedEntry(CNumberValue::kClassId, 7).c_str()));
    EXPECT_TRUE(entry.DeSerialize(sameType));
    EXPECT_EQ(entry.GetValue(), held) << "read in place";
    EXPECT_EQ(held->n, 7);
    // Reading in place creates no object, so the post-create command has nothing to run on and
    // stays unused for the later step.
    EXPECT_TRUE(factory.log.events.empty());

    CXmlDataObject isNull("e");
    ASSERT_TRUE(isNull.Parse(TypedEntry(nullptr, 0).c_str()));
    EXPECT_TRUE(entry.DeSerialize(isNull));
    // A null record is a successful read that empties the entry, not a failure. From here on the
    // earlier pointer is dangling.
    EXPECT_EQ(entry.GetValue(), nullptr);
    EXPECT_EQ(CNumberValue::alive, 0) << "the entry released the value it held";

    // Another type than the one held (none here): a new object, the command run on it once
    // before its content.
    EXPECT_TRUE(entry.DeSerialize(sameType));
    EXPECT_EQ(NumberOf(entry.GetValue()), 7);
    // The object made with new at the start is not in this count, so the 1 is the one that the
    // read created.
    EXPECT_EQ(CNumberValue::created, 1);
    // The logged 0 is the number of the fresh object before its content arrived, while the entry
    // ends up with 7. A command that ran after the content would have logged "run 7".
    EXPECT_EQ(factory.log.events, std::vector<std::string>{"run 0"});

    CXmlDataObject unknown("e");
    ASSERT_TRUE(unknown.Parse(TypedEntry("{00000000-0000-0000-0000-000000000001}", 3).c_str()));
    // The class id is not registered, so no object can be made. The read fails and the 7 held
    // before is released, so a caller cannot count on the old value after a failure.
    EXPECT_FALSE(entry.DeSerialize(unknown));
    EXPECT_EQ(entry.GetValue(), nullptr);
    EXPECT_EQ(CNumberValue::alive, 0);
}

TEST(ModelStateRecordTest, AnUnreadableTypedValueIsKeptOnlyByAnIncrementalStream)
{
    const CNumberValueRegistration registration;
    // The held class, but content without its number.
    const std::string record = std::string("<e name=\"x\"><value isNull=\"0\" type=\"") +
                               CNumberValue::kClassId + "\"><content/></value></e>";
    for (const bool isIncremental : {false, true})
    {
        SCOPED_TRACE(isIncremental ? "incremental" : "complete");
        CModelState::CPropertyEntry entry;
        // The held class matches the record, so reading goes to the object in place and fails on
        // the missing number.
        entry.SetValue(new CNumberValue(1));
        CXmlDataObject xml("e");
        ASSERT_TRUE(xml.Parse(record.c_str()));
        CIncrementalView incremental(xml);
        Serialization::IReadDataStream& stream =
            isIncremental ? static_cast<Serialization::IReadDataStream&>(incremental) : xml;
        // The same content is a failure for a complete stream and acceptable for an incremental
        // one. The first drops the value, seen as -1 and none alive, and the second keeps the old
        // 1.
        EXPECT_EQ(entry.DeSerialize(stream), isIncremental);
        EXPECT_EQ(NumberOf(entry.GetValue()), isIncremental ? 1 : -1);
        EXPECT_EQ(CNumberValue::alive, isIncremental ? 1 : 0);
    }
}

TEST(ModelStateRecordTest, EntriesAreSortedByByteOrderKeepingEqualNamesInOrder)
{
    CXmlDataObject xml("s");
    // The three entries named "a" carry 2, 4 and 5 in the order of the record, so a sort that
    // reorders equal names would show.
    ASSERT_TRUE(xml.Parse("<s version=\"5\"><params pCount=\"5\">"
                          "<p0 name=\"b\" value=\"1\"/><p1 name=\"a\" value=\"2\"/>"
                          "<p2 name=\"B\" value=\"3\"/><p3 name=\"a\" value=\"4\"/>"
                          "<p4 name=\"a\" value=\"5\"/></params></s>"));
    CModelState state;
    EXPECT_TRUE(state.DeSerialize(xml));
    // Reading sorts without a call to SortEntries. Byte order puts the capital "B" before "a",
    // duplicates are kept rather than merged, and their order is that of the record.
    EXPECT_EQ(ParamsOf(state), "B=3,a=2,a=4,a=5,b=1");
}

// A state read from a record with a property entry at the top, in a group and in a meta entry.
CModelState ReadNestedProperties()
{
    // The property holds no value, which is enough here: whether an entry has a command does not
    // depend on its value.
    constexpr char kProperty[] =
        "<properties pCount=\"1\"><p0 name=\"x\"><value isNull=\"1\"/></p0></properties>";
    // One nested state serves for both the group and the meta entry, so the three places differ
    // only in where they sit.
    const std::string nested = std::string("<value version=\"5\">") + kProperty + "</value>";
    const std::string record = std::string("<s version=\"5\">") + kProperty +
                               "<groups gCount=\"1\"><g0 name=\"g\">" + nested +
                               "</g0></groups><meta mCount=\"1\"><m0 name=\"x.meta\">" + nested +
                               "</m0></meta></s>";
    CXmlDataObject xml("s");
    EXPECT_TRUE(xml.Parse(record.c_str()));
    CModelState state;
    EXPECT_TRUE(state.DeSerialize(xml));
    return state;
}

// Whether the property entry of the state and of its nested states have a command.
std::vector<bool> CommandsOf(CModelState& state)
{
    // The answers come in the order top level, group, meta. Access through at() throws if an entry
    // was not read, instead of reading past the end.
    return {state.GetProperties().at(0).GetPostCreateCommand() != nullptr,
            state.GetGroups().at(0).GetValue().GetProperties().at(0).GetPostCreateCommand() !=
                nullptr,
            state.GetMeta().at(0).GetValue().GetProperties().at(0).GetPostCreateCommand() !=
                nullptr};
}

TEST(ModelStateRecordTest, PropertyInitFactoryAndCallbackResetReachNestedStates)
{
    CModelState state = ReadNestedProperties();
    EXPECT_EQ(CommandsOf(state), (std::vector<bool>{false, false, false}));

    CCallbackFactoryProbe factory;
    // The call returns the factory that was set before, null at first and the probe itself on the
    // second call.
    EXPECT_EQ(state.SetPropertyInitFactory(&factory), nullptr);
    EXPECT_EQ(CommandsOf(state), (std::vector<bool>{true, true, true}));
    // One command was made for each of the three entries, so the factory has reached the nested
    // states as well.
    EXPECT_EQ(factory.log.created, 3);
    EXPECT_EQ(state.SetPropertyInitFactory(&factory), &factory);
    EXPECT_EQ(factory.log.created, 3) << "the same factory again changes nothing";
    EXPECT_FALSE(state.AreCallbacksDone()) << "setting a factory leaves the flag";

    const Runtime::CDynamicObjectsDictionary empty;
    // The dictionary is empty, so there is no object to connect or run a command on. The apply
    // still sets the flag, which the reset then has something to clear.
    state.Apply(empty);
    EXPECT_TRUE(state.AreCallbacksDone());
    state.ResetPropertyCallbacks();
    EXPECT_FALSE(state.AreCallbacksDone());
    // The reset replaces the commands instead of reusing them: three more are created on top of
    // the first three.
    EXPECT_EQ(factory.log.created, 6);
    EXPECT_EQ(CommandsOf(state), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(factory.log.events.empty()) << "fresh callbacks are not connected";

    // Entries read into a state that has a factory get their callbacks while they are read.
    CXmlDataObject xml("s");
    ASSERT_TRUE(state.Serialize(xml));
    // Given at construction, the factory is in place before any entry exists, so no later call is
    // needed to supply the commands.
    CModelState withFactory(&factory);
    EXPECT_TRUE(withFactory.DeSerialize(xml));
    EXPECT_EQ(CommandsOf(withFactory), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(withFactory.AreCallbacksDone()) << "reading leaves the flag";
}

} // namespace
} // namespace Mirren::AppEngine
