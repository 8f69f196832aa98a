// Send filters streaming over loopback into receive filters, paced in real time: the latency
// from end to end, found by cross-correlation, against the receive buffer's target; and the CPU
// time of the whole process per instance and block for eight pairs, against one pair and against
// the block's real-time length.
#include "NetworkFiltersBench.h"

#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Platform/Sockets/Socket.h"
#include "tests/Support/EffectTestDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Filters::CNetworkClientFilter;
using Mirren::Audio::DSP::Filters::CNetworkServerFilter;
using Mirren::Testing::CEffectTestDriver;

// The lengths below are multiples of this block: the target fill of 1024 samples is 4 blocks, and
// the longest lag searched, 8192 samples, is 32 blocks. FindLag cannot report a delay longer than
// that.
constexpr int kBlock = 256;
constexpr double kRate = CEffectTestDriver::kSampleRate;
constexpr int kTargetFill = 1024;
constexpr double kPacedSeconds = 2.0;
constexpr int kLagWindow = 1024;
constexpr int kMaxLag = 8192;
// Input indexes of the filters' parameters.
constexpr int kSend = 0;
constexpr int kSendScope = 1;
constexpr int kSendPort = 2;
constexpr int kReceive = 0;
constexpr int kReceiveScope = 1;
constexpr int kReceivePort = 2;
constexpr int kReceiveBuffer = 3;

// The measured lag, in samples, of the latency benchmark.
double gLagSamples = 0.0;

// The input is a pure function of its index, so FindLag can recompute any sample instead of
// storing what was sent. The sine alone repeats about every 483 samples (2 pi / 0.013) and would
// match at several lags; the hashed noise, at most 0.025 either way, tells those lags apart.
[[nodiscard]] float Signal(int64_t index)
{
    uint32_t hash = static_cast<uint32_t>(index) * 2654435761u;
    hash ^= hash >> 15;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    return static_cast<float>(0.4 * std::sin(0.013 * static_cast<double>(index)) +
                              0.05 * ((hash & 0xFFFFu) / 65536.0 - 0.5));
}

[[nodiscard]] int FreePort()
{
    // Asking for port 0 makes the system pick an unused port. The socket is closed once the number
    // is read, so that the pair can use the port itself.
    int socket = Platform::Sockets::CreateListeningSocket(
        "localhost", 0, 0, Platform::Sockets::SetDefaultSocketOptions);
    const int port = Platform::Sockets::GetLocalPort(socket);
    Platform::Sockets::CloseSocket(socket);
    return port;
}

[[nodiscard]] double ProcessCPUSeconds()
{
    // This clock adds up the CPU time of all threads in the process, so work done outside the
    // thread that calls Block is counted, while sleeping between blocks adds nothing.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// One sender streaming to one receiver in scope "Local Machine".
class CPair
{
public:
    CPair() : sender(2), receiver(2, "bench"), senderDriver(sender), receiverDriver(receiver)
    {
        // The receiver is configured and switched on before the sender, and in both filters the on
        // switch is set last, after the scope and port it depends on.
        const int port = FreePort();
        receiverDriver.Initialize(2, 2, kBlock);
        receiverDriver.SetParam(kReceiveScope, 1.0);
        receiverDriver.SetParam(kReceivePort, port);
        receiverDriver.SetParam(kReceiveBuffer, kTargetFill);
        receiverDriver.SetParam(kReceive, 1.0);
        // The lambda reads position at each call and ignores the channel, so both channels carry
        // the same samples. It captures this, so a pair must keep its address; the benchmarks hold
        // pairs by unique_ptr, and a growing vector does not move them.
        senderDriver.SetInputSignal([this](int, int sample) { return Signal(position + sample); });
        senderDriver.Initialize(2, -1, kBlock);
        senderDriver.SetParam(kSendScope, 1.0);
        senderDriver.SetParam(kSendPort, port);
        senderDriver.SetParam(kSend, 1.0);
    }

    void Block()
    {
        senderDriver.Process(kBlock);
        position += kBlock;
        receiverDriver.Process(kBlock);
        if (!isRecording)
            return;
        for (int sample = 0; sample < kBlock; ++sample)
            output.push_back(receiverDriver.Output(0, sample));
    }

    [[nodiscard]] bool IsPlaying()
    {
        // One non-zero sample in channel 0 is enough; a block of exact zeros counts as not yet
        // playing.
        for (int sample = 0; sample < kBlock; ++sample)
            if (receiverDriver.Output(0, sample) != 0.0f)
                return true;
        return false;
    }

    void StartRecording()
    {
        isRecording = true;
        // Block has already advanced position, so it is the index of the next input sample.
        // output[i] therefore lines up with input firstIndex + i, and a lag of 0 means the sample
        // came out in the block that sent it.
        firstIndex = position;
    }

    // The lag at which the end of the output matches the input best (normalised correlation).
    [[nodiscard]] int FindLag() const
    {
        // At least kLagWindow samples must have been recorded, or the index below would start
        // negative. Taking the last ones leaves the paced run time to settle after the faster
        // blocks of ConnectAll.
        const int64_t end = static_cast<int64_t>(output.size());
        int bestLag = 0;
        double best = -1.0;
        for (int lag = 0; lag <= kMaxLag; ++lag)
        {
            double sum = 0.0;
            double energy = 0.0;
            for (int64_t index = end - kLagWindow; index < end; ++index)
            {
                const double reference = Signal(firstIndex + index - lag);
                sum += output[static_cast<size_t>(index)] * reference;
                energy += reference * reference;
            }
            // The output's own energy is the same for every lag, so leaving it out does not change
            // which lag wins. A best lag of 1280 samples, for example, is 5 blocks or 1.25 times
            // the target. Silent output scores 0 throughout and gives lag 0, since only a higher
            // score replaces the best.
            const double score = energy > 0.0 ? sum / std::sqrt(energy) : 0.0;
            if (score > best)
            {
                best = score;
                bestLag = lag;
            }
        }
        return bestLag;
    }

private:
    // The filters are declared before the drivers built on them, so they are constructed first and
    // destroyed last.
    CNetworkClientFilter sender;
    CNetworkServerFilter receiver;
    CEffectTestDriver senderDriver;
    CEffectTestDriver receiverDriver;
    int64_t position = 0;
    int64_t firstIndex = 0;
    bool isRecording = false;
    std::vector<float> output;
};

// Blocks as fast as the pairs connect (bounded), then false when one never played.
[[nodiscard]] bool ConnectAll(std::vector<std::unique_ptr<CPair>>& pairs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        bool isAllPlaying = true;
        for (auto& pair : pairs)
        {
            // Block is called before the flag is tested, so a silent pair does not keep the later
            // ones from running. All pairs must be heard in the same round.
            pair->Block();
            isAllPlaying = isAllPlaying && pair->IsPlaying();
        }
        if (isAllPlaying)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// One block of every pair per block period; returns the blocks run.
int RunPaced(std::vector<std::unique_ptr<CPair>>& pairs)
{
    const auto period = std::chrono::duration<double>(kBlock / kRate);
    const auto start = std::chrono::steady_clock::now();
    // The count is cut to whole blocks; at 48 kHz, 2 s would give 375.
    const int blocks = static_cast<int>(kPacedSeconds * kRate / kBlock);
    for (int block = 0; block < blocks; ++block)
    {
        // Each wake-up is computed from the common start, not from the previous block, so one late
        // wake-up does not delay all that follow. Block 0 runs at once, and nothing waits after
        // the last block.
        std::this_thread::sleep_until(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * block));
        for (auto& pair : pairs)
            pair->Block();
    }
    return blocks;
}

void EndToEndLatency(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<CPair>> pairs;
        pairs.push_back(std::make_unique<CPair>());
        if (!ConnectAll(pairs))
        {
            state.SkipWithError("the pair never played");
            return;
        }
        pairs[0]->StartRecording();
        RunPaced(pairs);
        // The iteration's own time spans connecting, the paced run and this search, so the latency
        // travels to PrintRatios through the global instead.
        gLagSamples = pairs[0]->FindLag();
    }
    state.counters["lagBlocks"] = gLagSamples / kBlock;
}

// CPU time of the whole process per instance and block, as the iteration's time.
void StreamingCPU(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<CPair>> pairs;
        for (int index = 0; index < count; ++index)
            pairs.push_back(std::make_unique<CPair>());
        if (!ConnectAll(pairs))
        {
            state.SkipWithError("a pair never played");
            return;
        }
        // Reading the clock after ConnectAll keeps construction and connecting out of the figure.
        const double before = ProcessCPUSeconds();
        const int blocks = RunPaced(pairs);
        const double used = ProcessCPUSeconds() - before;
        // With 8 pairs and 375 blocks the CPU time would be divided by 3000, which makes the
        // one-pair and eight-pair results directly comparable.
        state.SetIterationTime(used / (count * blocks));
    }
}

// The argument, iteration count and clock chosen here become part of the benchmark's name, which
// PrintRatios looks up as text; a change here needs the same change there.
BENCHMARK(EndToEndLatency)->Iterations(1)->UseRealTime();
BENCHMARK(StreamingCPU)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime();

} // namespace

namespace NetworkFiltersBench
{

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("\nNetwork filters over loopback\n");
    if (reporter.GetTime("EndToEndLatency/iterations:1/real_time") > 0.0)
        std::printf("  end-to-end latency: %.2f blocks, %.2f x the \"Rcv Buffer\" target of "
                    "%d samples\n",
                    gLagSamples / kBlock, gLagSamples / kTargetFill, kTargetFill);
    const double one = reporter.GetTime("StreamingCPU/1/iterations:1/manual_time");
    const double eight = reporter.GetTime("StreamingCPU/8/iterations:1/manual_time");
    // The block's length is in nanoseconds to match the reported times: 256 samples at 48 kHz
    // would be about 5.33 million.
    const double blockNs = kBlock / kRate * 1e9;
    if (one > 0.0 && eight > 0.0)
        std::printf("  CPU per instance and block, 8 pairs: %.2f x one pair, %.4f x the block's "
                    "real-time length\n",
                    eight / one, eight / blockNs);
}

} // namespace NetworkFiltersBench
