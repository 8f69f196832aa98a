// A model that follows the stored metadata of an object of another thread: the callbacks run on
// the model's thread, only stored entries are followed (nested metadata included), and the model
// detaches the callbacks before it destroys the events they listen to.
#include "tests/Mirren/DataModel/MetadataTestDoubles.h"
#include "tests/Mirren/DataModel/SkinModelDoubles.h"
#include "tests/Mirren/DataModel/ThreadProxyProbes.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/EventProviderMTProxy.h"
#include "Mirren/AppEngine/MetadataChangeCallbacks.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Testing
{
namespace
{

// What the metadata handed out and what became of it; written on the model's thread.
struct SMetadataCounters
{
    // Name and interface id of each CreateObject call, noted before the lookup, so a request that
    // gets null is listed too.
    std::vector<std::pair<std::string, std::string>> requests;
    int walks = 0;
    // Goes up in the constructor and down in the destructor of CSerializableProbe, so 0 after a
    // connect means that no answer was kept or leaked.
    int liveSerializables = 0;
    int providersMade = 0;
    int providersDestroyed = 0;
    // Raised when a provider dies while its listener count is not 0, which is how a wrong order of
    // destruction in the model shows up.
    int providersDestroyedWhileListenedTo = 0;
};

class CSerializableProbe final : public Serialization::IValueSerializable
{
public:
    explicit CSerializableProbe(SMetadataCounters& counters) : counters(counters)
    {
        ++counters.liveSerializables;
    }
    ~CSerializableProbe() override { --counters.liveSerializables; }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataHolder&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataHolder&) override { return true; }

private:
    SMetadataCounters& counters;
};

// The value-changed event of an entry repeated on the thread given as the request's extra, which
// knows at its destruction whether anybody still listens to it.
class CProviderProbe final : public Core::IValueChangedEventProvider, public Core::IEventProvider
{
public:
    CProviderProbe(Core::IEventProvider& source, System::IThreadInvoker* proxyInvoker,
                   System::IThreadInvoker* sourceInvoker, SMetadataCounters& counters)
        : counters(counters), repeater(&source, proxyInvoker, sourceInvoker)
    {
        ++counters.providersMade;
    }
    ~CProviderProbe() override
    {
        ++counters.providersDestroyed;
        if (listeners != 0)
            ++counters.providersDestroyedWhileListenedTo;
    }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return *this; }

    void AddListener(Core::ICommand& listener) override
    {
        // Counted here and passed on to the repeater; the pointer overload comes through this one,
        // so a listener added by pointer is not counted twice.
        ++listeners;
        repeater.AddListener(listener);
    }
    void AddListener(Core::ICommand* listener) override
    {
        if (listener != nullptr)
            AddListener(*listener);
    }
    void RemoveListener(Core::ICommand& listener) override
    {
        --listeners;
        repeater.RemoveListener(listener);
    }
    void RemoveListener(Core::ICommand*& listener, bool destroy) override
    {
        // The count is settled before the repeater is called, because the pointer is passed by
        // reference and may be changed by that call.
        if (listener != nullptr)
            --listeners;
        repeater.RemoveListener(listener, destroy);
    }

private:
    SMetadataCounters& counters;
    int listeners = 0;
    CEventProviderMTProxy repeater;
};

// Metadata whose entries are parameters of the source's thread. A stored entry answers
// IValueSerializable; an entry with a description answers IConstObjectInfo.
class CMetadataDouble final : public Runtime::IClonableNamedObjectsFactory
{
public:
    // The entry owns neither pointer: value must outlive the metadata and its providers, and
    // description may be null, in which case a request for IConstObjectInfo gets null.
    struct SEntry
    {
        std::string name;
        Objects::CCaptureParam* value;
        bool isStored;
        const IConstObjectInfo* description;
    };

    CMetadataDouble(std::vector<SEntry> entries, System::IThreadInvoker& sourceInvoker,
                    SMetadataCounters& counters)
        : entries(std::move(entries)), sourceInvoker(sourceInvoker), counters(counters)
    {
    }

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override
    {
        counters.requests.emplace_back(name, interfaceId);
        const SEntry* const entry = Find(name);
        if (entry == nullptr)
            return nullptr;
        // Objects leave as void*, so each is first cast to the interface that was asked for;
        // CProviderProbe has two bases, and the receiver can only cast the address back to that
        // same interface type.
        if (Core::StringEquals(interfaceId, Serialization::IValueSerializable::kInterfaceId))
            return entry->isStored ? static_cast<Serialization::IValueSerializable*>(
                                         new CSerializableProbe(counters))
                                   : nullptr;
        // extra must hold the invoker of the thread that is to run the callbacks; the entry's own
        // event stays on the source's thread and the provider repeats it across.
        if (Core::StringEquals(interfaceId, Core::IValueChangedEventProvider::kInterfaceId))
            return static_cast<Core::IValueChangedEventProvider*>(new CProviderProbe(
                entry->value->GetValueChangedEvent(), static_cast<System::IThreadInvoker*>(extra),
                &sourceInvoker, counters));
        if (Core::StringEquals(interfaceId, IConstObjectInfo::kInterfaceId) &&
            entry->description != nullptr)
            return static_cast<IConstObjectInfo*>(new CObjectInfo(*entry->description));
        return nullptr;
    }

    // Nothing is destroyed here and false says so, so liveSerializables returns to 0 only if the
    // receiver deletes the answers itself.
    [[nodiscard]] bool DestroyObject(void*, const char*) const override { return false; }
    [[nodiscard]] bool CanCreate(const char* name, const char*) const override
    {
        // Goes by the name alone: for "comment" it is true although CreateObject gives null for
        // IValueSerializable.
        return Find(name) != nullptr;
    }
    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        ++counters.walks;
        std::vector<std::string> names;
        for (const SEntry& entry : entries)
            names.push_back(entry.name);
        return new CNamesWalk(std::move(names));
    }
    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override
    {
        // The copy repeats the entries with the same pointers and reports to the same counters, so
        // requests to a clone are counted as well.
        return new CMetadataDouble(entries, sourceInvoker, counters);
    }

private:
    [[nodiscard]] const SEntry* Find(const char* name) const
    {
        for (const SEntry& entry : entries)
            if (entry.name == name)
                return &entry;
        return nullptr;
    }

    std::vector<SEntry> entries;
    System::IThreadInvoker& sourceInvoker;
    SMetadataCounters& counters;
};

// A description whose metadata is shared, not owned.
[[nodiscard]] std::unique_ptr<CObjectInfo> MakeDescription(const CMetadataDouble& metadata)
{
    auto description = std::make_unique<CObjectInfo>();
    // The metadata has to outlive the description, which the fixture gets by declaring each
    // metadata before its description.
    description->SetMetadataPointer(&metadata);
    return description;
}

constexpr double kMaxValue = 1000.0;

// "locked" and "range" are stored, "range" with metadata of its own whose "max" is stored;
// "comment" is not stored, so neither it nor what its own metadata holds ("hidden") is followed.
class MetadataChangeCallbacksTest : public ::testing::Test
{
protected:
    MetadataChangeCallbacksTest()
    {
        for (Objects::CCaptureParam* const value :
             {&locked, &comment, &range, &max, &note, &hidden})
            value->GetWritableInfo().SetMax(kMaxValue);
        // Built from the inside out: an entry takes the raw pointer of its description, so
        // "hidden" and "max" need their metadata and descriptions before the outer metadata is
        // made.
        hiddenMetadata = std::make_unique<CMetadataDouble>(
            std::vector<CMetadataDouble::SEntry>{{"hidden", &hidden, true, nullptr}},
            sourceLoop.GetInvoker(), counters);
        hiddenDescription = MakeDescription(*hiddenMetadata);
        rangeMetadata = std::make_unique<CMetadataDouble>(
            std::vector<CMetadataDouble::SEntry>{{"max", &max, true, nullptr},
                                                 {"note", &note, false, nullptr}},
            sourceLoop.GetInvoker(), counters);
        rangeDescription = MakeDescription(*rangeMetadata);
        metadata = std::make_unique<CMetadataDouble>(
            std::vector<CMetadataDouble::SEntry>{
                {"locked", &locked, true, nullptr},
                {"comment", &comment, false, hiddenDescription.get()},
                {"range", &range, true, rangeDescription.get()}},
            sourceLoop.GetInvoker(), counters);
        description = MakeDescription(*metadata);
        // The model is made on the thread whose invoker it gets, and DestroyModel releases it
        // there too.
        targetLoop.Run(
            [this]
            { model = std::make_unique<CSkinModelDouble>("model", &targetLoop.GetInvoker()); });
    }

    // Runs before the members are destroyed, so the callbacks are detached while recorders, values
    // and loops still exist; after an explicit DestroyModel the reset finds null and does nothing.
    ~MetadataChangeCallbacksTest() override { DestroyModel(); }

    void DestroyModel()
    {
        targetLoop.Run([this] { model.reset(); });
    }

    void Connect(Core::ICommand* first, Core::ICommand* second)
    {
        // The lambda refers to the parameters of Connect, so it relies on Run returning only after
        // the lambda is done.
        targetLoop.Run([&]
                       { ConnectMetadataChangeCallbacks(*model, *description, first, second); });
    }

    // Changes value on the source's thread, then waits until the target's thread has run what
    // the change posted to it.
    void Change(Objects::CCaptureParam& value)
    {
        sourceLoop.Run([&value] { value.SetValue(value.GetValue() + 1.0); });
        targetLoop.Run([] {});
    }

    // Members go in reverse order, so the loops outlive the metadata, which holds a reference to
    // the source loop's invoker.
    CLoop sourceLoop;
    CLoop targetLoop;
    SMetadataCounters counters;
    Objects::CCaptureParam locked;
    Objects::CCaptureParam comment;
    Objects::CCaptureParam range;
    Objects::CCaptureParam max;
    Objects::CCaptureParam note;
    Objects::CCaptureParam hidden;
    std::unique_ptr<CMetadataDouble> hiddenMetadata;
    std::unique_ptr<CObjectInfo> hiddenDescription;
    std::unique_ptr<CMetadataDouble> rangeMetadata;
    std::unique_ptr<CObjectInfo> rangeDescription;
    std::unique_ptr<CMetadataDouble> metadata;
    std::unique_ptr<CObjectInfo> description;
    CThreadRecorder first;
    CThreadRecorder second;
    std::unique_ptr<CSkinModelDouble> model;
};

TEST_F(MetadataChangeCallbacksTest, StoredEntriesAtAnyDepthCallBackOnTheModelThread)
{
    Connect(&first, &second);
    // The providers of "locked", "range" and "max", each followed by its two attachments.
    EXPECT_EQ(counters.providersMade, 3);
    // 3 providers and 3 times 2 attachments make 9 owned objects.
    EXPECT_EQ(model->GetOwnedCount(), 9u);
    // The stored-value answers go at once.
    EXPECT_EQ(counters.liveSerializables, 0);

    // calls is the number of callbacks one change should cause on each recorder: 1 for stored
    // entries, 0 for "comment" and "note", and 0 for "hidden", which is stored but sits below an
    // entry that is not.
    const struct
    {
        const char* name;
        Objects::CCaptureParam& value;
        int calls;
    } kChanges[] = {
        {"locked", locked, 1}, {"comment", comment, 0}, {"range", range, 1},
        {"max", max, 1},       {"note", note, 0},       {"hidden", hidden, 0},
    };
    const std::thread::id modelThread = targetLoop.GetThreadId();
    for (const auto& c : kChanges)
    {
        SCOPED_TRACE(c.name);
        const int firstBefore = first.count;
        const int secondBefore = second.count;
        Change(c.value);
        EXPECT_EQ(first.count - firstBefore, c.calls);
        EXPECT_EQ(second.count - secondBefore, c.calls);
    }
    // The expected vector repeats the model's thread as often as there were calls, so one call on
    // another thread fails the comparison.
    EXPECT_EQ(first.threads, std::vector<std::thread::id>(first.threads.size(), modelThread));
    EXPECT_EQ(second.threads, std::vector<std::thread::id>(second.threads.size(), modelThread));
}

TEST_F(MetadataChangeCallbacksTest, OneNullCallbackLeavesOnlyTheOtherAttached)
{
    Connect(nullptr, &second);
    // 3 providers with one attachment each: 3 + 3 = 6.
    EXPECT_EQ(model->GetOwnedCount(), 6u);
    Change(locked);
    EXPECT_EQ(first.count, 0);
    EXPECT_EQ(second.count, 1);
}

TEST_F(MetadataChangeCallbacksTest, BothCallbacksNullDoNothingAtAll)
{
    Connect(nullptr, nullptr);
    // Not even the names are asked for: the null check comes before the first use of the metadata.
    EXPECT_EQ(counters.walks, 0);
    EXPECT_TRUE(counters.requests.empty());
    EXPECT_EQ(model->GetOwnedCount(), 0u);
}

TEST_F(MetadataChangeCallbacksTest, ModelDetachesTheCallbacksBeforeItDestroysTheirEvents)
{
    Connect(&first, &second);
    DestroyModel();
    EXPECT_EQ(counters.providersDestroyed, 3);
    EXPECT_EQ(counters.providersDestroyedWhileListenedTo, 0);

    Change(locked);
    EXPECT_EQ(first.count, 0);
}

} // namespace
} // namespace Mirren::DataModel::Testing
