// The product's editor opened for the first time in a process through its VST3 view, as a host
// opens it on Linux, against the editor benchmark's path, both measured in this run. Each measure
// is a fresh process (this program run again with --host-opening, or the first-opening benchmark
// with --one-opening), which opens the editor once: the host's path loads the bundle's module,
// makes an instance, then on its UI thread asks the controller for the view, its size, attaches
// it in an X window of its own (on an Xvfb server of this program's) and serves its run loop up
// to the editor's first picture (see EditorHostOpening.h); the benchmark's path opens the same
// editor of an instance linked into its program straight through the plug-in's GUI, in a host
// window of the headless desktop, up to its first full paint.
//
// The time of each figure is the opening's processor time on the thread that opened it (the
// host's UI thread), which stands for its time on an idle machine (aim: under 300 ms); the
// counters give its wall time, the process's processor time (every thread's), the thread's page
// faults and, where the processor's counters are open, its instructions (elsewhere: callgrind,
// see docs/DEVELOPMENT.md). The program prints the host's path over the benchmark's.
#include "bench/PluginsFilters/EditorHostOpening.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"
#include "bench/Support/ChildProcesses.h"
#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr const char* kHostPath = "EditorFirstOpeningInHost";
constexpr const char* kBenchmarkPath = "EditorFirstOpeningBenchmarkPath";
// The openings measured per figure: each a process of its own.
constexpr int kProcesses = 5;
// A screen that holds the editor at its default zoom.
constexpr const char* kScreen = "1920x1080x24";
constexpr const char* kHostOpeningOption = "--host-opening";
constexpr const char* kOneOpeningOption = "--one-opening";

// What a child printed of one opening.
struct COpening
{
    BenchSupport::CThreadCost cost;
    double wallSeconds = -1.0;
    BenchSupport::CThreadCost createEditor;
};

std::string programPath;

// Takes the opening's figures from a child's lines; false when they are not all there.
bool ReadOpening(const std::vector<std::string>& lines, COpening& opening)
{
    bool hasCost = false;
    bool hasWall = false;
    for (const std::string& line : lines)
    {
        hasCost = opening.cost.Parse(line.c_str(), "opening") || hasCost;
        static_cast<void>(opening.createEditor.Parse(line.c_str(), "create-editor"));
        hasWall = std::sscanf(line.c_str(), "wall %lf", &opening.wallSeconds) == 1 || hasWall;
    }
    return hasCost && hasWall;
}

void RunOpenings(benchmark::State& state, const std::vector<std::string>& command)
{
    double wall = 0.0;
    double processCpu = 0.0;
    double minorFaults = 0.0;
    double createEditor = 0.0;
    long long instructions = 0;
    for (auto _ : state)
    {
        std::vector<std::string> lines;
        COpening opening;
        if (!BenchSupport::RunAndRead(command, lines) || !ReadOpening(lines, opening))
        {
            state.SkipWithError("the editor did not open: are the bundle and Xvfb there?");
            return;
        }
        state.SetIterationTime(opening.cost.cpuSeconds);
        wall += opening.wallSeconds;
        processCpu += opening.cost.processCpuSeconds;
        minorFaults += static_cast<double>(opening.cost.minorFaults);
        createEditor += opening.createEditor.cpuSeconds;
        instructions = opening.cost.instructions >= 0 && instructions >= 0
                           ? instructions + opening.cost.instructions
                           : -1;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["WallMs"] = benchmark::Counter(wall * 1e3, average);
    state.counters["ProcessCPUms"] = benchmark::Counter(processCpu * 1e3, average);
    state.counters["MinorFaults"] = benchmark::Counter(minorFaults, average);
    if (createEditor > 0.0)
        state.counters["CreateEditorCPUms"] = benchmark::Counter(createEditor * 1e3, average);
    if (instructions >= 0)
        state.counters["Instructions"] =
            benchmark::Counter(static_cast<double>(instructions), average);
}

void EditorFirstOpeningInHost(benchmark::State& state)
{
    RunOpenings(state, {programPath, kHostOpeningOption});
}

void EditorFirstOpeningBenchmarkPath(benchmark::State& state)
{
    RunOpenings(state, {CORVEX_FIRST_OPENING_BENCH, kOneOpeningOption});
}

BENCHMARK(EditorFirstOpeningInHost)
    ->Name(kHostPath)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kProcesses);
BENCHMARK(EditorFirstOpeningBenchmarkPath)
    ->Name(kBenchmarkPath)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kProcesses);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const std::string host = std::string(kHostPath) + "/iterations:5/manual_time";
    const std::string bench = std::string(kBenchmarkPath) + "/iterations:5/manual_time";
    const double hostNs = reporter.GetTime(host);
    if (hostNs > 0.0)
        std::printf("\nFirst opening in a host: %.1f ms of processor time on the host's UI thread"
                    " (aim: under 300 ms)\n",
                    hostNs / 1e6);
    const double ratio = reporter.GetRatio(host, bench);
    if (ratio > 0.0)
        std::printf("First opening in a host / on the editor benchmark's path: %.2f\n", ratio);
}

// In the child: one opening through the view, its figures printed for the parent.
int MeasureHostOpening()
{
    EditorHostOpening::CFigures figures;
    std::string error;
    if (!EditorHostOpening::Measure(CORVEX_VST3_BUNDLE, figures, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    figures.made.Print(stdout, "made");
    figures.createEditor.Print(stdout, "create-editor");
    figures.attached.Print(stdout, "attached");
    figures.firstPaint.Print(stdout, "opening");
    std::printf("wall %.9f\npasses %d\nsize %dx%d\n", figures.firstPaintWallSeconds,
                figures.passes, figures.width, figures.height);
    return figures.firstPaintWallSeconds >= 0.0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kHostOpeningOption) == 0)
        return MeasureHostOpening();
    programPath = "/proc/self/exe";
    {
        char path[4096];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length > 0)
            programPath.assign(path, static_cast<std::size_t>(length));
    }
    BenchSupport::UseTemporaryDocuments("editor-host-opening-bench");
    BenchSupport::CXvfbServer server;
    if (!server.Start(kScreen))
    {
        std::fprintf(stderr, "Xvfb did not start: the host's path needs it\n");
        return 1;
    }
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
