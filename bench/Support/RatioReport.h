// What every benchmark program shares: a console reporter that keeps each run's time, so that a
// figure can be printed as a ratio to its reference measured in the same run, and the main that
// runs the benchmarks through it.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace BenchSupport
{

// Prints as usual and keeps each benchmark's real time per iteration, in nanoseconds whatever
// unit it is printed in, for the ratios. With --benchmark_repetitions the median of the
// repetitions stands for the benchmark, also when --benchmark_report_aggregates_only leaves the
// single runs out of the report.
class CRatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            // The other aggregates (mean, deviation) are not times of a run.
            const bool isMedian =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !isMedian)
                continue;
            const std::string name = run.run_name.str();
            // A repetition reported after its median must not replace it.
            if (!isMedian && medians.count(name) != 0)
                continue;
            if (isMedian)
                medians.insert(name);
            timesNs[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
    }

    // 0 when the benchmark did not run (filtered out or failed).
    [[nodiscard]] double GetTime(const std::string& name) const
    {
        const auto found = timesNs.find(name);
        return found == timesNs.end() ? 0.0 : found->second;
    }

    // 0 when either benchmark did not run (filtered out or failed).
    [[nodiscard]] double GetRatio(const std::string& name, const std::string& reference) const
    {
        const double time = GetTime(name);
        const double referenceTime = GetTime(reference);
        return time > 0.0 && referenceTime > 0.0 ? time / referenceTime : 0.0;
    }

private:
    std::map<std::string, double> timesNs;
    std::set<std::string> medians;
};

// The whole main of a program whose ratios need no set-up: runs the benchmarks chosen on the
// command line, then hands their times to printRatios. A printer that returns bool answers whether
// every figure is within its bounds, and false exits 1; one that returns nothing has no bounds to
// fail on. An argument the library does not know exits 1 before anything runs.
template<typename TPrintRatios>
int RunWithRatios(int argc, char** argv, TPrintRatios&& printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if constexpr (std::is_void_v<std::invoke_result_t<TPrintRatios, const CRatioReporter&>>)
    {
        printRatios(reporter);
        return 0;
    }
    else
    {
        return printRatios(reporter) ? 0 : 1;
    }
}

} // namespace BenchSupport
