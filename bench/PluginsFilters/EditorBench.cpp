// The product's editor as a musician meets it, on the headless desktop: the time from opening the
// editor in a host's window to its first full paint, and the GUI thread's cost per refresh while
// blocks play through every strip and bus, so that every meter moves, as a share of the refresh
// period (aim: at most a tenth). The instance is the module's own, made through its creation
// function; the program's data folder ("<program> data", made by the build) is the bundle's, so
// the editor shows the shipped default skin.
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/PluginsFilters/ProcessFigures.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Module.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "PluginsFilters/NetMixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using PluginsFilters::CNetMixer;
using WorstBlockBench::CHostedMixer;

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;
// The period at which the editor's values refresh (the timer proxies' default).
constexpr int kRefreshMs = 50;
constexpr int kHostWidth = 1280;
constexpr int kHostHeight = 800;

// The host's window, shown at the screen's corner.
Platform::WindowHandle MakeHostWindow()
{
    Platform::CWindowClass holder;
    holder.procedure = &Platform::DefWindowProc;
    holder.module = Platform::GetThisModule();
    holder.name = "::_Corvex_EditorBenchHost_";
    static_cast<void>(Platform::RegisterClass(holder));
    return Platform::CreateWindowEx(
        0, holder.name, "", Platform::Style::Popup | Platform::Style::Visible, 0, 0, kHostWidth,
        kHostHeight, Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
}

// The level of the input at position: a swell of 0.9 s from silence to full and back, so that the
// peaks every meter shows change at every refresh.
float LevelAt(int64_t position)
{
    constexpr int64_t kSwell = static_cast<int64_t>(0.9 * kRate);
    const double phase = static_cast<double>(position % kSwell) / static_cast<double>(kSwell);
    return static_cast<float>(phase < 0.5 ? 2.0 * phase : 2.0 * (1.0 - phase));
}

void ScaleInputs(Steinberg::Vst::ProcessData& block, float level)
{
    for (int bus = 0; bus < block.numInputs; ++bus)
        for (int channel = 0; channel < block.inputs[bus].numChannels; ++channel)
            for (int frame = 0; frame < block.numSamples; ++frame)
                block.inputs[bus].channelBuffers32[channel][frame] *= level;
}

// One instance of the module with its editor; null editor when the module gives none.
struct CEditedInstance
{
    CHostedMixer mixer;
    Mirren::Audio::Plugin::IPluginGUI* editor = nullptr;

    bool Create()
    {
        Steinberg::FUnknown* const created = MirrenExt::VST3Plugin::CreatePlugInstance(nullptr);
        auto* const plug = dynamic_cast<MirrenExt::VST3Plugin::CVST3Plug*>(created);
        if (plug == nullptr || !mixer.Adopt(created))
            return false;
        editor = plug->GetGUI();
        return editor != nullptr;
    }
    // Opens the editor in host as the view does (open, then shown) and runs the GUI thread's
    // queue, which paints it.
    bool Open(Platform::WindowHandle host)
    {
        if (!editor->Open(host))
            return false;
        editor->SetVisible(true);
        Platform::Headless::Pump();
        return editor->GetNativeHandle() != Platform::kNoWindow;
    }
};

void EditorOpenToFirstPaint(benchmark::State& state)
{
    BenchSupport::UseTemporaryDocuments("editor-bench");
    Platform::Headless::Reset();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = std::make_unique<CEditedInstance>();
        const Platform::WindowHandle host = MakeHostWindow();
        if (!instance->Create())
        {
            state.SkipWithError("the module gives no editor: is the bundle's data folder built?");
            return;
        }
        state.ResumeTiming();
        const bool isOpen = instance->Open(host);
        state.PauseTiming();
        if (!isOpen)
        {
            state.SkipWithError("the editor did not open");
            return;
        }
        instance->editor->Close();
        instance.reset();
        Platform::DestroyWindow(host);
        Platform::Headless::Reset();
        state.ResumeTiming();
    }
}

void EditorRefreshWithMetersMoving(benchmark::State& state)
{
    BenchSupport::UseTemporaryDocuments("editor-bench");
    Platform::Headless::Reset();
    const Platform::WindowHandle host = MakeHostWindow();
    CEditedInstance instance;
    if (!instance.Create() || !instance.mixer.Start(kBlock, kRate) ||
        !instance.mixer.Set(CNetMixer::kInputsParam, CNetMixer::kStripsCount) ||
        !instance.mixer.Set(CNetMixer::kBussesParam, CNetMixer::kNetworkBussesCount + 1) ||
        !instance.mixer.Set(CNetMixer::kAuxParam, 1.0) || !instance.Open(host))
    {
        state.SkipWithError("the instance or its editor refused to start");
        return;
    }
    const int blocksPerRefresh = static_cast<int>(kRate * kRefreshMs / 1000.0 / kBlock) + 1;
    int64_t position = 0;
    std::chrono::duration<double> guiTime{0.0};
    for (auto _ : state)
    {
        // The audio of one refresh period, then the GUI thread's refresh of what it changed.
        for (int block = 0; block < blocksPerRefresh; ++block)
        {
            instance.mixer.Feed(kBlock, position);
            ScaleInputs(instance.mixer.GetBlock(), LevelAt(position));
            instance.mixer.GetProcessor().process(instance.mixer.GetBlock());
            position += kBlock;
        }
        const auto start = std::chrono::steady_clock::now();
        Platform::Headless::AdvanceClock(kRefreshMs);
        Platform::Headless::Pump();
        guiTime += std::chrono::steady_clock::now() - start;
    }
    state.counters["ShareOfRefreshPeriod"] = benchmark::Counter(
        guiTime.count() / (kRefreshMs / 1000.0), benchmark::Counter::kAvgIterations);
    instance.editor->Close();
    instance.mixer.Stop();
    Platform::DestroyWindow(host);
    Platform::Headless::Reset();
}

// What the editor side of an instance holds while no editor is open: sixteen instances made
// and started as a host starts them, with the module's editor object (argument 1) or without
// one (0); the resident memory each instance after the first adds (counter PerInstanceRSSMiB).
// The difference of the two runs is the editor side's. Each run is best made alone
// (--benchmark_filter='IdleInstancesEditorClosed/16/1/'), since memory the allocator keeps
// after one run is reused by the next.
void IdleInstancesEditorClosed(benchmark::State& state)
{
    BenchSupport::UseTemporaryDocuments("editor-bench");
    Platform::Headless::Reset();
    const int count = static_cast<int>(state.range(0));
    const bool hasEditor = state.range(1) != 0;
    std::vector<std::unique_ptr<CHostedMixer>> mixers;
    double firstResidentBytes = 0.0;
    for (int index = 0; index < count; ++index)
    {
        mixers.push_back(std::make_unique<CHostedMixer>());
        Steinberg::FUnknown* const created =
            hasEditor ? MirrenExt::VST3Plugin::CreatePlugInstance(nullptr)
                      : MirrenExt::VST3Plugin::CreatePlugInstanceWithoutEditor();
        auto* const plug = dynamic_cast<MirrenExt::VST3Plugin::CVST3Plug*>(created);
        if (plug == nullptr || (plug->GetGUI() != nullptr) != hasEditor ||
            !mixers.back()->Adopt(created) || !mixers.back()->Start(kBlock, kRate))
        {
            state.SkipWithError("an instance refused to start, or the module gives no editor");
            return;
        }
        // The editor side's work queued for the GUI thread runs as a host's loop runs it.
        Platform::Headless::Pump();
        if (index == 0)
            firstResidentBytes = BenchSupport::ReadProcessFigures().residentBytes;
    }
    const double residentBytes = BenchSupport::ReadProcessFigures().residentBytes;
    for (auto _ : state)
        Platform::Headless::Pump();
    const double perInstanceMiB =
        (residentBytes - firstResidentBytes) / (count - 1) / BenchSupport::kBytesPerMiB;
    state.counters["PerInstanceRSSMiB"] = perInstanceMiB;
    std::printf("\nResident memory per idle instance after the first, %s editor object: "
                "%.2f MiB\n\n",
                hasEditor ? "with its" : "without", perInstanceMiB);
    mixers.clear();
    Platform::Headless::Reset();
}

BENCHMARK(EditorOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(EditorRefreshWithMetersMoving)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(IdleInstancesEditorClosed)->Args({16, 1})->Args({16, 0})->Iterations(1);

} // namespace
BENCHMARK_MAIN();
