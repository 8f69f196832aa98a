// The built-in slot value's stored form with real built-in effects: the entries it writes, the
// plug-in's parameters carried by its embedded state, a state kept while its class cannot be
// created, a rebuild for a new oversampling ratio, and the host's controller lock handed to the
// plug-in's state reader while a preset is read.
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginWrapper.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Mirren::Testing
{
namespace
{

using Audio::PluginHost::CBuiltInPluginPropertyValue;
using Serialization::CMemDataObject;

// Echo: its parameter 1 (0 is "Bypass") carries the state across.
const char* const kSlotEchoId = kEntryCases[33].classId;
constexpr int kSlotEchoParam = 1;
// A class id no factory knows until a test registers one.
constexpr const char* kLateClassId = "{6B0E2A51-93C4-4D7E-8F12-A4C5D6E7F801}";

// Reads a string entry for a comparison. An absent entry comes back as a visible marker, so the
// check fails with a readable message and no null pointer is touched.
std::string ReadSlotText(CMemDataObject& record, const char* name)
{
    char* text = nullptr;
    if (!record.ReadString(name, text))
        return "<missing>";
    // ReadString hands over an array the caller has to free; the owner releases it after the
    // returned string has copied the text.
    const std::unique_ptr<char[]> owned(text);
    return owned.get();
}

// The value must hold a plug-in that has a processor and parameters: both pointers are followed
// unchecked, so tests assert HasPlugin or a successful load first.
Audio::Plugin::IAudioProcessor::Parameters& SlotParams(const CBuiltInPluginPropertyValue& value)
{
    Audio::Plugin::IAudioProcessor* processor = value.GetPluginReference()->GetAudioProcessor();
    return *processor->GetParameters();
}

double SlotParam(const CBuiltInPluginPropertyValue& value)
{
    return SlotParams(value).GetAt(kSlotEchoParam).GetValue();
}

// A value between the parameter's ends that its default is not.
double SlotParamTarget(const CBuiltInPluginPropertyValue& value)
{
    const auto& info = SlotParams(value).GetAt(kSlotEchoParam).GetInfo();
    // At 0.37 of the range, a parameter from 0 to 100 would get 37, well away from both ends and
    // from the middle.
    return info.GetMin() + 0.37 * (info.GetMax() - info.GetMin());
}

// Creates the real echo under kLateClassId while registered.
class CLateEchoFactory final : public Runtime::IObjectFactory
{
public:
    // Answers for the late id alone and passes the requested interface on to the registered echo,
    // so the object made is a true echo and can read a state that an echo saved.
    [[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId) const override
    {
        if (std::strcmp(classId, kLateClassId) != 0)
            return nullptr;
        return Runtime::CreateObject(kSlotEchoId, interfaceId);
    }
};

class BuiltInSlotStateTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(RegisterPackage()); }
    // The registration holds the address of a factory that is a member of this fixture, so it has
    // to be withdrawn before the fixture goes.
    void TearDown() override
    {
        if (isLateRegistered)
            Runtime::UnregisterObjectFactory(kLateClassId, Runtime::kAudioPluginFactoryInterfaceId);
    }
    void RegisterLate()
    {
        ASSERT_TRUE(Runtime::RegisterObjectFactory(
            kLateClassId, Runtime::kAudioPluginFactoryInterfaceId, &lateFactory));
        // Set after the assertion, which leaves the method on failure, so TearDown withdraws just
        // what was really registered.
        isLateRegistered = true;
    }

    // An echo whose parameter stands at its target value.
    void LoadShapedEcho(CBuiltInPluginPropertyValue& value)
    {
        ASSERT_TRUE(value.LoadPlugin(kSlotEchoId));
        // Kept in the fixture, because tests compare other slot values with it after the state has
        // travelled through a record.
        target = SlotParamTarget(value);
        value.GetPluginReference()->GetAudioProcessor()->SetInputParamValue(kSlotEchoParam, target);
        ASSERT_DOUBLE_EQ(SlotParam(value), target);
    }

    CLateEchoFactory lateFactory;
    bool isLateRegistered = false;
    double target = 0.0;
};

TEST_F(BuiltInSlotStateTest, TheStateNamesThePluginAndEmbedsItsOwnState)
{
    // The entry name is "plugin" followed by the encoded class id: three characters become four,
    // and two become three with no padding at the end.
    EXPECT_STREQ(CBuiltInPluginPropertyValue::MakeStateEntryName("abc").c_str(), "pluginYWJj");
    EXPECT_STREQ(CBuiltInPluginPropertyValue::MakeStateEntryName("ab").c_str(), "pluginYWI");

    CBuiltInPluginPropertyValue value;
    LoadShapedEcho(value);
    CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));
    for (const char* entry :
         {"ioMap", "oversamplingRatio", "oversamplingQuality", "infiniteTail", "latency"})
        EXPECT_TRUE(record.HasEntry(entry)) << entry;
    EXPECT_EQ(ReadSlotText(record, "type"), "Builtin");
    EXPECT_EQ(ReadSlotText(record, "pluginID"), kSlotEchoId);
    EXPECT_EQ(ReadSlotText(record, "pluginName"), "Echo");
    bool isSaved = false;
    ASSERT_TRUE(record.ReadBool("savedState", isSaved));
    EXPECT_TRUE(isSaved);
    const std::string state =
        ReadSlotText(record, CBuiltInPluginPropertyValue::MakeStateEntryName(kSlotEchoId).c_str());
    // The embedded state is text that must stand as an XML document of its own, so it is parsed
    // apart from the record that carries it.
    Serialization::CXmlDataObject document("Root");
    EXPECT_TRUE(document.Parse(state.c_str())) << state;
    EXPECT_NE(state.find("<Root"), std::string::npos) << state;

    // Nothing to save: no state entry.
    CBuiltInPluginPropertyValue empty;
    CMemDataObject emptyRecord;
    ASSERT_TRUE(empty.Serialize(emptyRecord));
    // The flag still holds true from the echo's record, so the false expected next has to come
    // from this read.
    ASSERT_TRUE(emptyRecord.ReadBool("savedState", isSaved));
    EXPECT_FALSE(isSaved);
    EXPECT_FALSE(emptyRecord.HasEntry(CBuiltInPluginPropertyValue::MakeStateEntryName("").c_str()));
}

TEST_F(BuiltInSlotStateTest, ReadingRestoresTheParametersWithoutRebuildingTheSameClass)
{
    CBuiltInPluginPropertyValue value;
    LoadShapedEcho(value);
    CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));

    // A fresh value builds the echo and gives it the stored parameters.
    CBuiltInPluginPropertyValue fresh;
    ASSERT_TRUE(fresh.DeSerialize(record));
    ASSERT_TRUE(fresh.HasPlugin());
    EXPECT_DOUBLE_EQ(SlotParam(fresh), target);
    Core::CCharString name;
    fresh.GetPluginName(name);
    EXPECT_STREQ(name.c_str(), "Echo");

    // A value already holding an echo keeps its instance and takes the parameters.
    CBuiltInPluginPropertyValue installed;
    ASSERT_TRUE(installed.LoadPlugin(kSlotEchoId));
    // Compared by address later: the same address means the read went into the echo already there,
    // without a new one being built.
    const Audio::Plugin::IAudioPlugin* before = installed.GetPluginReference().get();
    // The default must differ from the target, or the equality after the read would hold even if
    // nothing had been restored.
    ASSERT_NE(SlotParam(installed), target);
    ASSERT_TRUE(installed.DeSerialize(record));
    EXPECT_EQ(installed.GetPluginReference().get(), before);
    EXPECT_DOUBLE_EQ(SlotParam(installed), target);

    // A full stream without "savedState" fails and leaves the plug-in's state alone.
    ASSERT_TRUE(record.RemoveEntry("savedState"));
    // The minimum lies below the target by 0.37 of the range, so a failed read that still applied
    // the stored state would be noticed.
    const double kept = SlotParams(installed).GetAt(kSlotEchoParam).GetInfo().GetMin();
    installed.GetPluginReference()->GetAudioProcessor()->SetInputParamValue(kSlotEchoParam, kept);
    EXPECT_FALSE(installed.DeSerialize(record));
    EXPECT_DOUBLE_EQ(SlotParam(installed), kept);
}

TEST_F(BuiltInSlotStateTest, AnUnknownClassKeepsTheStateUntilReloadCanCreateIt)
{
    CBuiltInPluginPropertyValue value;
    LoadShapedEcho(value);
    CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));
    const std::string state =
        ReadSlotText(record, CBuiltInPluginPropertyValue::MakeStateEntryName(kSlotEchoId).c_str());
    // The same state stored for a class nobody can create yet.
    CMemDataObject late;
    // Starts from the echo's complete record, so the remaining entries are valid. The class id is
    // then replaced, and the state is stored once more under the name that belongs to the new id,
    // since the entry name depends on the id.
    ASSERT_TRUE(value.Serialize(late));
    ASSERT_TRUE(late.WriteString("pluginID", kLateClassId));
    ASSERT_TRUE(late.WriteString(
        CBuiltInPluginPropertyValue::MakeStateEntryName(kLateClassId).c_str(), state.c_str()));

    CBuiltInPluginPropertyValue pending;
    // The read succeeds although the class cannot be created. The value keeps the class id and the
    // state text as pending, where failing would have lost the user's settings.
    ASSERT_TRUE(pending.DeSerialize(late));
    EXPECT_FALSE(pending.HasPlugin());
    EXPECT_STREQ(pending.GetBuiltInClassId(), kLateClassId);
    ASSERT_NE(pending.GetPendingState(), nullptr);
    EXPECT_EQ(std::string(pending.GetPendingState()->c_str()), state);
    // Written back unchanged.
    CMemDataObject again;
    // Saving while the plug-in is absent has to write the pending text and still report a saved
    // state; otherwise opening and saving with a missing plug-in would drop its settings.
    ASSERT_TRUE(pending.Serialize(again));
    EXPECT_EQ(
        ReadSlotText(again, CBuiltInPluginPropertyValue::MakeStateEntryName(kLateClassId).c_str()),
        state);
    bool isSaved = false;
    ASSERT_TRUE(again.ReadBool("savedState", isSaved));
    EXPECT_TRUE(isSaved);

    // The factory has to be known before Reload, which then creates the plug-in, gives it the
    // pending state and clears that state.
    RegisterLate();
    pending.Reload();
    ASSERT_TRUE(pending.HasPlugin());
    EXPECT_EQ(pending.GetPendingState(), nullptr);
    EXPECT_DOUBLE_EQ(SlotParam(pending), target);
}

TEST_F(BuiltInSlotStateTest, ANewOversamplingRebuildsThePluginWithItsParameters)
{
    CBuiltInPluginPropertyValue value;
    Audio::Plugin::CCustomPropertyProcessingSetup setup;
    setup.sampleRate = 48000.0;
    setup.maxBlockSize = 256;
    setup.inputChannels = 2;
    setup.outputChannels = 2;
    // The rate, block size and channel counts are in place before the echo is loaded and before
    // the ratio changes.
    value.SetProcessingSetup(setup);
    LoadShapedEcho(value);
    const Audio::Plugin::IAudioPlugin* before = value.GetPluginReference().get();

    // A ratio of 2.0 puts the effect behind a wrapper, which is a new object. The wrapper shows
    // the echo's parameters at the same index, so SlotParam reads through it and finds the target
    // carried over.
    value.SetOversampling(2.0, 1);
    ASSERT_TRUE(value.HasPlugin());
    EXPECT_NE(value.GetPluginReference().get(), before);
    EXPECT_NE(
        dynamic_cast<Audio::PluginHost::CAudioPluginWrapper*>(value.GetPluginReference().get()),
        nullptr);
    EXPECT_DOUBLE_EQ(SlotParam(value), target);

    // The same values again: nothing is rebuilt.
    const Audio::Plugin::IAudioPlugin* wrapped = value.GetPluginReference().get();
    value.SetOversampling(2.0, 1);
    EXPECT_EQ(value.GetPluginReference().get(), wrapped);

    // A stored state with another ratio rebuilds the plug-in it is read into.
    CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));
    // Just the ratio is changed in a record saved at 2.0. Reading it takes the value back to 1.0,
    // where the plug-in is no longer wrapped, so the cast gives null while the parameter keeps its
    // target.
    ASSERT_TRUE(record.WriteDouble("oversamplingRatio", 1.0));
    ASSERT_TRUE(value.DeSerialize(record));
    EXPECT_EQ(
        dynamic_cast<Audio::PluginHost::CAudioPluginWrapper*>(value.GetPluginReference().get()),
        nullptr);
    EXPECT_DOUBLE_EQ(SlotParam(value), target);
}

// The copy points to the same running effect, so a parameter moved through one is seen through the
// other. Equality is refused even between a value and itself, so a comparison cannot be used to
// skip an assignment as unchanged.
TEST_F(BuiltInSlotStateTest, ACopySharesThePluginAndNeverEqualsTheOriginal)
{
    CBuiltInPluginPropertyValue value;
    LoadShapedEcho(value);
    // Clone returns an object the caller owns.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value.Clone());
    auto* copied = dynamic_cast<CBuiltInPluginPropertyValue*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetPluginReference(), value.GetPluginReference());
    EXPECT_STREQ(copied->GetBuiltInClassId(), kSlotEchoId);
    EXPECT_FALSE(copied->IsEqual(value));
    EXPECT_FALSE(value.IsEqual(value));
}

TEST_F(BuiltInSlotStateTest, AHeldPluginStoresNoStateAndSurvivesItsOwnStateRead)
{
    CBuiltInPluginPropertyValue source;
    ASSERT_TRUE(source.LoadPlugin(kSlotEchoId));
    CBuiltInPluginPropertyValue held;
    // SetPlugin takes an instance that already exists along with a name for it, unlike LoadPlugin,
    // which creates one from a class id.
    held.SetPlugin(source.GetPluginReference(), "Self");
    CMemDataObject record;
    ASSERT_TRUE(held.Serialize(record));
    // Starts as true so that the false expected below must come from the record.
    bool isSaved = true;
    ASSERT_TRUE(record.ReadBool("savedState", isSaved));
    EXPECT_FALSE(isSaved);
    EXPECT_EQ(ReadSlotText(record, "pluginName"), "Self");

    // With no state saved for it, the read still succeeds and leaves both the shared instance and
    // its given name in place.
    EXPECT_TRUE(held.DeSerialize(record));
    EXPECT_EQ(held.GetPluginReference(), source.GetPluginReference());
    Core::CCharString name;
    held.GetPluginName(name);
    EXPECT_STREQ(name.c_str(), "Self");
}

// This form has a "classId" entry and no "savedState". The read accepts it, although a record of
// the current form fails once "savedState" is removed.
TEST_F(BuiltInSlotStateTest, TheEarlierStoredFormStillLoadsTheComponent)
{
    CMemDataObject earlier;
    ASSERT_TRUE(earlier.WriteString("classId", kSlotEchoId));
    ASSERT_TRUE(earlier.WriteInt32("inputStringsCount", 0));
    CBuiltInPluginPropertyValue value;
    ASSERT_TRUE(value.DeSerialize(earlier));
    EXPECT_TRUE(value.HasPlugin());
    EXPECT_STREQ(value.GetBuiltInClassId(), kSlotEchoId);
}

// The host's lock parameter as the context hands it out.
class CLockParam final : public DataModel::TIConstCaptureValue<double>
{
public:
    explicit CLockParam(double value) : value(value) {}
    [[nodiscard]] double GetValue() const override { return value; }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return changed; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return changed; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return changed; }
    [[nodiscard]] bool IsCaptured() const override { return false; }

private:
    double value;
    Core::CEventProvider changed;
};

class CLockContext final : public Runtime::IDynamicObject, public Audio::Plugin::IHostParamSource
{
public:
    explicit CLockContext(double value) : value(value) {}
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        // Forwards to the other overload to keep the lookup in one place; the result is const
        // again for the caller.
        return const_cast<CLockContext*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // The cast to the interface comes before the conversion to void*. With two bases, the
        // interface's address can differ from the object's, and the caller turns the void*
        // straight back into the interface.
        if (std::strcmp(id, Audio::Plugin::IHostParamSource::kInterfaceId) == 0)
            return static_cast<Audio::Plugin::IHostParamSource*>(this);
        return nullptr;
    }
    [[nodiscard]] DataModel::TIConstCaptureValue<double>*
    CreateConstParam(const char* name) override
    {
        // Remembered so that the test can check which parameter the slot value asked for.
        asked = name;
        // Makes a new object at each call and keeps no pointer to it.
        return new CLockParam(value);
    }

    std::string asked;

private:
    double value;
};

// Records whether its state reader was told the host keeps its controller settings.
class CLockRecordingPlugin final : public Audio::Plugin::IAudioPlugin,
                                   public Serialization::ISerializable
{
public:
    [[nodiscard]] const Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    [[nodiscard]] Audio::Plugin::IAudioProcessor* GetAudioProcessor() override { return nullptr; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // One entry is enough to give the slot a state to embed; the reader below does not look at
        // it.
        return stream.WriteInt32("level", 3);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        ++reads;
        // The lock reaches the plug-in as an attribute of the stream it reads from, so this is the
        // point where it can be observed.
        lastLocked = Audio::Plugin::IsHostControllerLocked(stream.GetAttributes());
        return true;
    }

    // Static because the slot value creates the instance through the factory, and the test reads
    // the results without a pointer to that instance. They outlast each instance, so the count has
    // to be reset between cases.
    static inline int reads = 0;
    static inline bool lastLocked = false;
};

constexpr const char* kLockRecorderId = "{0E6D3C2B-8A41-4F5E-B9D7-1C2A3B4C5D6E}";

class CLockRecorderFactory final : public Runtime::IObjectFactory
{
public:
    [[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId) const override
    {
        if (std::strcmp(classId, kLockRecorderId) != 0 ||
            std::strcmp(interfaceId, Runtime::kAudioPluginFactoryInterfaceId) != 0)
            return nullptr;
        // Converted to the interface before it becomes a void*, because the class has two bases
        // and the receiver takes the pointer as the requested interface.
        Audio::Plugin::IAudioPlugin* plugin = new CLockRecordingPlugin();
        return plugin;
    }
};

TEST(BuiltInSlotLockTest, OnlyAPresetReadUnderTheHostLockHandsTheAttributeOn)
{
    CLockRecorderFactory factory;
    ASSERT_TRUE(Runtime::RegisterObjectFactory(kLockRecorderId,
                                               Runtime::kAudioPluginFactoryInterfaceId, &factory));
    // The first row meets all three conditions: a preset context, a connected host and a lock of
    // 1.0. Each later row breaks one: the lock is 0.0, the context is absent, the context is the
    // init one, or no host is connected.
    const struct
    {
        const char* context;
        bool isConnected;
        double lock;
        bool isLocked;
    } cases[] = {
        {Audio::Plugin::kContextPreset, true, 1.0, true},
        {Audio::Plugin::kContextPreset, true, 0.0, false},
        {nullptr, true, 1.0, false},
        {Audio::Plugin::kContextInit, true, 1.0, false},
        {Audio::Plugin::kContextPreset, false, 1.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.context == nullptr ? "none" : c.context) << " "
                                        << c.isConnected << " " << c.lock);
        CBuiltInPluginPropertyValue value;
        CLockContext context(c.lock);
        if (c.isConnected)
        {
            // The interface is looked up by id and comes back as void*, so the cast must name the
            // very interface that was asked for.
            auto* target = static_cast<Audio::Plugin::ICustomPropertyContextTarget*>(
                value.GetInterface(Audio::Plugin::ICustomPropertyContextTarget::kInterfaceId));
            ASSERT_NE(target, nullptr);
            target->SetCustomPropertyContext(&context);
            // The lock parameter is requested as soon as the context is set, before a plug-in is
            // loaded or a preset is read.
            EXPECT_EQ(context.asked, "host_controller_locked");
        }
        ASSERT_TRUE(value.LoadPlugin(kLockRecorderId));
        Containers::CNamedAttributes attributes;
        // Without a context the attribute is left out altogether, which is a different case from
        // one that is present with other text.
        if (c.context != nullptr)
            attributes.SetValue(Audio::Plugin::kContextAttribute, c.context);
        // The record gets the address of the attributes, so they are declared first and outlive
        // it; the plug-in's state reader is to learn of the lock from its own stream.
        CMemDataObject preset(&attributes);
        // Saving first puts the plug-in's state into the record; without it the read below would
        // have nothing to hand to the state reader.
        ASSERT_TRUE(value.Serialize(preset));
        // Reset right before the read, so a count of exactly 1 shows that lastLocked was written
        // in this case and is not left over from the one before.
        CLockRecordingPlugin::reads = 0;
        ASSERT_TRUE(value.DeSerialize(preset));
        EXPECT_EQ(CLockRecordingPlugin::reads, 1);
        EXPECT_EQ(CLockRecordingPlugin::lastLocked, c.isLocked);
    }
    // The factory is a local object, so its registration has to end before the test returns.
    Runtime::UnregisterObjectFactory(kLockRecorderId, Runtime::kAudioPluginFactoryInterfaceId);
}

} // namespace
} // namespace Mirren::Testing
