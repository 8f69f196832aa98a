// Curves, surfaces and custom properties written as typed-value records and read back: round
// trips, the choice between reusing the current value and creating the stored class, and what a
// missing, null or unreadable record does in complete and incremental streams.
#include "Mirren/DataModel/ModelTypedValueSerializer.h"

#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/CustomPropertyDeSerializer.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeRecordEntries.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include "ValueSerializerProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureCurve;
using Objects::CCaptureCustomProperty;
using Objects::CCaptureParam;
using Objects::CCaptureSurface;
using Objects::IConstCurveInfo;
using Objects::IConstCustomPropertyInfo;
using Objects::IConstParamInfo;
using Objects::IConstSurfaceInfo;
using Objects::IDynamicPropertyValue;
using Serialization::CMemDataObject;
using Serialization::CReadDataStreamAttribute;
using Serialization::CWriteDataStreamAttribute;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;
using Serialization::Testing::CIncrementalView;
using Serialization::Testing::CWriteFunction;
using Testing::Carrier;
using Testing::CPairValue;
using Testing::kEntry;
using Testing::SPair;

using CurveCapture = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
using SurfaceCapture = TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using PropertyCapture = TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using ConstCurveCapture = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using ConstSurfaceCapture = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using ConstPropertyCapture =
    TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;

// The default, the current pair and the stored 7 and 9 share no number, so a result shows where
// each half came from: {7, 2} is a stored a beside the current b. GetPair's {-1, -1} for a foreign
// class stays distinct too.
constexpr SPair kDefaultPair{5, 5};
constexpr SPair kCurrentPair{1, 2};

// A property whose description's default is kDefaultPair, holding value.
std::unique_ptr<CCaptureCustomProperty> MakeProperty(const IDynamicPropertyValue& value)
{
    // Callers pass temporaries and the default is one as well, so the property cannot rely on
    // these objects after the call. They use the two-number constructor, which raises
    // CPairValue::alive but not CPairValue::created.
    auto property = std::make_unique<CCaptureCustomProperty>();
    property->GetWritableInfo().SetDefault(CPairValue(kDefaultPair.a, kDefaultPair.b));
    property->SetValue(value);
    return property;
}

// Metadata marking a value as a reference (is_reference = 1).
Testing::CNamedCreators MakeReferenceMetadata()
{
    Testing::CNamedCreators metadata;
    metadata.Add(
        kMetadataIsReference,
        [](const char* interfaceId) -> void*
        {
            using ConstParam = TIConstCaptureObject<double, IConstParamInfo>;
            // The creator returns an untyped pointer, so it answers only for the one interface it
            // can deliver and gives null for any other id.
            if (!Core::StringEquals(interfaceId, Runtime::TTypeIds<ConstParam>::GetInterfaceId()))
                return nullptr;
            auto* const mark = new CCaptureParam();
            // The maximum is set first, so that 1.0 lies inside the range when it is assigned.
            mark->GetWritableInfo().SetMax(1.0);
            mark->SetValue(1.0);
            // The cast to the requested interface must come before the conversion to void*. The
            // receiver turns the pointer back into that interface, and a base may sit at another
            // address than the whole object.
            return static_cast<ConstParam*>(mark);
        });
    return metadata;
}

TEST(ValueSerializerTypedTest, EveryTypedKindRoundTripsThroughEveryCarrier)
{
    // Reading the property creates its object by class id, so the class must stay registered while
    // the loop runs.
    const Testing::CPairValueRegistration registration;
    for (const Carrier carrier : {Carrier::BinaryRecord, Carrier::Xml})
    {
        SCOPED_TRACE(Testing::GetCarrierName(carrier));
        CCaptureCurve sourceCurve(new Math::CConstantFunction(2.5), true);
        CCaptureSurface sourceSurface(new Math::CConstantBinaryFunction(-1.5), true);
        const auto sourceProperty = MakeProperty(CPairValue(3, 4));
        const std::unique_ptr<IReadDataStream> stream = Testing::Transport(
            carrier,
            [&](IWriteDataStream& written)
            {
                CWriteDataStreamAttribute curveEntry(&written, "curve");
                CWriteDataStreamAttribute surfaceEntry(&written, "surface");
                CWriteDataStreamAttribute propertyEntry(&written, "property");
                // The writers work on const captures, while the readers below need the writable
                // capture types.
                EXPECT_TRUE(ModelTypedValueSerializer<ConstCurveCapture>(&sourceCurve)
                                .Serialize(curveEntry));
                EXPECT_TRUE(ModelTypedValueSerializer<ConstSurfaceCapture>(&sourceSurface)
                                .Serialize(surfaceEntry));
                EXPECT_TRUE(ModelTypedValueSerializer<ConstPropertyCapture>(sourceProperty.get())
                                .Serialize(propertyEntry));
            });

        CCaptureCurve curve;
        CCaptureSurface surface;
        const auto property = MakeProperty(CPairValue(kCurrentPair.a, kCurrentPair.b));
        ModelTypedValueDeSerializer<CurveCapture> curveReader(&curve);
        ModelTypedValueDeSerializer<SurfaceCapture> surfaceReader(&surface);
        // This reader gets no post-create callback;
        // PostCreateCallbackIsConnectedThenToldAboutEachCreatedValue covers that argument.
        CCustomPropertyDeSerializer propertyReader(property.get(), nullptr, nullptr);
        CReadDataStreamAttribute curveEntry(stream.get(), "curve");
        CReadDataStreamAttribute surfaceEntry(stream.get(), "surface");
        CReadDataStreamAttribute propertyEntry(stream.get(), "property");
        EXPECT_TRUE(curveReader.DeSerialize(curveEntry));
        EXPECT_TRUE(surfaceReader.DeSerialize(surfaceEntry));
        EXPECT_TRUE(propertyReader.DeSerialize(propertyEntry));
        // The functions are constant, so one sample at an arbitrary point is enough to recognise
        // them.
        EXPECT_EQ(curve.GetValue().Evaluate(123.0), 2.5);
        EXPECT_EQ(surface.GetValue().Evaluate(4.0, -8.0), -1.5);
        EXPECT_EQ(Testing::GetPair(property->GetValue()), (SPair{3, 4}));
    }
    // Everything made in the loop is gone by now, so a count other than zero means a pair was
    // leaked or destroyed twice.
    EXPECT_EQ(CPairValue::alive, 0);
}

// The entries of a stored property record; "a" and "b" are the content's, -1 leaves one out.
struct SRecord
{
    // The cases fill these fields by position and leave the rest at their defaults, so the order
    // of the fields matters: {} is a full record with {7, 9}, {true, true} a null one and {false}
    // none at all.
    bool hasRecord = true;
    bool isNull = false;
    const char* type = CPairValue::kClassId;
    int32_t a = 7;
    int32_t b = 9;
};

// Builds the record by hand instead of through the serializer, so that incomplete and unreadable
// records can be made too. The layout is an object under kEntry holding the null flag, then the
// type, then a nested content object.
void WriteRecord(CMemDataObject& stream, const SRecord& record)
{
    // Leaves the stream empty, which is what the "missing" cases read.
    if (!record.hasRecord)
        return;
    const CWriteFunction content(
        [record](IWriteDataStream& out)
        {
            bool isWritten = true;
            // The write stands before isWritten in each condition, so b is still written when a
            // has failed. A record that leaves both out counts as written.
            if (record.a >= 0)
                isWritten = out.WriteInt32("a", record.a) && isWritten;
            if (record.b >= 0)
                isWritten = out.WriteInt32("b", record.b) && isWritten;
            return isWritten;
        });
    // Captures content by reference, which holds because both functions live until WriteObject
    // below has returned.
    const CWriteFunction typed(
        [record, &content](IWriteDataStream& out)
        {
            if (!out.WriteBool(Serialization::kTypeRecordIsNullEntry, record.isNull))
                return false;
            // A null record ends after its flag and carries neither type nor content.
            if (record.isNull)
                return true;
            if (record.type != nullptr &&
                !out.WriteString(Serialization::kTypeRecordTypeEntry, record.type))
                return false;
            Core::CCharString contentName;
            // The content name is derived from the pair's class id even when the record has
            // another type or none. An unknown-class record thus differs from a good one only in
            // its type entry.
            Serialization::CTypeSerializer::GetContentEntryName(CPairValue::kClassId, contentName);
            return out.WriteObject(contentName.c_str(), content);
        });
    ASSERT_TRUE(stream.WriteObject(kEntry, typed));
}

struct SReadCase
{
    const char* name;
    SRecord record;
    // Chooses whether the same record is read directly or through the incremental view.
    bool isIncremental;
    bool isReference;
    bool expectedResult;
    SPair expectedValue;
    // How often the default constructor of CPairValue runs during the read. The object factory
    // uses that constructor, while clones go through the two-number one, so 0 means that the value
    // was copied or not made at all.
    int expectedCreated;
};

// Outcomes follow from the start value and CPairValue::DeSerialize. Storing only a = 7 gives {7,
// 2} on a copy of {1, 2} but {7, 0} on a new object, which starts at {0, 0}. In a complete stream
// the missing b makes the read fail, and the property goes to {5, 5}, after one creation or, for a
// reference, none. A null record counts as success in both kinds of stream, yet only the complete
// one resets the value.
const SReadCase kReadCases[] = {
    // A complete record naming the current class still gets a fresh object.
    {"complete, same class", {}, false, false, true, {7, 9}, 1},
    // An incremental record without type fills a copy of the current value.
    {"incremental, no type", {true, false, nullptr, 7, -1}, true, false, true, {7, 2}, 0},
    // With a type, an incremental record gets a fresh object, which keeps its own b.
    {"incremental, with type",
     {true, false, CPairValue::kClassId, 7, -1},
     true,
     false,
     true,
     {7, 0},
     1},
    {"complete, reference", {}, false, true, true, {7, 9}, 0},
    {"complete, reference, partial",
     {true, false, CPairValue::kClassId, 7, -1},
     false,
     true,
     false,
     kDefaultPair,
     0},
    {"complete, unreadable content",
     {true, false, CPairValue::kClassId, 7, -1},
     false,
     false,
     false,
     kDefaultPair,
     1},
    {"complete, no type", {true, false, nullptr, 7, 9}, false, false, false, kDefaultPair, 0},
    {"complete, null", {true, true}, false, false, true, kDefaultPair, 0},
    {"incremental, null", {true, true}, true, false, true, kCurrentPair, 0},
    {"complete, unknown class",
     {true, false, "{00000000-0000-0000-0000-000000000001}"},
     false,
     false,
     false,
     kDefaultPair,
     0},
    {"incremental, unknown class",
     {true, false, "{00000000-0000-0000-0000-000000000001}"},
     true,
     false,
     true,
     kCurrentPair,
     0},
    {"complete, missing", {false}, false, false, false, kDefaultPair, 0},
    {"incremental, missing", {false}, true, false, true, kCurrentPair, 0},
};

TEST(ValueSerializerTypedTest, ReadsIntoACopyOfTheCurrentValueOrIntoANewObject)
{
    const Testing::CPairValueRegistration registration;
    for (const SReadCase& c : kReadCases)
    {
        SCOPED_TRACE(c.name);
        // The counter is static and would otherwise carry over from the previous case.
        CPairValue::created = 0;
        {
            // The inner scope destroys the property, the reader and the streams before the count
            // of living pairs is checked.
            const auto property = MakeProperty(CPairValue(kCurrentPair.a, kCurrentPair.b));
            if (c.isReference)
            {
                // This metadata ends with the block, before the read starts, so the case relies on
                // the description keeping its own clone.
                const Testing::CNamedCreators metadata = MakeReferenceMetadata();
                property->GetWritableInfo().SetMetadata(&metadata);
            }
            CMemDataObject stream;
            WriteRecord(stream, c.record);
            CCustomPropertyDeSerializer reader(property.get(), nullptr, nullptr);
            CIncrementalView view(stream);
            // The cast gives both branches the common type IReadDataStream, so the reference binds
            // to the chosen object itself and not to a copy.
            IReadDataStream& source =
                c.isIncremental ? static_cast<IReadDataStream&>(view) : stream;
            CReadDataStreamAttribute holder(&source, kEntry);
            EXPECT_EQ(reader.DeSerialize(holder), c.expectedResult);
            EXPECT_EQ(Testing::GetPair(property->GetValue()), c.expectedValue);
            EXPECT_EQ(CPairValue::created, c.expectedCreated);
        }
        EXPECT_EQ(CPairValue::alive, 0) << "every copy and every created object is destroyed";
    }
}

TEST(ValueSerializerTypedTest, MissingCurveIsResetToTheDefaultOnlyInCompleteStreams)
{
    for (const bool isIncremental : {false, true})
    {
        SCOPED_TRACE(isIncremental ? "incremental" : "complete");
        CCaptureCurve curve(new Math::CConstantFunction(3.0), true);
        curve.GetWritableInfo().SetDefault(Math::CConstantFunction(-4.0));
        // Stays empty, so the entry is missing in both runs and only the kind of stream differs.
        CMemDataObject stream;
        CIncrementalView view(stream);
        CReadDataStreamAttribute holder(
            isIncremental ? static_cast<IReadDataStream*>(&view) : &stream, kEntry);
        ModelTypedValueDeSerializer<CurveCapture> reader(&curve);
        // The expected result equals the flag: an incremental stream accepts the gap and keeps
        // 3.0, a complete one reports failure and falls back to -4.0.
        EXPECT_EQ(reader.DeSerialize(holder), isIncremental);
        EXPECT_EQ(curve.GetValue().Evaluate(0.0), isIncremental ? 3.0 : -4.0);
    }
}

TEST(ValueSerializerTypedTest, PostCreateCallbackIsConnectedThenToldAboutEachCreatedValue)
{
    const Testing::CPairValueRegistration registration;
    const auto property = MakeProperty(CPairValue(kCurrentPair.a, kCurrentPair.b));
    // Shared with the callback, so its destruction can still be read from the log after the reader
    // has deleted it.
    auto log = std::make_shared<Testing::SCallbackLog>();
    {
        CCustomPropertyDeSerializer reader(property.get(), new Testing::CCallbackProbe(log),
                                           nullptr);
        CMemDataObject stream;
        // The default record names the registered class and is complete, which leads to one
        // created object and so to one execute call.
        WriteRecord(stream, SRecord{});
        CReadDataStreamAttribute holder(&stream, kEntry);
        EXPECT_TRUE(reader.DeSerialize(holder));
        // The comparison covers order and number of calls. A callback told about a null value
        // would have logged "execute null" instead.
        EXPECT_EQ(log->calls, (std::vector<std::string>{"connect", "execute"}));
        // Compares addresses: the callback must be given the property's own description, not a
        // copy of it.
        EXPECT_EQ(log->info, &property->GetInfo());
        EXPECT_EQ(log->destroyed, 0);
    }
    EXPECT_EQ(log->destroyed, 1) << "the reader owns its callback";
}

TEST(ValueSerializerTypedTest, ValueStillLoadingReachesThePropertyWhenItFinishes)
{
    const Testing::CPairValueRegistration registration;
    auto state = std::make_shared<Testing::SLoadingState>();
    {
        // The clones of this value share state, so a listener added to whichever copy the reader
        // works on is still visible to the test.
        const auto property =
            MakeProperty(Testing::CLoadingPairValue(kCurrentPair.a, kCurrentPair.b, state));
        CCustomPropertyDeSerializer reader(property.get(), nullptr, nullptr);
        CMemDataObject stream;
        // Without a type, the incremental record fills a copy of the current value, which is again
        // a loading value. A record with a type would create a plain CPairValue, which has no load
        // to wait for.
        WriteRecord(stream, SRecord{true, false, nullptr, 6, -1});
        CIncrementalView view(stream);
        CReadDataStreamAttribute holder(&view, kEntry);
        ASSERT_TRUE(reader.DeSerialize(holder));
        // The partly loaded value is already set: a = 6 comes from the record and b = 2 from the
        // current pair.
        EXPECT_EQ(Testing::GetPair(property->GetValue()), (SPair{6, 2}));
        EXPECT_EQ(state->liveRegistrations, 1);

        // Finish hands the listener a temporary, so the property has to take over {8, 8} during
        // this call.
        state->Finish(CPairValue(8, 8));
        EXPECT_EQ(Testing::GetPair(property->GetValue()), (SPair{8, 8}));
    }
    // Locals are destroyed in reverse order, so the reader goes before the property. Its
    // connection then lowers the count and clears the listener, and a later Finish would reach
    // nobody.
    EXPECT_EQ(state->liveRegistrations, 0) << "the reader's watch ends with it";
    EXPECT_EQ(CPairValue::alive, 0);
}

} // namespace
} // namespace Mirren::DataModel
