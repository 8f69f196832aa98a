// The input values of the plug-in state: parameters, strings and typed curve values written and
// read back, complete and incremental streams, and broken records.
#include "Mirren/Audio/Plugin/InputObjectsSerializer.h"
#include "Mirren/Audio/Plugin/InputValuesSerializers.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeSerializer.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/DataModel/MetadataTestDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using Serialization::CIncrementalMemDataObject;
using Serialization::CMemDataObject;

// The tests put known values into small containers, write them with a serializer into a memory or
// XML data object, and read them back, often into a second container that started with other
// values. The infos or parameters built here supply the defaults, so a result shows whether a
// value was read, kept or reset. A complete stream resets what it lacks to the default, while an
// incremental one leaves it alone. DeSerialize can return false after it has already reset values,
// so its result and the values are checked separately.
template<typename IConstInfo, typename CInfo>
class CInfoList final : public Containers::IConstVector<IConstInfo>
{
public:
    // Each info has its own heap object, so references from GetAt stay valid when the vector grows
    // or the list is moved.
    std::vector<std::unique_ptr<CInfo>> infos;

    [[nodiscard]] int GetCount() const override { return static_cast<int>(infos.size()); }
    // The index is not checked: callers keep it from 0 to GetCount() - 1.
    [[nodiscard]] const IConstInfo& GetAt(int index) const override
    {
        return *infos[static_cast<std::size_t>(index)];
    }
};

// count parameters, parameter i over [0, 10] with default i.
class CParams final : public InputParamValues
{
    using Element = DataModel::TICaptureObject<double, IConstParamInfo>;

public:
    // A test that expects a default back should use an index up to 10, since the default of
    // parameter 11 would lie beyond the maximum.
    explicit CParams(int count)
    {
        for (int index = 0; index < count; ++index)
        {
            auto param = std::make_unique<CMTCaptureParam>(nullptr);
            // The temporary info lives until the end of this statement, long enough for CopyFrom
            // to read through the raw pointer.
            param->GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(
                std::make_unique<CParamInfo>(DataModel::Objects::kParamTypeReal, 0.0, 10.0,
                                             static_cast<double>(index))
                    .get()));
            // The value starts equal to the default, so a test that has to tell a kept value from
            // a reset one sets another value first.
            param->SetValue(static_cast<double>(index));
            params.push_back(std::move(param));
        }
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    [[nodiscard]] const Element& GetAt(int index) const override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] Element& GetAt(int index) override
    {
        return *params[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<CMTCaptureParam>> params;
};

using Strings = TMTRefCountCaptureObjectFactories<const char*, IConstStringInfo, CStringInfo>;
using Curves =
    TMTRefCountCaptureObjectFactories<const Math::IFunction&, IConstCurveInfo, CCurveInfo>;
using CurvesSerializer = TInputObjectsSerializer<Math::IFunction, IConstCurveInfo>;
using CurvesDeSerializer = TInputObjectsDeSerializer<Math::IFunction, IConstCurveInfo>;

// The infos share a non-empty default, which lets a test tell a missing text ("default") from a
// stored empty one ("").
CInfoList<IConstStringInfo, CStringInfo> MakeStringInfos(int count)
{
    CInfoList<IConstStringInfo, CStringInfo> infos;
    for (int index = 0; index < count; ++index)
        infos.infos.push_back(std::make_unique<CStringInfo>("Text", "", "default"));
    return infos;
}

// CreateValue hands over an array that the caller frees with delete[], hence the unique_ptr of an
// array type. Null is turned into "", so a test that cares about the difference has to call
// CreateValue itself.
std::string TextOf(const Strings& strings, int index)
{
    const std::unique_ptr<char[]> copy(strings.GetAt(index).CreateValue());
    return copy != nullptr ? copy.get() : "";
}

// A missing curve gives -1.0, which none of these tests uses as a curve value. One evaluation at
// 0.0 is enough because the curves are constant.
double CurveAt(const Curves& curves, int index)
{
    const std::unique_ptr<Math::IFunction> copy(curves.GetAt(index).CreateValue());
    return copy != nullptr ? copy->Evaluate(0.0) : -1.0;
}

TEST(InputParamsSerializerTest, ValuesComeBackAndMissingOnesTakeTheirDefault)
{
    CParams params(12);
    // The values fall from 10.0 to 4.5, inside the range, so limiting leaves them alone. None
    // equals its parameter's default: 10 - i * 0.5 meets i only between 6 and 7.
    for (int index = 0; index < 12; ++index)
        params.GetAt(index).SetValue(10.0 - index * 0.5);
    CMemDataObject record;
    ASSERT_TRUE(CInputParamsSerializer(params, nullptr).Serialize(record));
    int32_t count = 0;
    ASSERT_TRUE(record.ReadInt32("count", count));
    EXPECT_EQ(12, count);
    // Entries are numbered from zero, so twelve values end at p11.
    EXPECT_TRUE(record.HasEntry("p11"));
    EXPECT_FALSE(record.HasEntry("p12"));

    CParams restored(12);
    // The stored 8.5 goes while the count still says 12, so the reader meets a gap in the middle
    // and has to use the default 3.0 there and carry on with p4.
    ASSERT_TRUE(record.RemoveEntry("p3"));
    EXPECT_TRUE(CInputParamsSerializer(restored, nullptr).DeSerialize(record));
    for (int index = 0; index < 12; ++index)
    {
        const double expected = index == 3 ? 3.0 : 10.0 - index * 0.5;
        EXPECT_DOUBLE_EQ(expected, restored.GetAt(index).GetValue()) << index;
    }
}

TEST(InputParamsSerializerTest, StoredValuesAreLimitedAndTheStoredCountSizesNothing)
{
    CMemDataObject record;
    ASSERT_TRUE(record.WriteInt32("count", 1000000));
    ASSERT_TRUE(record.WriteDouble("p0", 99.0));
    ASSERT_TRUE(record.WriteDouble("p1", -5.0));
    ASSERT_TRUE(record.WriteDouble("p2", 7.0));
    CParams params(2);
    EXPECT_TRUE(CInputParamsSerializer(params, nullptr).DeSerialize(record));
    EXPECT_DOUBLE_EQ(10.0, params.GetAt(0).GetValue());
    EXPECT_DOUBLE_EQ(0.0, params.GetAt(1).GetValue());
}

TEST(InputParamsSerializerTest, AnIncrementalStreamKeepsWhatIsAbsentAndACompleteOneReportsNoCount)
{
    CParams params(3);
    params.GetAt(1).SetValue(8.0);
    CIncrementalMemDataObject reference;
    // The second argument makes the stream incremental. Without a count or a single value in it,
    // the read still returns true and the 8.0 stays, although the default is 1.0.
    CIncrementalMemDataObject incremental(&reference, true, nullptr);
    EXPECT_TRUE(CInputParamsSerializer(params, nullptr).DeSerialize(incremental));
    EXPECT_DOUBLE_EQ(8.0, params.GetAt(1).GetValue());

    // In a complete stream a missing count is a failure, yet the parameters are reset all the
    // same: 8.0 becomes 1.0. A caller must not take false to mean that nothing was touched.
    CMemDataObject empty;
    EXPECT_FALSE(CInputParamsSerializer(params, nullptr).DeSerialize(empty));
    EXPECT_DOUBLE_EQ(1.0, params.GetAt(1).GetValue());
}

TEST(InputParamsSerializerTest, AValueThePolicyKeepsOutTravelsAsItsMetadataOnly)
{
    const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    // Declared before the parameters and so destroyed after them, because the info is handed a raw
    // pointer to it.
    const std::unique_ptr<DataModel::Objects::CMTSharedMetadata> metadata =
        DataModel::Testing::MakeMetadata();
    metadata->SetPersistent(false);
    CParams params(2);
    params.GetAt(1).SetValue(9.0);
    // GetAt returns the capture interface, so the cast is needed to reach the writable info; the
    // reference form throws if the element were of another class. Parameter 0 keeps its info
    // unchanged and shows that the policy leaves ordinary values in the record.
    dynamic_cast<CMTCaptureParam&>(params.GetAt(1)).GetWritableInfo().SetMetadata(metadata.get());
    CMemDataObject record;
    ASSERT_TRUE(CInputParamsSerializer(params, &policy).Serialize(record));
    EXPECT_TRUE(record.HasEntry("p0"));
    EXPECT_FALSE(record.HasEntry("p1"));

    // Nor is it read: the value stays, it does not fall back to its default.
    ASSERT_TRUE(record.WriteDouble("p1", 2.0));
    // Held 9.0, stored 2.0 and default 1.0 all differ, so the 9.0 afterwards proves that the value
    // was neither read nor reset.
    EXPECT_TRUE(CInputParamsSerializer(params, &policy).DeSerialize(record));
    EXPECT_DOUBLE_EQ(9.0, params.GetAt(1).GetValue());
}

// Nothing to write counts as success, and not even a count of zero is left behind.
TEST(InputParamsSerializerTest, NoParametersWriteNothing)
{
    CParams params(0);
    CMemDataObject record;
    EXPECT_TRUE(CInputParamsSerializer(params, nullptr).Serialize(record));
    EXPECT_FALSE(record.HasEntry("count"));
}

// The first text holds characters that XML must escape, and the second is empty. The stored empty
// text has to come back as "" and not as "default", since an entry that is present but empty is
// not a missing one.
TEST(InputStringsSerializerTest, TextsComeBackThroughXmlAndMissingOnesTakeTheirDefault)
{
    const auto infos = MakeStringInfos(3);
    Strings strings(infos, nullptr);
    strings.GetAt(0).SetValue("first <&> \"quoted\"");
    strings.GetAt(1).SetValue("");
    strings.GetAt(2).SetValue("third");
    Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(document.WriteObject("inputStrings", CInputStringsSerializer(strings, nullptr)));

    Strings restored(infos, nullptr);
    CInputStringsDeSerializer reader(restored, nullptr);
    ASSERT_TRUE(document.ReadObject("inputStrings", reader));
    EXPECT_EQ("first <&> \"quoted\"", TextOf(restored, 0));
    EXPECT_EQ("", TextOf(restored, 1));
    EXPECT_EQ("third", TextOf(restored, 2));

    // The container still holds the texts read above, so "default" at index 0 shows a real reset
    // by a complete stream, while s2 is taken from the record.
    CMemDataObject partial;
    ASSERT_TRUE(partial.WriteInt32("count", 3));
    ASSERT_TRUE(partial.WriteString("s2", "kept"));
    EXPECT_TRUE(CInputStringsDeSerializer(restored, nullptr).DeSerialize(partial));
    EXPECT_EQ("default", TextOf(restored, 0));
    EXPECT_EQ("kept", TextOf(restored, 2));
}

// An input string never holds null: set to null it holds "", and a state round trip gives ""
// back, in either form of stream.
TEST(InputStringsSerializerTest, ANullTextIsHeldAndComesBackEmpty)
{
    const auto infos = MakeStringInfos(1);
    Strings strings(infos, nullptr);
    strings.GetAt(0).SetValue(nullptr);
    EXPECT_EQ(TextOf(strings, 0), "");
    // TextOf shows "" for null as well, so the pointer itself has to be checked here.
    const std::unique_ptr<char[]> held(strings.GetAt(0).CreateValue());
    ASSERT_NE(held, nullptr);
    CMemDataObject memory;
    ASSERT_TRUE(CInputStringsSerializer(strings, nullptr).Serialize(memory));
    Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(document.WriteObject("inputStrings", CInputStringsSerializer(strings, nullptr)));
    // Each call reads into a new container that holds "before" and whose default is "default", so
    // "" can only have come from the stream. A failed ASSERT inside the lambda leaves the lambda,
    // not the test.
    const auto readBack = [&](const std::function<bool(CInputStringsDeSerializer&)>& read)
    {
        Strings restored(infos, nullptr);
        restored.GetAt(0).SetValue("before");
        CInputStringsDeSerializer reader(restored, nullptr);
        ASSERT_TRUE(read(reader));
        EXPECT_EQ(TextOf(restored, 0), "");
    };
    readBack([&](CInputStringsDeSerializer& reader) { return reader.DeSerialize(memory); });
    readBack([&](CInputStringsDeSerializer& reader)
             { return document.ReadObject("inputStrings", reader); });
}

// Both curves default to 0.5, a value that no test stores or sets, so reading 0.5 means that the
// default was used.
class InputObjectsSerializerTest : public testing::Test
{
protected:
    InputObjectsSerializerTest()
    {
        for (int index = 0; index < 2; ++index)
        {
            infos.infos.push_back(std::make_unique<CCurveInfo>("Curve", ""));
            infos.infos.back()->SetDefault(Math::CConstantFunction(0.5));
        }
    }

    CInfoList<IConstCurveInfo, CCurveInfo> infos;
};

// The curves are read through the function interface, so the stored record has to name the class
// to create. Values of 0.25 and 0.75 differ from each other and from the default, which would
// reveal swapped or skipped entries.
TEST_F(InputObjectsSerializerTest, CurvesComeBackAsTheirOwnClass)
{
    Curves curves(infos, nullptr);
    curves.GetAt(0).SetValue(Math::CConstantFunction(0.25));
    curves.GetAt(1).SetValue(Math::CConstantFunction(0.75));
    Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(document.WriteObject("inputCurves", CurvesSerializer(curves, nullptr)));

    Curves restored(infos, nullptr);
    CurvesDeSerializer reader(restored, nullptr);
    ASSERT_TRUE(document.ReadObject("inputCurves", reader));
    EXPECT_DOUBLE_EQ(0.25, CurveAt(restored, 0));
    EXPECT_DOUBLE_EQ(0.75, CurveAt(restored, 1));
}

// A typed record with the plain content name; another whose content entry is the encoded one.
void WriteCurveRecord(CMemDataObject& record, const char* contentName, double value)
{
    // The ASSERT macros return from the function on failure, so this helper has to return void.
    ASSERT_TRUE(record.WriteBool("isNull", false));
    ASSERT_TRUE(record.WriteString("type", Math::CConstantFunction::kClassId));
    const Math::CConstantFunction curve(value);
    // The curve writes its own entries into a separate object, which is then nested under the
    // given name beside isNull and type.
    CMemDataObject content;
    ASSERT_TRUE(curve.Serialize(content));
    ASSERT_TRUE(record.WriteObject(contentName, Serialization::CMemDataObjectWriter(content)));
}

TEST_F(InputObjectsSerializerTest, BrokenRecordsGiveTheDefaultAndGoodOnesAreRead)
{
    struct SCase
    {
        const char* label;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*fill)(CMemDataObject& record);
        double expected;
    };
    // The expected number tells where the curve came from: 0.125 from the record, 0.5 from the
    // default, 0.9 from what was held before the read.
    const SCase cases[] = {
        {"plain content name", [](CMemDataObject& r) { WriteCurveRecord(r, "content", 0.125); },
         0.125},
        {"unknown class",
         [](CMemDataObject& r)
         {
             ASSERT_TRUE(r.WriteBool("isNull", false));
             ASSERT_TRUE(r.WriteString("type", "{00000000-0000-0000-0000-000000000000}"));
         },
         0.5},
        {"no isNull", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteString("type", "x")); }, 0.5},
        {"no type", [](CMemDataObject& r) { ASSERT_TRUE(r.WriteBool("isNull", false)); }, 0.5},
        {"content missing",
         [](CMemDataObject& r)
         {
             // The class is known but its values are not there: the curve falls back to the
             // default 0.5 and the 0.9 is not kept.
             ASSERT_TRUE(r.WriteBool("isNull", false));
             ASSERT_TRUE(r.WriteString("type", Math::CConstantFunction::kClassId));
         },
         0.5},
        {"stored null keeps the value",
         [](CMemDataObject& r) { ASSERT_TRUE(r.WriteBool("isNull", true)); }, 0.9},
    };
    for (const SCase& item : cases)
    {
        Curves curves(infos, nullptr);
        curves.GetAt(0).SetValue(Math::CConstantFunction(0.9));
        CMemDataObject stream;
        // The count covers one record while the container has two curves, which leaves the second
        // one absent.
        ASSERT_TRUE(stream.WriteInt32("count", 1));
        CMemDataObject record;
        item.fill(record);
        ASSERT_TRUE(stream.WriteObject("obj0", Serialization::CMemDataObjectWriter(record)));
        // A broken record does not make the read fail; it shows only in the value.
        EXPECT_TRUE(CurvesDeSerializer(curves, nullptr).DeSerialize(stream)) << item.label;
        EXPECT_DOUBLE_EQ(item.expected, CurveAt(curves, 0)) << item.label;
        // Absent from a complete stream: the default.
        EXPECT_DOUBLE_EQ(0.5, CurveAt(curves, 1)) << item.label;
    }
}

// The held values 0.9 and 0.8 differ from the default 0.5, so a reset by the empty incremental
// stream would show. The empty complete stream that follows returns false for want of a count and
// still resets the first curve from 0.9 to 0.5.
TEST_F(InputObjectsSerializerTest, AnIncrementalStreamKeepsTheValuesItDoesNotHold)
{
    Curves curves(infos, nullptr);
    curves.GetAt(0).SetValue(Math::CConstantFunction(0.9));
    curves.GetAt(1).SetValue(Math::CConstantFunction(0.8));
    CIncrementalMemDataObject reference;
    CIncrementalMemDataObject stream(&reference, true, nullptr);
    EXPECT_TRUE(CurvesDeSerializer(curves, nullptr).DeSerialize(stream));
    EXPECT_DOUBLE_EQ(0.9, CurveAt(curves, 0));
    EXPECT_DOUBLE_EQ(0.8, CurveAt(curves, 1));

    CMemDataObject complete;
    EXPECT_FALSE(CurvesDeSerializer(curves, nullptr).DeSerialize(complete));
    EXPECT_DOUBLE_EQ(0.5, CurveAt(curves, 0));
}

} // namespace
} // namespace Mirren::Audio::Plugin
