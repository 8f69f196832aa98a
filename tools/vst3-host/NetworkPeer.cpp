// The two ends of a route between processes: each one instance, set up as a user sets it, run
// block by block on its own clock until its time is up or a signal asks it to stop.
#include "tools/vst3-host/NetworkPeer.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/BusHostName.h"
#include "tools/vst3-host/DemoInstances.h"
#include "tools/vst3-host/HostedInstance.h"
#include "tools/vst3-host/MixerSettings.h"
#include "tools/vst3-host/SignalAnalysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iomanip>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

constexpr int32 kOutputBuses = 1;
// The receiver's outputs that a user watches, by the end of their titles; those the plug-in does
// not publish read "n/a".
constexpr const char* kReceiverReadings[] = {"Network Latency", "Buffer Level", "Drop Outs",
                                             "Drift"};
constexpr const char* kSenderReadings[] = {"Round Trip"};

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal)
{
    stopSignal = signal;
}

// SIGINT and SIGTERM end the run between blocks, so that it leaves by its ordinary path.
void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::string Reading(const std::optional<double>& value)
{
    if (!value)
        return "n/a";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << *value;
    return text.str();
}

// One line of what the user sees of the bus: its published outputs, and the level heard.
void PrintStatus(CHostedInstance& instance, const CNetworkPeerOptions& options,
                 std::span<const char* const> readings, double seconds, float peak,
                 std::ostream& out)
{
    const std::string prefix = BusPrefix(options.bus);
    out << std::fixed << std::setprecision(1) << seconds << " s: " << prefix << "Latency "
        << Reading(instance.ReadParameter(kOutputPrefix + prefix + "Latency")) << " ms";
    for (const char* title : readings)
        out << ", " << title << " "
            << Reading(instance.ReadParameter(kOutputPrefix + prefix, title));
    out << ", level " << std::setprecision(2) << ToDecibels(peak) << " dBFS\n" << std::flush;
}

// Sets up and starts the instance as a user sets up one network bus.
bool Prepare(CHostedInstance& instance, IPluginFactory& factory, const CNetworkPeerOptions& options,
             bool isSender, double sampleRate, std::ostream& errors)
{
    TUID classId = {};
    if (!FindEffectClass(factory, classId))
    {
        errors << "the module has no audio effect class\n";
        return false;
    }
    const std::string prefix = BusPrefix(options.bus);
    if (!instance.Create(factory, classId, errors) ||
        (isSender && !SetBusHostName(instance.GetPlugin(), options.bus, options.host, errors)) ||
        !instance.Set("Busses", std::to_string(options.bus + 1), errors) ||
        !instance.Set(prefix + "Scope", kNetworkScope, errors))
        return false;
    const bool isSet =
        isSender
            ? instance.Set(prefix + "Send", "1", errors) &&
                  instance.Set(prefix + "Send Port", std::to_string(options.port), errors) &&
                  instance.Set(prefix + "Compression", std::to_string(options.compression),
                               errors)
            : instance.Set(prefix + "Receive ", "1", errors) &&
                  instance.Set(prefix + "Rcv Port ", std::to_string(options.port), errors) &&
                  instance.Set(prefix + "Rcv Buffer", kReceiveBufferFrames, errors) &&
                  instance.Set(prefix + "uPnP Redirect", options.isUPnPOn ? "1" : "0", errors) &&
                  instance.Set(prefix + "Drift Comp", options.isDriftCompOn ? "1" : "0", errors);
    return isSet && instance.Start(kOutputBuses, options.blockSize, sampleRate, errors);
}

// The paced run: feed writes each block's input, the instance processes it and take reads its
// output; a status line about once a second. Ends after totalFrames (none: never) or at a
// signal. Returns the frames run.
template <typename TFeed, typename TTake>
uint64_t RunPaced(CHostedInstance& instance, const CNetworkPeerOptions& options, double sampleRate,
                  std::optional<uint64_t> totalFrames, std::span<const char* const> readings,
                  TFeed feed, TTake take, std::ostream& out)
{
    CatchStopSignals();
    // A clock fast by ppm finishes each block that much sooner.
    const double secondsPerFrame = 1.0 / (sampleRate * (1.0 + options.clockSkewPpm * 1e-6));
    const auto statusFrames = static_cast<uint64_t>(sampleRate);
    const auto start = std::chrono::steady_clock::now();
    uint64_t position = 0;
    uint64_t nextStatus = statusFrames;
    float peak = 0.0f;
    while (stopSignal == 0 && (!totalFrames || position < *totalFrames))
    {
        const auto frames = static_cast<int32>(std::min<uint64_t>(
            static_cast<uint64_t>(options.blockSize),
            totalFrames ? *totalFrames - position : static_cast<uint64_t>(options.blockSize)));
        feed(position, frames);
        instance.Process(frames, static_cast<int64>(position));
        peak = std::max(peak, take(frames));
        position += static_cast<uint64_t>(frames);
        if (position >= nextStatus)
        {
            PrintStatus(instance, options, readings, static_cast<double>(position) / sampleRate,
                        peak, out);
            nextStatus += statusFrames;
            peak = 0.0f;
        }
        std::this_thread::sleep_until(
            start + std::chrono::duration<double>(static_cast<double>(position) * secondsPerFrame));
    }
    if (stopSignal != 0)
        out << "stopped by signal " << static_cast<int>(stopSignal) << "\n";
    PrintStatus(instance, options, readings, static_cast<double>(position) / sampleRate, peak,
                out);
    return position;
}

float BlockPeak(const CHostedInstance& instance, int32 frames)
{
    float peak = 0.0f;
    for (int32 channel = 0; channel < instance.GetOutputChannels(kMasterBus); ++channel)
        peak = std::max(peak, GetPeak(std::span<const float>(
                                  instance.GetOutput(kMasterBus, channel),
                                  static_cast<size_t>(frames))));
    return peak;
}
} // namespace

int RunNetworkSend(IPluginFactory& factory, const std::string& inputPath,
                   const CNetworkPeerOptions& options, std::ostream& out, std::ostream& errors)
{
    CInputFile input;
    if (!ReadInputFile(inputPath, input, errors))
        return 1;
    if (input.frameCount == 0)
    {
        errors << inputPath << " holds no audio to send\n";
        return 1;
    }
    CHostedInstance sender("sender");
    if (!Prepare(sender, factory, options, true, input.sampleRate, errors))
        return 1;
    const uint64_t totalFrames =
        options.seconds ? static_cast<uint64_t>(std::llround(*options.seconds * input.sampleRate))
                        : input.frameCount;
    out << "sender: bus " << options.bus << ", scope \"Network\", to " << options.host << ":"
        << options.port << ", compression " << options.compression << ", "
        << static_cast<double>(totalFrames) / input.sampleRate << " s of " << inputPath
        << ", clock skew " << options.clockSkewPpm << " ppm\n"
        << std::flush;
    const auto feed = [&](uint64_t position, int32 frames)
    {
        for (int32 channel = 0; channel < sender.GetInputChannels(); ++channel)
        {
            float* target = sender.GetInput(channel);
            // A mono file feeds both channels; a longer run loops the file.
            const unsigned source = std::min(static_cast<unsigned>(channel), input.channels - 1);
            for (int32 frame = 0; frame < frames; ++frame)
                target[frame] = input.GetSample(
                    (position + static_cast<uint64_t>(frame)) % input.frameCount, source);
        }
    };
    const auto take = [&](int32 frames) { return BlockPeak(sender, frames); };
    const uint64_t frames =
        RunPaced(sender, options, input.sampleRate, totalFrames, kSenderReadings, feed, take, out);
    sender.Stop();
    out << "sent: " << frames << " frames\n";
    return 0;
}

int RunNetworkReceive(IPluginFactory& factory, const std::string& outputPath,
                      const CNetworkPeerOptions& options, std::ostream& out,
                      std::ostream& errors)
{
    CHostedInstance receiver("receiver");
    if (!Prepare(receiver, factory, options, false, options.sampleRate, errors))
        return 1;
    const auto channels = receiver.GetOutputChannels(kMasterBus);
    std::optional<uint64_t> totalFrames;
    if (options.seconds)
        totalFrames = static_cast<uint64_t>(std::llround(*options.seconds * options.sampleRate));
    out << "receiver: bus " << options.bus << ", scope \"Network\", port " << options.port
        << ", uPnP Redirect " << (options.isUPnPOn ? "on" : "off") << ", clock skew "
        << options.clockSkewPpm << " ppm, writing the master to " << outputPath << "\n"
        << std::flush;
    std::vector<float> recorded;
    // Room for a minute up front, so that the blocks rarely wait for the vector to grow.
    recorded.reserve(static_cast<size_t>(options.sampleRate) * 60 * static_cast<size_t>(channels));
    const auto feed = [&](uint64_t, int32 frames)
    {
        for (int32 channel = 0; channel < receiver.GetInputChannels(); ++channel)
            std::fill_n(receiver.GetInput(channel), frames, 0.0f);
    };
    const auto take = [&](int32 frames)
    {
        for (int32 frame = 0; frame < frames; ++frame)
            for (int32 channel = 0; channel < channels; ++channel)
                recorded.push_back(receiver.GetOutput(kMasterBus, channel)[frame]);
        return BlockPeak(receiver, frames);
    };
    const uint64_t frames = RunPaced(receiver, options, options.sampleRate, totalFrames,
                                     kReceiverReadings, feed, take, out);
    receiver.Stop();
    if (!WriteOutputFile(outputPath, recorded, channels, options.sampleRate, errors))
        return 1;
    out << "received: " << frames << " frames written to " << outputPath << "\n";
    return 0;
}

} // namespace Corvex::VST3Host
