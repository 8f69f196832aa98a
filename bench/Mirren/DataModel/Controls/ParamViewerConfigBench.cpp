// What converting between parameter values and widget positions costs on the usual axis set-ups
// (linear, through the parameter's own mapper, logarithmic, zoomed and quantised), over a million
// values, each as a ratio to a plain (v - min) / (max - min) loop over the same values measured in
// the same run: the ratio is the price of the configuration over the bare arithmetic.
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"

#include "Mirren/DataModel/ParamInfo.h"

#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Mirren::DataModel::Controls::CParamViewerConfig;
using Mirren::DataModel::Objects::CParamInfo;
using Mirren::DataModel::Objects::kParamTypeReal;

// GetValues and GetPositions both build arrays of this length, so the plain loop and the two
// conversions do the same number of steps per iteration and their times can be divided directly.
constexpr int kValuesCount = 1000000;
constexpr double kMin = 20.0;
constexpr double kMax = 20000.0;

const char* const kReference = "PlainLoop";
const char* const kToPosition = "ValueToPosition";
const char* const kToValue = "PositionToValue";

// One axis configuration. CBenchAxis passes these fields to the setters of the viewer
// configuration, and PrintRatios uses the name as the row label.
struct SSetup
{
    const char* name;
    bool isLogScale;
    bool isUsingParameterCurve;
    double zoom;
    int positionsCount;
};

// A row's index here is also its benchmark argument and the suffix that PrintRatios looks up: row
// 2, "log", runs as "ValueToPosition/2" and "PositionToValue/2".
const SSetup kSetups[] = {
    {"linear", false, false, 1.0, -1},
    {"parameter mapper", false, true, 1.0, -1},
    {"log", true, false, 1.0, -1},
    {"zoomed", false, false, 4.0, -1},
    {"quantised", false, false, 1.0, 101},
};

// Built on the first call and shared from then on. Callers fetch the reference before their timed
// loop, so filling the array is not measured.
const std::vector<double>& GetValues()
{
    static const std::vector<double> values = [] {
        std::vector<double> made(kValuesCount);
        // 7919 shares no factor with 1000000, so the remainders visit every slot once in scattered
        // order: index 1 gives 7919, a value of about 178.2, and index 127 wraps to 5713, about
        // 134.1. The LL suffix matters because 999999 * 7919 is about 7.9 billion, too large for a
        // 32-bit int. Results start at 20 and stay below 20000.
        for (int index = 0; index < kValuesCount; ++index)
            made[index] = kMin + (kMax - kMin) * ((index * 7919LL) % kValuesCount) / kValuesCount;
        return made;
    }();
    return values;
}

// The same scattered order as GetValues, but as fractions from 0 up to 0.999999, so 1.0 itself is
// not among them.
const std::vector<double>& GetPositions()
{
    static const std::vector<double> positions = [] {
        std::vector<double> made(kValuesCount);
        for (int index = 0; index < kValuesCount; ++index)
            made[index] = static_cast<double>((index * 7919LL) % kValuesCount) / kValuesCount;
        return made;
    }();
    return positions;
}

void PlainLoop(benchmark::State& state)
{
    const std::vector<double>& values = GetValues();
    double min = kMin;
    double max = kMax;
    // Unknown to the compiler, as a description's range is.
    benchmark::DoNotOptimize(min);
    benchmark::DoNotOptimize(max);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const double value : values)
            sum += (value - min) / (max - min);
        // Using the sum keeps the compiler from dropping the loop as dead code. The conversion
        // benchmarks do the same, so the addition is part of both sides of a ratio.
        benchmark::DoNotOptimize(sum);
    }
}

// The configuration of kSetups[state.range(0)] over a real parameter of 20..20000.
class CBenchAxis
{
public:
    explicit CBenchAxis(const SSetup& setup)
        : info(kParamTypeReal, kMin, kMax, kMin), config(&info)
    {
        config.SetLogScale(setup.isLogScale);
        config.SetUseParameterCurve(setup.isUsingParameterCurve);
        config.SetZoom(setup.zoom);
        config.SetOffset(0.5);
        config.SetPositionsCount(setup.positionsCount);
    }

    // Must stay declared before config, whose constructor is handed its address: members are built
    // in declaration order and destroyed in reverse.
    CParamInfo info;
    CParamViewerConfig config;
};

void ValueToPosition(benchmark::State& state)
{
    const CBenchAxis axis(kSetups[state.range(0)]);
    const std::vector<double>& values = GetValues();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const double value : values)
            sum += axis.config.ValueToPosition(value, true);
        benchmark::DoNotOptimize(sum);
    }
}

void PositionToValue(benchmark::State& state)
{
    const CBenchAxis axis(kSetups[state.range(0)]);
    const std::vector<double>& positions = GetPositions();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const double position : positions)
            sum += axis.config.PositionToValue(position);
        benchmark::DoNotOptimize(sum);
    }
}

// Taken from the table, so a new row in kSetups is registered and printed without further edits.
constexpr int kSetupsCount = static_cast<int>(std::size(kSetups));

BENCHMARK(PlainLoop)->Name(kReference)->Unit(benchmark::kMillisecond);
// DenseRange includes its upper end, hence the minus one: five rows give the arguments 0 to 4.
BENCHMARK(ValueToPosition)
    ->Name(kToPosition)
    ->DenseRange(0, kSetupsCount - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PositionToValue)
    ->Name(kToValue)
    ->DenseRange(0, kSetupsCount - 1)
    ->Unit(benchmark::kMillisecond);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("\nConversion / plain (v - min) / (max - min) loop, %d values (1.0 = as fast)\n",
                kValuesCount);
    std::printf("  %-18s %16s %16s\n", "axis", "value->position", "position->value");
    for (int setup = 0; setup < kSetupsCount; ++setup)
    {
        // Google Benchmark appends the argument to the name after a slash, so this string has to
        // follow that form for the lookups to match. The reference takes no argument and has no
        // suffix.
        const std::string suffix = "/" + std::to_string(setup);
        std::printf("  %-18s %16.2f %16.2f\n", kSetups[setup].name,
                    reporter.GetRatio(kToPosition + suffix, kReference),
                    reporter.GetRatio(kToValue + suffix, kReference));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
