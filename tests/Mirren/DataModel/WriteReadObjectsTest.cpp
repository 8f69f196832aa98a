// Model objects in streams with their metadata: ".meta" records written and read back through XML
// by context, locked and non-persistent objects, missing records, the persistence-priority pass,
// and objects groups stored as one entry through the dynamic-object builder.
#include "Mirren/DataModel/ObjectsSerialization.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/MetadataSerialization.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/ValueSerialize.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "MetadataTestDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureParam;
using Objects::CCaptureString;
using Objects::CMTSharedMetadata;
using Serialization::CXmlDataObject;
using Testing::ParamFace;
using Testing::StringFace;

// Returns the one shared instance, which callers must not delete. Tests that pass a null policy
// instead write and read without its rules.
const IDataModelPersistencyPolicy* WriteReadObjectsPolicy()
{
    return &CDataModelPersistencyPolicy::GetInstance();
}

// An XML stream whose "ApplicativeContext" is context (none for null).
class CContextXml
{
public:
    explicit CContextXml(const char* context) : xml("state") { SetContext(context); }

    // Only the attributes are replaced; the entries already in xml stay. A test can thus write
    // under "Undo" and read the same content back as "Preset". Clearing first is what leaves no
    // context when context is null.
    void SetContext(const char* context)
    {
        attributes.Clear();
        if (context != nullptr)
            attributes.SetValue("ApplicativeContext", context);
        xml.SetAttributes(&attributes);
    }

    CXmlDataObject xml;

private:
    Containers::CNamedAttributes attributes;
};

// A model parameter from 0 to 1 at its default, with a copy of metadata (none for null), as the
// dynamic object added to dictionary under name; returns the parameter.
CCaptureParam* WriteReadObjectsAddParam(Runtime::IDynamicObjectsDictionary& dictionary,
                                        const char* name, double defaultValue,
                                        const CMTSharedMetadata* metadata = nullptr,
                                        const IDataModelPersistencyPolicy* policy = nullptr)
{
    // Ownership passes on through the true flags below, first to the dynamic object and then to
    // the dictionary. The returned pointer is borrowed and may be used only while the dictionary
    // keeps the object.
    auto* const param = new CCaptureParam();
    // The maximum is set before the default and the value, so that both are set against the range
    // of 0 to 1.
    param->GetWritableInfo().SetMax(1.0);
    param->GetWritableInfo().SetDefault(defaultValue);
    param->GetWritableInfo().SetMetadata(metadata);
    param->SetValue(defaultValue);
    const CCaptureDynamicObjectBuilder builder(policy, nullptr, nullptr);
    // The cast chooses the interface under which the builder receives the parameter. The result of
    // AddObject is dropped, so a name that could not be added would go unreported here.
    static_cast<void>(dictionary.AddObject(
        name, builder.CreateCaptureDynamicObject(static_cast<ParamFace*>(param), true, 0), true));
    return param;
}

CCaptureString* AddString(Runtime::IDynamicObjectsDictionary& dictionary, const char* name,
                          const char* defaultText)
{
    // Owned in the same way as the parameter above: the dictionary's object deletes it, and the
    // caller only borrows the pointer.
    auto* const text = new CCaptureString();
    text->GetWritableInfo().SetDefault(defaultText);
    text->SetValue(defaultText);
    const CCaptureDynamicObjectBuilder builder(nullptr, nullptr, nullptr);
    static_cast<void>(dictionary.AddObject(
        name, builder.CreateCaptureDynamicObject(static_cast<StringFace*>(text), true, 0), true));
    return text;
}

// Reads one double entry of a nested object, or none when the object or the entry is missing.
class CNumberProbe final : public Serialization::IDeSerialize
{
public:
    explicit CNumberProbe(const char* key) : key(key) {}
    // Returns true even when the entry is missing, so absence shows as an empty value and not as a
    // failed read. The value is set only after a successful read, which keeps the initial 0.0 from
    // passing for a stored zero.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        double read = 0.0;
        if (stream.ReadDouble(key, read))
            value = read;
        return true;
    }
    const char* key;
    std::optional<double> value;
};

// A missing record and a record without the entry both give nullopt. A test that must tell them
// apart also has to ask HasEntry for the record.
[[nodiscard]] std::optional<double> ReadNested(CXmlDataObject& xml, const char* record,
                                               const char* key)
{
    CNumberProbe probe(key);
    if (!xml.ReadObject(record, probe))
        return std::nullopt;
    return probe.value;
}

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// ToText hands over a new array through its argument. The text is copied into the returned string
// before owned frees that array.
[[nodiscard]] std::string WriteReadObjectsTextOf(const CXmlDataObject& xml)
{
    char* text = nullptr;
    static_cast<void>(xml.ToText(text));
    const std::unique_ptr<char[]> owned(text);
    return owned.get();
}

// param must have metadata with a locked entry, since the result is dereferenced unchecked. The
// entry read is the one in the parameter's own copy, not in the metadata object that the test
// built.
[[nodiscard]] double LockedValue(const CCaptureParam& param)
{
    return GetLockedEntry(param.GetInfo().GetMetadata())->GetValue();
}

TEST(WriteReadObjectsTest, MetaRecordHoldsTheWritableEntriesSavedInTheContext)
{
    // lockedInRecord is empty when either the entry or the whole record is missing, and hasRecord
    // tells the two apart. In "Preset" the lock is left out, so the record exists only if a
    // writable lock_context gives it something to hold; with no entry left to save, no record is
    // written at all.
    const struct
    {
        const char* context;
        bool hasLockContext;
        std::optional<double> lockedInRecord;
        bool hasRecord;
        // The initializer lets rows leave this field out; only the last one sets it to false.
        bool isLockContextWritable = true;
    } kCases[] = {
        {"Undo", false, 1.0, true},
        {nullptr, false, 1.0, true},
        {"Preset", false, std::nullopt, false}, // the lock travels outside its context only
        {"Preset", true, std::nullopt, true},   // lock_context is still saved
        {"Preset", true, std::nullopt, false, false}, // unless it is read-only
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.context == nullptr ? "no context" : c.context) +
                     (c.hasLockContext ? " with lock_context" : "") +
                     (c.isLockContextWritable ? "" : ", read-only"));
        const std::unique_ptr<CMTSharedMetadata> metadata = Testing::MakeMetadata();
        metadata->SetLockedDefault(true);
        metadata->SetPersistent(true);
        if (c.hasLockContext)
            metadata->SetLockContext("Preset", c.isLockContextWritable);
        Runtime::CDynamicObjectsDictionary objects;
        static_cast<void>(WriteReadObjectsAddParam(objects, "gain", 0.5, metadata.get()));
        CContextXml stream(c.context);
        EXPECT_TRUE(WriteObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
        // The value is written in every row, locked or not: the table varies the record alone.
        EXPECT_TRUE(stream.xml.HasEntry("gain"));
        EXPECT_EQ(stream.xml.HasEntry("gain.meta"), c.hasRecord);
        EXPECT_EQ(ReadNested(stream.xml, "gain.meta", "locked"), c.lockedInRecord);
        EXPECT_EQ(ReadNested(stream.xml, "gain.meta", "persistent"), std::nullopt)
            << "read-only entries are never written";
    }
}

TEST(WriteReadObjectsTest, UndoRestoresTheLockAndPresetKeepsALockedValue)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = Testing::MakeMetadata();
    metadata->SetLockedDefault(true);
    Runtime::CDynamicObjectsDictionary objects;
    CCaptureParam* const gain = WriteReadObjectsAddParam(objects, "gain", 0.5, metadata.get());
    // 0.75 differs from the default of 0.5, so a value that was loaded cannot be mistaken for one
    // that was reset.
    gain->SetValue(0.75);
    CContextXml stream("Undo");
    ASSERT_TRUE(WriteObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
    EXPECT_EQ(WriteReadObjectsTextOf(stream.xml),
              std::string(kDeclaration) + "<state gain=\"0.75\"><gain.meta locked=\"1\"/></state>");

    // Both the value and the lock are moved away from what the stream holds, so each has to be
    // restored by the read. The steps below build on one another: this read leaves the parameter
    // locked again, which the preset step relies on.
    gain->SetValue(0.125);
    GetLockedEntry(gain->GetInfo().GetMetadata())->SetValue(0.0);
    EXPECT_TRUE(ReadObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
    EXPECT_EQ(LockedValue(*gain), 1.0);
    EXPECT_EQ(gain->GetValue(), 0.75) << "the lock does not apply to undo";

    // The stream still holds 0.75 and only its context changes, so the different outcome comes
    // from the context together with the lock.
    gain->SetValue(0.125);
    stream.SetContext("Preset");
    EXPECT_TRUE(ReadObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
    EXPECT_EQ(gain->GetValue(), 0.125) << "a locked value survives loading a preset";

    // Unlocked by hand while the record still says locked="1". In "Preset" that entry is ignored,
    // so the parameter stays unlocked and 0.75 is loaded.
    GetLockedEntry(gain->GetInfo().GetMetadata())->SetValue(0.0);
    EXPECT_TRUE(ReadObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
    EXPECT_EQ(LockedValue(*gain), 0.0) << "the lock flag is not loaded in its lock context";
    EXPECT_EQ(gain->GetValue(), 0.75) << "an unlocked value is loaded from a preset";
}

TEST(WriteReadObjectsTest, NonPersistentObjectStillCarriesItsRecord)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = Testing::MakeMetadata();
    metadata->SetPersistent(false);
    metadata->SetLockedDefault(false);
    Runtime::CDynamicObjectsDictionary objects;
    CCaptureParam* const gain = WriteReadObjectsAddParam(objects, "gain", 0.5, metadata.get());
    CContextXml stream("Undo");
    EXPECT_TRUE(WriteObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
    EXPECT_FALSE(stream.xml.HasEntry("gain"));
    EXPECT_EQ(ReadNested(stream.xml, "gain.meta", "locked"), 0.0);

    // The value is put into the stream by hand, because WriteObjects left it out. Without it the
    // read would find nothing to load, and the check that gain stays at 0.5 would prove little.
    ASSERT_TRUE(stream.xml.WriteDouble("gain", 0.25));
    // Set to the opposite of the recorded 0, so that loading the record makes a visible change.
    GetLockedEntry(gain->GetInfo().GetMetadata())->SetValue(1.0);
    EXPECT_TRUE(ReadObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
    EXPECT_EQ(gain->GetValue(), 0.5) << "never loaded";
    EXPECT_EQ(LockedValue(*gain), 0.0) << "its record is";
}

TEST(WriteReadObjectsTest, ReadOnlyMetadataWritesNoRecord)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = Testing::MakeMetadata();
    metadata->SetLocked();
    metadata->SetReadOnly();
    metadata->SetPersistenceContext("Undo");
    Runtime::CDynamicObjectsDictionary objects;
    static_cast<void>(WriteReadObjectsAddParam(objects, "gain", 0.5, metadata.get()));
    CContextXml stream("Undo");
    EXPECT_TRUE(WriteObjects(stream.xml, &objects, WriteReadObjectsPolicy()));
    // The exact text checks two things at once: the value is still written, and no gain.meta
    // element follows it.
    EXPECT_EQ(WriteReadObjectsTextOf(stream.xml),
              std::string(kDeclaration) + "<state gain=\"0.5\"/>");
}

TEST(WriteReadObjectsTest, MissingRecordResetsEntriesOnlyInACompleteStream)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = Testing::MakeMetadata();
    metadata->SetLockedDefault(true);
    CCaptureParam gain;
    gain.GetWritableInfo().SetMetadata(metadata.get());
    Containers::CNamedAttributes undo;
    undo.SetValue("ApplicativeContext", "Undo");
    // The entry's default is 1 and the loop sets it to 0 before each read. A result of 1 therefore
    // means that it was reset, and 0 that it was kept.
    const struct
    {
        bool isIncremental;
        double locked;
    } kCases[] = {{false, 1.0}, {true, 0.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.isIncremental ? "incremental" : "complete");
        GetLockedEntry(gain.GetInfo().GetMetadata())->SetValue(0.0);
        Serialization::CEmptyDataObject empty(&undo, c.isIncremental);
        // True is expected in both cases: a missing record is not a failure.
        EXPECT_TRUE(ReadMetaData(empty, "gain", &gain.GetInfo(), WriteReadObjectsPolicy()));
        EXPECT_EQ(LockedValue(gain), c.locked);
    }
}

// A value that records its name when read, answering what ReadObjects asks for.
class CRecordingValue final : public Serialization::IValueSerializable
{
public:
    // reads is kept by reference and shared by all the values of a test, so the vector must
    // outlive them and shows the order across objects.
    CRecordingValue(std::vector<std::string>& reads, std::string name, bool result)
        : reads(reads), name(std::move(name)), result(result)
    {
    }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder& holder) const override
    {
        return holder.WriteString(name.c_str());
    }
    // The name is recorded before the result is returned, so a read that fails is listed too. The
    // holder is not looked at, which lets the value be "read" from a stream without entries.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder&) override
    {
        reads.push_back(name);
        return result;
    }

private:
    std::vector<std::string>& reads;
    std::string name;
    bool result;
};

TEST(WriteReadObjectsTest, PriorityObjectsAreReadFirst)
{
    // Priority depends on the entry's value, not on its presence: "a" carries the same entry at 0
    // and must not be read early, just like the objects without metadata.
    const std::unique_ptr<CMTSharedMetadata> priority = Testing::MakeMetadata();
    const Objects::CParamInfo on = Testing::MakeParamInfo(1.0);
    static_cast<void>(priority->AddParam("persistence_priority", &on));
    const std::unique_ptr<CMTSharedMetadata> notPriority = Testing::MakeMetadata();
    const Objects::CParamInfo off = Testing::MakeParamInfo(0.0);
    static_cast<void>(notPriority->AddParam("persistence_priority", &off));

    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
    const std::set<std::string> first = {"c", "f", "h"};
    // reads and descriptions are declared before objects, so they are destroyed after the values
    // and dynamic objects that refer to them.
    std::vector<std::string> reads;
    std::vector<std::unique_ptr<CObjectInfo>> descriptions;
    Runtime::CDynamicObjectsDictionary objects;
    for (const std::string& name : names)
    {
        const bool isFirst = first.count(name) != 0;
        // The vector may move its pointers as it grows, but the descriptions themselves stay in
        // place on the heap, so the raw pointers given to the objects remain valid.
        descriptions.push_back(std::make_unique<CObjectInfo>(
            name.c_str(), nullptr,
            isFirst ? priority.get() : (name == "a" ? notPriority.get() : nullptr)));
        auto* const object = new Runtime::CDynamicObject();
        auto* const value = new CRecordingValue(reads, name, name != "e");
        // One value is offered under two interfaces but owned through the first alone; true in
        // both calls would have it deleted twice.
        static_cast<void>(object->AddInterface<Serialization::IValueSerializable>(value, true));
        static_cast<void>(object->AddInterface<Serialization::IValueDeSerialize>(value, false));
        static_cast<void>(
            object->AddInterface<const IConstObjectInfo>(descriptions.back().get(), false));
        ASSERT_TRUE(objects.AddObject(name.c_str(), object, true));
    }
    CContextXml stream("Undo");
    // The stream is empty, and still each object is asked to read. The failure of "e" makes the
    // overall result false but does not stop the objects after it.
    EXPECT_FALSE(ReadObjects(stream.xml, &objects, WriteReadObjectsPolicy()))
        << "the read of e fails";
    // Asserted, not just expected, because the next check steps three places into reads. Together
    // with the last comparison of sets it also shows that each object is read exactly once, with
    // no second read in the ordinary pass.
    ASSERT_EQ(reads.size(), names.size());
    // Compared as sets, since the order within each pass is left open; only the membership of the
    // first three is fixed.
    EXPECT_EQ(std::set<std::string>(reads.begin(), reads.begin() + 3), first);
    EXPECT_EQ(std::set<std::string>(reads.begin(), reads.end()),
              std::set<std::string>(names.begin(), names.end()));
}

TEST(WriteReadObjectsTest, ObjectsWithoutSerializationFailButOthersGoOn)
{
    Runtime::CDynamicObjectsDictionary objects;
    CCaptureParam* const gain = WriteReadObjectsAddParam(objects, "gain", 0.5);
    // This dynamic object has no interfaces at all, so there is nothing to write or read it with.
    // That makes both calls return false, while gain is still written and read back.
    ASSERT_TRUE(objects.AddObject("bare", new Runtime::CDynamicObject(), true));
    CContextXml stream(nullptr);
    EXPECT_FALSE(WriteObjects(stream.xml, &objects, nullptr));
    EXPECT_TRUE(stream.xml.HasEntry("gain"));
    gain->SetValue(0.0);
    EXPECT_FALSE(ReadObjects(stream.xml, &objects, nullptr));
    EXPECT_EQ(gain->GetValue(), 0.5);

    // Nothing to do counts as success, both for an empty dictionary and, when writing, for a null
    // one.
    Runtime::CDynamicObjectsDictionary empty;
    EXPECT_TRUE(WriteObjects(stream.xml, &empty, nullptr));
    EXPECT_TRUE(ReadObjects(stream.xml, &empty, nullptr));
    EXPECT_TRUE(WriteObjects(stream.xml, nullptr, nullptr));
}

// A group "strip" holding gain, a name and a nested group "eq" with a frequency.
struct CStrip
{
    // Fills both groups and then wraps them. The false flags mean that the dynamic objects only
    // borrow eq and strip, which stay members of this struct, whereas the parameters and the text
    // belong to the groups' dictionaries.
    CStrip()
    {
        gain = WriteReadObjectsAddParam(strip.GetObjectsDictionary(), "gain", 0.5);
        name = AddString(strip.GetObjectsDictionary(), "name", "Strip");
        frequency = WriteReadObjectsAddParam(eq.GetObjectsDictionary(), "frequency", 0.25);
        const CCaptureDynamicObjectBuilder builder(WriteReadObjectsPolicy(), nullptr, nullptr);
        strip.Add("eq",
                  builder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&eq), false, 0));
        object.reset(
            builder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&strip), false, 0));
    }

    // Each new value differs from its default, so tests can tell kept from reset. 0.625 and 0.375
    // are exact in binary, which allows comparison for equality and as text.
    void Change()
    {
        gain->SetValue(0.625);
        name->SetValue("Changed");
        frequency->SetValue(0.375);
    }

    // The order of the members matters for destruction, which runs from the last to the first:
    // object goes before the strip it borrows, and strip, whose "eq" entry borrows eq, goes before
    // eq.
    Testing::CGroupDouble eq;
    Testing::CGroupDouble strip;
    CCaptureParam* gain = nullptr;
    CCaptureString* name = nullptr;
    CCaptureParam* frequency = nullptr;
    std::unique_ptr<Runtime::IDynamicObject> object;
};

TEST(WriteReadObjectsTest, GroupIsOneEntryAndReadsBack)
{
    CStrip strip;
    strip.Change();
    CContextXml stream("Undo");
    ASSERT_TRUE(
        WriteDynamicObject(stream.xml, "strip", strip.object.get(), WriteReadObjectsPolicy()));
    // Members in the dictionary's order, each group's members inside its own element.
    EXPECT_EQ(WriteReadObjectsTextOf(stream.xml),
              std::string(kDeclaration) +
                  "<state><strip name=\"Changed\" gain=\"0.625\"><eq frequency=\"0.375\"/>"
                  "</strip></state>");

    // These values are neither the stored ones nor the defaults, except for nothing that matters
    // to the checks: each stored value has to come back from the stream.
    strip.gain->SetValue(0.0);
    strip.name->SetValue("");
    strip.frequency->SetValue(0.0);
    EXPECT_TRUE(
        ReadDynamicObject(stream.xml, "strip", strip.object.get(), WriteReadObjectsPolicy()));
    EXPECT_EQ(strip.gain->GetValue(), 0.625);
    EXPECT_STREQ(strip.name->GetValue(), "Changed");
    EXPECT_EQ(strip.frequency->GetValue(), 0.375);
}

TEST(WriteReadObjectsTest, MissingGroupEntryReadsEveryMemberAsAbsent)
{
    // The result is false in both rows, yet the members are still handled: a caller cannot take
    // false to mean that nothing was changed. The complete stream brings back 0.5, "Strip" and
    // 0.25, while the incremental one leaves the values set by Change.
    const struct
    {
        bool isIncremental;
        bool result;
        double gain;
        const char* name;
        double frequency;
    } kCases[] = {
        {false, false, 0.5, "Strip", 0.25},     // a complete stream resets, nested groups too
        {true, false, 0.625, "Changed", 0.375}, // an incremental one keeps
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.isIncremental ? "incremental" : "complete");
        // Built anew for each row, because the complete read resets the members that the next row
        // needs changed.
        CStrip strip;
        strip.Change();
        Serialization::CEmptyDataObject empty(nullptr, c.isIncremental);
        EXPECT_EQ(ReadDynamicObject(empty, "strip", strip.object.get(), WriteReadObjectsPolicy()),
                  c.result)
            << "the holder's result of reading the missing entry";
        EXPECT_EQ(strip.gain->GetValue(), c.gain);
        EXPECT_STREQ(strip.name->GetValue(), c.name);
        EXPECT_EQ(strip.frequency->GetValue(), c.frequency);
    }
}

TEST(WriteReadObjectsTest, GroupMembersFollowThePolicy)
{
    // The lock sits on one member, not on the group, so the test shows whether the policy is
    // applied to each member inside the group's single entry.
    const std::unique_ptr<CMTSharedMetadata> locked = Testing::MakeMetadata();
    locked->SetLocked();
    Testing::CGroupDouble group;
    CCaptureParam* const gain =
        WriteReadObjectsAddParam(group.GetObjectsDictionary(), "gain", 0.5, locked.get());
    CCaptureParam* const pan = WriteReadObjectsAddParam(group.GetObjectsDictionary(), "pan", 0.5);
    const CCaptureDynamicObjectBuilder builder(WriteReadObjectsPolicy(), nullptr, nullptr);
    const std::unique_ptr<Runtime::IDynamicObject> object(
        builder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&group), false, 0));
    gain->SetValue(1.0);
    pan->SetValue(1.0);
    CContextXml stream("Preset");
    ASSERT_TRUE(WriteDynamicObject(stream.xml, "group", object.get(), WriteReadObjectsPolicy()));
    // 0 differs from the written 1 and from the default of 0.5, so the final 0 means that gain was
    // neither loaded nor reset.
    gain->SetValue(0.0);
    pan->SetValue(0.0);
    EXPECT_TRUE(ReadDynamicObject(stream.xml, "group", object.get(), WriteReadObjectsPolicy()));
    EXPECT_EQ(gain->GetValue(), 0.0) << "locked in a preset";
    EXPECT_EQ(pan->GetValue(), 1.0);
}

TEST(WriteReadObjectsTest, BuilderGivesGroupsTheirContentSerializers)
{
    Testing::CGroupDouble group;
    const CCaptureDynamicObjectBuilder builder(nullptr, nullptr, nullptr);
    const std::unique_ptr<Runtime::IDynamicObject> writable(
        builder.CreateCaptureDynamicObject(static_cast<IObjectsGroup*>(&group), false, 0));
    // The same group, given through its const interface. The builder then offers writing alone, so
    // a read-only group cannot be changed by loading a stream.
    const std::unique_ptr<Runtime::IDynamicObject> readOnly(
        builder.CreateCaptureDynamicObject(static_cast<IConstObjectsGroup*>(&group), false, 0));
    EXPECT_NE(Runtime::QueryInterface<Serialization::IValueSerialize>(writable.get()), nullptr);
    EXPECT_NE(Runtime::QueryInterface<Serialization::IValueSerializable>(writable.get()), nullptr);
    EXPECT_NE(Runtime::QueryInterface<Serialization::IValueDeSerialize>(writable.get()), nullptr);
    EXPECT_NE(Runtime::QueryInterface<Serialization::IValueSerialize>(readOnly.get()), nullptr);
    EXPECT_EQ(Runtime::QueryInterface<Serialization::IValueSerializable>(readOnly.get()), nullptr);
    EXPECT_EQ(Runtime::QueryInterface<Serialization::IValueDeSerialize>(readOnly.get()), nullptr);
    // The query returns the group itself and not a wrapper around it, so changes made through the
    // dynamic object reach the original.
    EXPECT_EQ(Runtime::QueryInterface<IObjectsGroup>(writable.get()), &group);
}

} // namespace
} // namespace Mirren::DataModel
