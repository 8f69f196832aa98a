// Two instances of the product's VST3 plug-in, each in a host that never opens its editor, offers
// no run loop and calls the edit controller only to hand on the blocks' output changes on its
// main thread (and to read again when asked to restart): A's bus 1 sends over loopback to B's bus
// 1, B compensating its latency. Run 20 times, each run fresh: in every run each host holds its
// plug-in's latency within a second of the plug-in's change, B's latency is the lag heard within
// one of B's blocks, and B's host shows it in "OUT:B1 Latency", though the output changes never
// reach its own copy of the values. The audio thread runs at a real-time priority where the
// machine grants one, as a host's does; the lag is judged in the runs where it kept to its clock
// (a run that a busy machine held up says so, and its lag is not judged). A run goes on while B's
// output has gaps (B ran dry: the lag heard moves at once, the latency B reports once its
// measurements have stood), until it has played whole as long as its latency stood.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"
#include "NetMixerTestSupport.h"
#include "ProductPlugWithoutEditor.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/MirrenExt/VST3Plugin/ViewlessHost.h"
#include "tests/PluginsFilters/LagFinder.h"
#include "tests/PluginsFilters/StereoProductBlocks.h"
#include "tests/Support/RealTimeLoopPriority.h"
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
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Clock = std::chrono::steady_clock;
using MirrenExt::VST3Plugin::Testing::CViewlessHost;

constexpr int kViewlessRuns = 20;
// What a host may take to hold a new latency of its plug-in.
constexpr auto kViewlessHostDelay = std::chrono::seconds(1);
// A run ends once B's latency stood this long, and B's output played without a gap this long,
// after the route played kViewlessMinSoundSeconds, or after kViewlessMaxSoundSeconds of sound;
// it fails without sound within kViewlessFirstSoundSeconds.
constexpr auto kViewlessSteady = std::chrono::milliseconds(1300);
constexpr double kViewlessMinSoundSeconds = 1.0;
constexpr double kViewlessMaxSoundSeconds = 8.0;
constexpr double kViewlessFirstSoundSeconds = 5.0;
// How often the hosts' main thread hands on what the blocks reported.
constexpr auto kViewlessMainThreadPeriod = std::chrono::milliseconds(5);
// The lag is looked for up to this many of B's samples, over the newest window of its output.
constexpr int kViewlessMaxLag = 16000;
constexpr int kViewlessWindow = 4096;
// A run of this many silent samples in B's output after its first sound is a gap: B ran dry.
constexpr int kViewlessGapSamples = 32;
constexpr double kViewlessTwoPi = 6.283185307179586;

// What A's host plays: partials that no period short of the run repeats.
double ViewlessSound(double seconds)
{
    constexpr double kPartialsHz[] = {97.0, 211.0, 389.0, 607.0, 1009.0, 1601.0, 2203.0, 2903.0};
    double sum = 0.0;
    for (int index = 0; index < 8; ++index)
        sum += 0.08 * std::sin(kViewlessTwoPi * kPartialsHz[index] * seconds + index * 0.7);
    return sum;
}

// The product in one such host: one stereo bus in and out, real-time blocks on the host's audio
// thread. The thread that makes it is the host's main thread.
class CViewlessProduct
{
public:
    CViewlessProduct() : plug(Testing::CreateProductPlugWithoutEditor())
    {
        if (plug == nullptr)
            return;
        host.emplace(*plug, plug->GetController());
        plug->SetComponentHandler(&*host);
    }
    CViewlessProduct(const CViewlessProduct&) = delete;
    CViewlessProduct& operator=(const CViewlessProduct&) = delete;
    ~CViewlessProduct()
    {
        if (plug == nullptr)
            return;
        static_cast<void>(plug->setProcessing(false));
        static_cast<void>(plug->setActive(false));
        plug->SetComponentHandler(nullptr);
        plug->terminate();
        plug->release();
    }

    [[nodiscard]] bool Start(int maxBlock, double rate)
    {
        if (plug == nullptr)
            return false;
        buffers.Prepare(maxBlock);
        const bool isStarted = Testing::StartStereoPlug(*plug, maxBlock, rate);
        // As hosts do once the plug-in is active.
        host->ReadLatency();
        return isStarted;
    }

    // The value the next block hands the plug-in for the mixer's parameter of that index, on
    // the host's scale (the parameter's own conversion, not a call of the controller's).
    void SetParam(int mixerParam, double plain)
    {
        // The mixer's parameter i is the plug-in's i + 1, after "Bypass".
        const int id = mixerParam + 1;
        changes.emplace_back(
            static_cast<Steinberg::Vst::ParamID>(id),
            plug->GetController().GetInputAdapters().GetAdapter(id).ToNormalized(plain));
    }

    // Audio thread: one block, its input from signal (sample index within the block, channel),
    // with the values set since the last block; its output changes go to the host.
    void Process(int frames, const std::function<float(int, int)>& signal)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < frames; ++sample)
                buffers.inputPointers[channel][sample] = signal ? signal(sample, channel) : 0.0f;
        }
        inputChanges.Clear();
        for (const auto& [id, value] : changes)
            static_cast<void>(inputChanges.Add(id, 0, value));
        changes.clear();
        outputChanges.Clear();
        Steinberg::Vst::ProcessData data =
            Mirren::Testing::MakeVST3BlockData(frames, &buffers.input, &buffers.output);
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
        isProcessed = plug->process(data) == Steinberg::kResultOk && isProcessed;
    }
    // Audio thread, after Process: what the host's audio thread passes on to its main thread.
    void PassOutputsOn() { host->TakeBlockOutputs(outputChanges); }

    [[nodiscard]] float Output(int sample) const { return buffers.outputPointers[0][sample]; }
    // Main thread: the plain value of the parameter titled title as the host holds it (the
    // parameter's own conversion); -1 when there is none.
    [[nodiscard]] double HostShows(const std::u16string& title)
    {
        MirrenExt::VST3Plugin::CVST3Controller& controller = plug->GetController();
        const int inputsCount = controller.GetInputAdapters().GetAdaptersCount();
        MirrenExt::VST3Plugin::CConstVST3ParamsAdapter& outputs = controller.GetOutputAdapters();
        for (int index = 0; index < outputs.GetAdaptersCount(); ++index)
        {
            const auto id = static_cast<Steinberg::Vst::ParamID>(inputsCount + index);
            Steinberg::Vst::ParameterInfo info{};
            if (controller.getParameterInfo(static_cast<Steinberg::int32>(id), info) ==
                    Steinberg::kResultOk &&
                std::u16string(reinterpret_cast<const char16_t*>(info.title)) == title)
                return outputs.GetAdapter(index).ToPlain(host->values[id]);
        }
        return -1.0;
    }

    MirrenExt::VST3Plugin::CVST3Plug* plug = nullptr;
    std::optional<CViewlessHost> host;
    bool isProcessed = true;

private:
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> changes;
    Mirren::Audio::VST3Boundary::CParameterChanges inputChanges;
    Mirren::Audio::VST3Boundary::CParameterChanges outputChanges;
    Testing::CStereoBlockBuffers buffers;
};

struct CViewlessCase
{
    const char* name;
    int senderBlock;
    int receiverBlock;
    int rcvBuffer;
};

// A latency and the moment it was first seen.
struct CLatencyAt
{
    Clock::time_point at;
    int32_t latency;
};

// One run: A and B made, routed, played in real time on one audio thread (as two hosts' audio
// threads would play them) while the calling thread is both hosts' main thread.
class CViewlessRun
{
public:
    static constexpr double kRate = 48000.0;

    explicit CViewlessRun(const CViewlessCase& route) : route(route)
    {
        const int port = Mirren::Audio::IO::TCPIO::Testing::FreePort();
        isStarted = a.Start(route.senderBlock, kRate) && b.Start(route.receiverBlock, kRate);
        if (!isStarted)
            return;
        Testing::SetUpLocalRoute(a, b, port, route.rcvBuffer, false);
        b.SetParam(CNetMixer::kLatencyCompParam, 1.0);
        plugLatencies.push_back({Clock::now(), static_cast<int32_t>(b.plug->getLatencySamples())});
        hostLatencies.push_back({Clock::now(), b.host->latency.load()});
    }

    void Play()
    {
        std::atomic<bool> isPlaying{true};
        std::thread audio(
            [this, &isPlaying]
            {
                RunAudio();
                isPlaying.store(false);
            });
        while (isPlaying.load())
        {
            std::this_thread::sleep_for(kViewlessMainThreadPeriod);
            ServeMainThread();
        }
        audio.join();
        ServeMainThread();
        end = Clock::now();
    }

    // The lag, in B's samples, at which B's newest output best matches what A played.
    [[nodiscard]] int FindLag() const
    {
        return Testing::FindBestLag(heard, static_cast<int64_t>(heard.size()), kViewlessWindow,
                                    kViewlessMaxLag, [](int64_t index) {
                                        return ViewlessSound(static_cast<double>(index) / kRate);
                                    });
    }

    // What the host held at moment (its last reading before it).
    [[nodiscard]] int32_t HostLatencyAt(Clock::time_point moment) const
    {
        int32_t held = hostLatencies.front().latency;
        for (const CLatencyAt& reading : hostLatencies)
        {
            if (reading.at <= moment)
                held = reading.latency;
        }
        return held;
    }

    // Every latency of B's that stood for kViewlessHostDelay and that B's host did not hold
    // by then, one line each; empty when the host kept up.
    [[nodiscard]] std::string FindLateLatencies() const
    {
        std::ostringstream late;
        for (size_t index = 0; index < plugLatencies.size(); ++index)
        {
            const CLatencyAt& change = plugLatencies[index];
            const Clock::time_point until =
                index + 1 < plugLatencies.size() ? plugLatencies[index + 1].at : end;
            if (until - change.at < kViewlessHostDelay)
                continue;
            const int32_t held = HostLatencyAt(change.at + kViewlessHostDelay);
            if (held != change.latency)
                late << "the plug-in's " << change.latency << ", the host's " << held << "; ";
        }
        return late.str();
    }

    // Whether, when the run ended, B's latency had stood and its output had played without a
    // gap for kViewlessSteady: a gap moves the lag heard at once, and the latency B reports
    // follows it only once its measurements have stood.
    [[nodiscard]] bool HasSettled() const
    {
        return end - std::max(plugLatencies.back().at, lastGapAt) >= kViewlessSteady;
    }

    [[nodiscard]] std::string DescribeLatencies() const
    {
        std::ostringstream text;
        text << gaps << " gaps in B's output; ";
        text << "plug-in:";
        for (const CLatencyAt& change : plugLatencies)
            text << ' ' << change.latency;
        text << "; host:";
        for (const CLatencyAt& reading : hostLatencies)
            text << ' ' << reading.latency;
        return text.str();
    }

    // Whether the audio thread kept to its clock as a host's audio thread does after the route
    // first played: never behind it for longer than B's buffer holds (held up for longer, B runs
    // dry, or A's send queue drops what its worker had not taken, and the route goes on at a lag
    // that no fault of the product's made), and in every second of B's blocks the middle block
    // within three quarters of B's block of its time. B measures the delay it plays with on the
    // clock, from when A's blocks and its own ran, and reports the middle of its measurements
    // once it has stood for a second: blocks run late move the measurements by their lateness,
    // which the delay B reports passes over only within three quarters of its block.
    [[nodiscard]] bool KeptToItsClock() const
    {
        if (mostBehindSeconds > route.rcvBuffer / kRate)
            return false;
        return GetMostBehindMiddleSeconds() <= 0.75 * route.receiverBlock / kRate;
    }

    // The most the middle of a second of B's blocks ran behind the clock, in seconds.
    [[nodiscard]] double GetMostBehindMiddleSeconds() const
    {
        const auto span = static_cast<size_t>(kRate / route.receiverBlock);
        double most = 0.0;
        for (size_t first = 0; first + span <= behindSeconds.size(); ++first)
        {
            std::vector<double> second(behindSeconds.begin() + static_cast<std::ptrdiff_t>(first),
                                       behindSeconds.begin() +
                                           static_cast<std::ptrdiff_t>(first + span));
            std::nth_element(second.begin(), second.begin() + second.size() / 2, second.end());
            most = std::max(most, second[second.size() / 2]);
        }
        return most;
    }

    const CViewlessCase& route;
    CViewlessProduct a;
    CViewlessProduct b;
    bool isStarted = false;
    // B's output, and its first sample with sound (-1: none yet).
    std::vector<float> heard;
    int64_t firstSound = -1;
    // B's latencies as its blocks left them, and as its host held them; main thread only for
    // the host's.
    std::vector<CLatencyAt> plugLatencies;
    std::vector<CLatencyAt> hostLatencies;
    Clock::time_point end{};
    // The gaps in B's output after its first sound, and when the last one ended.
    int gaps = 0;
    Clock::time_point lastGapAt{};
    // How far each of B's blocks ran behind the wall clock after the first sound, and the most,
    // in seconds.
    std::vector<double> behindSeconds;
    double mostBehindSeconds = 0.0;

private:
    // The silent samples in a row at the end of B's output after its first sound.
    int silentRun = 0;

    // Paced by the wall clock, each side by its own blocks.
    void RunAudio()
    {
        const Corvex::Testing::CRealTimeLoopPriority priority;
        const Clock::time_point start = Clock::now();
        int64_t sent = 0;
        while (true)
        {
            const double sentTime = static_cast<double>(sent) / kRate;
            const double heardTime = static_cast<double>(heard.size()) / kRate;
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(std::min(sentTime, heardTime))));
            if (sentTime <= heardTime)
            {
                a.Process(route.senderBlock, [sent](int sample, int)
                          { return static_cast<float>(ViewlessSound((sent + sample) / kRate)); });
                a.PassOutputsOn();
                sent += route.senderBlock;
                continue;
            }
            b.Process(route.receiverBlock, nullptr);
            const auto latency = static_cast<int32_t>(b.plug->getLatencySamples());
            if (latency != plugLatencies.back().latency)
                plugLatencies.push_back({Clock::now(), latency});
            b.PassOutputsOn();
            for (int sample = 0; sample < route.receiverBlock; ++sample)
            {
                const float output = b.Output(sample);
                if (firstSound < 0 && output != 0.0f)
                    firstSound = static_cast<int64_t>(heard.size());
                if (firstSound >= 0 && output == 0.0f)
                    ++silentRun;
                else
                    silentRun = 0;
                if (silentRun == kViewlessGapSamples)
                {
                    ++gaps;
                    lastGapAt = Clock::now();
                }
                heard.push_back(output);
            }
            if (silentRun >= kViewlessGapSamples)
                lastGapAt = Clock::now();
            if (firstSound >= 0)
            {
                behindSeconds.push_back(
                    std::chrono::duration<double>(Clock::now() - start).count() - heardTime);
                mostBehindSeconds = std::max(mostBehindSeconds, behindSeconds.back());
            }
            if (IsOver())
                return;
        }
    }

    [[nodiscard]] bool IsOver() const
    {
        const auto length = static_cast<double>(heard.size());
        if (firstSound < 0)
            return length > kViewlessFirstSoundSeconds * kRate;
        const double played = (length - static_cast<double>(firstSound)) / kRate;
        return played >= kViewlessMaxSoundSeconds ||
               (played >= kViewlessMinSoundSeconds &&
                Clock::now() - std::max(plugLatencies.back().at, lastGapAt) >= kViewlessSteady);
    }

    // What each host's main thread does on its own timer.
    void ServeMainThread()
    {
        static_cast<void>(a.host->HandOnOutputs());
        static_cast<void>(b.host->HandOnOutputs());
        const int32_t held = b.host->latency.load();
        if (held != hostLatencies.back().latency)
            hostLatencies.push_back({b.host->latencyReadAt, held});
    }
};

TEST(NetMixerViewlessLatencyTest, EachHostHoldsItsPluginsLatencyAndItIsTheLagHeard)
{
    const CViewlessCase kCases[] = {
        {"blocks of 512, a buffer of 8192", 512, 512, 8192},
        {"sender blocks of 1024 against 256", 1024, 256, 8192},
        {"blocks of 256, a buffer of 4096", 256, 256, 4096},
        {"sender blocks of 480 against 512", 480, 512, 2048},
    };
    Testing::CTemporaryDocuments documents;
    for (int run = 0; run < kViewlessRuns; ++run)
    {
        const CViewlessCase& route = kCases[run % std::size(kCases)];
        SCOPED_TRACE("run " + std::to_string(run + 1) + ", " + route.name);
        CViewlessRun played(route);
        ASSERT_TRUE(played.isStarted);
        played.Play();
        EXPECT_TRUE(played.a.isProcessed && played.b.isProcessed);
        ASSERT_GE(played.firstSound, 0) << "the route never played";
        EXPECT_TRUE(played.a.host->isOnMainThreadOnly.load());
        EXPECT_TRUE(played.b.host->isOnMainThreadOnly.load());
        // A's latency never moves with the route; its host holds it all along.
        EXPECT_EQ(played.a.host->latency.load(),
                  static_cast<int32_t>(played.a.plug->getLatencySamples()));
        const int32_t latency = played.plugLatencies.back().latency;
        EXPECT_GT(latency, 0) << played.DescribeLatencies();
        EXPECT_EQ(played.b.host->latency.load(), latency) << played.DescribeLatencies();
        EXPECT_EQ(played.FindLateLatencies(), "") << played.DescribeLatencies();
        EXPECT_NEAR(played.b.HostShows(u"OUT:B1 Latency"), latency / CViewlessRun::kRate * 1000.0,
                    0.05);
        const int lag = played.FindLag();
        if (!played.HasSettled())
        {
            std::printf("run %d, %s: B's output still had gaps (%d) when the run ended: the lag "
                        "heard (%d against a latency of %d) is not judged\n",
                        run + 1, route.name, played.gaps, lag, latency);
            continue;
        }
        if (!played.KeptToItsClock())
        {
            std::printf("run %d, %s: the audio thread ran up to %.0f ms behind its clock, the "
                        "middle of a second's blocks up to %.1f ms, longer than B's buffer or its "
                        "measurement rides out: the lag heard (%d against a latency of %d) is not "
                        "judged\n",
                        run + 1, route.name, played.mostBehindSeconds * 1000.0,
                        played.GetMostBehindMiddleSeconds() * 1000.0, lag, latency);
            continue;
        }
        EXPECT_LE(std::abs(lag - latency), route.receiverBlock)
            << "lag " << lag << ", " << played.DescribeLatencies();
    }
}

} // namespace
} // namespace PluginsFilters
