// The console reporter of the algorithm benchmarks, which keeps every run's time so that each
// figure can be printed as a ratio to its reference measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace AlgorithmBench
{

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

    // 0 when either benchmark did not run (filtered out).
    [[nodiscard]] double GetRatio(const std::string& name, const std::string& reference) const
    {
        const auto found = timesNs.find(name);
        const auto foundReference = timesNs.find(reference);
        if (found == timesNs.end() || foundReference == timesNs.end())
            return 0.0;
        return found->second / foundReference->second;
    }

private:
    std::map<std::string, double> timesNs;
};

void PrintFFTRatios(const CRatioReporter& reporter);
void PrintConvolverRatios(const CRatioReporter& reporter);

} // namespace AlgorithmBench
