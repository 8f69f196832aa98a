// What the path cache costs a reference that asks it: a lookup and an insert that evicts in a
// full cache of 64 paths, and a lookup among 4,096 paths (a cache without maximum), each as a
// ratio to a plain hash map lookup of the same paths measured in the same run. A lookup that grew
// with the entries would show in the ratio of the large cache to the small one.
#include "Mirren/Audio/PluginHost/PluginPathCache.h"

#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using Mirren::Audio::PluginHost::CPluginPathCache;
using Mirren::Core::CCharString;

constexpr int kFullCache = 64;
constexpr int kLargeCache = 4096;
// A lookup in the large cache within this factor of one in the full cache counts as constant.
constexpr double kMaxGrowthFactor = 3.0;

const char* const kReference = "HashMapLookup";
const char* const kLookup = "LookupIn64";
const char* const kLargeLookup = "LookupIn4096";
const char* const kEvictingInsert = "InsertEvicting";

std::vector<CCharString> MakePaths(int count)
{
    std::vector<CCharString> paths;
    for (int number = 0; number < count; ++number)
    {
        CCharString path;
        path.Format("/home/user/.vst/Some Vendor/Plugin Number %d.so", number);
        paths.push_back(path);
    }
    return paths;
}

void HashMapLookup(benchmark::State& state)
{
    const std::vector<CCharString> paths = MakePaths(kFullCache);
    std::unordered_map<std::string, std::string> map;
    for (const CCharString& path : paths)
        map.emplace(path.c_str(), path.c_str());
    int next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(paths[next].c_str()));
        next = (next + 1) % kFullCache;
    }
}

void Lookup(benchmark::State& state, int entries)
{
    const std::vector<CCharString> paths = MakePaths(entries);
    CPluginPathCache cache(entries == kFullCache ? kFullCache : 0, 0);
    for (const CCharString& path : paths)
        cache.Insert(path, path);
    CCharString found;
    int next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.Lookup(paths[next], found));
        next = (next + 1) % entries;
    }
}

void InsertEvicting(benchmark::State& state)
{
    const std::vector<CCharString> paths = MakePaths(2 * kFullCache);
    CPluginPathCache cache(kFullCache, 0);
    int next = 0;
    for (auto _ : state)
    {
        // Cycling through twice the maximum, every insert is new and evicts the oldest.
        cache.Insert(paths[next], paths[next]);
        next = (next + 1) % (2 * kFullCache);
    }
}

BENCHMARK(HashMapLookup)->Name(kReference);
BENCHMARK_CAPTURE(Lookup, full, kFullCache)->Name(kLookup);
BENCHMARK_CAPTURE(Lookup, large, kLargeCache)->Name(kLargeLookup);
BENCHMARK(InsertEvicting)->Name(kEvictingInsert);

// The ratios to the plain map; false when the large cache's lookup is more than
// kMaxGrowthFactor times the full cache's.
bool PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double lookup = reporter.GetTime(kLookup);
    const double largeLookup = reporter.GetTime(kLargeLookup);
    std::printf("\nPath cache / hash map lookup ratio: lookup in 64 %.1f, in 4096 %.1f, "
                "evicting insert %.1f\n",
                reporter.GetRatio(kLookup, kReference),
                reporter.GetRatio(kLargeLookup, kReference),
                reporter.GetRatio(kEvictingInsert, kReference));
    if (lookup <= 0.0 || largeLookup <= 0.0)
        return true;
    const bool isConstant = largeLookup / lookup <= kMaxGrowthFactor;
    std::printf("Lookup in 4096 within %.1f x lookup in 64: %s\n", kMaxGrowthFactor,
                isConstant ? "yes" : "NO");
    return isConstant;
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
