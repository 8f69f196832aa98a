// "dsp.state": the core's running state copied into the property's value on read and loaded
// back on set, the value's stored form, and the value created by class id.
#include "Mirren/Audio/Plugin/DSPStateProperty.h"
#include "Mirren/Audio/Plugin/DSPStatePropertyValue.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/CriticalSection.h"
#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CTestCoreFilter;

// A running phase as the core's state object.
class CPhaseState final : public Serialization::ISerializable
{
public:
    // Tests write this directly to stand for processing that moves the state on between a read and
    // a set.
    double phase = 0.0;

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // Writing and reading must use the same key, or a stored phase would not be found again.
        return stream.WriteDouble("phase", phase);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return stream.ReadDouble("phase", phase);
    }
};

class CPhaseCore final : public CTestCoreFilter
{
public:
    CPhaseState state;

    // Points into the core itself, so the state is valid only as long as the core and must not be
    // deleted by the caller.
    [[nodiscard]] Serialization::ISerializable* GetInternalState() override { return &state; }
};

// Serializes the value into a plain record and reads its "data" entry back, so tests can compare
// the stored text instead of the value's internals.
std::string StoredText(const CDSPStatePropertyValue& value)
{
    Serialization::CMemDataObject record;
    EXPECT_TRUE(value.Serialize(record));
    char* text = nullptr;
    EXPECT_TRUE(record.ReadString("data", text));
    // ReadString hands over an array that the caller must free. The owner is set up before
    // anything else can leave the function.
    const std::unique_ptr<char[]> owned(text);
    // A std::string must not be built from a null pointer, so a failed read gives an empty text
    // after the expectation has reported it.
    return owned != nullptr ? owned.get() : "";
}

TEST(DSPStatePropertyValueTest, ANewValueStoresAnEmptyRootDocument)
{
    const std::string text = StoredText(CDSPStatePropertyValue());
    EXPECT_NE(std::string::npos, text.find("<Root/>")) << text;
}

TEST(DSPStatePropertyValueTest, StoredFormsThatDoNotParseOrAreMissing)
{
    CDSPStatePropertyValue value;
    // GetInterface returns void*, so the cast has to name the interface that belongs to this id.
    // Writing through it changes the value's own document.
    auto* const writer = static_cast<Serialization::IWriteDataStream*>(
        value.GetInterface(CDSPStatePropertyValue::kWriteStreamId));
    ASSERT_NE(nullptr, writer);
    // Gives the value content of its own, so that losing it in the next step would change the
    // stored text.
    ASSERT_TRUE(writer->WriteDouble("phase", 0.5));
    const std::string before = StoredText(value);

    Serialization::CIncrementalMemDataObject reference;
    Serialization::CIncrementalMemDataObject incremental(&reference, true, nullptr);
    // An incremental record without the entry counts as success and leaves the content as it was.
    // The same gap in a plain record, further down, is a failure.
    EXPECT_TRUE(value.DeSerialize(incremental));
    EXPECT_EQ(before, StoredText(value));

    Serialization::CMemDataObject broken;
    ASSERT_TRUE(broken.WriteString("data", "<Root><unclosed"));
    EXPECT_FALSE(value.DeSerialize(broken));

    Serialization::CMemDataObject missing;
    EXPECT_FALSE(value.DeSerialize(missing));
    EXPECT_EQ(nullptr, value.GetInterface("{00000000-0000-0000-0000-000000000000}"));
}

TEST(DSPStatePropertyTest, GetStoreReadBackAndSetRestoresTheCoreState)
{
    auto core = std::make_unique<CPhaseCore>();
    System::CCriticalSection lock;
    CDSPStateProperty property(core.get(), &lock);
    EXPECT_STREQ("DSP State", property.GetInfo().GetName());
    // Must come before GetValue, which copies the phase at the time of the call.
    core->state.phase = 0.375;
    const auto& taken = property.GetValue();
    Serialization::CMemDataObject record;
    ASSERT_TRUE(taken.Serialize(record));

    // Created by class id, as a state reader does.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> restored(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(
            Runtime::CreateObject(CDSPStatePropertyValue::kClassId,
                                  DataModel::Objects::IDynamicPropertyValue::kInterfaceId)));
    ASSERT_NE(nullptr, restored);
    ASSERT_TRUE(restored->DeSerialize(record));
    // Moves the core away from the stored 0.375, so that finding 0.375 again proves that SetValue
    // loaded it.
    core->state.phase = 0.9;
    property.SetValue(*restored);
    EXPECT_DOUBLE_EQ(0.375, core->state.phase);

    // Another kind of value leaves the state alone and is still stored.
    core->state.phase = 0.25;
    property.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_DOUBLE_EQ(0.25, core->state.phase);
}

TEST(DSPStatePropertyTest, ACoreWithoutStateOnlyKeepsTheValue)
{
    auto core = std::make_unique<CTestCoreFilter>();
    // The property is also built without a lock here, so a null lock has to be accepted by both
    // SetValue and GetValue.
    CDSPStateProperty property(core.get(), nullptr);
    CDSPStatePropertyValue value;
    auto* const writer = static_cast<Serialization::IWriteDataStream*>(
        value.GetInterface(CDSPStatePropertyValue::kWriteStreamId));
    ASSERT_TRUE(writer->WriteInt32("kept", 3));
    property.SetValue(value);
    // With no core state to refresh from, the read returns the value set before, including its
    // "kept" entry of 3.
    EXPECT_TRUE(property.GetValue().IsEqual(value));
}

} // namespace
} // namespace Mirren::Audio::Plugin
