// What every benchmark program shares: a console reporter that keeps each run's time, so that a
// figure can be printed as a ratio to its reference measured in the same run, and the main that
// runs the benchmarks through it.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace BenchSupport
{

// Prints as usual and keeps each benchmark's real time per iteration for the ratios.
class CRatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                timesNs[run.benchmark_name()] = run.GetAdjustedRealTime();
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
