// Readers that keep snapshots while several threads publish and purge: a kept snapshot must stay
// whole through any number of publications. Run under the address and thread sanitizers, a
// snapshot freed under a reader shows as a use after free or a data race.
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactory.h"

#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/CriticalSection.h"

#include "tests/Mirren/DataModel/CaptureProbes.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Testing::CPropertyProbe;
using DataModel::Testing::GetProbeContent;
using DataModel::Testing::SPropertyCounters;

using CMTRefCountSnapshotStressTextFactory =
    TMTRefCountCaptureObjectFactory<const char*, IConstStringInfo, CStringInfo>;
using CMTRefCountSnapshotStressPropertyFactory =
    TMTRefCountCaptureObjectFactory<const IDynamicPropertyValue&, IConstCustomPropertyInfo,
                                    CCustomPropertyInfo>;

constexpr int kNumWriters = 3;
constexpr int kNumReaders = 2;
constexpr int kPublicationsPerWriter = 5000;
// How many snapshots each reader keeps at once, replacing the oldest.
constexpr std::size_t kKeptSnapshots = 4;
constexpr std::size_t kTextLength = 48;

// Every published text is one letter repeated, so a text that changed or was freed under a reader
// no longer reads as one.
[[nodiscard]] bool IsWholeText(const char* text)
{
    const std::string_view view(text);
    if (view.size() != kTextLength)
        return false;
    return view.find_first_not_of(view.front()) == std::string_view::npos;
}

// Runs writers that publish through publish(writer, index), readers that take and keep snapshots
// and check them with isWhole, and one thread that purges, all at once; returns the number of
// damaged snapshots the readers saw.
template<typename Factory, typename Publish, typename IsWhole>
[[nodiscard]] int RunConcurrently(Factory& factory, Publish publish, IsWhole isWhole)
{
    std::atomic<int> numWritersLeft{kNumWriters};
    std::atomic<int> numDamaged{0};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < kNumWriters; ++writer)
    {
        threads.emplace_back(
            [&, writer]
            {
                for (int i = 0; i < kPublicationsPerWriter; ++i)
                    publish(writer, i);
                --numWritersLeft;
            });
    }
    for (int reader = 0; reader < kNumReaders; ++reader)
    {
        threads.emplace_back(
            [&]
            {
                std::array<typename Factory::Snapshot, kKeptSnapshots> kept;
                std::size_t next = 0;
                while (numWritersLeft.load() > 0)
                {
                    if (factory.HasChanged())
                    {
                        kept[next] = factory.TakeSnapshot();
                        next = (next + 1) % kKeptSnapshots;
                    }
                    for (const auto& snapshot : kept)
                    {
                        if (snapshot && !isWhole(snapshot->Get()))
                            ++numDamaged;
                    }
                }
            });
    }
    threads.emplace_back(
        [&]
        {
            while (numWritersLeft.load() > 0)
                factory.PurgeReleased();
        });
    for (std::thread& thread : threads)
        thread.join();
    return numDamaged.load();
}

TEST(MTRefCountSnapshotStressTest, KeptTextsStayWholeWhileOthersPublish)
{
    System::CCriticalSection lock;
    CMTRefCountSnapshotStressTextFactory factory;
    factory.SetLock(&lock);
    factory.SetValue(std::string(kTextLength, 'a').c_str());

    const int numDamaged = RunConcurrently(
        factory,
        [&](int writer, int i)
        {
            const char letter = static_cast<char>('a' + (writer * 7 + i) % 26);
            factory.SetValue(std::string(kTextLength, letter).c_str());
        },
        IsWholeText);

    EXPECT_EQ(numDamaged, 0);
    EXPECT_TRUE(IsWholeText(factory.TakeSnapshot()->Get()));
}

TEST(MTRefCountSnapshotStressTest, KeptPropertiesStayAliveWhileOthersAdoptWithoutAGroupLock)
{
    SPropertyCounters counters;
    {
        CMTRefCountSnapshotStressPropertyFactory factory;
        factory.SetValue(CPropertyProbe(counters, 0));

        const int numDamaged = RunConcurrently(
            factory,
            [&](int writer, int i)
            {
                // Alternate adoption and copies; contents repeat, so equal values are met too.
                const int content = (writer + i) % 5;
                if (i % 2 == 0)
                    factory.AdoptValue(new CPropertyProbe(counters, content));
                else
                    factory.SetValue(CPropertyProbe(counters, content));
            },
            [](const IDynamicPropertyValue& value) { return GetProbeContent(value) >= 0; });

        EXPECT_EQ(numDamaged, 0);
    }
    // Every probe made, adopted, cloned or temporary, is deleted exactly once.
    const int made = 1 + kNumWriters * kPublicationsPerWriter;
    EXPECT_EQ(counters.deletions.load(), made + counters.clones.load());
}

TEST(MTRefCountSnapshotStressTest, AReaderThatFollowsTheChangedFlagEndsOnTheLastPublication)
{
    // The reader takes a snapshot only when the flag says so; a publication that lands between
    // clearing the flag and reading the snapshot must leave the flag set, or the reader keeps an
    // old value for good.
    constexpr int kPublications = 20000;
    SPropertyCounters counters;
    CMTRefCountSnapshotStressPropertyFactory factory;
    factory.SetValue(CPropertyProbe(counters, 0));
    std::atomic<bool> isWriting{true};
    int lastSeen = -1;
    std::thread reader(
        [&]
        {
            CMTRefCountSnapshotStressPropertyFactory::Snapshot kept;
            const auto follow = [&]
            {
                if (factory.HasChanged())
                    kept = factory.TakeSnapshot();
            };
            while (isWriting.load())
                follow();
            follow();
            lastSeen = GetProbeContent(kept->Get());
        });
    for (int i = 1; i <= kPublications; ++i)
        factory.AdoptValue(new CPropertyProbe(counters, i));
    isWriting.store(false);
    reader.join();

    EXPECT_EQ(lastSeen, kPublications);
}

} // namespace
} // namespace Mirren::Audio::Plugin
