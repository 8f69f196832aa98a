// The product's worst block while a peer misbehaves. Two instances, A and B, each with 8 strips
// and all 7 network busses, send every bus to the other's same bus and receive it back over TCP
// on loopback (scope "Local Machine"; A's bus 1 WavPack-compressed, every other route plain),
// except that A's bus 7 sends to a peer of the benchmark's own, which serves, stops reading until
// the sender's socket fills, goes away and comes back. One audio thread, paced in real time at
// 64 and 512 samples, runs both through their VST3 processors, as a host runs two tracks, and
// times every process call; the host's main thread saves both states every 100 ms meanwhile.
// The reference measured in the same run is each instance's median block: the figures are the
// 99.9th percentile and the maximum as ratios to it, and the aim is a maximum within 4 x the
// median. Beside them, the same thread times a plain loop of fixed work as long as A's median
// block: its ratios are the machine's own spread (scheduler, interrupts, hypervisor), which no
// code on the thread can beat. The slowest blocks are listed with their phase and with what the
// thread did during them, to show what bounds them.
#include "tests/Support/AllocationCounter.h"

#include "bench/PluginsFilters/BlockTimes.h"
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/Support/RatioReport.h"
#include "tools/vst3-host/MisbehavingPeer.h"
#include "PluginsFilters/NetMixer.h"
#include "Platform/Sockets/Socket.h"

#include "public.sdk/source/common/memorystream.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace WorstBlockBench
{
namespace
{

using Corvex::VST3Host::CMisbehavingPeer;
using Corvex::VST3Host::EPeerMode;
using PluginsFilters::CNetMixer;

constexpr double kRate = 48000.0;
constexpr int kBlockSizes[] = {64, 512};
constexpr double kMaxToMedian = 4.0;
constexpr double kPercentile = 0.999;
constexpr size_t kSlowestListed = 3;
constexpr auto kSavePeriod = std::chrono::milliseconds(100);
// Beyond the run's own length, before the watchdog ends a program that hangs.
constexpr auto kWatchdogMargin = std::chrono::seconds(30);
// A host's audio thread runs at a real-time priority when the system grants one.
constexpr int kAudioThreadPriority = 70;

// The mixer's set-up: every strip, the Self strip with all 7 busses, the aux output.
constexpr int kStrips = 8;
constexpr int kBusses = 8;
constexpr int kNetworkBusses = CNetMixer::kNetworkBussesCount;
// A bus's rows (see CNetMixer::kFirstBusParam).
constexpr int kScopeOffset = 0;
constexpr int kSendPortOffset = 2;
constexpr int kCompressionOffset = 4;
constexpr int kRcvPortOffset = 6;
constexpr int kRcvBufferOffset = 7;
constexpr double kLocalMachine = 1.0;
constexpr double kLossless = 1.0;
// Frames the receivers hold before they play, as the network demonstration sets them.
constexpr double kReceiveBufferFrames = 8192.0;
// A's bus 1 is the compressed route; A's bus 7 sends to the misbehaving peer.
constexpr int kCompressedBus = 0;
constexpr int kPeerBus = 6;

struct CPhase
{
    const char* name;
    double seconds;
    EPeerMode peerMode;
};

// The first phase makes the connections: it is left out of the figures and shown on its own.
constexpr CPhase kPhases[] = {
    {"start", 1.0, EPeerMode::Serving},   {"steady", 3.0, EPeerMode::Serving},
    {"stalled", 5.0, EPeerMode::Stalled}, {"gone", 3.0, EPeerMode::Gone},
    {"back", 4.0, EPeerMode::Serving},
};
constexpr int kPhasesCount = static_cast<int>(std::size(kPhases));

// The timed series: the two instances, then the plain loop.
constexpr int kInstances = 2;
constexpr int kSeries = kInstances + 1;
constexpr int kPlainSeries = kInstances;
constexpr const char* kSeriesNames[kSeries] = {"A", "B", "plain"};

struct CRunResult
{
    std::array<CSeriesSummary, kSeries> series;
    int saves = 0;
    int failedSaves = 0;
    double longestSaveMs = 0.0;
    int peerConnections = 0;
    int peerMaxUnreadBytes = 0;
    bool isRealTime = false;
};

std::map<int, CRunResult>& Results()
{
    static std::map<int, CRunResult> results;
    return results;
}

// Ends the program when a run has not finished in time: the benchmark never hangs, whatever the
// product does.
class CWatchdog
{
public:
    explicit CWatchdog(Clock::duration limit)
        : thread(
              [this, limit]
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  if (finished.wait_for(lock, limit, [this] { return isFinished; }))
                      return;
                  std::fprintf(stderr, "The run did not finish in time: stopping.\n");
                  std::_Exit(2);
              })
    {
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;
    ~CWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            isFinished = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool isFinished = false;
    std::thread thread;
};

// Distinct loopback ports nobody listens on: all held open until every one is chosen.
std::vector<int> FreePorts(int count)
{
    std::vector<int> sockets;
    std::vector<int> ports;
    for (int index = 0; index < count; ++index)
    {
        int socket = Platform::Sockets::CreateListeningSocket(
            "localhost", 0, 0, Platform::Sockets::SetDefaultSocketOptions);
        if (socket == Platform::Sockets::kInvalidSocket)
            break;
        sockets.push_back(socket);
        ports.push_back(Platform::Sockets::GetLocalPort(socket));
    }
    for (int& socket : sockets)
        Platform::Sockets::CloseSocket(socket);
    return ports;
}

using CBusPorts = std::array<int, kNetworkBusses>;

// Every bus sends to sendPorts and receives on receivePorts, scope "Local Machine".
bool SetUpMixer(CHostedMixer& mixer, const CBusPorts& sendPorts, const CBusPorts& receivePorts,
                int compressedBus)
{
    bool isSet = mixer.Set(CNetMixer::kInputsParam, kStrips) &&
                 mixer.Set(CNetMixer::kBussesParam, kBusses) &&
                 mixer.Set(CNetMixer::kAuxParam, 1.0);
    for (int bus = 0; bus < kNetworkBusses; ++bus)
    {
        const int row = CNetMixer::kFirstBusParam + bus * CNetMixer::kBusParamsCount;
        const auto index = static_cast<size_t>(bus);
        isSet = isSet && mixer.Set(row + kScopeOffset, kLocalMachine) &&
                mixer.Set(row + kSendPortOffset, sendPorts[index]) &&
                mixer.Set(row + kCompressionOffset, bus == compressedBus ? kLossless : 0.0) &&
                mixer.Set(row + CNetMixer::kBusSendOffset, 1.0) &&
                mixer.Set(row + kRcvPortOffset, receivePorts[index]) &&
                mixer.Set(row + kRcvBufferOffset, kReceiveBufferFrames) &&
                mixer.Set(row + CNetMixer::kBusReceiveOffset, 1.0);
    }
    return isSet;
}

// The parameter numbering the set-up relies on, checked by title.
bool HasExpectedNumbering(const CHostedMixer& mixer)
{
    return mixer.GetTitle(CNetMixer::kBussesParam) == u"Busses" &&
           mixer.GetTitle(CNetMixer::kFirstBusParam + CNetMixer::kBusSendOffset) == u"B1 Send";
}

bool RaiseToRealTime()
{
    sched_param parameters{};
    parameters.sched_priority = kAudioThreadPriority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
}

// Fixed arithmetic over an array that stays in cache: the same work every time it runs, so that
// the spread of its times is the machine's, not the code's.
class CPlainWork
{
public:
    static constexpr int kValues = 1024;
    static constexpr int64_t kTrialPasses = 64;
    static constexpr int kTrials = 5;

    // RT: passes over the array; each step depends on the last, so none is left out.
    void Run(int64_t passes) noexcept
    {
        constexpr float kScale = 0.999f;
        constexpr float kFeedback = 1e-7f;
        float sum = 0.0f;
        for (int64_t pass = 0; pass < passes; ++pass)
            for (const float value : values)
                sum += value * kScale + sum * kFeedback;
        result = sum;
    }

    // The passes that take about ns on this thread now (the fastest of a few trials).
    [[nodiscard]] int64_t PassesFor(int64_t ns)
    {
        int64_t fastestNs = std::numeric_limits<int64_t>::max();
        for (int trial = 0; trial < kTrials; ++trial)
        {
            const Clock::time_point start = Clock::now();
            Run(kTrialPasses);
            const auto took =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
            fastestNs = std::min<int64_t>(fastestNs, took.count());
        }
        return std::max<int64_t>(1, ns * kTrialPasses / std::max<int64_t>(fastestNs, 1));
    }

private:
    std::array<float, kValues> values = MakeValues();
    volatile float result = 0.0f;

    static std::array<float, kValues> MakeValues()
    {
        std::array<float, kValues> made{};
        made.fill(1.0f);
        return made;
    }
};

// The audio thread's side of a run.
struct CAudioRun
{
    std::array<std::vector<CBlockRecord>, kSeries> records;
    bool isRealTime = false;
};

// Every phase's blocks on the steady-clock schedule: A, B and the plain loop in each, the loop
// sized to A's median block once the first phase is over.
void RunAudio(std::array<CHostedMixer, kInstances>& mixers, CMisbehavingPeer& peer, int block,
              const std::atomic<bool>& isSaving, CAudioRun& run)
{
    run.isRealTime = RaiseToRealTime();
    int totalBlocks = 0;
    std::array<int, kPhasesCount> phaseEnds{};
    for (int phase = 0; phase < kPhasesCount; ++phase)
    {
        totalBlocks += static_cast<int>(kPhases[phase].seconds * kRate / block + 0.5);
        phaseEnds[static_cast<size_t>(phase)] = totalBlocks;
    }
    for (auto& records : run.records)
        records.resize(static_cast<size_t>(totalBlocks));
    std::vector<int64_t> scratch(static_cast<size_t>(phaseEnds[0]));
    CPlainWork plain;
    int64_t plainPasses = 1;
    Mirren::Testing::CThreadAllocationCounter counter;
    counter.Start();
    const auto period = std::chrono::duration<double>(block / kRate);
    const Clock::time_point start = Clock::now();
    int phase = -1;
    for (int index = 0; index < totalBlocks; ++index)
    {
        if (phase < 0 || index == phaseEnds[static_cast<size_t>(phase)])
            peer.SetMode(kPhases[++phase].peerMode);
        if (index == phaseEnds[0])
            plainPasses = plain.PassesFor(MedianNs(run.records[0], scratch.size(), scratch));
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(period * index));
        const auto at = static_cast<size_t>(index);
        for (size_t instance = 0; instance < kInstances; ++instance)
        {
            CHostedMixer& mixer = mixers[instance];
            mixer.Feed(block, static_cast<int64_t>(index) * block);
            TimeCall([&mixer] { mixer.GetProcessor().process(mixer.GetBlock()); }, counter, start,
                     phase, isSaving, run.records[instance][at]);
        }
        TimeCall([&plain, plainPasses] { plain.Run(plainPasses); }, counter, start, phase, isSaving,
                 run.records[kPlainSeries][at]);
    }
    counter.Stop();
}

// The host's main thread meanwhile: both states every kSavePeriod until the audio is done.
void SaveStates(std::array<CHostedMixer, kInstances>& mixers, const std::atomic<bool>& isDone,
                std::atomic<bool>& isSaving, CRunResult& result)
{
    Clock::time_point next = Clock::now();
    while (!isDone.load())
    {
        next += kSavePeriod;
        std::this_thread::sleep_until(next);
        for (CHostedMixer& mixer : mixers)
        {
            Steinberg::MemoryStream stream;
            const Clock::time_point start = Clock::now();
            isSaving.store(true);
            const bool isSaved = mixer.SaveState(stream);
            isSaving.store(false);
            const std::chrono::duration<double, std::milli> took = Clock::now() - start;
            ++result.saves;
            result.failedSaves += isSaved ? 0 : 1;
            result.longestSaveMs = std::max(result.longestSaveMs, took.count());
        }
    }
}

// The whole run at one block size; an error text when it could not be set up.
std::string RunScenario(int block, CRunResult& result)
{
    double seconds = 0.0;
    for (const CPhase& phase : kPhases)
        seconds += phase.seconds;
    const CWatchdog watchdog(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)) +
        kWatchdogMargin);
    const std::vector<int> ports = FreePorts(2 * kNetworkBusses + 1);
    if (static_cast<int>(ports.size()) != 2 * kNetworkBusses + 1)
        return "no free loopback ports";
    CBusPorts toB{};
    CBusPorts toA{};
    std::copy_n(ports.begin(), kNetworkBusses, toB.begin());
    std::copy_n(ports.begin() + kNetworkBusses, kNetworkBusses, toA.begin());
    CBusPorts fromA = toB;
    fromA[kPeerBus] = ports.back();
    CMisbehavingPeer peer(ports.back());
    std::array<CHostedMixer, kInstances> mixers;
    for (CHostedMixer& mixer : mixers)
        if (!mixer.Create())
            return "the module gave no instance";
    if (!HasExpectedNumbering(mixers[0]))
        return "the parameters are not numbered as the set-up expects";
    // After the set-up: the first one loads the initial state over every parameter.
    for (CHostedMixer& mixer : mixers)
        if (!mixer.Start(block, kRate))
            return "an instance refused the set-up";
    if (!SetUpMixer(mixers[0], fromA, toA, kCompressedBus) || !SetUpMixer(mixers[1], toA, toB, -1))
        return "a parameter was refused";
    CAudioRun run;
    std::atomic<bool> isDone{false};
    std::atomic<bool> isSaving{false};
    std::thread audio(
        [&]
        {
            RunAudio(mixers, peer, block, isSaving, run);
            isDone.store(true);
        });
    SaveStates(mixers, isDone, isSaving, result);
    audio.join();
    for (CHostedMixer& mixer : mixers)
        mixer.Stop();
    for (size_t series = 0; series < kSeries; ++series)
        result.series[series] =
            Summarize(run.records[series], kPhasesCount, kPercentile, kMaxToMedian, kSlowestListed);
    result.peerConnections = peer.GetConnections();
    result.peerMaxUnreadBytes = peer.GetMaxUnreadBytes();
    result.isRealTime = run.isRealTime;
    return {};
}

void WorstBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        CRunResult result;
        const std::string error = RunScenario(block, result);
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        const CSeriesSummary& underTest = result.series[0];
        state.SetIterationTime(underTest.medianUs * 1e-6);
        state.counters["p99.9/median"] = underTest.percentileRatio;
        state.counters["max/median"] = underTest.maxRatio;
        Results()[block] = std::move(result);
    }
}

BENCHMARK(WorstBlock)
    ->Arg(kBlockSizes[0])
    ->Arg(kBlockSizes[1])
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void PrintFigures()
{
    std::printf("  block series  median us  p99.9/median  max/median  over %.0fx (in saves)  "
                "blocks  allocations  frees\n",
                kMaxToMedian);
    for (const auto& [block, result] : Results())
        for (size_t series = 0; series < kSeries; ++series)
        {
            const CSeriesSummary& summary = result.series[series];
            std::printf("  %5d  %-5s  %9.1f  %12.2f  %10.2f  %7d (%4d)  %8d  %11lld  %5lld\n",
                        block, kSeriesNames[series], summary.medianUs, summary.percentileRatio,
                        summary.maxRatio, summary.overAim, summary.overAimDuringSave,
                        summary.blocks, static_cast<long long>(summary.allocations),
                        static_cast<long long>(summary.frees));
        }
}

void PrintPhases()
{
    std::printf("Maximum per phase of the peer (x median, blocks over %.0fx):\n  block series",
                kMaxToMedian);
    for (const CPhase& phase : kPhases)
        std::printf("  %15s", phase.name);
    std::printf("\n");
    for (const auto& [block, result] : Results())
        for (size_t series = 0; series < kSeries; ++series)
        {
            std::printf("  %5d  %-5s", block, kSeriesNames[series]);
            const CSeriesSummary& summary = result.series[series];
            for (size_t phase = 0; phase < kPhasesCount; ++phase)
                std::printf("  %8.1f (%4d)", summary.phaseMaxRatio[phase],
                            summary.phaseOverAim[phase]);
            std::printf("\n");
        }
}

void PrintSlowest()
{
    std::printf("Slowest blocks, with what the thread did during each:\n");
    for (const auto& [block, result] : Results())
        for (size_t series = 0; series < kSeries; ++series)
        {
            const CSeriesSummary& summary = result.series[series];
            for (const CBlockRecord& record : summary.slowest)
                std::printf("  %5d  %-5s at %6.3f s  %7.1f us (%7.1f on the processor) %5.1f x  "
                            "%-7s%s  allocations %d, frees %d, waits %d, preemptions %d, "
                            "page faults %d\n",
                            block, kSeriesNames[series], static_cast<double>(record.startNs) * 1e-9,
                            static_cast<double>(record.ns) / 1000.0,
                            static_cast<double>(record.cpuNs) / 1000.0,
                            static_cast<double>(record.ns) / (summary.medianUs * 1000.0),
                            kPhases[record.phase].name, record.duringSave ? " (saving)" : "",
                            record.allocations, record.frees, record.waits, record.preemptions,
                            record.pageFaults);
        }
}

// The figures of every run, its phases and its slowest blocks; false when an instance's maximum
// is beyond kMaxToMedian times its median.
bool PrintRatios(const BenchSupport::CRatioReporter&)
{
    if (Results().empty())
        return true;
    std::printf("\nProcess calls of A (bus 7 to the misbehaving peer) and B, and the plain loop of "
                "A's median length, paced in real time, as ratios to each one's median block of "
                "the same run (phase \"%s\" left out):\n",
                kPhases[0].name);
    PrintFigures();
    PrintPhases();
    PrintSlowest();
    bool isWithinAim = true;
    for (const auto& [block, result] : Results())
    {
        const CSeriesSummary& a = result.series[0];
        std::printf("  %5d: %d state saves (%d failed, longest %.1f ms), %d of A's %d blocks "
                    "during one; the peer accepted %d connections and left up to %d KiB unread "
                    "while stalled; audio thread at %s priority\n",
                    block, result.saves, result.failedSaves, result.longestSaveMs,
                    a.blocksDuringSave, a.blocks, result.peerConnections,
                    result.peerMaxUnreadBytes / 1024, result.isRealTime ? "real-time" : "normal");
        for (size_t instance = 0; instance < kInstances; ++instance)
            isWithinAim = isWithinAim && result.series[instance].maxRatio <= kMaxToMedian;
    }
    std::printf("Maximum within %.1f x median: %s\n", kMaxToMedian, isWithinAim ? "yes" : "NO");
    return isWithinAim;
}

// The instances' settings and recordings go to a temporary home, removed at the end.
class CTemporaryHome
{
public:
    CTemporaryHome()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "worst-block-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        folder = pattern;
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (folder + "/docs").c_str(), 1);
    }
    CTemporaryHome(const CTemporaryHome&) = delete;
    CTemporaryHome& operator=(const CTemporaryHome&) = delete;
    ~CTemporaryHome()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

private:
    std::string folder;
};

} // namespace
} // namespace WorstBlockBench

int main(int argc, char** argv)
{
    const WorstBlockBench::CTemporaryHome home;
    return BenchSupport::RunWithRatios(argc, argv, WorstBlockBench::PrintRatios);
}
