// The process-wide registry: keys, creation by pair, duplicates, removal, lookups without
// allocation and concurrent lookups. The registry is shared by the whole executable, so every test
// uses ids of its own and removes what it registered.
#include "Mirren/Runtime/ObjectsFactory.h"
#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Mirren::Runtime::CObjectsFactory;
using Mirren::Runtime::CreateObject;
using Mirren::Runtime::GetObjectFactory;
using Mirren::Runtime::IObjectFactory;
using Mirren::Runtime::IsObjectRegistered;
using Mirren::Runtime::RegisterObjectFactory;
using Mirren::Runtime::TObjectFactory;
using Mirren::Runtime::UnregisterObjectFactory;

constexpr char kClassId[] = "{7A7B0B96-153D-4142-8b23-4bb7410f7a1a}";
// The same digits as the id above, differing only in the case of letters such as 8b23 and 8B23, to
// show that keys are not folded.
constexpr char kClassIdUpperCase[] = "{7A7B0B96-153D-4142-8B23-4BB7410F7A1A}";
constexpr char kInterfaceId[] = "{F12F1F4F-EB6D-4b7c-93FA-2BCEE456BBE2}";
// Serves as a second interface of the same class and, in some tests, as an id that nobody
// registered.
constexpr char kOtherInterfaceId[] = "{8F1C7091-45C5-4c47-A11A-9E3E346F4B4D}";

// Records the ids that it is asked for and answers with its own address, so that a test sees
// which factory the registry delegated to and with which texts.
class CRecordingFactory final : public virtual IObjectFactory
{
public:
    [[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId) const override
    {
        ++calls;
        // Keeps the pointers, not copies of the text, so a test can check that the registry passed
        // on the very arguments of the caller.
        lastClassId = classId;
        lastInterfaceId = interfaceId;
        // The probe's own address stands in for a created object, so a caller must not delete the
        // result. The cast is needed because this method is const and the return type is not.
        return const_cast<CRecordingFactory*>(this);
    }

    // The factory is only a probe, read by the test thread after each call.
    mutable int calls = 0;
    mutable const char* lastClassId = nullptr;
    mutable const char* lastInterfaceId = nullptr;
};

constexpr int kSampleValue = 7;

class ISample
{
public:
    static constexpr const char* kInterfaceId = "{AC646C67-8BAB-4de1-B863-C6CACA7AAFC1}";

    [[nodiscard]] virtual int GetValue() const = 0;
    virtual ~ISample() {}
};

class CSample final : public virtual ISample
{
public:
    static constexpr const char* kClassId = "{9DC8996E-2880-49f6-A382-49DACFD6BB2D}";

    [[nodiscard]] int GetValue() const override { return kSampleValue; }
};

// Removes a pair at the end of a test, whatever the test left registered.
class CScopedPair
{
public:
    // Only remembers the pair and registers nothing. The texts are not copied, so they must
    // outlive the guard, as the constants and literals used here do.
    CScopedPair(const char* classId, const char* interfaceId)
        : classId(classId), interfaceId(interfaceId)
    {
    }
    // Also runs when an ASSERT leaves the test early. Unregistering an unknown pair changes
    // nothing, so it does not matter whether the test has already removed it.
    ~CScopedPair() { UnregisterObjectFactory(classId, interfaceId); }

    // A copy would unregister the pair at the end of its own life, while the original still needs
    // it.
    CScopedPair(const CScopedPair&) = delete;
    CScopedPair& operator=(const CScopedPair&) = delete;

private:
    const char* classId;
    const char* interfaceId;
};

TEST(ObjectsFactoryTest, KeyJoinsTheIdsWithAHyphenAndReadsNullAsEmpty)
{
    const struct
    {
        // A missing id contributes no text but the hyphen stays, so null and empty ids give the
        // same key.
        const char* classId;
        const char* interfaceId;
        const char* key;
    } kCases[] = {
        {"{A}", "{B}", "{A}-{B}"},
        {nullptr, "{B}", "-{B}"},
        {"{A}", nullptr, "{A}-"},
        {nullptr, nullptr, "-"},
        {"", "", "-"},
        {"{a} ", "{B}", "{a} -{B}"},  // nothing is normalised
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(CObjectsFactory::MakeKey(c.classId, c.interfaceId).c_str(), c.key);
    }
}

TEST(ObjectsFactoryTest, CreatesThroughTheRegisteredFactoryWithTheIdsAsGiven)
{
    const CScopedPair pair(kClassId, kInterfaceId);
    CRecordingFactory factory;
    ASSERT_TRUE(RegisterObjectFactory(kClassId, kInterfaceId, &factory));
    EXPECT_TRUE(IsObjectRegistered(kClassId, kInterfaceId));
    EXPECT_EQ(GetObjectFactory(kClassId, kInterfaceId), &factory);
    // The key is joined by hand here, so this check does not depend on MakeKey.
    EXPECT_NE(CObjectsFactory::GetInstance().Find(
                  (std::string(kClassId) + "-" + kInterfaceId).c_str()),
              nullptr);

    // The recording factory answers with its own address, so equality shows that the registry
    // delegated to this factory.
    EXPECT_EQ(CreateObject(kClassId, kInterfaceId), &factory);
    EXPECT_EQ(factory.calls, 1);
    // The factory gets the caller's texts, not the joined key.
    EXPECT_EQ(factory.lastClassId, kClassId);
    // Compares addresses, not text: the registry has to pass the pointers through unchanged.
    EXPECT_EQ(factory.lastInterfaceId, kInterfaceId);
}

TEST(ObjectsFactoryTest, UnknownPairsGiveNothing)
{
    const CScopedPair pair(kClassId, kInterfaceId);
    CRecordingFactory factory;
    ASSERT_TRUE(RegisterObjectFactory(kClassId, kInterfaceId, &factory));

    const struct
    {
        // One pair is registered, and each row misses it in another way: a wrong class, a wrong
        // interface, other letter case, swapped order, or no ids at all.
        const char* name;
        const char* classId;
        const char* interfaceId;
    } kCases[] = {
        {"unregistered class id", kOtherInterfaceId, kInterfaceId},
        {"registered class id, other interface id", kClassId, kOtherInterfaceId},
        {"class id differing in the case of hexadecimal letters", kClassIdUpperCase, kInterfaceId},
        {"ids swapped", kInterfaceId, kClassId},
        {"null ids", nullptr, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateObject(c.classId, c.interfaceId), nullptr);
        EXPECT_FALSE(IsObjectRegistered(c.classId, c.interfaceId));
        EXPECT_EQ(GetObjectFactory(c.classId, c.interfaceId), nullptr);
    }
    // The misses are settled in the registry; the one registered factory is never asked.
    EXPECT_EQ(factory.calls, 0);
}

TEST(ObjectsFactoryTest, IdsDifferingInCaseAreDifferentPairs)
{
    const CScopedPair lowerPair(kClassId, kInterfaceId);
    const CScopedPair upperPair(kClassIdUpperCase, kInterfaceId);
    CRecordingFactory lowerFactory;
    CRecordingFactory upperFactory;
    ASSERT_TRUE(RegisterObjectFactory(kClassId, kInterfaceId, &lowerFactory));
    // Succeeds only because the two class ids make different keys. If case were ignored, this
    // would be refused as a duplicate.
    ASSERT_TRUE(RegisterObjectFactory(kClassIdUpperCase, kInterfaceId, &upperFactory));

    EXPECT_EQ(CreateObject(kClassId, kInterfaceId), &lowerFactory);
    EXPECT_EQ(CreateObject(kClassIdUpperCase, kInterfaceId), &upperFactory);
}

TEST(ObjectsFactoryTest, DuplicateRegistrationIsRefusedAndTheFirstStays)
{
    const CScopedPair pair(kClassId, kInterfaceId);
    CRecordingFactory first;
    CRecordingFactory second;
    EXPECT_TRUE(RegisterObjectFactory(kClassId, kInterfaceId, &first));
    EXPECT_FALSE(RegisterObjectFactory(kClassId, kInterfaceId, &second));
    // Registering the same factory a second time is refused as well: the key being taken decides,
    // not which factory holds it.
    EXPECT_FALSE(RegisterObjectFactory(kClassId, kInterfaceId, &first));

    EXPECT_EQ(GetObjectFactory(kClassId, kInterfaceId), &first);
    EXPECT_EQ(CreateObject(kClassId, kInterfaceId), &first);
    // The refused factory was never stored, so creation cannot have reached it.
    EXPECT_EQ(second.calls, 0);
}

TEST(ObjectsFactoryTest, NullFactoryIsRefused)
{
    const CScopedPair pair(kClassId, kInterfaceId);
    EXPECT_FALSE(RegisterObjectFactory(kClassId, kInterfaceId, nullptr));
    // The refusal must leave no entry behind; one holding null would make the pair look
    // registered.
    EXPECT_FALSE(IsObjectRegistered(kClassId, kInterfaceId));
    EXPECT_EQ(CreateObject(kClassId, kInterfaceId), nullptr);
}

TEST(ObjectsFactoryTest, UnregisteringForgetsThePairButLeavesTheFactoryAlive)
{
    const CScopedPair pair(kClassId, kInterfaceId);
    const CScopedPair otherPair(kClassId, kOtherInterfaceId);
    // Registered below under ids that are not its own. The registry does not compare them with the
    // factory, which is why the direct call later has to use the double id.
    TObjectFactory<double, double> factory;
    CRecordingFactory otherFactory;
    ASSERT_TRUE(RegisterObjectFactory(kClassId, kInterfaceId, &factory));
    ASSERT_TRUE(RegisterObjectFactory(kClassId, kOtherInterfaceId, &otherFactory));

    // Takes out one pair only. The key contains both ids, so the entry with the other interface is
    // not touched.
    UnregisterObjectFactory(kClassId, kInterfaceId);
    EXPECT_FALSE(IsObjectRegistered(kClassId, kInterfaceId));
    EXPECT_EQ(CreateObject(kClassId, kInterfaceId), nullptr);
    // The other interface of the same class stays registered.
    EXPECT_EQ(GetObjectFactory(kClassId, kOtherInterfaceId), &otherFactory);

    // Calls the factory directly, past the registry, to show that unregistering did not destroy
    // it.
    const std::unique_ptr<double> value(static_cast<double*>(
        factory.CreateObject(Mirren::Runtime::kDoubleTypeId, Mirren::Runtime::kDoubleTypeId)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 0.0);

    // Unregistering again, or a pair never registered, changes nothing.
    UnregisterObjectFactory(kClassId, kInterfaceId);
    // Both ids are known from other pairs, but this combination was never registered.
    UnregisterObjectFactory(kClassIdUpperCase, kOtherInterfaceId);
    EXPECT_EQ(GetObjectFactory(kClassId, kOtherInterfaceId), &otherFactory);

    // The pair can be registered again afterwards.
    CRecordingFactory laterFactory;
    EXPECT_TRUE(RegisterObjectFactory(kClassId, kInterfaceId, &laterFactory));
    // The answer is the address of the later factory, so nothing of the earlier registration is
    // left in the way.
    EXPECT_EQ(CreateObject(kClassId, kInterfaceId), &laterFactory);
}

TEST(ObjectsFactoryTest, NullIdsRegisterUnderTheHyphenKeyAndReachTheFactoryAsNull)
{
    const CScopedPair pair(nullptr, nullptr);
    CRecordingFactory factory;
    ASSERT_TRUE(RegisterObjectFactory(nullptr, nullptr, &factory));
    // Both ids are read as empty, so only the hyphen remains as the key.
    EXPECT_NE(CObjectsFactory::GetInstance().Find("-"), nullptr);

    EXPECT_EQ(CreateObject(nullptr, nullptr), &factory);
    // Null counts as empty only for the key. The factory still receives null, not an empty text.
    EXPECT_EQ(factory.lastClassId, nullptr);
    EXPECT_EQ(factory.lastInterfaceId, nullptr);
    // Empty ids make the same key.
    EXPECT_FALSE(RegisterObjectFactory("", "", &factory));
    // The lookup with empty ids finds the entry that was registered with nulls.
    EXPECT_EQ(CreateObject("", ""), &factory);
}

TEST(ObjectsFactoryTest, InsertFindAndEraseWorkOnJoinedKeys)
{
    const CScopedPair pair(kClassId, kInterfaceId);
    CObjectsFactory& registry = CObjectsFactory::GetInstance();
    // Insert, Find and Erase work on the joined key, whereas registry.CreateObject further down
    // takes the two ids separately. Both ways must meet in the same entry.
    const Mirren::Core::CCharString key = CObjectsFactory::MakeKey(kClassId, kInterfaceId);
    CRecordingFactory first;
    CRecordingFactory second;

    // The result holds the factory now stored under the key and, as its second part, whether this
    // call put it there.
    const auto inserted = registry.Insert(key, &first);
    EXPECT_TRUE(inserted.second);
    const auto refused = registry.Insert(key, &second);
    EXPECT_FALSE(refused.second);
    EXPECT_EQ(inserted.first, &first);
    // A refused insert reports the factory that already holds the key, not the one that was
    // offered.
    EXPECT_EQ(refused.first, &first);

    EXPECT_EQ(registry.Find(key.c_str()), &first);
    EXPECT_EQ(registry.CreateObject(kClassId, kInterfaceId), &first);

    registry.Erase(key.c_str());
    EXPECT_EQ(registry.Find(key.c_str()), nullptr);
    // Erasing a key that is already gone has no effect.
    registry.Erase(key.c_str());
    EXPECT_EQ(registry.Find(key.c_str()), nullptr);
}

// A lookup reads the pair as the key it joins to: near misses around the hyphen and the ends of
// the ids are other keys, while two pairs that join to the same text share its entry.
TEST(ObjectsFactoryTest, PairLookupMatchesTheJoinedKeyExactly)
{
    const CScopedPair pair("{A}", "{B}-{C}");
    CRecordingFactory factory;
    ASSERT_TRUE(RegisterObjectFactory("{A}", "{B}-{C}", &factory));

    const struct
    {
        // For example, "{A" and "}-{B}-{C}" join to "{A-}-{B}-{C}", and "{A}-" with "{B}-{C}"
        // gives two hyphens in a row. An empty class id still adds its hyphen, so "-{A}-{B}-{C}"
        // is a miss too.
        const char* classId;
        const char* interfaceId;
        bool isFound;
    } kCases[] = {
        {"{A}", "{B}-{C}", true},
        {"{A}-{B}", "{C}", true},  // the same joined text "{A}-{B}-{C}"
        {"{A}", "{B}-{C", false},
        {"{A}", "{B}-{C}}", false},
        {"{A", "}-{B}-{C}", false},
        {"{A}-", "{B}-{C}", false},
        {"{A}{", "B}-{C}", false},
        {"", "{A}-{B}-{C}", false},
        {"{A}-{B}-{C}", "", false},
        {nullptr, "{B}-{C}", false},
        {"{A}", nullptr, false},
        {"{a}", "{B}-{C}", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << (c.classId ? c.classId : "null") << " "
                                        << (c.interfaceId ? c.interfaceId : "null"));
        // The factory answers with its own address, so the same expectation serves for finding it
        // and for creating through it.
        EXPECT_EQ(GetObjectFactory(c.classId, c.interfaceId), c.isFound ? &factory : nullptr);
        EXPECT_EQ(CreateObject(c.classId, c.interfaceId), c.isFound ? &factory : nullptr);
    }
    // Removal by pair finds the same entry.
    UnregisterObjectFactory("{A}-{B}", "{C}");
    EXPECT_FALSE(IsObjectRegistered("{A}", "{B}-{C}"));
}

// Creation may be asked for on the audio thread: finding the factory, or finding none, builds no
// key on the heap.
TEST(ObjectsFactoryTest, LookupsAllocateNothing)
{
    const CScopedPair pair(kClassId, kInterfaceId);
    const CScopedPair nullPair(nullptr, nullptr);
    CRecordingFactory factory;
    CRecordingFactory nullFactory;
    ASSERT_TRUE(RegisterObjectFactory(kClassId, kInterfaceId, &factory));
    ASSERT_TRUE(RegisterObjectFactory(nullptr, nullptr, &nullFactory));
    // Two rows are hits, the plain pair and the null pair. The others miss by letter case, by
    // interface, or because just one of the ids is null.
    const char* const kCases[][2] = {
        {kClassId, kInterfaceId},
        {kClassIdUpperCase, kInterfaceId},
        {kClassId, kOtherInterfaceId},
        {nullptr, nullptr},
        {kClassId, nullptr},
        {nullptr, kInterfaceId},
    };

    std::vector<const void*> created;
    std::vector<const void*> found;
    std::vector<bool> registered;
    // Room for all six results is taken before counting starts; otherwise the vectors growing in
    // the loop would be counted as allocations of the lookups.
    created.reserve(std::size(kCases));
    found.reserve(std::size(kCases));
    registered.reserve(std::size(kCases));
    // Counting covers the loop only: the registrations and the reserved vectors come before it,
    // the expected lists after it.
    Mirren::Testing::CAllocationCounter counter;
    for (const auto& ids : kCases)
    {
        created.push_back(CreateObject(ids[0], ids[1]));
        found.push_back(GetObjectFactory(ids[0], ids[1]));
        registered.push_back(IsObjectRegistered(ids[0], ids[1]));
    }
    // Stopped before the checks, since building the expected vectors below allocates.
    const int allocations = counter.Stop();

    EXPECT_EQ(allocations, 0);
    // Hits at the first and fourth row, in the order of kCases. Created and found share one list
    // because the recording factory creates its own address.
    const std::vector<const void*> kExpected = {&factory, nullptr, nullptr, &nullFactory, nullptr,
                                                nullptr};
    EXPECT_EQ(created, kExpected);
    EXPECT_EQ(found, kExpected);
    EXPECT_EQ(registered, (std::vector<bool>{true, false, false, true, false, false}));
}

TEST(ObjectsFactoryTest, LookupsRunConcurrentlyOnAnUnchangingRegistry)
{
    constexpr int kThreads = 4;
    constexpr int kIterations = 2000;
    const CScopedPair pair(CSample::kClassId, ISample::kInterfaceId);
    TObjectFactory<CSample, ISample> factory;
    // Registered before the first thread starts and removed only after all have been joined, so
    // the registry does not change during the lookups.
    ASSERT_TRUE(RegisterObjectFactory(CSample::kClassId, ISample::kInterfaceId, &factory));

    // One counter per thread, so no two threads write to the same element and no lock is needed.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int threadIndex = 0; threadIndex < kThreads; ++threadIndex)
    {
        // The index is captured by value, because the loop variable goes on changing while the
        // thread runs.
        threads.emplace_back([&failures, threadIndex] {
            for (int iteration = 0; iteration < kIterations; ++iteration)
            {
                // Each round creates a sample of its own and deletes it again, 4 times 2000 rounds
                // in all.
                const std::unique_ptr<ISample> sample(static_cast<ISample*>(
                    CreateObject(CSample::kClassId, ISample::kInterfaceId)));
                // Mixes a hit with a miss in every round, so both outcomes of a lookup run next to
                // each other in different threads.
                const bool isAnswered = sample != nullptr && sample->GetValue() == kSampleValue &&
                                        !IsObjectRegistered(kClassId, kOtherInterfaceId);
                if (!isAnswered)
                    ++failures[threadIndex];
            }
        });
    }
    // Joining comes before the counters are read and before the factory leaves its scope, as the
    // threads use both.
    for (std::thread& thread : threads)
        thread.join();
    for (int threadIndex = 0; threadIndex < kThreads; ++threadIndex)
    {
        SCOPED_TRACE(threadIndex);
        EXPECT_EQ(failures[threadIndex], 0);
    }
}

} // namespace
