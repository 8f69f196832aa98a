// One refresh of a 512 × 256 curve-over-time colour map (one column sampled, the few in between
// interpolated) against recomputing the whole picture, every column sampled and written, from the
// same curve through the same viewer.
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"
#include "Mirren/DataModel/GUIWidgets/HSVColor.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/Function.h"
#include "Mirren/System/PerformanceCounter.h"

#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

using namespace Mirren;
using namespace Mirren::DataModel;

constexpr int kWidth = 512;
constexpr int kHeight = 256;
// Both names serve for registration and for the lookup in PrintRatios, which keeps the two in
// step.
constexpr const char* kTick = "Tick";
constexpr const char* kWholePicture = "WholePicture";

class CBenchWave final : public virtual Math::IFunction
{
public:
    // Swings between 0.1 and 0.9, inside the 0..1 value range that CBenchCurve sets. Over inputs
    // 0..1 the sine runs through 9 radians, a little under one and a half periods.
    [[nodiscard]] double Evaluate(double x) const override { return 0.5 + 0.4 * std::sin(x * 9.0); }
    // The wave has no fields, so a new object is equal to a copy, and the serialisation methods
    // below have nothing to write or read.
    [[nodiscard]] Math::IFunction* Clone() const override { return new CBenchWave; }
    [[nodiscard]] const char* GetTypeId() const override
    {
        return "{5B2E8C71-0D4A-4F63-9E1B-7A3C6D2F8E40}";
    }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
};

// A clock that moves only when the benchmark changes count, so the time between ticks does not
// depend on the speed of the machine.
class CBenchClock final : public System::IPerformanceCounter
{
public:
    [[nodiscard]] std::int64_t GetCount() const override { return count; }
    std::int64_t count = 0;
};

// The curve on 0..1 with values on 0..1, and a viewer bound to it.
struct CBenchCurve
{
    CBenchCurve() : curve(new CBenchWave, true)
    {
        // The ranges are set before the viewer connects, so it meets a curve that is already
        // described.
        curve.GetWritableInfo().SetInputInfo(Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
        curve.GetWritableInfo().SetValueInfo(Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
        viewer.Connect(&curve);
    }
    ~CBenchCurve() { viewer.Disconnect(); }

    // Declared before viewer and so destroyed after it; the destructor has also disconnected the
    // viewer by then.
    Objects::CCaptureCurve curve;
    Controls::CCurveViewer viewer;
};

void Tick(benchmark::State& state)
{
    CBenchCurve bench;
    CBenchClock clock;
    GUIWidgets::CGUICurveOverTimeColorMapDrawer drawer(bench.viewer, clock);
    drawer.SetSize({kWidth, kHeight});
    drawer.FitToSize();
    for (auto _ : state)
    {
        // 50 ms at one count per nanosecond, the step that PrintRatios names. Without it the
        // drawer would read the same time on every tick.
        clock.count += 50000000;
        drawer.Tick();
        benchmark::DoNotOptimize(drawer.GetWriteHead());
    }
}

void WholePicture(benchmark::State& state)
{
    CBenchCurve bench;
    const GUIWidgets::CHSVColor low = GUIWidgets::ColorToHSV({0, 0, 0});
    const GUIWidgets::CHSVColor high = GUIWidgets::ColorToHSV({255, 255, 255});
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    // 256 samples have 255 gaps between them, so the first falls on 0 and the last on 1, apart
    // from the rounding that the repeated addition gathers.
    const double step = 1.0 / (kHeight - 1);
    for (auto _ : state)
    {
        for (int column = 0; column < kWidth; ++column)
        {
            // Restarts for each column. The columns come out alike, but each is sampled anew
            // because the cost of sampling is what is measured: 512 * 256 = 131072 evaluations per
            // iteration.
            double position = 0.0;
            for (int i = 0; i < kHeight; ++i)
            {
                const double z = bench.viewer.GetCurvePosition(position, true);
                // Rows are stored top down while positions grow upwards, so sample 0 goes to the
                // last row: for column 3 that is index 255 * 512 + 3 = 130563.
                pixels[static_cast<std::size_t>(kHeight - 1 - i) * kWidth + column] =
                    GUIWidgets::ToSampleWord(255, GUIWidgets::GetFractionColor(low, high, z));
                position += step;
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(Tick)->Name(kTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholePicture)->Name(kWholePicture)->Unit(benchmark::kMicrosecond);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    // A result of 0.01 would mean that a tick costs a hundredth of the full picture.
    std::printf("\nOne 50 ms tick / the whole %d x %d picture recomputed (lower is faster): %.4f\n",
                kWidth, kHeight, reporter.GetRatio(kTick, kWholePicture));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
