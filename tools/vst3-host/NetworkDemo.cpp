// The demonstration run: the set-up of the three instances, the paced blocks and the report.
#include "tools/vst3-host/NetworkDemo.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/HostedInstance.h"
#include "tools/vst3-host/SignalAnalysis.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <thread>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

constexpr int kSenderA = 0;
constexpr int kSenderB = 1;
constexpr int kReceiver = 2;
// The receiver's master and aux output buses.
constexpr int32 kMasterBus = 0;
constexpr int32 kAuxBus = 1;
constexpr const char* kScope = "Local Machine";
// "Scope" counts its texts from 1: 1 is "Local Machine".
constexpr const char* kLocalMachineScope = "1";
// The receivers keep this many frames in hand before they play: a block sent in the same round
// as it is read would otherwise be missed whenever the network threads run late, as they do on
// a loaded machine. About 170 ms at 48 kHz.
constexpr const char* kReceiveBufferFrames = "8192";
// The titles of output parameters begin with this, setting them apart from the inputs.
constexpr const char* kOutputPrefix = "OUT:";

struct CRoute
{
    int sender;
    // The receiver's network bus, counted from 1; the bus-group branch is one more, since the
    // Self strip is branch 1.
    int bus;
    int port;
    const char* compressionName;
    const char* compressionValue;
};

std::string Bus(int bus)
{
    return "B" + std::to_string(bus) + " ";
}

// Every sender sends on its bus 1; the receiver listens on one bus per route, and the second
// route's bus also feeds the aux output.
bool SetUp(std::array<CHostedInstance, 3>& instances, const std::array<CRoute, 2>& routes,
           std::ostream& errors)
{
    CHostedInstance& receiver = instances[kReceiver];
    bool isSet = receiver.Set("Busses", std::to_string(1 + routes.size()), errors) &&
                 receiver.Set("Aux", "1", errors);
    for (const CRoute& route : routes)
    {
        CHostedInstance& sender = instances[static_cast<size_t>(route.sender)];
        const std::string port = std::to_string(route.port);
        const std::string bus = Bus(route.bus);
        isSet = isSet && sender.Set("Busses", "2", errors) &&
                sender.Set("B1 Scope", kLocalMachineScope, errors) &&
                sender.Set("B1 Send", "1", errors) && sender.Set("B1 Send Port", port, errors) &&
                sender.Set("B1 Compression", route.compressionValue, errors) &&
                receiver.Set(bus + "Scope", kLocalMachineScope, errors) &&
                receiver.Set(bus + "Receive ", "1", errors) &&
                receiver.Set(bus + "Rcv Port ", port, errors) &&
                // Every instance runs on the one clock of this process: there is no drift to
                // compensate, and the audio arrives as it was sent.
                receiver.Set(bus + "Drift Comp", "0", errors) &&
                receiver.Set(bus + "Rcv Buffer", kReceiveBufferFrames, errors);
    }
    const std::string auxRoute = "B" + std::to_string(routes[1].bus + 1) + "->Aux";
    return isSet && receiver.Set(auxRoute, "1", errors);
}

// The receiver's outputs over the whole run, one vector per channel.
struct CCapture
{
    std::vector<std::vector<float>> master;
    std::vector<std::vector<float>> aux;
};

void Append(const CHostedInstance& instance, int32 bus, int32 frames,
            std::vector<std::vector<float>>& channels)
{
    for (int32 channel = 0; channel < static_cast<int32>(channels.size()); ++channel)
    {
        const float* samples = instance.GetOutput(bus, channel);
        channels[static_cast<size_t>(channel)].insert(
            channels[static_cast<size_t>(channel)].end(), samples, samples + frames);
    }
}

void Feed(CHostedInstance& instance, const CInputFile* input, uint64_t position, int32 frames)
{
    for (int32 channel = 0; channel < instance.GetInputChannels(); ++channel)
    {
        float* target = instance.GetInput(channel);
        // A mono file feeds both channels.
        const unsigned source =
            input != nullptr ? std::min(static_cast<unsigned>(channel), input->channels - 1) : 0;
        for (int32 frame = 0; frame < frames; ++frame)
            target[frame] =
                input != nullptr ? input->GetSample(position + static_cast<uint64_t>(frame), source)
                                 : 0.0f;
    }
}

// Every block of the file and the tail through A, B and C in turn, each block waiting for its
// time so that the network threads run as they would beside a host.
CCapture RunBlocks(std::array<CHostedInstance, 3>& instances, const CInputFile& input,
                   uint64_t totalFrames, const CNetworkDemoOptions& options)
{
    CHostedInstance& receiver = instances[kReceiver];
    CCapture capture;
    capture.master.resize(static_cast<size_t>(receiver.GetOutputChannels(kMasterBus)));
    capture.aux.resize(static_cast<size_t>(receiver.GetOutputChannels(kAuxBus)));
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t position = 0; position < totalFrames;)
    {
        const auto frames = static_cast<int32>(
            std::min<uint64_t>(static_cast<uint64_t>(options.blockSize), totalFrames - position));
        for (int index = 0; index < kReceiver; ++index)
        {
            Feed(instances[static_cast<size_t>(index)], &input, position, frames);
            instances[static_cast<size_t>(index)].Process(frames, static_cast<int64>(position));
        }
        Feed(receiver, nullptr, position, frames);
        receiver.Process(frames, static_cast<int64>(position));
        Append(receiver, kMasterBus, frames, capture.master);
        Append(receiver, kAuxBus, frames, capture.aux);
        position += static_cast<uint64_t>(frames);
        if (options.isPaced)
            std::this_thread::sleep_until(
                start + std::chrono::duration<double>(static_cast<double>(position) /
                                                      input.sampleRate));
    }
    return capture;
}

std::vector<float> MonoOf(const std::vector<std::vector<float>>& channels)
{
    std::vector<float> mono(channels.empty() ? 0 : channels[0].size(), 0.0f);
    for (const auto& channel : channels)
        for (size_t frame = 0; frame < mono.size(); ++frame)
            mono[frame] += channel[frame];
    return mono;
}

float PeakOf(const std::vector<std::vector<float>>& channels)
{
    float peak = 0.0f;
    for (const auto& channel : channels)
        peak = std::max(peak, GetPeak(channel));
    return peak;
}

// What the first route brought: the master without the second route, which the aux carries.
std::vector<std::vector<float>> Difference(const CCapture& capture)
{
    std::vector<std::vector<float>> difference = capture.master;
    for (size_t channel = 0; channel < difference.size() && channel < capture.aux.size();
         ++channel)
        for (size_t frame = 0; frame < difference[channel].size(); ++frame)
            difference[channel][frame] -= capture.aux[channel][frame];
    return difference;
}

std::string Level(float peak)
{
    std::ostringstream text;
    // The linear peak in full, so that it can be compared with the files.
    text << std::fixed << std::setprecision(2) << ToDecibels(peak) << " dBFS (" << std::defaultfloat
         << std::setprecision(9) << peak << ")";
    return text.str();
}

std::string Milliseconds(const std::optional<double>& value)
{
    if (!value)
        return "n/a";
    if (*value < 0.0)
        return "unknown";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << *value << " ms";
    return text.str();
}

std::vector<float> InputMono(const CInputFile& input)
{
    std::vector<float> mono(input.frameCount, 0.0f);
    for (uint64_t frame = 0; frame < input.frameCount; ++frame)
        for (unsigned channel = 0; channel < 2; ++channel)
            mono[frame] += input.GetSample(frame, std::min(channel, input.channels - 1));
    return mono;
}

float InputPeak(const CInputFile& input)
{
    return GetPeak(std::span<const float>(input.frames.get(), input.frameCount * input.channels));
}

std::vector<float> Interleave(const std::vector<std::vector<float>>& channels)
{
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (size_t frame = 0; frame < frames; ++frame)
        for (size_t channel = 0; channel < channels.size(); ++channel)
            interleaved[frame * channels.size() + channel] = channels[channel][frame];
    return interleaved;
}

// Prints the routes' latencies, lags and levels; false when a route delivered nothing.
bool Report(std::array<CHostedInstance, 3>& instances, const std::array<CRoute, 2>& routes,
            const CInputFile& input, const CCapture& capture, int64_t maxLag, std::ostream& out,
            std::ostream& errors)
{
    CHostedInstance& receiver = instances[kReceiver];
    const std::vector<float> reference = InputMono(input);
    const std::array<std::vector<std::vector<float>>, 2> heard = {Difference(capture),
                                                                  capture.aux};
    bool hasDelivered = true;
    for (size_t index = 0; index < routes.size(); ++index)
    {
        const CRoute& route = routes[index];
        const std::string bus = Bus(route.bus);
        const std::optional<int64_t> lag = FindLag(reference, MonoOf(heard[index]), maxLag);
        const std::string outputs = kOutputPrefix + bus;
        out << "latency " << index + 1 << ": receive filter "
            << Milliseconds(receiver.ReadParameter(outputs + "Latency")) << ", Network Latency "
            << Milliseconds(receiver.ReadParameter(outputs, "Network Latency")) << ", lag ";
        if (lag)
            out << *lag << " samples (" << std::fixed << std::setprecision(1)
                << 1000.0 * static_cast<double>(*lag) / input.sampleRate << " ms)\n";
        else
            out << "none\n";
        if (PeakOf(heard[index]) == 0.0f)
        {
            errors << "route " << index + 1 << " (" << instances[route.sender].GetName()
                   << " -> " << receiver.GetName() << " bus " << route.bus
                   << ") delivered nothing\n";
            hasDelivered = false;
        }
    }
    out << "level input: " << Level(InputPeak(input)) << "\n";
    for (size_t index = 0; index < routes.size(); ++index)
        out << "level " << receiver.GetName() << " bus " << routes[index].bus << ": "
            << Level(PeakOf(heard[index])) << "\n";
    out << "level " << receiver.GetName() << " master: " << Level(PeakOf(capture.master)) << "\n";
    return hasDelivered;
}
} // namespace

int RunNetworkDemo(IPluginFactory& factory, const std::string& inputPath,
                   const std::string& outputPath, const CNetworkDemoOptions& options,
                   std::ostream& out, std::ostream& errors)
{
    CInputFile input;
    TUID classId = {};
    if (!ReadInputFile(inputPath, input, errors))
        return 1;
    if (!FindEffectClass(factory, classId))
    {
        errors << "the module has no audio effect class\n";
        return 1;
    }
    std::array<CHostedInstance, 3> instances = {CHostedInstance("A"), CHostedInstance("B"),
                                                CHostedInstance("C")};
    const std::array<CRoute, 2> routes = {
        CRoute{kSenderA, 1, options.firstPort, "None", "0"},
        CRoute{kSenderB, 2, options.firstPort + 1, "Lossless", "1"}};
    for (auto& instance : instances)
    {
        if (!instance.Create(factory, classId, errors))
            return 1;
    }
    if (!SetUp(instances, routes, errors))
        return 1;
    for (size_t index = 0; index < instances.size(); ++index)
    {
        const int32 outputBuses = index == kReceiver ? 2 : 1;
        if (!instances[index].Start(outputBuses, options.blockSize, input.sampleRate, errors))
            return 1;
    }
    CHostedInstance& receiver = instances[kReceiver];
    if (receiver.GetOutputChannels(kAuxBus) == 0)
    {
        errors << "the plug-in offers no aux output: the routes cannot be heard apart\n";
        return 1;
    }
    out << "instances: A, B and C of one module, in one process\n";
    for (size_t index = 0; index < routes.size(); ++index)
        out << "route " << index + 1 << ": " << instances[routes[index].sender].GetName()
            << " -> " << receiver.GetName() << " bus " << routes[index].bus << ", scope \""
            << kScope << "\", port " << routes[index].port << ", compression \""
            << routes[index].compressionName << "\"\n";
    const auto tailFrames = static_cast<int64_t>(
        std::llround(static_cast<double>(options.tailMs) * input.sampleRate / 1000.0));
    const CCapture capture = RunBlocks(instances, input,
                                       input.frameCount + static_cast<uint64_t>(tailFrames),
                                       options);
    for (auto& instance : instances)
        instance.Stop();
    const bool isWritten = WriteOutputFile(outputPath, Interleave(capture.master),
                                           static_cast<int32_t>(capture.master.size()),
                                           input.sampleRate, errors);
    const bool hasDelivered =
        Report(instances, routes, input, capture, tailFrames, out, errors);
    return isWritten && hasDelivered ? 0 : 1;
}

} // namespace Corvex::VST3Host
