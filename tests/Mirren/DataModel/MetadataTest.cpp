// Metadata sets: the well-known keys and their descriptions, which entries are writable, the
// entry adders, the names walk with added factories, the order in which requests are served, the
// entries as thread proxies, the copy, and the single-flag readers.
#include "Mirren/DataModel/MTSharedMetadata.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/MTCaptureString.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/NamedObjectsFactoryAggregate.h"
#include "Mirren/DataModel/ProxyValueUpdate.h"
#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/ValueSerialize.h"
#include "Mirren/System/ThreadInvoker.h"

#include "MetadataTestDoubles.h"
#include "ThreadProxyProbes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Objects::CMTSharedMetadata;
using Objects::CParamInfo;
using Objects::CStringInfo;
using Testing::ConstParamFace;
using Testing::ConstStringFace;
using Testing::MakeMetadata;
using Testing::MakeParamInfo;

template<class T>
[[nodiscard]] const char* MetadataIdOf()
{
    return Runtime::TTypeIds<T>::GetInterfaceId();
}

template<class T>
[[nodiscard]] std::unique_ptr<T> Create(const Runtime::INamedObjectsFactory& metadata,
                                        const char* key, void* extra = nullptr)
{
    return std::unique_ptr<T>(
        static_cast<T*>(metadata.CreateObject(key, Runtime::TTypeIds<T>::GetInterfaceId(), extra)));
}

[[nodiscard]] bool IsWritable(const Runtime::INamedObjectsFactory& metadata, const char* key)
{
    return Create<Serialization::IValueSerializable>(metadata, key) != nullptr;
}

[[nodiscard]] std::string TextOf(const ConstParamFace& entry)
{
    const std::unique_ptr<const char[]> text(entry.GetValueAsText());
    return text.get();
}

[[nodiscard]] std::vector<std::string> Names(const Runtime::INamedObjectsFactory& metadata)
{
    std::vector<std::string> names;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> walk(
        metadata.CreateNamesIterator());
    if (walk == nullptr)
        return names;
    for (walk->First(); !walk->IsDone(); walk->Next())
        names.emplace_back(walk->GetCurrent());
    return names;
}

TEST(MetadataTest, ParameterKeysHaveTheirDescriptionsAndWritability)
{
    const struct
    {
        const char* label;
        std::function<void(CMTSharedMetadata&)> set;
        const char* key;
        bool isWritable;
        Objects::ParamType type;
        double max;
        double value;
        const char* name;
        const char* comment;
        const char* text;
    } kCases[] = {
        {"SetLocked", [](CMTSharedMetadata& m) { m.SetLocked(); }, "locked", false,
         Objects::kParamTypeBoolean, 1.0, 1.0, "Locked", "Item is Locked when loading presets",
         "On"},
        {"SetLockedDefault(true)", [](CMTSharedMetadata& m) { m.SetLockedDefault(true); }, "locked",
         true, Objects::kParamTypeBoolean, 1.0, 1.0, "Locked",
         "If true, item is Locked when loading presets", "On"},
        {"SetLockedDefault(false)", [](CMTSharedMetadata& m) { m.SetLockedDefault(false); },
         "locked", true, Objects::kParamTypeBoolean, 1.0, 0.0, "Locked",
         "If true, item is Locked when loading presets", "Off"},
        {"SetPersistent(false)", [](CMTSharedMetadata& m) { m.SetPersistent(false); }, "persistent",
         false, Objects::kParamTypeBoolean, 1.0, 0.0, "Persistent", "Object not saved if false",
         "No"},
        {"SetPersistent(true)", [](CMTSharedMetadata& m) { m.SetPersistent(true); }, "persistent",
         false, Objects::kParamTypeBoolean, 1.0, 1.0, "Persistent", "Object not saved if false",
         "Yes"},
        {"SetReadOnly", [](CMTSharedMetadata& m) { m.SetReadOnly(); }, "read_only", false,
         Objects::kParamTypeBoolean, 1.0, 1.0, "Read Only", "Object not editable if true", "Yes"},
        {"SetIsReference", [](CMTSharedMetadata& m) { m.SetIsReference(); }, "is_reference", false,
         Objects::kParamTypeBoolean, 1.0, 1.0, "Is Reference Type",
         "Object can be cloned without much memory usage", "Yes"},
        {"SetMaxSlope", [](CMTSharedMetadata& m) { m.SetMaxSlope(2.5); }, "max_slope", false,
         Objects::kParamTypeReal, 2.5, 2.5, "Max Parameter Slope", "", "2.50"},
        {"SetSelfPlugin", [](CMTSharedMetadata& m) { m.SetSelfPlugin(); }, "self_plugin", false,
         Objects::kParamTypeBoolean, 1.0, 1.0, "[Private]", "", "1"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
        c.set(*metadata);
        const std::unique_ptr<ConstParamFace> entry = Create<ConstParamFace>(*metadata, c.key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(IsWritable(*metadata, c.key), c.isWritable);
        const Objects::IConstParamInfo& info = entry->GetInfo();
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetMin(), 0.0);
        EXPECT_EQ(info.GetMax(), c.max);
        EXPECT_EQ(info.GetDefault(), c.value);
        EXPECT_EQ(entry->GetValue(), c.value) << "every entry starts at its default";
        EXPECT_STREQ(info.GetName(), c.name);
        EXPECT_STREQ(info.GetComment(), c.comment);
        EXPECT_STREQ(info.GetUnit(), "");
        EXPECT_EQ(TextOf(*entry), c.text);
    }
}

TEST(MetadataTest, ContextKeysAreStringsLockContextWritable)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    metadata->SetLockContext("Undo;Init");
    metadata->SetPersistenceContext("-Undo");
    const std::unique_ptr<ConstStringFace> lockContext =
        Create<ConstStringFace>(*metadata, "lock_context");
    const std::unique_ptr<ConstStringFace> persistenceContext =
        Create<ConstStringFace>(*metadata, "persistence_context");
    ASSERT_NE(lockContext, nullptr);
    ASSERT_NE(persistenceContext, nullptr);
    EXPECT_STREQ(lockContext->GetValue(), "Undo;Init");
    EXPECT_STREQ(lockContext->GetInfo().GetName(), "Lock Context");
    EXPECT_STREQ(persistenceContext->GetValue(), "-Undo");
    EXPECT_STREQ(persistenceContext->GetInfo().GetName(), "Persistence Context");
    EXPECT_TRUE(IsWritable(*metadata, "lock_context"));
    EXPECT_FALSE(IsWritable(*metadata, "persistence_context"));
}

TEST(MetadataTest, SelfPluginIsPrivateNotEditableAndAReference)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    metadata->SetSelfPlugin();
    CParamInfo info = MakeParamInfo(0.0);
    info.SetMetadata(metadata.get());
    EXPECT_FALSE(IsPersistent(&info));
    EXPECT_TRUE(IsReadOnly(&info));
    EXPECT_TRUE(IsReferenceObject(&info));
    const std::vector<std::string> names = Names(*metadata);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"persistent", "read_only", "is_reference", "self_plugin"}));
}

TEST(MetadataTest, AddersKeepTheFirstEntryOfAName)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    const CParamInfo priority = MakeParamInfo(1.0, "Priority");
    Objects::CMTCaptureParam* const added = metadata->AddParam("persistence_priority", &priority);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetValue(), 1.0);
    EXPECT_FALSE(IsWritable(*metadata, "persistence_priority")) << "AddParam adds read-only";

    const CParamInfo other = MakeParamInfo(0.0);
    EXPECT_EQ(metadata->AddParam("persistence_priority", &other), nullptr);
    EXPECT_EQ(metadata->AddParam("", &other), nullptr);
    EXPECT_EQ(metadata->AddParam(nullptr, &other), nullptr);
    EXPECT_EQ(metadata->AddParam("x", nullptr), nullptr);
    metadata->SetPersistent(false);
    metadata->SetPersistent(true);
    EXPECT_EQ(Create<ConstParamFace>(*metadata, "persistence_priority")->GetValue(), 1.0);
    EXPECT_EQ(Create<ConstParamFace>(*metadata, "persistent")->GetValue(), 0.0)
        << "a key set twice keeps its first value";

    const CStringInfo label(nullptr, nullptr, "text");
    Objects::CMTCaptureString* const text = metadata->AddString("display_name", &label);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetValue(), "text");
    EXPECT_TRUE(IsWritable(*metadata, "display_name")) << "AddString adds writable";
    EXPECT_EQ(metadata->AddString("display_name", &label), nullptr);
}

// Keeps what is posted to it until the test runs it; every thread counts as its own.
class CHeldPostsInvoker final : public System::IThreadInvoker
{
public:
    CHeldPostsInvoker() = default;
    CHeldPostsInvoker(const CHeldPostsInvoker&) = delete;
    CHeldPostsInvoker& operator=(const CHeldPostsInvoker&) = delete;
    ~CHeldPostsInvoker() override { DeleteOwned(posted); }

    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override
    {
        command->Execute();
        if (takeOwnership)
            delete command;
        return true;
    }
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        posted.push_back({command, takeOwnership});
        return true;
    }
    [[nodiscard]] bool IsInvokerThread() const override { return true; }

    // Runs what was posted so far, in order; the number of commands run.
    int RunPosted()
    {
        std::vector<SPosted> running;
        running.swap(posted);
        for (const SPosted& item : running)
            item.command->Execute();
        DeleteOwned(running);
        return static_cast<int>(running.size());
    }

private:
    struct SPosted
    {
        Core::ICommand* command;
        bool isOwned;
    };

    static void DeleteOwned(const std::vector<SPosted>& items)
    {
        for (const SPosted& item : items)
        {
            if (item.isOwned)
                delete item.command;
        }
    }

    std::vector<SPosted> posted;
};

// A factory that knows a fixed set of names and makes a parameter for each, counting clones.
class CNamesFactory final : public Runtime::IClonableNamedObjectsFactory
{
public:
    static inline int clones = 0;

    explicit CNamesFactory(std::vector<std::string> names, double value = 0.5)
        : names(std::move(names)), value(value)
    {
    }

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void*) const override
    {
        if (!CanCreate(name, interfaceId))
            return nullptr;
        auto* const param = new Objects::CMTCaptureParam(nullptr);
        param->GetWritableInfo().SetMax(1.0);
        param->SetValue(value);
        return static_cast<ConstParamFace*>(param);
    }
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override
    {
        if (!Core::StringEquals(interfaceId, Runtime::TTypeIds<ConstParamFace>::GetInterfaceId()))
            return false;
        delete static_cast<ConstParamFace*>(object);
        return true;
    }
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override
    {
        if (name == nullptr ||
            !Core::StringEquals(interfaceId, Runtime::TTypeIds<ConstParamFace>::GetInterfaceId()))
            return false;
        for (const std::string& known : names)
        {
            if (known == name)
                return true;
        }
        return false;
    }
    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return names.empty() ? nullptr : new Testing::CNamesWalk(names);
    }
    [[nodiscard]] IClonableNamedObjectsFactory* Clone() const override
    {
        ++clones;
        return new CNamesFactory(names, value);
    }

private:
    std::vector<std::string> names;
    double value;
};

TEST(MetadataTest, AggregateAsksItsFactoriesInOrder)
{
    Objects::CNamedObjectsFactoryAggregate aggregate;
    const char* const paramId = Runtime::TTypeIds<ConstParamFace>::GetInterfaceId();
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> none(
        aggregate.CreateNamesIterator());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsDone());

    aggregate.AddFactory(std::make_unique<CNamesFactory>(std::vector<std::string>{"x"}, 0.25));
    aggregate.AddFactory(std::make_unique<CNamesFactory>(std::vector<std::string>{"x", "y"}, 0.75));
    aggregate.AddFactory(nullptr);
    EXPECT_EQ(Create<ConstParamFace>(aggregate, "x")->GetValue(), 0.25) << "the first one wins";
    EXPECT_EQ(Create<ConstParamFace>(aggregate, "y")->GetValue(), 0.75);
    EXPECT_EQ(aggregate.CreateObject(nullptr, paramId, nullptr), nullptr);
    EXPECT_EQ(aggregate.CreateObject("x", nullptr, nullptr), nullptr);
    EXPECT_TRUE(aggregate.CanCreate("y", paramId));
    EXPECT_FALSE(aggregate.CanCreate("y", nullptr));
    EXPECT_FALSE(aggregate.CanCreate("z", paramId));
    EXPECT_EQ(Names(aggregate), (std::vector<std::string>{"x", "x", "y"}));

    const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> copy(aggregate.Clone());
    EXPECT_EQ(Names(*copy), (std::vector<std::string>{"x", "x", "y"}));
    EXPECT_EQ(Create<ConstParamFace>(*copy, "x")->GetValue(), 0.25);
}

TEST(MetadataTest, NamesWalkEntriesThenFactoriesSkippingFactoriesWithoutNames)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    EXPECT_TRUE(Names(*metadata).empty());
    const CParamInfo info = MakeParamInfo(0.0);
    static_cast<void>(metadata->AddParam("a", &info));
    static_cast<void>(metadata->AddParam("b", &info));
    const CNamesFactory silent({});
    const CNamesFactory knowsC({"c"});
    const CNamesFactory knowsDE({"d", "e"});
    metadata->AddObjectsFactory(&silent);
    metadata->AddObjectsFactory(&knowsC);
    metadata->AddObjectsFactory(&silent);
    metadata->AddObjectsFactory(&knowsDE);
    const std::vector<std::string> names = Names(*metadata);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2),
              (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
              (std::vector<std::string>{"c", "d", "e"}));
}

TEST(MetadataTest, OnlyFactoriesWithoutEntriesStillWalkTheirNames)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    const CNamesFactory knowsC({"c"});
    metadata->AddObjectsFactory(&knowsC);
    EXPECT_EQ(Names(*metadata), (std::vector<std::string>{"c"}));
}

TEST(MetadataTest, FactoriesAreAskedBeforeEntriesAndExtraIsHandedOn)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    const CParamInfo info = MakeParamInfo(1.0);
    static_cast<void>(metadata->AddParam("shadowed", &info));
    Objects::CMTCaptureParam* const ownEntry = metadata->AddParam("own", &info);
    ASSERT_NE(ownEntry, nullptr);
    const CNamesFactory factory({"shadowed"}, 0.25);
    metadata->AddObjectsFactory(&factory);

    EXPECT_EQ(Create<ConstParamFace>(*metadata, "shadowed")->GetValue(), 0.25);
    // extra is the invoker of the caller's thread, where the entry's proxy posts its updates.
    CHeldPostsInvoker callerThread;
    const std::unique_ptr<ConstParamFace> own = Create<ConstParamFace>(
        *metadata, "own", static_cast<System::IThreadInvoker*>(&callerThread));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetValue(), 1.0);
    int notifications = 0;
    Testing::CFunctionCommand countNotification([&notifications] { ++notifications; });
    own->GetValueChangedEvent().AddListener(countNotification);
    ownEntry->SetValue(0.5);
    EXPECT_EQ(notifications, 0) << "the change waits for the caller's thread";
    EXPECT_EQ(callerThread.RunPosted(), 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(own->GetValue(), 0.5);
    EXPECT_TRUE(
        metadata->CanCreate("shadowed", Runtime::TTypeIds<ConstParamFace>::GetInterfaceId()));
    EXPECT_TRUE(metadata->CanCreate("own", Runtime::TTypeIds<ConstParamFace>::GetInterfaceId()));
    EXPECT_FALSE(metadata->CanCreate("none", Runtime::TTypeIds<ConstParamFace>::GetInterfaceId()));
    EXPECT_EQ(Create<ConstParamFace>(*metadata, "none"), nullptr);
    EXPECT_EQ(metadata->CreateObject("own", nullptr, nullptr), nullptr);
}

// Entries are handed out as thread proxies over the metadata's lock, to any thread.
TEST(MetadataTest, EntriesAreThreadProxiesInPullMode)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    metadata->SetLockedDefault(true);
    metadata->SetLockContext("Undo");

    const std::unique_ptr<ConstParamFace> reader = Create<ConstParamFace>(*metadata, "locked");
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(dynamic_cast<IProxyValueUpdate*>(reader.get()), nullptr);
    EXPECT_EQ(reader->GetValue(), 1.0);

    // Another thread writes through a proxy of its own; the reader sees it on its next read.
    const char* const writableId = MetadataIdOf<Testing::ParamFace>();
    std::thread writerThread([&metadata, writableId] {
        auto* const writer =
            static_cast<Testing::ParamFace*>(metadata->CreateObject("locked", writableId, nullptr));
        ASSERT_NE(writer, nullptr);
        writer->SetValue(0.0);
        EXPECT_TRUE(metadata->DestroyObject(writer, writableId));
    });
    writerThread.join();
    EXPECT_EQ(reader->GetValue(), 0.0);

    const std::unique_ptr<IConstObjectInfo> info =
        Create<IConstObjectInfo>(*metadata, "lock_context");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(), "Lock Context");

    auto* const saved = static_cast<Serialization::IValueSerializable*>(metadata->CreateObject(
        "lock_context", MetadataIdOf<Serialization::IValueSerializable>(), nullptr));
    ASSERT_NE(saved, nullptr);
    Serialization::CDataBuffer holder;
    EXPECT_TRUE(saved->Serialize(holder));
    EXPECT_TRUE(holder.EqualsString("Undo"));
    EXPECT_TRUE(metadata->DestroyObject(saved, MetadataIdOf<Serialization::IValueSerializable>()));

    EXPECT_TRUE(metadata->DestroyObject(nullptr, MetadataIdOf<ConstParamFace>()));
    EXPECT_FALSE(metadata->DestroyObject(nullptr, "{00000000-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(metadata->DestroyObject(nullptr, nullptr));
}

TEST(MetadataTest, WithoutProxyMakerOnlyFactoriesServe)
{
    CMTSharedMetadata metadata(nullptr);
    const CParamInfo info = MakeParamInfo(1.0);
    static_cast<void>(metadata.AddParam("own", &info));
    EXPECT_EQ(Create<ConstParamFace>(metadata, "own"), nullptr);
    EXPECT_FALSE(metadata.CanCreate("own", Runtime::TTypeIds<ConstParamFace>::GetInterfaceId()));
    const CNamesFactory factory({"made"});
    metadata.AddObjectsFactory(&factory);
    EXPECT_NE(Create<ConstParamFace>(metadata, "made"), nullptr);
}

TEST(MetadataTest, CloneCopiesEntriesValuesAndFactoriesIndependently)
{
    const std::unique_ptr<CMTSharedMetadata> source = MakeMetadata();
    source->SetLockedDefault(true);
    source->SetLockContext("Undo");
    source->SetPersistent(false);
    source->SetMaxSlope(4.0);
    const CNamesFactory factory({"c"});
    source->AddObjectsFactory(&factory);
    // The current value, not the default, is what the copy takes.
    Create<Testing::ParamFace>(*source, "locked")->SetValue(0.0);

    const int clonesBefore = CNamesFactory::clones;
    const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> copy(source->Clone());
    EXPECT_EQ(CNamesFactory::clones, clonesBefore + 1);
    const std::vector<std::string> copiedNames = Names(*copy);
    const std::vector<std::string> sourceNames = Names(*source);
    EXPECT_EQ(std::multiset<std::string>(copiedNames.begin(), copiedNames.end()),
              std::multiset<std::string>(sourceNames.begin(), sourceNames.end()));

    const struct
    {
        const char* key;
        bool isWritable;
    } kEntries[] = {{"locked", true}, {"persistent", false}, {"max_slope", false}};
    for (const auto& e : kEntries)
    {
        SCOPED_TRACE(e.key);
        const std::unique_ptr<ConstParamFace> original = Create<ConstParamFace>(*source, e.key);
        const std::unique_ptr<ConstParamFace> copied = Create<ConstParamFace>(*copy, e.key);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(IsWritable(*copy, e.key), e.isWritable);
        EXPECT_EQ(copied->GetValue(), original->GetValue());
        EXPECT_EQ(copied->GetInfo().GetMax(), original->GetInfo().GetMax());
        EXPECT_EQ(copied->GetInfo().GetDefault(), original->GetInfo().GetDefault());
        EXPECT_STREQ(copied->GetInfo().GetComment(), original->GetInfo().GetComment());
        EXPECT_EQ(TextOf(*copied), TextOf(*original)) << "the converter is copied";
    }
    EXPECT_EQ(Create<ConstParamFace>(*copy, "locked")->GetValue(), 0.0);
    EXPECT_STREQ(Create<ConstStringFace>(*copy, "lock_context")->GetValue(), "Undo");
    EXPECT_TRUE(IsWritable(*copy, "lock_context"));
    EXPECT_NE(Create<ConstParamFace>(*copy, "c"), nullptr) << "the factory is cloned";

    Create<Testing::ParamFace>(*copy, "locked")->SetValue(1.0);
    EXPECT_EQ(Create<ConstParamFace>(*source, "locked")->GetValue(), 0.0);
}

TEST(MetadataTest, ReadersApplyTheDefaultsOfAbsentEntries)
{
    const CParamInfo bare = MakeParamInfo(0.0);
    EXPECT_TRUE(IsPersistent(&bare));
    EXPECT_FALSE(IsReadOnly(&bare));
    EXPECT_FALSE(IsReferenceObject(&bare));
    EXPECT_EQ(GetLockedEntry(nullptr), nullptr);

    const std::unique_ptr<CMTSharedMetadata> empty = MakeMetadata();
    CParamInfo withEmpty = MakeParamInfo(0.0);
    withEmpty.SetMetadata(empty.get());
    EXPECT_TRUE(IsPersistent(&withEmpty));
    EXPECT_FALSE(IsReadOnly(&withEmpty));
    EXPECT_FALSE(IsReferenceObject(&withEmpty));
    EXPECT_EQ(GetLockedEntry(withEmpty.GetMetadata()), nullptr);
    EXPECT_FALSE(HasPersistencePriority(nullptr));
}

TEST(MetadataTest, PersistencePriorityIsReadFromTheObjectsDescription)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    const CParamInfo on = MakeParamInfo(1.0);
    static_cast<void>(metadata->AddParam("persistence_priority", &on));
    auto* const param = new Objects::CCaptureParam();
    param->GetWritableInfo().SetMetadata(metadata.get());
    const CCaptureDynamicObjectBuilder builder(nullptr, nullptr, nullptr);
    const std::unique_ptr<Runtime::IDynamicObject> object(
        builder.CreateCaptureDynamicObject(static_cast<Testing::ParamFace*>(param), true, 0));
    EXPECT_TRUE(HasPersistencePriority(object.get()));

    Runtime::CDynamicObject withoutDescription;
    EXPECT_FALSE(HasPersistencePriority(&withoutDescription));
}

TEST(MetadataTest, LockedEntryTogglesTheLock)
{
    const std::unique_ptr<CMTSharedMetadata> metadata = MakeMetadata();
    metadata->SetLockedDefault(true);
    const std::unique_ptr<Testing::ParamFace> locked = GetLockedEntry(metadata.get());
    ASSERT_NE(locked, nullptr);
    locked->SetValue(0.0);
    EXPECT_EQ(Create<ConstParamFace>(*metadata, "locked")->GetValue(), 0.0);
    locked->SetValue(7.0);
    EXPECT_EQ(Create<ConstParamFace>(*metadata, "locked")->GetValue(), 1.0)
        << "the entry keeps to its range";

    const std::unique_ptr<CMTSharedMetadata> fixed = MakeMetadata();
    fixed->SetLocked();
    EXPECT_EQ(GetLockedEntry(fixed.get()), nullptr) << "SetLocked makes a read-only entry";
}

} // namespace
} // namespace Mirren::DataModel
