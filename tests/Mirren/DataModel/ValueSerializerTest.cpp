// Parameters and strings written into one entry and read back: round trips through the binary
// record and XML, and what a missing or unreadable entry does in complete and incremental streams.
#include "Mirren/DataModel/ModelValueSerializer.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "CaptureProbes.h"
#include "ValueSerializerProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureParam;
using Objects::CCaptureString;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;
using Serialization::CIncrementalMemDataObject;
using Serialization::CMemDataObject;
using Serialization::CReadDataStreamAttribute;
using Serialization::CWriteDataStreamAttribute;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;
using Serialization::Testing::CIncrementalView;
using Testing::Carrier;
using Testing::kEntry;

using ParamCapture = TICaptureObject<double, IConstParamInfo>;
using StringCapture = TICaptureObject<const char*, IConstStringInfo>;
using ConstParamCapture = TIConstCaptureObject<double, IConstParamInfo>;
using ConstStringCapture = TIConstCaptureObject<const char*, IConstStringInfo>;

// Differs from every current value the tests use and lies inside the range of MakeParam, so a
// reset to the default cannot be confused with a kept or a limited value. Like the other numbers
// here it is an exact binary fraction, which lets the tests compare with EXPECT_EQ.
constexpr double kParamDefault = 0.25;
constexpr char kStringDefault[] = "default text";

// A parameter from -10 to 10 whose default is kParamDefault, set to value.
std::unique_ptr<CCaptureParam> MakeParam(double value)
{
    // The range is in place before the default and the value are assigned. Callers pass values
    // inside -10 to 10, so the starting value does not depend on limiting.
    auto param = std::make_unique<CCaptureParam>();
    param->GetWritableInfo().SetMin(-10.0);
    param->GetWritableInfo().SetMax(10.0);
    param->GetWritableInfo().SetDefault(kParamDefault);
    param->SetValue(value);
    return param;
}

// The text may be null, as NullStringRoundTripsThroughTheRecord passes it.
std::unique_ptr<CCaptureString> MakeString(const char* text)
{
    auto string = std::make_unique<CCaptureString>();
    string->GetWritableInfo().SetDefault(kStringDefault);
    string->SetValue(text);
    return string;
}

TEST(ValueSerializerTest, ParameterAndStringRoundTripThroughEveryCarrier)
{
    for (const Carrier carrier : {Carrier::BinaryRecord, Carrier::Xml})
    {
        SCOPED_TRACE(Testing::GetCarrierName(carrier));
        // The text mixes a two-byte UTF-8 character with characters that XML has to escape, so a
        // carrier that mishandles either one changes the result.
        const auto sourceParam = MakeParam(-3.125);
        const auto sourceString = MakeString("Lead vocal \xC3\xA9 <&>");
        // Transport runs the lambda before it returns, so capturing the two sources by reference
        // is enough. The returned stream holds only what was re-read from the carrier.
        const std::unique_ptr<IReadDataStream> stream = Testing::Transport(
            carrier,
            [&](IWriteDataStream& written)
            {
                const ModelValueSerializer<ConstParamCapture> paramWriter(sourceParam.get());
                const ModelValueSerializer<ConstStringCapture> stringWriter(sourceString.get());
                CWriteDataStreamAttribute paramEntry(&written, "gain");
                CWriteDataStreamAttribute stringEntry(&written, "name");
                EXPECT_TRUE(paramWriter.Serialize(paramEntry));
                EXPECT_TRUE(stringWriter.Serialize(stringEntry));
            });

        // The targets start with other contents than the sources, so a read that reports success
        // without setting anything still fails the value checks.
        const auto param = MakeParam(7.0);
        const auto string = MakeString("old");
        ModelValueDeSerializer<ParamCapture> paramReader(param.get());
        ModelValueDeSerializer<StringCapture> stringReader(string.get());
        // Both values share one stream and are told apart only by entry name, so these names must
        // match the ones used for writing.
        CReadDataStreamAttribute paramEntry(stream.get(), "gain");
        CReadDataStreamAttribute stringEntry(stream.get(), "name");
        EXPECT_TRUE(paramReader.DeSerialize(paramEntry));
        EXPECT_TRUE(stringReader.DeSerialize(stringEntry));
        EXPECT_EQ(param->GetValue(), -3.125);
        EXPECT_STREQ(string->GetValue(), "Lead vocal \xC3\xA9 <&>");
    }
}

// The three ways a stream can lack the value: a complete record, the incremental view of a
// record, and an incremental undo snapshot.
enum class MissingIn
{
    CompleteRecord,
    IncrementalView,
    IncrementalSnapshot
};

struct SMissingCase
{
    const char* name;
    MissingIn stream;
    // A text stored where a double is read (and a double where a text is read), or no entry.
    bool hasWrongType;
    bool expectedResult;
    // True when the value must equal the default after the read, false when it must still be the
    // current one.
    bool expectedDefault;
};

// A complete record reports failure and falls back to the default, while an incremental stream
// reports success and leaves the value alone. The snapshot has no wrong-type row because
// WithMissingValue never puts the record into the snapshot, so the flag would change nothing
// there.
constexpr SMissingCase kMissingCases[] = {
    {"complete record, no entry", MissingIn::CompleteRecord, false, false, true},
    {"complete record, wrong type", MissingIn::CompleteRecord, true, false, true},
    {"incremental view, no entry", MissingIn::IncrementalView, false, true, false},
    {"incremental view, wrong type", MissingIn::IncrementalView, true, true, false},
    {"incremental snapshot, no entry", MissingIn::IncrementalSnapshot, false, true, false},
};

// Runs read with a holder over the entry of a stream built for the case.
void WithMissingValue(const SMissingCase& c, bool readsText,
                      const std::function<void(Serialization::IReadDataHolder&)>& read)
{
    // The streams and the holder live only for this call, so read has to finish its work inside it
    // and must not keep the holder.
    CMemDataObject record;
    if (c.hasWrongType)
    {
        // The stored text spells a number on purpose: if it were converted, the parameter would
        // become 1.5, which is neither the current 4.0 nor the default 0.25. ASSERT_TRUE needs a
        // function returning void, and a failure leaves this helper before read runs.
        if (readsText)
            ASSERT_TRUE(record.WriteDouble(kEntry, 1.5));
        else
            ASSERT_TRUE(record.WriteString(kEntry, "1.5"));
    }
    if (c.stream == MissingIn::CompleteRecord)
    {
        CReadDataStreamAttribute holder(&record, kEntry);
        read(holder);
        return;
    }
    if (c.stream == MissingIn::IncrementalView)
    {
        // The view lies over the same record as the complete case, so both cases differ only in
        // the kind of stream the reader meets.
        CIncrementalView view(record);
        CReadDataStreamAttribute holder(&view, kEntry);
        read(holder);
        return;
    }
    // Nothing is written into the snapshot, so the entry is absent from it.
    CIncrementalMemDataObject snapshot(nullptr, true, nullptr);
    CReadDataStreamAttribute holder(&snapshot, kEntry);
    read(holder);
}

TEST(ValueSerializerTest, MissingParameterKeepsItsValueOnlyInIncrementalStreams)
{
    for (const SMissingCase& c : kMissingCases)
    {
        SCOPED_TRACE(c.name);
        const auto param = MakeParam(4.0);
        ModelValueDeSerializer<ParamCapture> reader(param.get());
        // With readsText false, the wrong-type cases store a text where the parameter reader
        // expects a double.
        WithMissingValue(c, false,
                         [&](Serialization::IReadDataHolder& holder)
                         { EXPECT_EQ(reader.DeSerialize(holder), c.expectedResult); });
        EXPECT_EQ(param->GetValue(), c.expectedDefault ? kParamDefault : 4.0);
    }
}

TEST(ValueSerializerTest, MissingStringKeepsItsValueOnlyInIncrementalStreams)
{
    for (const SMissingCase& c : kMissingCases)
    {
        SCOPED_TRACE(c.name);
        const auto string = MakeString("current");
        ModelValueDeSerializer<StringCapture> reader(string.get());
        // With readsText true, the wrong-type cases store a double where the string reader expects
        // a text.
        WithMissingValue(c, true,
                         [&](Serialization::IReadDataHolder& holder)
                         { EXPECT_EQ(reader.DeSerialize(holder), c.expectedResult); });
        EXPECT_STREQ(string->GetValue(), c.expectedDefault ? kStringDefault : "current");
    }
}

TEST(ValueSerializerTest, ReadParameterIsSetThroughTheCaptureAndLimitedToItsRange)
{
    CMemDataObject record;
    // The number goes straight into the record, past any capture, because a parameter with this
    // range would not hold 25.
    ASSERT_TRUE(record.WriteDouble(kEntry, 25.0));
    const auto param = MakeParam(1.0);
    // Created after MakeParam has set 1.0, so the counter sees only the read. The read must set
    // the value once: 25 is limited to 10 and reported as a single change, not as one for 25 and
    // another for 10.
    const Testing::CEventCounter changes(param->GetValueChangedEvent());
    ModelValueDeSerializer<ParamCapture> reader(param.get());
    CReadDataStreamAttribute holder(&record, kEntry);
    EXPECT_TRUE(reader.DeSerialize(holder));
    EXPECT_EQ(param->GetValue(), 10.0);
    EXPECT_EQ(changes.GetCount(), 1);
}

TEST(ValueSerializerTest, NullStringRoundTripsThroughTheRecord)
{
    const auto source = MakeString(nullptr);
    CMemDataObject record;
    const ModelValueSerializer<ConstStringCapture> writer(source.get());
    CWriteDataStreamAttribute out(&record, kEntry);
    ASSERT_TRUE(writer.Serialize(out));
    const auto string = MakeString("before");
    ModelValueDeSerializer<StringCapture> reader(string.get());
    CReadDataStreamAttribute in(&record, kEntry);
    EXPECT_TRUE(reader.DeSerialize(in));
    // Compares with what the source itself returns, so the test does not fix how a null text is
    // held. EXPECT_STREQ accepts two null pointers as equal but tells null from an empty text.
    EXPECT_STREQ(string->GetValue(), source->GetValue());
}

} // namespace
} // namespace Mirren::DataModel
