// The path cache: recency order, eviction, byte-wise keys, the process-wide caches and use from
// several threads.
#include "Mirren/Audio/PluginHost/PluginPathCache.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Mirren::Audio::PluginHost::CPluginPathCache;
using Mirren::Core::CCharString;

// Equal numbers give equal keys and different numbers different ones, so a test can name an entry
// by its number alone.
CCharString Key(int number)
{
    CCharString key;
    key.Format("/plugins/missing/Module%d.so", number);
    return key;
}

CCharString Found(int number)
{
    CCharString value;
    value.Format("/plugins/found/Module%d.so", number);
    return value;
}

// A hit counts as a use and makes the key the most recent, so the order of these calls can decide
// what a later insertion evicts.
bool Has(CPluginPathCache& cache, const CCharString& key)
{
    CCharString out;
    return cache.Lookup(key, out);
}

TEST(PluginPathCacheTest, InsertingAPresentKeyReplacesAndPromotesIt)
{
    // The arguments are the maximum and the elasticity; with an elasticity of 0 the cache is cut
    // back as soon as it exceeds the maximum.
    CPluginPathCache cache(3, 0);
    for (int number = 0; number < 3; ++number)
        cache.Insert(Key(number), Found(number));
    cache.Insert(Key(0), "/plugins/elsewhere/Module0.so");
    // Replacing adds no entry, so nothing was evicted.
    EXPECT_EQ(cache.GetSize(), 3u);
    // Key 0 is now the most recent: the next new key evicts key 1.
    cache.Insert(Key(3), Found(3));
    EXPECT_FALSE(Has(cache, Key(1)));
    CCharString out;
    ASSERT_TRUE(cache.Lookup(Key(0), out));
    EXPECT_STREQ(out.c_str(), "/plugins/elsewhere/Module0.so");
}

TEST(PluginPathCacheTest, ALookupKeepsItsEntryPastTheNextEviction)
{
    CPluginPathCache cache(64, 0);
    for (int number = 0; number < 64; ++number)
        cache.Insert(Key(number), Found(number));
    CCharString out;
    // Key 0 is the oldest of a full cache; this hit moves it to the front and leaves key 1 as the
    // next to go.
    ASSERT_TRUE(cache.Lookup(Key(0), out));
    EXPECT_STREQ(out.c_str(), Found(0).c_str());

    cache.Insert(Key(64), Found(64));
    EXPECT_EQ(cache.GetSize(), 64u);
    EXPECT_FALSE(Has(cache, Key(1)));
    EXPECT_TRUE(Has(cache, Key(0)));
    EXPECT_TRUE(Has(cache, Key(64)));
}

TEST(PluginPathCacheTest, AnAbsentLookupChangesNothing)
{
    CPluginPathCache cache(2, 0);
    cache.Insert(Key(0), Found(0));
    cache.Insert(Key(1), Found(1));
    CCharString out("untouched");
    // A miss must neither write to out nor store the key it was asked for.
    EXPECT_FALSE(cache.Lookup(Key(7), out));
    EXPECT_STREQ(out.c_str(), "untouched");
    EXPECT_EQ(cache.GetSize(), 2u);
    // Key 0 is still the least recent.
    cache.Insert(Key(2), Found(2));
    EXPECT_FALSE(Has(cache, Key(0)));
    EXPECT_TRUE(Has(cache, Key(1)));
}

TEST(PluginPathCacheTest, KeysDifferingInCaseAreTwoEntries)
{
    CPluginPathCache cache(64, 0);
    cache.Insert("/Plugins/Reverb.so", "/a/Reverb.so");
    cache.Insert("/plugins/reverb.so", "/b/reverb.so");
    EXPECT_EQ(cache.GetSize(), 2u);
    CCharString out;
    ASSERT_TRUE(cache.Lookup("/Plugins/Reverb.so", out));
    EXPECT_STREQ(out.c_str(), "/a/Reverb.so");
    ASSERT_TRUE(cache.Lookup("/plugins/reverb.so", out));
    EXPECT_STREQ(out.c_str(), "/b/reverb.so");
    // A third spelling matches neither entry: nothing folds the case on the way in or on lookup.
    EXPECT_FALSE(cache.Lookup("/PLUGINS/REVERB.SO", out));
}

TEST(PluginPathCacheTest, PruningWaitsForTheElasticityAndMaximumZeroKeepsAll)
{
    // Maximum 4 and elasticity 2: five entries stay below 4 + 2 = 6, and the sixth prunes down to
    // 4, dropping keys 0 and 1 and keeping 2 to 5.
    CPluginPathCache elastic(4, 2);
    for (int number = 0; number < 5; ++number)
        elastic.Insert(Key(number), Found(number));
    EXPECT_EQ(elastic.GetSize(), 5u);
    // The sixth entry reaches maximum plus elasticity: back to the maximum, oldest first.
    elastic.Insert(Key(5), Found(5));
    EXPECT_EQ(elastic.GetSize(), 4u);
    EXPECT_FALSE(Has(elastic, Key(1)));
    EXPECT_TRUE(Has(elastic, Key(2)));

    // A maximum of 0 means no limit, so even an explicit Prune removes nothing.
    CPluginPathCache unbounded(0, 0);
    for (int number = 0; number < 200; ++number)
        unbounded.Insert(Key(number), Found(number));
    EXPECT_EQ(unbounded.Prune(), 0u);
    EXPECT_EQ(unbounded.GetSize(), 200u);
    EXPECT_TRUE(Has(unbounded, Key(0)));
}

TEST(PluginPathCacheTest, TheTwoProcessCachesAreSeparateAndBounded)
{
    CPluginPathCache& vst = Mirren::Audio::PluginHost::GetVSTPathCache();
    CPluginPathCache& vst3 = Mirren::Audio::PluginHost::GetVST3PathCache();
    EXPECT_NE(&vst, &vst3);
    // Each call returns the same object, so what is inserted here stays for later users in the
    // process.
    EXPECT_EQ(&vst, &Mirren::Audio::PluginHost::GetVSTPathCache());
    vst.Insert("/only/in/the/vst/cache.so", "/found.so");
    EXPECT_FALSE(Has(vst3, "/only/in/the/vst/cache.so"));
    // More new keys than the bound of 64, so the size ends at the bound whatever the cache held
    // before.
    for (int number = 0; number < 100; ++number)
        vst3.Insert(Key(number), Found(number));
    EXPECT_EQ(vst3.GetSize(), 64u);
}

TEST(PluginPathCacheTest, ThreadsLookUpAndInsertAtOnce)
{
    CPluginPathCache cache(64, 0);
    constexpr int kThreads = 4;
    constexpr int kKeysPerThread = 200;
    // Holds the threads until all four have arrived, so that their loops overlap rather than run
    // one after the other.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    // One element per thread, so the counts need no lock.
    std::vector<int> wrongValues(kThreads, 0);
    for (int thread = 0; thread < kThreads; ++thread)
    {
        // The thread number is captured by value because the loop variable changes; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            // Even steps use the step itself, so all threads write keys 0, 2 to 198; odd steps are
            // private, such as thread 2 at step 3 with key 403.
            for (int step = 0; step < kKeysPerThread; ++step)
            {
                // Threads share half of their keys.
                const int number = (step % 2 == 0) ? step : thread * kKeysPerThread + step;
                cache.Insert(Key(number), Found(number));
                CCharString out;
                // Strides over the key range of all threads: step 30 asks for key 210, step 199
                // for 1393 % 800 = 593. Some of these are never inserted, so a miss is fine and
                // only a wrong path counts.
                const int looked = (step * 7) % (kThreads * kKeysPerThread);
                if (cache.Lookup(Key(looked), out) && out != Found(looked))
                    ++wrongValues[thread];
            }
        });
    }
    // Joined before the counts are read, which makes each thread's writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(wrongValues[thread], 0);
    // 100 shared and 400 private keys were inserted, far more than 64, so the cache must end
    // exactly full.
    EXPECT_EQ(cache.GetSize(), 64u);
}

} // namespace
