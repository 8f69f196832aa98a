// Reading typed-value records into values whose class comes from the record: reuse of the
// caller's object, creation through the object factory, the listener of created objects, the
// fallback content entry, and who deletes what.
#include "Mirren/Serialization/RuntimeDeSerializer.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

// Objects of the test classes alive at this moment: every test ends with as many as it owns.
int liveValues = 0;

// Deriving from ITypeSerializable lets a pointer to this interface convert to the serializable
// base implicitly, unlike the IPlainValue case further down.
class ITestValue : public virtual ITypeSerializable
{
public:
    static constexpr const char* kInterfaceId = "{8C18478D-3E2A-4818-B81F-7080DC71224A}";

    [[nodiscard]] virtual int32_t GetValue() const = 0;
    virtual ~ITestValue() {}
};

// These are named arrays because a string literal cannot be a template argument. The two ids are
// all that sets the square and round classes apart, so a test can change the class while the
// content format stays the same.
constexpr char kSquareClassId[] = "{0E311B51-95FF-4B35-95FF-1D155F7CFC95}";
constexpr char kRoundClassId[] = "{0A50A8DB-D512-4668-9E3E-7FE3C4D09067}";
// No registration below uses this id, which is what the "unknown class" case depends on.
constexpr char kRuntimeDeSerializerUnregisteredClassId[] = "{E06EA2C2-1D90-4094-BF30-9550B0DBB8BD}";

// One Int32 entry "value"; reading fails without it.
template<const char* kId>
class TTestValue : public virtual ITestValue
{
public:
    static constexpr const char* kClassId = kId;

    // An object made without arguments holds 0 until it reads its content. The slot test uses that
    // to tell that the listener was called before the read.
    TTestValue() { ++liveValues; }
    explicit TTestValue(int32_t value) : value(value) { ++liveValues; }
    // A compiler-generated copy constructor would not raise liveValues while the destructor would
    // still lower it, so copying is ruled out to keep the count exact.
    TTestValue(const TTestValue&) = delete;
    TTestValue& operator=(const TTestValue&) = delete;
    ~TTestValue() override { --liveValues; }

    [[nodiscard]] int32_t GetValue() const override { return value; }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("value", value);
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        return stream.ReadInt32("value", value);
    }

private:
    int32_t value = 0;
};

using CSquareValue = TTestValue<kSquareClassId>;
using CRoundValue = TTestValue<kRoundClassId>;

// An interface that is not itself serializable: its classes implement ITypeSerializable beside it.
class IPlainValue
{
public:
    static constexpr const char* kInterfaceId = "{34A41D8A-1541-4CA4-BDA5-7C81325E62F7}";

    [[nodiscard]] virtual int32_t GetValue() const = 0;
    // The tests delete a CPlainValue through a pointer to this interface, which needs the virtual
    // destructor.
    virtual ~IPlainValue() {}
};

constexpr char kPlainClassId[] = "{82900114-3D35-40AA-B29F-A815B0672767}";

// The two bases are unrelated, so getting from an IPlainValue pointer to the serializable side
// takes a cast resolved at run time. Objects of this class are not counted in liveValues.
class CPlainValue : public virtual IPlainValue, public virtual ITypeSerializable
{
public:
    static constexpr const char* kClassId = kPlainClassId;

    [[nodiscard]] int32_t GetValue() const override { return value; }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("value", value);
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        return stream.ReadInt32("value", value);
    }

    int32_t value = 0;
};

} // namespace
} // namespace Mirren::Serialization

// Each class is registered under the interface that the readers below use as their slot type.
// Names from the unnamed namespace can still be reached here through the enclosing namespace,
// within this translation unit.
MIRREN_REGISTER_CLASS(Mirren::Serialization::CSquareValue, Mirren::Serialization::ITestValue);
MIRREN_REGISTER_CLASS(Mirren::Serialization::CRoundValue, Mirren::Serialization::ITestValue);
MIRREN_REGISTER_CLASS(Mirren::Serialization::CPlainValue, Mirren::Serialization::IPlainValue);

namespace Mirren::Serialization
{
namespace
{

using Testing::CWriteFunction;

// Remembers each created object and the value it held when it was announced.
class CCreationRecorder : public Core::TIArgCommand<ITestValue*>
{
public:
    void Execute(ITestValue* value) override
    {
        // The pointers are not owned, and one may outlive its object: a created object that fails
        // to read is deleted after it was announced. Tests may count or compare the stored
        // pointers, but must not dereference them without knowing that the object is alive.
        created.push_back(value);
        // The value is copied now because the object reads its content after this call and changes
        // it.
        valuesWhenAnnounced.push_back(value->GetValue());
    }

    std::vector<ITestValue*> created;
    std::vector<int32_t> valuesWhenAnnounced;
};

// The returned function keeps the pointer, so the value must live until the function has run. A
// null pointer is allowed and gives a null record.
std::function<void(CMemDataObject&)> WriteRecordOf(const ITypeSerializable* value)
{
    return [value](CMemDataObject& record)
    { ASSERT_TRUE(CTypeSerializer(value).Serialize(record)); };
}

// A record of a value, then without the named entry.
std::function<void(CMemDataObject&)> WriteRecordWithout(const ITypeSerializable* value,
                                                        const char* removedEntry)
{
    return [value, removedEntry](CMemDataObject& record)
    {
        ASSERT_TRUE(CTypeSerializer(value).Serialize(record));
        // If the serializer stopped writing this entry, the case would silently turn into one
        // about an intact record, so its presence is checked before the removal.
        ASSERT_TRUE(record.HasEntry(removedEntry));
        record.RemoveEntry(removedEntry);
    };
}

// The nested object has the same single "value" entry that TTestValue reads, so it can stand as
// the content of either class.
bool WriteValueObject(IWriteDataStream& stream, const char* name, int32_t value)
{
    return stream.WriteObject(name, CWriteFunction([value](IWriteDataStream& content)
                                                   { return content.WriteInt32("value", value); }));
}

// "isNull" false and "type", then whatever more the caller writes.
std::function<void(CMemDataObject&)>
WriteTypedRecord(const char* typeId, std::function<bool(IWriteDataStream&)> content)
{
    // The content function is copied, but only the pointer of the type id is kept, so callers pass
    // ids with static storage.
    return [typeId, content](CMemDataObject& record)
    {
        ASSERT_TRUE(record.WriteBool("isNull", false));
        ASSERT_TRUE(record.WriteString("type", typeId));
        ASSERT_TRUE(content(record));
    };
}

// The name is derived from the type id, so it is asked of the serializer and not spelled out. A
// class thus has its own content entry, apart from the general "content" one.
Core::CCharString GetContentName(const char* typeId)
{
    Core::CCharString name;
    CTypeSerializer::GetContentEntryName(typeId, name);
    return name;
}

// Previous means the caller's own object is still in the slot, and Created means the reader put a
// new one there.
enum class ESlotAfter
{
    Null,
    Previous,
    Created
};

TEST(RuntimeDeSerializerTest, ReadsRecordsIntoTheSlot)
{
    const CSquareValue square7(7);
    const CRoundValue round5(5);
    // A lambda in the table below captures this name by reference, so it must be declared before
    // the table and outlive it.
    const Core::CCharString roundContent = GetContentName(kRoundClassId);
    // A record written with this holds just "isNull" and "type", so the class is known but its
    // value is missing.
    const auto noContent = [](IWriteDataStream&) { return true; };
    const struct
    {
        const char* label;
        std::function<void(CMemDataObject&)> write;
        bool isIncremental;
        bool startsWithSquare1;
        // The result alone does not tell the state of the slot. An unknown class and a failed read
        // into a reused object both give false, yet the first leaves the slot null and the second
        // leaves the previous object there with its value 1.
        bool result;
        ESlotAfter slotAfter;
        // Read only when the slot is not null at the end, so the rows ending in Null give nullptr
        // here and 0 as the value.
        const char* classAfter;
        int32_t valueAfter;
        int announced;
    } kCases[] = {
        {"null record", WriteRecordOf(nullptr), false, true, true, ESlotAfter::Null, nullptr, 0, 0},
        {"null record, incremental", WriteRecordOf(nullptr), true, true, true, ESlotAfter::Null,
         nullptr, 0, 0},
        {"no isNull, complete", WriteRecordWithout(&square7, "isNull"), false, true, false,
         ESlotAfter::Previous, kSquareClassId, 1, 0},
        {"no isNull, incremental", WriteRecordWithout(&square7, "isNull"), true, true, true,
         ESlotAfter::Previous, kSquareClassId, 7, 0},
        {"same class reuses the object", WriteRecordOf(&square7), false, true, true,
         ESlotAfter::Previous, kSquareClassId, 7, 0},
        {"other class creates an object", WriteRecordOf(&round5), false, true, true,
         ESlotAfter::Created, kRoundClassId, 5, 1},
        {"empty slot creates an object", WriteRecordOf(&square7), false, false, true,
         ESlotAfter::Created, kSquareClassId, 7, 1},
        {"unknown class", WriteTypedRecord(kRuntimeDeSerializerUnregisteredClassId, noContent),
         false, true, false, ESlotAfter::Null, nullptr, 0, 0},
        {"created object fails to read", WriteTypedRecord(kRoundClassId, noContent), false, true,
         false, ESlotAfter::Null, nullptr, 0, 1},
        {"reused object fails to read", WriteTypedRecord(kSquareClassId, noContent), false, true,
         false, ESlotAfter::Previous, kSquareClassId, 1, 0},
        {"fallback content entry",
         WriteTypedRecord(kRoundClassId,
                          [](IWriteDataStream& s) { return WriteValueObject(s, "content", 9); }),
         false, true, true, ESlotAfter::Created, kRoundClassId, 9, 1},
        {"named content entry first",
         WriteTypedRecord(kRoundClassId,
                          [&roundContent](IWriteDataStream& s) {
                              // Both entries are present with different values, so the expected 4
                              // shows that the named entry wins over the 9 in the fallback.
                              return WriteValueObject(s, roundContent.c_str(), 4) &&
                                     WriteValueObject(s, "content", 9);
                          }),
         false, true, true, ESlotAfter::Created, kRoundClassId, 4, 1},
        {"no type, incremental: read in place", WriteRecordWithout(&square7, "type"), true, true,
         true, ESlotAfter::Previous, kSquareClassId, 7, 0},
        {"no type, incremental, empty slot", WriteRecordWithout(&square7, "type"), true, false,
         false, ESlotAfter::Null, nullptr, 0, 0},
        {"no type, complete", WriteRecordWithout(&square7, "type"), false, true, false,
         ESlotAfter::Previous, kSquareClassId, 1, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // Taken after square7 and round5 exist and before the previous object does. When a created
        // object fails to read, the count rises by one for the previous object, then by one for
        // the new object, and falls again when that is deleted, ending at liveBefore + 1.
        const int liveBefore = liveValues;
        CMemDataObject record;
        c.write(record);
        // Ownership stays here and not in the slot, because the reader may overwrite the slot
        // without deleting what it pointed to.
        std::unique_ptr<ITestValue> previous(c.startsWithSquare1 ? new CSquareValue(1) : nullptr);
        ITestValue* slot = previous.get();
        CCreationRecorder listener;
        TRuntimeDeSerializer<ITestValue> reader(&slot, &listener);
        Testing::CIncrementalView incremental(record);
        // The two streams are sibling classes with no conversion between them, so both arms are
        // cast to the shared base to give the conditional one type.
        IReadDataStream& stream = c.isIncremental ? static_cast<IReadDataStream&>(incremental)
                                                  : static_cast<IReadDataStream&>(record);

        EXPECT_EQ(reader.DeSerialize(stream), c.result);

        // This must stop the test on a mismatch, because the Created case below calls back() on
        // the list, which is undefined when it is empty.
        ASSERT_EQ(listener.created.size(), static_cast<size_t>(c.announced));
        // Objects are announced before they read their content.
        for (const int32_t value : listener.valuesWhenAnnounced)
            EXPECT_EQ(value, 0);
        // Created and kept by the caller from here on.
        std::unique_ptr<ITestValue> created(c.slotAfter == ESlotAfter::Created ? slot : nullptr);
        switch (c.slotAfter)
        {
        case ESlotAfter::Null:
            EXPECT_EQ(slot, nullptr);
            break;
        case ESlotAfter::Previous:
            EXPECT_EQ(slot, previous.get());
            break;
        case ESlotAfter::Created:
            ASSERT_NE(slot, nullptr);
            EXPECT_NE(slot, previous.get());
            EXPECT_EQ(slot, listener.created.back());
            break;
        }
        if (slot != nullptr)
        {
            EXPECT_STREQ(slot->GetTypeId(), c.classAfter);
            EXPECT_EQ(slot->GetValue(), c.valueAfter);
        }
        // The previous object is never deleted by the reader; a new one that failed is.
        EXPECT_EQ(liveValues, liveBefore + (previous ? 1 : 0) + (created ? 1 : 0));
    }
}

TEST(RuntimeDeSerializerTest, WithoutSlotEveryReadFails)
{
    const CSquareValue square(7);
    CMemDataObject record;
    // The record is complete and its class registered, so the missing slot is the one reason left
    // for the read to fail. The empty listener then shows that no object was announced on the way.
    ASSERT_TRUE(CTypeSerializer(&square).Serialize(record));
    const int liveBefore = liveValues;
    CCreationRecorder listener;
    TRuntimeDeSerializer<ITestValue> reader(nullptr, &listener);
    EXPECT_FALSE(reader.DeSerialize(record));
    EXPECT_TRUE(listener.created.empty());
    EXPECT_EQ(liveValues, liveBefore);
}

TEST(RuntimeDeSerializerTest, WritesAndReadsThroughNestedRecords)
{
    const CRoundValue round(12);
    CMemDataObject state;
    // The typed record goes in as a nested object, so the reader is later handed the nested stream
    // by ReadObject and is not called directly.
    ASSERT_TRUE(state.WriteObject("curve", CTypeSerializer(&round)));

    ITestValue* slot = nullptr;
    // The listener may be left out.
    TRuntimeDeSerializer<ITestValue> reader(&slot);
    ASSERT_TRUE(state.ReadObject("curve", reader));
    // Ownership is taken before the next assertions, so the created object is freed even when one
    // of them ends the test.
    const std::unique_ptr<ITestValue> owned(slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->GetTypeId(), kRoundClassId);
    EXPECT_EQ(slot->GetValue(), 12);
}

TEST(RuntimeDeSerializerTest, ReachesTheRecordFaceOfANonSerializableInterface)
{
    CPlainValue written;
    written.value = 21;
    CMemDataObject record;
    ASSERT_TRUE(CTypeSerializer(&written).Serialize(record));

    IPlainValue* slot = nullptr;
    // The reader keeps the address of the slot, not its content, so the second read below finds
    // the object that the first one created.
    TRuntimeDeSerializer<IPlainValue> reader(&slot);
    ASSERT_TRUE(reader.DeSerialize(record));
    const std::unique_ptr<IPlainValue> created(slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetValue(), 21);

    // The same class again: the object is reused.
    written.value = 22;
    // The record still holds the entries of the first write. They have to be replaced, since a
    // leftover 21 would fail the last check.
    ASSERT_TRUE(CTypeSerializer(&written).Serialize(record));
    ASSERT_TRUE(reader.DeSerialize(record));
    // An unchanged slot also means that the owner above still holds the live object.
    EXPECT_EQ(slot, created.get());
    EXPECT_EQ(slot->GetValue(), 22);
}

} // namespace
} // namespace Mirren::Serialization
