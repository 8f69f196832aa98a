// The demonstration run: the paced blocks, what C captures of them and the report; the instances
// are set up in DemoInstances and what befalls them meanwhile is in DemoScenario.
#include "tools/vst3-host/NetworkDemo.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/DemoInstances.h"
#include "tools/vst3-host/DemoScenario.h"
#include "tools/vst3-host/MixerSettings.h"
#include "tools/vst3-host/RealTimeLoopPriority.h"
#include "tools/vst3-host/SignalAnalysis.h"

#include "Platform/Sockets/Socket.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <span>
#include <sstream>
#include <thread>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

// How far the reported latency may lie from the lag heard, in samples.
constexpr double kLatencyMatchSamples = 0.5;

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
        channels[static_cast<size_t>(channel)].insert(channels[static_cast<size_t>(channel)].end(),
                                                      samples, samples + frames);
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
            target[frame] = input != nullptr
                                ? input->GetSample(position + static_cast<uint64_t>(frame), source)
                                : 0.0f;
    }
}

// Every block of the file and the tail through A, B and C in turn, each block waiting for its
// time so that the network threads run as they would beside a host. False with a message when
// the scenario fails between blocks.
bool RunBlocks(CDemoInstances& instances, CDemoScenario& scenario, const CInputFile& input,
               uint64_t totalFrames, const CNetworkDemoOptions& options, CCapture& capture,
               std::ostream& errors)
{
    CHostedInstance& receiver = instances[kReceiver];
    capture.master.resize(static_cast<size_t>(receiver.GetOutputChannels(kMasterBus)));
    capture.aux.resize(static_cast<size_t>(receiver.GetOutputChannels(kAuxBus)));
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t position = 0; position < totalFrames;)
    {
        if (!scenario.BeforeBlock(instances, position, errors))
            return false;
        const auto frames = static_cast<int32>(
            std::min<uint64_t>(static_cast<uint64_t>(options.blockSize), totalFrames - position));
        for (size_t index = 0; index < kReceiver; ++index)
        {
            Feed(instances[index], &input, position, frames);
            instances[index].Process(frames, static_cast<int64>(position));
        }
        Feed(receiver, nullptr, position, frames);
        receiver.Process(frames, static_cast<int64>(position));
        Append(receiver, kMasterBus, frames, capture.master);
        Append(receiver, kAuxBus, frames, capture.aux);
        position += static_cast<uint64_t>(frames);
        if (options.isPaced)
            std::this_thread::sleep_until(
                start +
                std::chrono::duration<double>(static_cast<double>(position) / input.sampleRate));
    }
    return true;
}

std::vector<float> MonoOf(const std::vector<std::vector<float>>& channels)
{
    std::vector<float> mono(channels.empty() ? 0 : channels[0].size(), 0.0f);
    for (const auto& channel : channels)
        for (size_t frame = 0; frame < mono.size(); ++frame)
            mono[frame] += channel[frame];
    return mono;
}

// The peak of every channel from firstFrame on.
float PeakOf(const std::vector<std::vector<float>>& channels, size_t firstFrame = 0)
{
    float peak = 0.0f;
    for (const auto& channel : channels)
        peak = std::max(peak, GetPeak(std::span<const float>(channel).subspan(
                                  std::min(firstFrame, channel.size()))));
    return peak;
}

// What the first route brought: the master without the second route, which the aux carries.
std::vector<std::vector<float>> Difference(const CCapture& capture)
{
    std::vector<std::vector<float>> difference = capture.master;
    for (size_t channel = 0; channel < difference.size() && channel < capture.aux.size(); ++channel)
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

// The reported latency in samples, when there is one.
std::optional<double> ToSamples(const std::optional<double>& milliseconds, double sampleRate)
{
    if (!milliseconds || *milliseconds < 0.0)
        return std::nullopt;
    return *milliseconds * sampleRate / 1000.0;
}

// Prints the routes' latencies, lags and levels, after a restart of the receiver too; false when
// a route delivered nothing over the whole run, or, with isLagChecked, when what it delivered lags
// behind the input by another delay than the one its bus reports.
bool Report(CDemoInstances& instances, const CRoutes& routes, const CInputFile& input,
            const CCapture& capture, const std::optional<uint64_t>& restartFrame, int64_t maxLag,
            bool isLagChecked, std::ostream& out, std::ostream& errors)
{
    CHostedInstance& receiver = instances[kReceiver];
    const std::vector<float> reference = InputMono(input);
    const std::array<std::vector<std::vector<float>>, 2> heard = {Difference(capture), capture.aux};
    bool isSound = true;
    for (size_t index = 0; index < routes.size(); ++index)
    {
        const CRoute& route = routes[index];
        const std::string bus = BusPrefix(route.bus);
        const std::string outputs = kOutputPrefix + bus;
        const std::optional<double> reported = receiver.ReadParameter(outputs + "Latency");
        const std::optional<double> reportedSamples = ToSamples(reported, input.sampleRate);
        // A tone matches itself a whole number of periods later as well as at its lag: the lag
        // the bus reports is the route's wherever the sound matches there as well as anywhere.
        const std::vector<float> mono = MonoOf(heard[index]);
        const std::optional<int64_t> lag =
            reportedSamples ? FindLagNear(reference, mono, maxLag, std::llround(*reportedSamples))
                            : FindLag(reference, mono, maxLag);
        out << "latency " << index + 1 << ": receive filter " << Milliseconds(reported);
        if (reportedSamples)
            out << " (" << std::llround(*reportedSamples) << " samples)";
        out << ", Network Latency "
            << Milliseconds(receiver.ReadParameter(outputs, "Network Latency")) << ", lag ";
        if (lag)
            out << *lag << " samples (" << std::fixed << std::setprecision(1)
                << 1000.0 * static_cast<double>(*lag) / input.sampleRate << " ms)\n";
        else
            out << "none\n";
        out << std::defaultfloat;
        const std::string name = "route " + std::to_string(index + 1) + " (" +
                                 instances[route.sender].GetName() + " -> " + receiver.GetName() +
                                 " bus " + std::to_string(route.bus) + ")";
        if (PeakOf(heard[index]) == 0.0f)
        {
            errors << name << " delivered nothing\n";
            isSound = false;
            continue;
        }
        // The read-out is in milliseconds to a tenth: within half a sample it names the lag.
        if (isLagChecked && lag &&
            (!reportedSamples || std::fabs(*reportedSamples - static_cast<double>(*lag)) >
                                            kLatencyMatchSamples))
        {
            errors << name << " lags " << *lag << " samples behind the input, but its bus reports "
                   << (reportedSamples ? std::to_string(std::llround(*reportedSamples)) + " samples"
                                       : std::string("no latency"))
                   << "\n";
            isSound = false;
        }
    }
    out << "level input: " << Level(InputPeak(input)) << "\n";
    for (size_t index = 0; index < routes.size(); ++index)
        out << "level " << receiver.GetName() << " bus " << routes[index].bus << ": "
            << Level(PeakOf(heard[index])) << "\n";
    for (size_t index = 0; restartFrame && index < routes.size(); ++index)
        out << "level " << receiver.GetName() << " bus " << routes[index].bus
            << " after the restart: " << Level(PeakOf(heard[index], *restartFrame)) << "\n";
    out << "level " << receiver.GetName() << " master: " << Level(PeakOf(capture.master)) << "\n";
    return isSound;
}

// False with a message naming the first route whose port another program holds: its receiver
// could not listen there, and the route would deliver nothing without saying why.
bool CheckPorts(const CRoutes& routes, std::ostream& errors)
{
    for (size_t index = 0; index < routes.size(); ++index)
    {
        if (!Platform::Sockets::CanListenOn("localhost", routes[index].port))
        {
            errors << "route " << index + 1 << ": port " << routes[index].port
                   << " is held by another program; choose other ports with --port\n";
            return false;
        }
    }
    return true;
}

void PrintSetUp(const CDemoInstances& instances, const CRoutes& routes,
                const CNetworkDemoOptions& options, std::ostream& out)
{
    out << "instances: A, B and C of one module, in one process\n";
    for (size_t index = 0; index < routes.size(); ++index)
        out << "route " << index + 1 << ": " << instances[routes[index].sender].GetName() << " -> "
            << instances[kReceiver].GetName() << " bus " << routes[index].bus << ", scope \""
            << kScope << "\", port " << routes[index].port << ", compression \""
            << routes[index].compressionName << "\"\n";
    for (const auto& [name, title] : options.automatedParams)
        out << "automated: " << name << " \"" << title << "\", a sweep every "
            << options.automationPeriodMs << " ms\n";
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
    CDemoInstances instances = {CHostedInstance("A"), CHostedInstance("B"), CHostedInstance("C")};
    const CDemoSetUp setUp(factory, classId, options, input.sampleRate);
    const auto tailFrames = static_cast<int64_t>(
        std::llround(static_cast<double>(options.tailMs) * input.sampleRate / 1000.0));
    const uint64_t totalFrames = input.frameCount + static_cast<uint64_t>(tailFrames);
    CDemoScenario scenario(setUp, totalFrames, input.sampleRate);
    if (!scenario.Check(errors) || !setUp.CheckAutomation(instances, errors))
        return 1;
    // The senders are set up first: a module that lacks a parameter of theirs is refused for that,
    // whatever another program holds. The ports are asked for just before the receiver listens.
    for (size_t index = 0; index < instances.size(); ++index)
    {
        if (index == kReceiver && !CheckPorts(setUp.GetRoutes(), errors))
            return 1;
        if (!setUp.Prepare(instances, index, errors))
            return 1;
    }
    if (instances[kReceiver].GetOutputChannels(kAuxBus) == 0)
    {
        errors << "the plug-in offers no aux output: the routes cannot be heard apart\n";
        return 1;
    }
    PrintSetUp(instances, setUp.GetRoutes(), options, out);
    CCapture capture;
    bool hasRun = false;
    {
        const CRealTimeLoopPriority priority(options.realTimePriority, errors);
        hasRun = RunBlocks(instances, scenario, input, totalFrames, options, capture, errors);
    }
    for (auto& instance : instances)
        instance.Stop();
    if (!hasRun)
        return 1;
    const bool isWritten =
        WriteOutputFile(outputPath, Interleave(capture.master),
                        static_cast<int32_t>(capture.master.size()), input.sampleRate, errors);
    scenario.Report(out);
    // Automation and a new receiver start the routes again, each time with a lag of its own: the
    // lag of the whole run is then none of them.
    const bool isLagChecked = options.automatedParams.empty() && !options.restartReceiverMs;
    if (!isLagChecked)
        out << "lag check: none, the routes started more than once\n";
    const bool isSound = Report(instances, setUp.GetRoutes(), input, capture,
                                scenario.GetRestartFrame(), tailFrames, isLagChecked, out, errors);
    return isWritten && isSound ? 0 : 1;
}

} // namespace Corvex::VST3Host
