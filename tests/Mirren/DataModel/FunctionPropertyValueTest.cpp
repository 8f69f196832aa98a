// Curves and surfaces as custom-property values: copies share one function and compare equal by
// identity, and a value stores itself with its function's type and reads back from the binary
// record and from XML, complete and incremental.
#include "Mirren/DataModel/GenericPropertyValueWrapper.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/BinaryFunctionsLibrary.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/TypeSerializer.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Mirren::DataModel::Objects::GenericPropertyValueWrapper;
using Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::Math::CConstantBinaryFunction;
using Mirren::Math::CConstantFunction;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::CXmlDataObject;
using Mirren::Serialization::IDeSerialize;
using Mirren::Serialization::IReadDataStream;
using Mirren::Serialization::ISerialize;
using Mirren::Serialization::IWriteDataStream;
namespace FunctionPropertyValueFunctionsLibrary = Mirren::Math::FunctionsLibrary;

using CurveValue = GenericPropertyValueWrapper<IFunction>;
using SurfaceValue = GenericPropertyValueWrapper<IBinaryFunction>;
using FunctionPropertyValueSquare =
    Mirren::Math::TFunction<&FunctionPropertyValueFunctionsLibrary::Square>;
using FunctionPropertyValueDifference =
    Mirren::Math::TBinaryFunction<&FunctionPropertyValueFunctionsLibrary::Difference>;

// Checks the values that hold a curve or a surface: how copies share a function, how a value
// answers for its interfaces, and how it is stored and read. For the round trips a value is
// written through CValueEntry into a binary record or an XML document, the stream is copied
// through its image or text, and a second value reads the copy. Records that a value would not
// write itself are built by hand with CRecordWriter, and CIncrementalReader makes a stream pass
// for an incremental one. Many tests keep a second sharer of the function, to see that a change to
// one value leaves the other alone.
constexpr char kValueEntry[] = "property";
// A class id that no class is registered under.
constexpr char kUnknownType[] = "{00000000-0000-0000-0000-000000000001}";

// Writes or reads one property value as the object entry kValueEntry of a stream.
class CValueEntry final : public ISerialize, public IDeSerialize
{
public:
    // Keeps only a reference, so the value must outlive the entry. One class serves both
    // directions, which is why even Write takes a value that is not const.
    explicit CValueEntry(IDynamicPropertyValue& value) : value(value) {}
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        return value.Serialize(stream);
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        return value.DeSerialize(stream);
    }

private:
    IDynamicPropertyValue& value;
};

[[nodiscard]] bool Write(IWriteDataStream& stream, IDynamicPropertyValue& value)
{
    const CValueEntry entry(value);
    return stream.WriteObject(kValueEntry, entry);
}

[[nodiscard]] bool Read(IReadDataStream& stream, IDynamicPropertyValue& value)
{
    CValueEntry entry(value);
    return stream.ReadObject(kValueEntry, entry);
}

// Writes one object through a function of the test.
class CRecordWriter final : public ISerialize
{
public:
    // Lets a test lay down the entries of an object one by one, including combinations that no
    // property value would write.
    explicit CRecordWriter(std::function<bool(IWriteDataStream&)> write) : write(std::move(write))
    {
    }
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override { return write(stream); }

private:
    std::function<bool(IWriteDataStream&)> write;
};

// Writes the entry of a property value whose "object" record writeRecord writes; a null
// writeRecord leaves the record out.
[[nodiscard]] bool WriteValueRecord(IWriteDataStream& stream,
                                    bool (*writeRecord)(IWriteDataStream& record))
{
    // Builds two levels, the entry of the value and the "object" record inside it. With a null
    // writeRecord the outer entry is still written, but empty, and that counts as success. The
    // parameter is a plain function pointer, so only lambdas without captures fit.
    return stream.WriteObject(kValueEntry, CRecordWriter(
                                               [writeRecord](IWriteDataStream& value) {
                                                   return writeRecord == nullptr ||
                                                          value.WriteObject(
                                                              "object", CRecordWriter(writeRecord));
                                               }));
}

// Reads a stream as an incremental one, at every depth: what an undo step hands to its values.
class CIncrementalReader final : public IReadDataStream
{
public:
    // Does not own the inner stream, which must outlive this reader.
    explicit CIncrementalReader(IReadDataStream& inner) : inner(inner) {}

    [[nodiscard]] bool IsIncremental() const override { return true; }
    // The one read that does more than forward. The inner stream would hand its own nested stream
    // to the object, and that one would not call itself incremental, so the object is wrapped and
    // meets a CIncrementalReader at the next level too.
    [[nodiscard]] bool ReadObject(const char* name, IDeSerialize& object) override
    {
        CNestedReader nested(object);
        return inner.ReadObject(name, nested);
    }
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, uint64_t& size) override
    {
        return inner.ReadBytes(name, data, size);
    }
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, int32_t& size) override
    {
        return inner.ReadBytes(name, data, size);
    }
    [[nodiscard]] bool ReadString(const char* name, char*& text) override
    {
        return inner.ReadString(name, text);
    }
    [[nodiscard]] bool ReadDouble(const char* name, double& value) override
    {
        return inner.ReadDouble(name, value);
    }
    [[nodiscard]] bool ReadFloat(const char* name, float& value) override
    {
        return inner.ReadFloat(name, value);
    }
    [[nodiscard]] bool ReadInt64(const char* name, int64_t& value) override
    {
        return inner.ReadInt64(name, value);
    }
    [[nodiscard]] bool ReadInt32(const char* name, int32_t& value) override
    {
        return inner.ReadInt32(name, value);
    }
    [[nodiscard]] bool ReadBool(const char* name, bool& value) override
    {
        return inner.ReadBool(name, value);
    }
    [[nodiscard]] bool ReadBytesInto(const char* name, void* buffer, uint64_t& size) override
    {
        return inner.ReadBytesInto(name, buffer, size);
    }
    [[nodiscard]] const Mirren::Containers::IConstNamedAttributes* GetAttributes() const override
    {
        return inner.GetAttributes();
    }

private:
    // Hands the nested stream on to the object as an incremental one as well.
    class CNestedReader final : public IDeSerialize
    {
    public:
        explicit CNestedReader(IDeSerialize& object) : object(object) {}
        [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
        {
            // Exists for this call only, so the object must not keep the stream it is given. Since
            // this is again a CIncrementalReader, deeper objects are wrapped in the same way.
            CIncrementalReader nested(stream);
            return object.DeSerialize(nested);
        }

    private:
        IDeSerialize& object;
    };

    IReadDataStream& inner;
};

// Asks the serializer for the name instead of spelling it out, since the name depends on the type
// id. A record without a "type" entry can thus still say which class its content belongs to.
std::string ContentEntryName(const char* typeId)
{
    Mirren::Core::CCharString name;
    Mirren::Serialization::CTypeSerializer::GetContentEntryName(typeId, name);
    return name.c_str();
}

// The binary image of a record, read back into a fresh record, as a network peer receives it.
[[nodiscard]] bool CopyThroughImage(const CMemDataObject& source, CMemDataObject& target)
{
    std::vector<unsigned char> image(source.GetBinaryImageSize());
    uint64_t written = 0;
    if (!source.WriteBinaryImage(image.data(), image.size(), written))
        return false;
    // Goes in as the number of bytes available and is compared afterwards: the read has to use up
    // exactly what was written, so bytes left over count as a failure.
    uint64_t size = written;
    return target.ReadBinaryImage(image.data(), size) && size == written;
}

// The XML text of a document, parsed into a fresh document, as a saved preset is loaded.
[[nodiscard]] bool CopyThroughText(const CXmlDataObject& source, CXmlDataObject& target)
{
    char* text = nullptr;
    source.ToText(text);
    // Takes over the text at once, so it is freed with delete[] whether the parse succeeds or not.
    const std::unique_ptr<char[]> owned(text);
    return target.Parse(owned.get());
}

// Equality is a matter of identity, not of results: two values are equal when they hold the same
// function object, or when both are empty and of the same class.
TEST(FunctionPropertyValueTest, CopiesShareTheFunctionAndCompareEqual)
{
    const CConstantFunction function(2.5);
    const CurveValue value(function);
    ASSERT_NE(value.GetFunction(), nullptr);
    // The value has taken a copy of its own, so it does not depend on the local function.
    EXPECT_NE(value.GetFunction(), &function);
    EXPECT_EQ(value.GetFunction()->Evaluate(0.0), 2.5);

    const std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
    const CurveValue copy(value);
    EXPECT_TRUE(clone->IsEqual(value));
    EXPECT_TRUE(value.IsEqual(*clone));
    EXPECT_TRUE(copy.IsEqual(value));
    EXPECT_EQ(copy.GetFunction(), value.GetFunction());

    // Made from the same function, but with a copy of its own; it would evaluate to 2.5 as well
    // and is still not equal.
    const CurveValue separate(function);
    EXPECT_FALSE(separate.IsEqual(value));
    EXPECT_FALSE(value.IsEqual(separate));

    EXPECT_TRUE(CurveValue().IsEqual(CurveValue()));
    EXPECT_FALSE(CurveValue().IsEqual(value));
    // A surface value is another class, even when both are empty.
    EXPECT_FALSE(SurfaceValue().IsEqual(CurveValue()));
}

TEST(FunctionPropertyValueTest, SettingInstallsANewFunctionAndLeavesSharersAlone)
{
    CurveValue value(CConstantFunction(1.0));
    const CurveValue sharer(value);
    // The value takes over the new function and gives up its share of the old one, which lives on
    // in sharer: at 3 the one gives 3 * 3 = 9, the other still 1.
    value.SetFunction(new FunctionPropertyValueSquare());
    EXPECT_EQ(value.GetFunction()->Evaluate(3.0), 9.0);
    EXPECT_EQ(sharer.GetFunction()->Evaluate(3.0), 1.0);
    EXPECT_FALSE(value.IsEqual(sharer));

    value.SetFunction(nullptr);
    EXPECT_EQ(value.GetFunction(), nullptr);
    EXPECT_EQ(sharer.GetFunction()->Evaluate(0.0), 1.0);

    CurveValue assigned;
    // Assignment shares the function just as copying does, so the two compare equal.
    assigned = sharer;
    EXPECT_TRUE(assigned.IsEqual(sharer));
}

// A value answers to two ids: that of its own class with itself, and that of its function
// interface with the function it holds.
TEST(FunctionPropertyValueTest, AnswersItselfAndItsFunctionById)
{
    SurfaceValue surface(CConstantBinaryFunction(4.0));
    const void* const asSurface = surface.GetInterface(IBinaryFunction::kInterfaceId);
    ASSERT_NE(asSurface, nullptr);
    // The void pointer has to be cast to the very interface that was asked for; only then may it
    // be compared with the function.
    EXPECT_EQ(static_cast<const IBinaryFunction*>(asSurface), surface.GetFunction());
    EXPECT_EQ(surface.GetInterface("{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}"),
              static_cast<const void*>(&surface));

    const struct
    {
        const char* id;
    } kNullCases[] = {
        {nullptr},
        {IFunction::kInterfaceId},
        {"{60E838D9-DCCA-411A-ACB4-8467D45379C0}"}, // the curve value's class
        {"{c3fe0cfa-7aac-413b-b803-a9b885b86ee1}"}, // ids match with their case
        {IDynamicPropertyValue::kInterfaceId},
    };
    for (const auto& c : kNullCases)
    {
        SCOPED_TRACE(c.id == nullptr ? "null" : c.id);
        EXPECT_EQ(surface.GetInterface(c.id), nullptr);
    }

    // With no function to hand out, the interface id gives null, while the type id belongs to the
    // class and stays available.
    const SurfaceValue empty;
    EXPECT_EQ(empty.GetInterface(IBinaryFunction::kInterfaceId), nullptr);
    EXPECT_STREQ(empty.GetTypeId(), "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}");
    EXPECT_STREQ(CurveValue().GetTypeId(), "{60E838D9-DCCA-411A-ACB4-8467D45379C0}");
    // The braces matter: with round ones this line would declare a function instead of a value.
    CurveValue curve{FunctionPropertyValueSquare()};
    EXPECT_EQ(static_cast<IFunction*>(curve.GetInterface(IFunction::kInterfaceId))->Evaluate(2.0),
              4.0);
}

TEST(FunctionPropertyValueTest, RoundTripsThroughTheBinaryRecord)
{
    const struct
    {
        const char* name;
        // A function pointer instead of an object, so each case makes a new function that the
        // value can take over; null stands for a value without one.
        IFunction* (*make)();
        double at;
    } kCases[] = {
        {"constant", [] { return static_cast<IFunction*>(new CConstantFunction(-3.5)); }, 10.0},
        {"library", [] { return static_cast<IFunction*>(new FunctionPropertyValueSquare()); }, 3.0},
        {"empty", [] { return static_cast<IFunction*>(nullptr); }, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CurveValue written;
        written.SetFunction(c.make());
        CMemDataObject record;
        ASSERT_TRUE(Write(record, written));
        CMemDataObject received;
        ASSERT_TRUE(CopyThroughImage(record, received));

        // Starts with a function that no case writes, so a read that changed nothing would be
        // noticed, above all in the empty case, where the old function has to go.
        CurveValue read(CConstantFunction(99.0));
        ASSERT_TRUE(Read(received, read));
        if (written.GetFunction() == nullptr)
        {
            EXPECT_EQ(read.GetFunction(), nullptr);
            continue;
        }
        ASSERT_NE(read.GetFunction(), nullptr);
        EXPECT_STREQ(read.GetFunction()->GetTypeId(), written.GetFunction()->GetTypeId());
        EXPECT_EQ(read.GetFunction()->Evaluate(c.at), written.GetFunction()->Evaluate(c.at));
        // Reading creates a function of its own, so the two values differ by identity although
        // type and result agree.
        EXPECT_FALSE(read.IsEqual(written));
    }
}

// Three values go into one document under different names, so each must be found again by its own
// entry.
TEST(FunctionPropertyValueTest, RoundTripsThroughXml)
{
    SurfaceValue written{FunctionPropertyValueDifference()};
    SurfaceValue constant(CConstantBinaryFunction(0.75));
    SurfaceValue empty;
    CXmlDataObject document("state");
    ASSERT_TRUE(Write(document, written));
    ASSERT_TRUE(document.WriteObject("constant", CValueEntry(constant)));
    ASSERT_TRUE(document.WriteObject("empty", CValueEntry(empty)));
    CXmlDataObject loaded("state");
    ASSERT_TRUE(CopyThroughText(document, loaded));

    SurfaceValue read;
    ASSERT_TRUE(Read(loaded, read));
    ASSERT_NE(read.GetFunction(), nullptr);
    EXPECT_STREQ(read.GetFunction()->GetTypeId(), written.GetFunction()->GetTypeId());
    // 5 - 2 = 3; a difference also shows that the order of the arguments is kept, as the reverse
    // would give -3.
    EXPECT_EQ(read.GetFunction()->Evaluate(5.0, 2.0), 3.0);

    SurfaceValue readConstant;
    CValueEntry constantEntry(readConstant);
    ASSERT_TRUE(loaded.ReadObject("constant", constantEntry));
    ASSERT_NE(readConstant.GetFunction(), nullptr);
    EXPECT_EQ(readConstant.GetFunction()->Evaluate(1.0, 1.0), 0.75);

    // Filled beforehand, so that reading the empty entry has something to remove.
    SurfaceValue readEmpty{FunctionPropertyValueDifference()};
    CValueEntry emptyEntry(readEmpty);
    ASSERT_TRUE(loaded.ReadObject("empty", emptyEntry));
    EXPECT_EQ(readEmpty.GetFunction(), nullptr);
}

TEST(FunctionPropertyValueTest, ReadingAnotherTypeReplacesTheFunctionOfThisValueOnly)
{
    CMemDataObject record;
    // Write needs an object it can refer to without const, which a plain temporary is not. The one
    // behind the pointer qualifies and lives until the end of the statement.
    ASSERT_TRUE(Write(record, *std::make_unique<CurveValue>(FunctionPropertyValueSquare())));

    CurveValue value(CConstantFunction(1.0));
    const CurveValue sharer(value);
    // The value held a constant and the record names another class, so a new function is put in
    // place; changing the shared one would also alter sharer.
    ASSERT_TRUE(Read(record, value));
    EXPECT_EQ(value.GetFunction()->Evaluate(3.0), 9.0);
    EXPECT_EQ(sharer.GetFunction()->Evaluate(3.0), 1.0);
    EXPECT_FALSE(value.IsEqual(sharer));
}

// In a complete stream, what is missing is not "unchanged": the read fails and the value ends up
// empty instead of keeping its old function. A sharer of that function is not affected.
TEST(FunctionPropertyValueTest, ACompleteStreamWithoutAReadableRecordEmptiesTheValue)
{
    const struct
    {
        const char* name;
        bool (*write)(IWriteDataStream& record);
    } kCases[] = {
        {"no record", nullptr},
        {"unregistered type",
         [](IWriteDataStream& record)
         {
             // Everything but the type is in order, so the failure comes from the class id alone.
             return record.WriteBool("isNull", false) && record.WriteString("type", kUnknownType) &&
                    record.WriteObject("content",
                                       CRecordWriter([](IWriteDataStream&) { return true; }));
         }},
        {"no isNull", [](IWriteDataStream& record)
         { return record.WriteString("type", CConstantFunction::kClassId); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject stream;
        ASSERT_TRUE(WriteValueRecord(stream, c.write));
        CurveValue value(CConstantFunction(1.0));
        const CurveValue sharer(value);
        EXPECT_FALSE(Read(stream, value));
        EXPECT_EQ(value.GetFunction(), nullptr);
        EXPECT_EQ(sharer.GetFunction()->Evaluate(0.0), 1.0);
    }
}

// An incremental record may carry just the content, under the name that belongs to the class. The
// value then updates a copy of its function and keeps the type, so the other sharer goes on with
// the old number.
TEST(FunctionPropertyValueTest, AnIncrementalRecordWithoutTypeUpdatesAPrivateCopy)
{
    CMemDataObject stream;
    ASSERT_TRUE(WriteValueRecord(
        stream,
        [](IWriteDataStream& record)
        {
            return record.WriteObject(ContentEntryName(CConstantFunction::kClassId).c_str(),
                                      CRecordWriter([](IWriteDataStream& content)
                                                    { return content.WriteDouble("value", 5.0); }));
        }));
    CIncrementalReader incremental(stream);

    CurveValue value(CConstantFunction(1.0));
    const CurveValue sharer(value);
    // Stays valid after the read, because sharer still holds this function. The address cannot be
    // used again meanwhile, so a different pointer really means a different object.
    const IFunction* const before = value.GetFunction();
    EXPECT_TRUE(Read(incremental, value));
    ASSERT_NE(value.GetFunction(), nullptr);
    EXPECT_NE(value.GetFunction(), before);
    EXPECT_STREQ(value.GetFunction()->GetTypeId(), CConstantFunction::kClassId);
    EXPECT_EQ(value.GetFunction()->Evaluate(0.0), 5.0);
    EXPECT_EQ(sharer.GetFunction()->Evaluate(0.0), 1.0);
}

TEST(FunctionPropertyValueTest, IncrementalStreamsKeepWhatTheyDoNotCarry)
{
    // Without the record at all the value is unchanged.
    CMemDataObject withoutRecord;
    // The entry of the value is there but has no "object" record inside.
    ASSERT_TRUE(WriteValueRecord(withoutRecord, nullptr));
    CIncrementalReader noRecord(withoutRecord);
    CurveValue kept(CConstantFunction(1.0));
    const CurveValue sharer(kept);
    EXPECT_TRUE(Read(noRecord, kept));
    // Equal by identity, so the value still holds the very same function and not a copy of it.
    EXPECT_TRUE(kept.IsEqual(sharer));

    // A record saying "no function" empties the value.
    CMemDataObject nullRecord;
    ASSERT_TRUE(WriteValueRecord(nullRecord, [](IWriteDataStream& record)
                                 { return record.WriteBool("isNull", true); }));
    CIncrementalReader isNull(nullRecord);
    // Goes on with the value kept by the previous step; it must hold a function here for the
    // emptying to show.
    EXPECT_TRUE(Read(isNull, kept));
    EXPECT_EQ(kept.GetFunction(), nullptr);

    // Without a function there is nothing to update in place.
    CMemDataObject contentOnly;
    ASSERT_TRUE(WriteValueRecord(
        contentOnly,
        [](IWriteDataStream& record)
        {
            return record.WriteObject("content",
                                      CRecordWriter([](IWriteDataStream& content)
                                                    { return content.WriteDouble("value", 5.0); }));
        }));
    CIncrementalReader update(contentOnly);
    CurveValue empty;
    // An update needs a function to start from. Without one the read fails, and none is made up
    // from the content.
    EXPECT_FALSE(Read(update, empty));
    EXPECT_EQ(empty.GetFunction(), nullptr);
}

// Each round takes two shares and drops them again, 4 * 1000 * 2 = 8000 in all, spread over the
// threads. A wrong count of the sharers would free the function too early, twice or not at all.
TEST(FunctionPropertyValueTest, SharersOnManyThreadsReleaseTheFunctionOnce)
{
    constexpr int kThreads = 4;
    constexpr int kCopiesPerThread = 1000;
    auto original = std::make_unique<SurfaceValue>(CConstantBinaryFunction(2.0));
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so the reference each thread holds to its
    // own element stays valid and no lock is needed.
    std::vector<double> sums(kThreads, 0.0);
    for (int t = 0; t < kThreads; ++t)
    {
        // Copied again into the lambda, so every thread owns a share that does not depend on this
        // loop variable.
        const SurfaceValue shared(*original);
        threads.emplace_back(
            [shared, &sum = sums[static_cast<size_t>(t)]]
            {
                for (int i = 0; i < kCopiesPerThread; ++i)
                {
                    const std::unique_ptr<IDynamicPropertyValue> clone(shared.Clone());
                    const SurfaceValue copy(shared);
                    sum += copy.GetFunction()->Evaluate(0.0, 0.0);
                }
            });
    }
    // Given up while the threads may still be running, so the last share is usually dropped on one
    // of them and not here.
    original.reset();
    // The sums may be read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    // Adding 2.0 a thousand times is exact in a double, so the sums can be compared for equality
    // with 2000.
    for (const double sum : sums)
        EXPECT_EQ(sum, 2.0 * kCopiesPerThread);
}

} // namespace
