// Two product mixers as two hosts run them on one machine, each on its own block length and
// sample rate: A's strip 1 travels over loopback to B's bus 1 in real time for 30 s of steady
// sound; B is the product's VST3 plug-in, run through its process calls, its timer and its main
// thread as a host runs it. B's bus read-out names the lag heard within one of B's blocks, and
// the restarts B asks of its host for a new latency ("Latency Comp" on) and what A is told of
// the latency move at most once after the route plays (and once more for each dropout, after
// which the route plays again at a lag of its own, and for each move of the lag heard that a
// busy machine makes otherwise: the sender's queue dropping what its held-up worker left). How the
// figure settles is judged where the routes' threads kept to their clock as a host's audio
// thread does; whether the figure is the lag heard, unless the program ran slower than its clock
// (a sanitizer's, beside busy threads): B measures the delay on the clock, and such a figure
// means nothing. The test says what it did not judge.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "Mirren/Core/ScopedLock.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "NetMixerTestSupport.h"
#include "PluginsFilters/ProductPlugin.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/MirrenExt/VST3Plugin/RecordingComponentHandler.h"
#include "tests/PluginsFilters/LagFinder.h"
#include "tests/PluginsFilters/StereoProductBlocks.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/VST3BlockData.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::IO::TCPIO::Testing::FreePort;
using Mirren::Testing::CEffectTestDriver;

constexpr double kSteadySoundSeconds = 30.0;
// The route must play within this much of the run's start: long enough for a connection's
// handshake on a machine so busy that its threads wait seconds for a core (a connection takes
// milliseconds on an idle one).
constexpr double kSteadyFirstSoundSeconds = 10.0;
constexpr int kSteadyRcvBuffer = 4096;
// The lag is looked for up to this many of B's samples, over the newest window of its output.
constexpr int kSteadyMaxLag = 12000;
constexpr int kSteadyCorrelationWindow = 4096;
// The read-out is compared with the lag this often, from the route's first sound on, except
// this soon after a dropout: the read-out follows a new lag a second after the route's re-start.
constexpr double kSteadyComparisonSeconds = 5.0;
constexpr double kSteadyAfterDropoutSeconds = 2.0;
// Sound played after the first before the route counts as settled: the measured delay takes the
// place of the estimate within it.
constexpr double kSteadySettleSeconds = 0.5;
// Blocks this far behind the clock at worst: the program runs slower than its clock.
constexpr double kSteadySlowedSeconds = 1.0;
constexpr double kSteadyTwoPi = 6.283185307179586;

// What A's host plays, as a function of time: eight partials that no period short of the run
// repeats, so that the lag found is the only one.
double SteadySound(double seconds)
{
    constexpr double kPartialsHz[] = {97.0, 211.0, 389.0, 607.0, 1009.0, 1601.0, 2203.0, 2903.0};
    double sum = 0.0;
    for (int index = 0; index < 8; ++index)
        sum += 0.08 * std::sin(kSteadyTwoPi * kPartialsHz[index] * seconds + index * 0.7);
    return sum;
}

// How often a host's run loop serves a plug-in's timer.
constexpr auto kSteadyTimerPeriod = std::chrono::milliseconds(20);

// Counts the restarts a plug-in asks for because of a new latency.
class CLatencyRestarts final : public MirrenExt::VST3Plugin::Testing::CRecordingHandler
{
public:
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        if ((flags & Steinberg::Vst::kLatencyChanged) != 0)
            latencyRestarts.fetch_add(1);
        return CRecordingHandler::restartComponent(flags);
    }
    std::atomic<int> latencyRestarts{0};
};

// The product as a VST3 host holds it: made as its module makes it, with one stereo input and
// one stereo output bus, processing in real-time blocks on an audio thread of the host's. The
// thread that makes it is the host's main thread, which serves its timer.
class CHostedProduct
{
public:
    CHostedProduct()
    {
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = CreateCoreFilter();
        params.packageInfo = &GetProductPackageInfo();
        InitProductSettings(params.options);
        plug = new MirrenExt::VST3Plugin::CVST3Plug(params);
        isInitialized = plug->initialize(nullptr) == Steinberg::kResultOk;
        if (isInitialized)
            plug->SetComponentHandler(&handler);
    }
    CHostedProduct(const CHostedProduct&) = delete;
    CHostedProduct& operator=(const CHostedProduct&) = delete;
    ~CHostedProduct()
    {
        if (isInitialized)
        {
            static_cast<void>(plug->setProcessing(false));
            static_cast<void>(plug->setActive(false));
            plug->SetComponentHandler(nullptr);
            plug->terminate();
        }
        plug->release();
    }

    [[nodiscard]] bool Start(int maxBlock, double rate)
    {
        buffers.Prepare(maxBlock);
        return isInitialized && Testing::StartStereoPlug(*plug, maxBlock, rate);
    }

    // The value the next block hands the plug-in for the mixer's parameter of that index.
    void SetParam(int mixerParam, double plain) { changes.emplace_back(mixerParam, plain); }

    // One block of silence in, with the values set since the last block.
    void Process(int frames)
    {
        const auto count = static_cast<Steinberg::int32>(changes.size());
        Mirren::Audio::VST3Boundary::CParameterChanges blockChanges(std::max(count, 1), 1);
        for (const auto& [mixerParam, plain] : changes)
        {
            // The mixer's parameter i is the plug-in's i + 1, after "Bypass".
            const auto id = static_cast<Steinberg::Vst::ParamID>(mixerParam + 1);
            blockChanges.Add(id, 0, plug->GetController().plainParamToNormalized(id, plain));
        }
        changes.clear();
        Steinberg::Vst::ProcessData data =
            Mirren::Testing::MakeVST3BlockData(frames, &buffers.input, &buffers.output);
        data.inputParameterChanges = count > 0 ? &blockChanges : nullptr;
        isProcessed = plug->process(data) == Steinberg::kResultOk && isProcessed;
    }

    // What the host's run loop does on its main thread at each tick of the plug-in's timer.
    void ServeTimer()
    {
        plug->OnTimer();
        plug->GetMainThreadInvoker().RunPending();
    }

    [[nodiscard]] float Output(int sample) const { return buffers.outputPointers[0][sample]; }
    [[nodiscard]] CNetMixer& Mixer() const { return *dynamic_cast<CNetMixer*>(plug->GetCore()); }

    MirrenExt::VST3Plugin::CVST3Plug* plug = nullptr;
    CLatencyRestarts handler;
    bool isInitialized = false;
    bool isProcessed = true;

private:
    std::vector<std::pair<int, double>> changes;
    Testing::CStereoBlockBuffers buffers;
};

struct CRouteCase
{
    const char* name;
    double senderRate;
    int senderBlock;
    double receiverRate;
    int receiverBlock;
    bool isDriftCompensated;
};

// One route of the table, run on a thread of its own as two hosts' audio threads would run it.
class CSteadyRoute
{
public:
    explicit CSteadyRoute(const CRouteCase& route) : route(route)
    {
        const int port = FreePort();
        sender.Initialize(4, 4, route.senderBlock, -1, route.senderRate);
        isStarted = b.Start(route.receiverBlock, route.receiverRate);
        sender.SetInputSignal(
            [this](int channel, int sample)
            {
                return channel < 2 ? static_cast<float>(SteadySound((sentSamples + sample) /
                                                                    this->route.senderRate))
                                   : 0.0f;
            });
        Testing::SetUpLocalRoute(sender, b, port, kSteadyRcvBuffer, route.isDriftCompensated);
        b.SetParam(CNetMixer::kLatencyCompParam, 1.0);
    }

    // Paced by the wall clock, each side by its own blocks, for the route's first sound and then
    // kSteadySoundSeconds more.
    void Run()
    {
        const auto start = std::chrono::steady_clock::now();
        const double firstSoundLimit = kSteadyFirstSoundSeconds * route.receiverRate;
        while (true)
        {
            const double senderTime = static_cast<double>(sentSamples) / route.senderRate;
            const double receiverTime = static_cast<double>(output.size()) / route.receiverRate;
            const double next = std::min(senderTime, receiverTime);
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(next)));
            if (senderTime <= receiverTime)
            {
                sender.Process(route.senderBlock);
                sentSamples += route.senderBlock;
                ReadTold();
                continue;
            }
            ReceiveBlock();
            if (firstSound >= 0)
                mostBehindSeconds =
                    std::max(mostBehindSeconds,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                     .count() -
                                 receiverTime);
            if (firstSound < 0 && static_cast<double>(output.size()) > firstSoundLimit)
                return;
            if (firstSound >= 0 &&
                static_cast<double>(output.size()) >=
                    static_cast<double>(firstSound) + kSteadySoundSeconds * route.receiverRate)
                return;
        }
    }

    // The lag, in B's samples, at which B's output up to end best matches what A played.
    [[nodiscard]] int FindLag(int64_t end) const
    {
        // No positive match reads as lag 0, as a silent window does.
        const int lag = Testing::FindBestLag(
            output, end, kSteadyCorrelationWindow, kSteadyMaxLag,
            [this](int64_t index)
            { return SteadySound(static_cast<double>(index) / route.receiverRate); });
        return lag < 0 ? 0 : lag;
    }

    // How often the lag heard moved by more than three quarters of B's block away from where it
    // last stood, read once a second of B's output from a second after the first sound on; the
    // lags read go to lags. A busy machine may hold A's send worker up for longer than its queue
    // holds, which then drops what was queued: the stream, and the lag, move with no dropout at
    // B, and the figure rightly follows.
    [[nodiscard]] int CountLagMoves(std::vector<int>& lags) const
    {
        const auto step = static_cast<int64_t>(route.receiverRate);
        int moves = 0;
        int standing = -1;
        for (int64_t end = firstSound + step + kSteadyCorrelationWindow;
             end <= static_cast<int64_t>(output.size()); end += step)
        {
            const int lag = FindLag(end);
            lags.push_back(lag);
            if (standing >= 0 && std::abs(lag - standing) > route.receiverBlock * 3 / 4)
            {
                ++moves;
                standing = lag;
            }
            if (standing < 0)
                standing = lag;
        }
        return moves;
    }

    const CRouteCase& route;
    CNetMixerPlugin a;
    CEffectTestDriver sender{a};
    CHostedProduct b;
    bool isStarted = false;
    int64_t sentSamples = 0;
    std::vector<float> output;
    // B's first sample with sound, -1 before.
    int64_t firstSound = -1;
    // How often B's latency moved after the route's first sound, how often after it settled, and
    // its values.
    int latencyMoves = 0;
    int settledMoves = 0;
    std::vector<int32_t> latencies;
    // The restarts for a new latency B asked of its host before its first sound.
    int restartsBeforeSound = 0;
    // How often what A is told of the route's latency ("B1 Send Latency", ms) moved after it
    // was first told, and its values.
    int toldMoves = 0;
    std::vector<double> told;
    // Dropouts B's bus counted, and B's output length at the last one (-1 without).
    int dropouts = 0;
    int64_t lastDropout = -1;
    // Per comparison: the read-out, in B's samples, and the end of B's output it was read at
    // (the lag is found after the run, so that the search never holds up the blocks). None
    // within kSteadyAfterDropoutSeconds of a dropout.
    std::vector<std::pair<double, int64_t>> comparisons;
    // How far the blocks ran behind the wall clock at worst after the first sound, in seconds.
    double mostBehindSeconds = 0.0;

    // Whether this thread kept to its clock as a host's audio thread does: never behind it by
    // more than B's buffer rides out. A host held up for longer has its device drop out; one
    // that runs slower than its clock (a program under a sanitizer beside busy threads runs at
    // half the speed) plays nothing anybody hears, and its stamps, taken on the clock, no longer
    // say when its blocks were due.
    [[nodiscard]] bool KeptToItsClock() const
    {
        return mostBehindSeconds <= kSteadyRcvBuffer / route.receiverRate;
    }

    // Whether the program ran slower than its clock: its blocks fell further behind with every
    // one, seconds behind (a sanitizer's program beside busy threads), where one that a busy
    // machine held up now and then catches up within a fraction of a second. B measures the
    // delay it reports on the clock, from when A's blocks and its own ran: such a figure says
    // nothing of the lag heard.
    [[nodiscard]] bool IsSlowedBelowItsClock() const
    {
        return mostBehindSeconds > kSteadySlowedSeconds;
    }

private:
    void ReadTold()
    {
        a.UpdateOutputObjects();
        a.DispatchOutputUpdate();
        const double toldMs =
            a.GetSecondOutputParamsValues().GetAt(CNetMixer::kFirstSendLatencyOutput);
        if (told.empty() ? toldMs == 0.0 : toldMs == told.back())
            return;
        toldMoves += told.empty() ? 0 : 1;
        told.push_back(toldMs);
    }

    void ReceiveBlock()
    {
        b.Process(route.receiverBlock);
        for (int sample = 0; sample < route.receiverBlock; ++sample)
            output.push_back(b.Output(sample));
        const auto latency = static_cast<int32_t>(b.plug->getLatencySamples());
        const auto end = static_cast<int64_t>(output.size());
        if (firstSound < 0)
        {
            for (int sample = 0; sample < route.receiverBlock && firstSound < 0; ++sample)
            {
                if (b.Output(sample) != 0.0f)
                    firstSound = end - route.receiverBlock;
            }
            if (firstSound >= 0)
            {
                latencies.push_back(latency);
                restartsBeforeSound = b.handler.latencyRestarts.load();
            }
            return;
        }
        if (latency != latencies.back())
        {
            ++latencyMoves;
            if (end - firstSound > static_cast<int64_t>(kSteadySettleSeconds * route.receiverRate))
                ++settledMoves;
            latencies.push_back(latency);
        }
        // Read as the plug-in's own timer reads the outputs, under its outputs lock.
        const Mirren::Core::CScopedLock lock(&b.plug->GetOutputsLock());
        // A dropout starts the route again, maybe at another lag: the read-out may follow it.
        const auto dropoutsNow =
            static_cast<int>(Testing::BusReadout(b.Mixer(), 1, Testing::kDropOutsReadout));
        if (dropoutsNow != dropouts)
        {
            dropouts = dropoutsNow;
            lastDropout = static_cast<int64_t>(output.size());
        }
        const auto played = static_cast<int64_t>(output.size()) - firstSound;
        const auto period = static_cast<int64_t>(kSteadyComparisonSeconds * route.receiverRate);
        if (played / period != (played - route.receiverBlock) / period)
            Compare();
    }

    void Compare()
    {
        if (lastDropout >= 0 && static_cast<double>(output.size() - lastDropout) <
                                    kSteadyAfterDropoutSeconds * route.receiverRate)
            return;
        CNetMixer& mixer = b.Mixer();
        mixer.UpdateOutputObjects();
        mixer.DispatchOutputUpdate();
        const double readout = mixer.GetOutputParamsValues().GetAt(0) * route.receiverRate / 1000.0;
        comparisons.emplace_back(readout, static_cast<int64_t>(output.size()));
    }
};

// Two moves after the first sound while the route settles (the sound reaches the host's latency
// a timer tick later, and the measured delay replaces the estimate), one after; and one for each
// re-start after a dropout, and for each move of the lag heard without one, which a busy machine
// may cause (the figure is where the lag is: see the comparisons). After its first sound the host
// hears of a move at most (the first sound's own latency may reach it a timer tick later), and A
// of one.
void ExpectSettled(const CSteadyRoute& route)
{
    std::ostringstream latencies;
    for (const int32_t latency : route.latencies)
        latencies << ' ' << latency;
    std::vector<int> lags;
    const int moved = route.dropouts + route.CountLagMoves(lags);
    for (const int lag : lags)
        latencies << (&lag == lags.data() ? "; the lags heard, a second apart: " : " ") << lag;
    EXPECT_LE(route.latencyMoves, 2 + moved)
        << "the plug-in's latencies:" << latencies.str() << ", dropouts " << route.dropouts
        << ", moves of the lag heard " << moved - route.dropouts;
    EXPECT_LE(route.settledMoves, 1 + moved)
        << "the plug-in's latencies:" << latencies.str() << ", dropouts " << route.dropouts
        << ", moves of the lag heard " << moved - route.dropouts;
    const int restarts = route.b.handler.latencyRestarts.load() - route.restartsBeforeSound;
    EXPECT_LE(restarts, 2 + moved)
        << "restarts " << restarts << ", the plug-in's latencies:" << latencies.str()
        << ", dropouts " << route.dropouts;
    std::ostringstream toldValues;
    for (const double toldMs : route.told)
        toldValues << ' ' << toldMs;
    EXPECT_LE(route.toldMoves, 1 + moved)
        << "what A was told:" << toldValues.str() << ", dropouts " << route.dropouts;
}

// Blocks of other lengths, another rate and drift compensation: each makes the measured delay
// jitter from block to block, none of which may reach the read-out or the host.
TEST(NetMixerSteadyLatencyTest, TheReportedLatencyIsTheLagAndSettles)
{
    const CRouteCase kCases[] = {
        {"sender blocks of 480 against 256", 48000.0, 480, 48000.0, 256, false},
        {"sender blocks of 1024 against 256", 48000.0, 1024, 48000.0, 256, false},
        {"44.1 kHz against 48 kHz", 44100.0, 256, 48000.0, 256, false},
        {"drift compensation on", 48000.0, 256, 48000.0, 256, true},
    };
    Testing::CTemporaryDocuments documents;
    std::vector<std::unique_ptr<CSteadyRoute>> routes;
    for (const CRouteCase& route : kCases)
        routes.push_back(std::make_unique<CSteadyRoute>(route));
    // The routes run side by side, as independent hosts do, each on its audio thread; this
    // thread is the hosts' main thread.
    std::atomic<int> running{static_cast<int>(routes.size())};
    std::vector<std::thread> threads;
    for (const auto& route : routes)
        threads.emplace_back(
            [&route, &running]
            {
                route->Run();
                running.fetch_sub(1);
            });
    while (running.load() > 0)
    {
        std::this_thread::sleep_for(kSteadyTimerPeriod);
        for (const auto& route : routes)
            route->b.ServeTimer();
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& route : routes)
        route->b.ServeTimer();
    for (const auto& route : routes)
    {
        SCOPED_TRACE(route->route.name);
        ASSERT_TRUE(route->isStarted);
        EXPECT_TRUE(route->b.isProcessed);
        ASSERT_GE(route->firstSound, 0) << "the route never played";
        std::ostringstream latencies;
        for (const int32_t latency : route->latencies)
            latencies << ' ' << latency;
        // The host heard of the route's latency, and A of what it sends with.
        EXPECT_GE(route->b.handler.latencyRestarts.load(), 1);
        EXPECT_FALSE(route->told.empty());
        if (route->IsSlowedBelowItsClock())
        {
            std::printf("%s: the blocks ran up to %.0f ms behind the clock, the program slower "
                        "than its clock: how the figure settled and whether it is the lag heard "
                        "are not judged\n",
                        route->route.name, route->mostBehindSeconds * 1000.0);
            continue;
        }
        if (route->KeptToItsClock())
            ExpectSettled(*route);
        else
            std::printf("%s: the blocks ran up to %.0f ms behind the clock, longer than B's "
                        "buffer rides out: how the figure settled is not judged\n",
                        route->route.name, route->mostBehindSeconds * 1000.0);
        ASSERT_FALSE(route->comparisons.empty()) << "dropouts " << route->dropouts;
        const int tolerance = route->route.receiverBlock;
        for (const auto& [readout, end] : route->comparisons)
        {
            const int lag = route->FindLag(end);
            // The read-out is in milliseconds: to the nearest sample.
            EXPECT_LE(std::llabs(std::llround(readout) - lag), tolerance)
                << "read-out " << readout << ", lag " << lag << ", at sample " << end;
        }
    }
}

} // namespace
} // namespace PluginsFilters
