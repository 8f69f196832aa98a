// The product's editor opened for the first time in a process, as a host opens it when its user
// first asks for it: the time from opening the editor in the host's window to its first full
// paint, with everything the first opening loads (the skin and the files it names, fonts,
// pictures, scripts) still to load (aim: under 300 ms on an idle machine, for which the opening
// thread's processor time, counter ThreadCPUms, stands on a loaded one). Each measure runs in
// a fresh child process, which then closes the editor and opens it again for the reference: a
// later opening, which finds all that loaded. The instance is the module's own, made through its
// creation function before the clock starts, as a host made it long before; the program's data
// folder ("<program> data", made by the build) is the bundle's, so the editor shows the shipped
// default skin. With --one-opening the program makes one such child's first opening, prints its
// costs (see ThreadCounters.h) and ends: the editor's host-opening benchmark runs it so, beside
// the host's path.
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"
#include "bench/Support/RatioReport.h"
#include "bench/Support/ThreadCounters.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include <benchmark/benchmark.h>

// Under callgrind (--instr-atstart=no) only the one opening is counted; elsewhere these do nothing.
#include <valgrind/callgrind.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

constexpr const char* kFirstOpening = "EditorFirstOpening";
constexpr const char* kLaterOpening = "EditorLaterOpening";
constexpr int kHostWidth = 1280;
constexpr int kHostHeight = 800;
// The openings measured per figure: each a process of its own.
constexpr int kProcesses = 5;

// The times of one child's openings, in seconds; negative when it failed. The first opening's
// processor time on the opening thread stands for its time on an idle machine.
struct COpeningTimes
{
    double first = -1.0;
    double firstOnThread = -1.0;
    double later = -1.0;
};

double GetThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Platform::WindowHandle MakeHostWindow()
{
    Platform::CWindowClass holder;
    holder.procedure = &Platform::DefWindowProc;
    holder.module = Platform::GetThisModule();
    holder.name = "::_Corvex_EditorFirstOpeningBenchHost_";
    static_cast<void>(Platform::RegisterClass(holder));
    return Platform::CreateWindowEx(
        0, holder.name, "", Platform::Style::Popup | Platform::Style::Visible, 0, 0, kHostWidth,
        kHostHeight, Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
}

// Opens the editor in the host's window as the view does (opened, then shown) and runs the GUI
// thread's queue, which paints it; the seconds it took, negative when it did not open.
double TimeOpening(Mirren::Audio::Plugin::IPluginGUI& editor, Platform::WindowHandle host)
{
    const auto start = std::chrono::steady_clock::now();
    if (!editor.Open(host))
        return -1.0;
    editor.SetVisible(true);
    Platform::Headless::Pump();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return editor.GetNativeHandle() != Platform::kNoWindow ? took.count() : -1.0;
}

// In the child: one instance, its editor opened, closed and opened again. With a report, the
// first opening's costs are printed and the process ends after it.
COpeningTimes MeasureInThisProcess(bool isReported = false)
{
    COpeningTimes times;
    BenchSupport::UseTemporaryDocuments("editor-first-opening-bench");
    Platform::Headless::Reset();
    WorstBlockBench::CHostedMixer mixer;
    Steinberg::FUnknown* const created = MirrenExt::VST3Plugin::CreatePlugInstance(nullptr);
    auto* const plug = dynamic_cast<MirrenExt::VST3Plugin::CVST3Plug*>(created);
    if (plug == nullptr || !mixer.Adopt(created) || plug->GetGUI() == nullptr)
        return times;
    Mirren::Audio::Plugin::IPluginGUI& editor = *plug->GetGUI();
    const Platform::WindowHandle host = MakeHostWindow();
    const BenchSupport::CThreadCounters counters;
    const BenchSupport::CThreadCost before = counters.Read();
    const double threadStart = GetThreadSeconds();
    CALLGRIND_START_INSTRUMENTATION;
    times.first = TimeOpening(editor, host);
    CALLGRIND_STOP_INSTRUMENTATION;
    times.firstOnThread = GetThreadSeconds() - threadStart;
    if (isReported)
    {
        (counters.Read() - before).Print(stdout, "opening");
        std::printf("wall %.9f\n", times.first);
        std::fflush(stdout);
        _exit(times.first >= 0.0 ? 0 : 1);
    }
    editor.Close();
    Platform::Headless::Pump();
    times.later = TimeOpening(editor, host);
    editor.Close();
    Platform::DestroyWindow(host);
    Platform::Headless::Reset();
    return times;
}

// One child process's times; negative ones when it failed.
COpeningTimes MeasureInChild()
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        const COpeningTimes times = MeasureInThisProcess();
        const bool isWritten = write(ends[1], &times, sizeof(times)) == sizeof(times);
        // The instance's threads and the process's other state end with it, unwound by nobody.
        _exit(isWritten ? 0 : 1);
    }
    close(ends[1]);
    COpeningTimes times;
    if (child < 0 || read(ends[0], &times, sizeof(times)) != sizeof(times))
        times = {};
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return times;
}

void RunOpenings(benchmark::State& state, bool isFirst)
{
    double onThread = 0.0;
    for (auto _ : state)
    {
        const COpeningTimes times = MeasureInChild();
        const double seconds = isFirst ? times.first : times.later;
        if (seconds < 0.0)
        {
            state.SkipWithError("the editor did not open: is the bundle's data folder built?");
            return;
        }
        state.SetIterationTime(seconds);
        onThread += times.firstOnThread;
    }
    if (isFirst)
        state.counters["ThreadCPUms"] =
            benchmark::Counter(onThread * 1e3, benchmark::Counter::kAvgIterations);
}

void EditorFirstOpening(benchmark::State& state)
{
    RunOpenings(state, true);
}

void EditorLaterOpening(benchmark::State& state)
{
    RunOpenings(state, false);
}

BENCHMARK(EditorFirstOpening)
    ->Name(kFirstOpening)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kProcesses);
BENCHMARK(EditorLaterOpening)
    ->Name(kLaterOpening)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kProcesses);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const std::string first = std::string(kFirstOpening) + "/iterations:5/manual_time";
    const std::string later = std::string(kLaterOpening) + "/iterations:5/manual_time";
    const double firstNs = reporter.GetTime(first);
    if (firstNs <= 0.0)
        return;
    std::printf("\nFirst opening of the editor in a process: %.1f ms (aim: under 300 ms)\n",
                firstNs / 1e6);
    const double ratio = reporter.GetRatio(first, later);
    if (ratio > 0.0)
        std::printf("First opening / later opening of the same editor: %.2f\n", ratio);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--one-opening") == 0)
        return MeasureInThisProcess(true).first >= 0.0 ? 0 : 1;
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
