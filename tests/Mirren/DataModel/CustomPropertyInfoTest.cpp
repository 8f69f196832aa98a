// Custom-property descriptions and the empty value: the default is the empty value unless
// another is set, held as a clone; the empty value writes and reads nothing.
#include "Mirren/DataModel/CustomPropertyInfo.h"

#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "CaptureProbes.h"
#include "DescriptionProbes.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::DataModel::Objects::CCustomPropertyInfo;
using Mirren::DataModel::Objects::CEmptyDynamicPropertyValue;
using Mirren::DataModel::Objects::IConstCustomPropertyInfo;
using Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CMetadataProbe;
using Mirren::DataModel::Testing::GetProbeContent;
using Mirren::DataModel::Testing::SProbeCounters;
using Mirren::Serialization::CMemDataObject;

// These tests check how a custom-property description stores its default value and how the empty
// value behaves when it stands in for one. A small number value plays the part of a foreign class:
// it is set as a default, and its number is then read back to show that clones carry the content
// and not just the type. Change events are counted alongside, so a setter or copy that notifies
// too often is caught. The id below must keep its mixed case, because the comparison is
// case-sensitive and the upper-case form is refused.
constexpr char kEmptyClassId[] = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

// A value of another class, holding one number.
class CNumberValue final : public virtual IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{00000000-0000-0000-0000-000000000001}";

    explicit CNumberValue(int number) : number(number) {}

    // Gives the object only for its own class id, and null for another one. The result is an
    // untyped pointer to CNumberValue, so a caller has to cast it back to exactly that class.
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return Mirren::Core::StringEquals(id, kClassId) ? this : nullptr;
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        return Mirren::Core::StringEquals(id, kClassId) ? this : nullptr;
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Reports success without writing the number, so this value cannot be used to test a round
    // trip through a stream.
    [[nodiscard]] bool Serialize(Mirren::Serialization::IWriteDataStream&) const override
    {
        return true;
    }
    [[nodiscard]] bool DeSerialize(Mirren::Serialization::IReadDataStream&) override
    {
        return true;
    }
    // The clone is a new object that the caller must delete.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override { return new CNumberValue(number); }
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        // The pointer form of the cast yields null for a value of another class, which makes the
        // two unequal instead of throwing.
        const auto* const value = dynamic_cast<const CNumberValue*>(&other);
        return value != nullptr && value->number == number;
    }
    [[nodiscard]] int GetNumber() const { return number; }

private:
    int number;
};

// Gives -1 for a value of another class, such as the empty default, so the tests use numbers that
// are not negative.
[[nodiscard]] int NumberOf(const IDynamicPropertyValue& value)
{
    const auto* const number = dynamic_cast<const CNumberValue*>(&value);
    return number == nullptr ? -1 : number->GetNumber();
}

TEST(CustomPropertyInfoTest, DefaultIsTheEmptyValue)
{
    const CCustomPropertyInfo info("Audio", "Sample");
    EXPECT_STREQ(info.GetDefault().GetTypeId(), kEmptyClassId);
    EXPECT_NE(dynamic_cast<const CEmptyDynamicPropertyValue*>(&info.GetDefault()), nullptr);
}

TEST(CustomPropertyInfoTest, SetDefaultStoresACloneAndNotifies)
{
    CCustomPropertyInfo info("Audio", nullptr);
    CEventCounter changes(info.GetChangedEvent());
    {
        // The value dies with this block, so the 5 read afterwards can only come from the
        // description's own clone.
        const CNumberValue value(5);
        info.SetDefault(value);
        EXPECT_NE(&info.GetDefault(), &value);
    }
    EXPECT_EQ(NumberOf(info.GetDefault()), 5);
    // The default is passed back to the setter that replaces it, so it has to be cloned before the
    // old one is released. This call notifies too, which makes the count 2.
    info.SetDefault(info.GetDefault());
    EXPECT_EQ(NumberOf(info.GetDefault()), 5);
    EXPECT_EQ(changes.GetCount(), 2);
}

TEST(CustomPropertyInfoTest, CopiesCloneTheDefaultAndTheMetadata)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 3);
    CCustomPropertyInfo source("Audio", "Sample", &metadata);
    source.SetDefault(CNumberValue(8));
    const CCustomPropertyInfo copy(source);
    // The cast selects the constructor that takes the interface; without it the plain copy
    // constructor would be chosen and this path would go untested.
    const CCustomPropertyInfo fromInterface(static_cast<const IConstCustomPropertyInfo&>(source));
    CCustomPropertyInfo target;
    CEventCounter changes(target.GetChangedEvent());
    target.CopyFrom(static_cast<const IConstCustomPropertyInfo&>(source));
    // Texts, metadata and default all change in this copy, but listeners are told once.
    EXPECT_EQ(changes.GetCount(), 1);
    // Three ways of copying go through the same checks, so they cannot drift apart unnoticed.
    const CCustomPropertyInfo* const copies[] = {&copy, &fromInterface, &target};
    for (const CCustomPropertyInfo* info : copies)
    {
        EXPECT_STREQ(info->GetName(), "Audio");
        EXPECT_EQ(GetProbeContent(info->GetMetadata()), 3);
        // Different addresses with the same number mean that each copy owns its default and does
        // not depend on the source's lifetime.
        EXPECT_NE(&info->GetDefault(), &source.GetDefault());
        EXPECT_EQ(NumberOf(info->GetDefault()), 8);
    }
    CCustomPropertyInfo assigned;
    assigned = source;
    EXPECT_EQ(NumberOf(assigned.GetDefault()), 8);
}

TEST(EmptyDynamicPropertyValueTest, AnswersOnlyItsOwnClassId)
{
    CEmptyDynamicPropertyValue value;
    const CEmptyDynamicPropertyValue& constValue = value;
    EXPECT_EQ(value.GetInterface(kEmptyClassId), &value);
    EXPECT_EQ(constValue.GetInterface(kEmptyClassId), &constValue);
    const struct
    {
        const char* label;
        const char* id;
    } kRefused[] = {
        {"null", nullptr},
        {"its interface id", IDynamicPropertyValue::kInterfaceId},
        {"its class id in upper case", "{161949FE-1A10-44E5-80F6-0B946CA65F5B}"},
        {"the dynamic object id", Mirren::Runtime::IDynamicObject::kInterfaceId},
    };
    // Each id is tried on both the const and the non-const overload, since they are separate
    // functions that could disagree.
    for (const auto& c : kRefused)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(value.GetInterface(c.id), nullptr);
        EXPECT_EQ(constValue.GetInterface(c.id), nullptr);
    }
}

TEST(EmptyDynamicPropertyValueTest, WritesAndReadsNothing)
{
    CEmptyDynamicPropertyValue value;
    CMemDataObject stream;
    EXPECT_TRUE(value.Serialize(stream));
    EXPECT_EQ(stream.GetEntryCount(), 0u);
    // The stream is still empty here, so reading succeeds only because the value asks for nothing.
    EXPECT_TRUE(value.DeSerialize(stream));
}

TEST(EmptyDynamicPropertyValueTest, ClonesAreEmptyAndEqualOnlyToEmptyValues)
{
    const CEmptyDynamicPropertyValue value;
    const std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
    EXPECT_STREQ(clone->GetTypeId(), kEmptyClassId);
    EXPECT_TRUE(value.IsEqual(*clone));
    EXPECT_TRUE(clone->IsEqual(value));
    // A number value of 0 is still not empty: equality depends on the class, not on whether the
    // content looks blank.
    EXPECT_FALSE(value.IsEqual(CNumberValue(0)));
}

} // namespace
