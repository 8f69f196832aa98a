// The two ends of a route between processes: each one instance, set up as a user sets it, run
// block by block on its own clock until its time is up or a signal asks it to stop.
#include "tools/vst3-host/PeerRun.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/RealTimeLoopPriority.h"
#include "tools/vst3-host/SignalAnalysis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <iomanip>
#include <mutex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Corvex::VST3Host
{
namespace
{
// What a receiver without --seconds records before its recording first grows.
constexpr uint64_t kRecordingRoomSeconds = 60;

// The handler may run on any of the process's threads (the plug-in's workers among them) while
// the block loop reads the flag: a lock-free atomic, the one shared state a handler may touch.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal)
{
    stopSignal.store(signal, std::memory_order_relaxed);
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

// One line of what the user sees of the bus, and the level heard since the last line.
std::string FormatStatus(IPeerBlocks& instance, double seconds, float peak)
{
    std::ostringstream line;
    line << std::fixed << std::setprecision(1) << seconds << " s: ";
    instance.PrintReadings(line);
    line << ", level " << std::setprecision(2) << ToDecibels(peak) << " dBFS\n";
    return line.str();
}

// Writes the block loop's status lines on a thread of its own: a write to a log file that a busy
// disk holds up must not hold up the loop, which stands for a host's audio thread and would
// count the wait as a dropout no host makes.
class CStatusWriter
{
public:
    explicit CStatusWriter(std::ostream& out) : out(out), thread([this] { Run(); }) {}
    ~CStatusWriter()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            isDone = true;
        }
        ready.notify_one();
        thread.join();
    }
    CStatusWriter(const CStatusWriter&) = delete;
    CStatusWriter& operator=(const CStatusWriter&) = delete;

    void Write(std::string line)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(std::move(line));
        }
        ready.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (true)
        {
            ready.wait(lock, [this] { return isDone || !lines.empty(); });
            std::vector<std::string> taken;
            taken.swap(lines);
            const bool isLast = isDone;
            lock.unlock();
            for (const std::string& line : taken)
                out << line;
            out << std::flush;
            lock.lock();
            if (isLast && lines.empty())
                return;
        }
    }

    std::ostream& out;
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::string> lines;
    bool isDone = false;
    std::thread thread;
};

// The wall clock as seconds since the epoch, to the microsecond, so that a script relates the
// two processes' files in time.
void PrintClockStart(std::chrono::system_clock::time_point wallStart, std::ostream& out)
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(wallStart.time_since_epoch())
            .count();
    out << "clock start " << micros / 1000000 << "." << std::setfill('0') << std::setw(6)
        << micros % 1000000 << std::setfill(' ') << "\n"
        << std::flush;
}

// The frames a sender plays: its seconds, or the file's length.
uint64_t GetSendFrames(const CInputFile& input, const CNetworkPeerOptions& options)
{
    return options.seconds
               ? static_cast<uint64_t>(std::llround(*options.seconds * input.sampleRate))
               : input.frameCount;
}

// The silence a sender runs after its audio.
constexpr double kSendTailSeconds = 0.25;

float MasterPeak(const IPeerBlocks& instance, int frames)
{
    float peak = 0.0f;
    for (int channel = 0; channel < instance.GetMasterChannels(); ++channel)
        peak = std::max(peak, GetPeak(std::span<const float>(instance.GetMaster(channel),
                                                             static_cast<size_t>(frames))));
    return peak;
}

// The paced run: feed writes each block's input, the instance processes it and take reads its
// output; a status line every status period. Ends after totalFrames (none: never) or at a
// signal. Returns the frames run. The loop alone runs at the real-time priority asked for.
template <typename TFeed, typename TTake>
uint64_t RunPaced(IPeerBlocks& instance, const CNetworkPeerOptions& options, double sampleRate,
                  std::optional<uint64_t> totalFrames, TFeed feed, TTake take, std::ostream& out,
                  std::ostream& errors)
{
    CatchStopSignals();
    CStatusWriter status(out);
    const CRealTimeLoopPriority priority(options.realTimePriority, errors);
    // A clock fast by ppm finishes each block that much sooner.
    const double secondsPerFrame = 1.0 / (sampleRate * (1.0 + options.clockSkewPpm * 1e-6));
    const auto statusFrames = std::max<uint64_t>(
        1, static_cast<uint64_t>(std::llround(options.statusEverySeconds * sampleRate)));
    const auto wallStart = std::chrono::system_clock::now();
    const auto start = std::chrono::steady_clock::now();
    PrintClockStart(wallStart, out);
    uint64_t position = 0;
    uint64_t nextStatus = statusFrames;
    float peak = 0.0f;
    // How far behind its clock the loop fell at worst: a loop held up for longer than the
    // receive buffer holds makes a dropout that no drift and no network made.
    std::chrono::duration<double> latest{0.0};
    // Each time the loop falls behind by more than a block it says so, once, with when: the
    // first block after a hold-up is the latest, the ones after it catch up back to back. The
    // tests leave what such a hold-up moved (a buffer's level, a dropout) out of what they judge.
    const std::chrono::duration<double> lateLimit(options.blockSize * secondsPerFrame);
    bool isLate = false;
    while (stopSignal.load(std::memory_order_relaxed) == 0 &&
           (!totalFrames || position < *totalFrames))
    {
        const auto due =
            start + std::chrono::duration<double>(static_cast<double>(position) * secondsPerFrame);
        const std::chrono::duration<double> behind = std::chrono::steady_clock::now() - due;
        latest = std::max(latest, behind);
        if (behind > lateLimit && !isLate)
        {
            std::ostringstream line;
            line << std::fixed << std::setprecision(1) << "block loop: " << behind.count() * 1e3
                 << " ms behind its clock at " << static_cast<double>(position) / sampleRate
                 << " s\n";
            status.Write(line.str());
        }
        isLate = behind > lateLimit;
        const auto frames = static_cast<int>(std::min<uint64_t>(
            static_cast<uint64_t>(options.blockSize),
            totalFrames ? *totalFrames - position : static_cast<uint64_t>(options.blockSize)));
        feed(position, frames);
        instance.Process(frames, static_cast<int64_t>(position));
        take(frames);
        peak = std::max(peak, MasterPeak(instance, frames));
        position += static_cast<uint64_t>(frames);
        if (position >= nextStatus)
        {
            status.Write(FormatStatus(instance, static_cast<double>(position) / sampleRate, peak));
            nextStatus += statusFrames;
            peak = 0.0f;
        }
        std::this_thread::sleep_until(
            start + std::chrono::duration<double>(static_cast<double>(position) * secondsPerFrame));
    }
    std::ostringstream summary;
    if (const int signal = stopSignal.load(std::memory_order_relaxed); signal != 0)
        summary << "stopped by signal " << signal << "\n";
    summary << FormatStatus(instance, static_cast<double>(position) / sampleRate, peak)
            << "block loop: at most " << std::fixed << std::setprecision(1) << latest.count() * 1e3
            << " ms behind its clock\n";
    status.Write(summary.str());
    return position;
}
} // namespace

std::string FormatReading(const std::optional<double>& value)
{
    if (!value)
        return "n/a";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << *value;
    return text.str();
}

bool ReadSendFile(const std::string& inputPath, CInputFile& input, std::ostream& errors)
{
    if (!ReadInputFile(inputPath, input, errors))
        return false;
    if (input.frameCount == 0)
    {
        errors << inputPath << " holds no audio to send\n";
        return false;
    }
    return true;
}

int RunNetworkSend(IPeerInstance& sender, const std::string& inputPath,
                   const CNetworkPeerOptions& options, std::ostream& out, std::ostream& errors)
{
    CInputFile input;
    if (!ReadSendFile(inputPath, input, errors))
        return 1;
    if (!sender.Prepare(options, true, input.sampleRate, errors))
        return 1;
    out << "sender: bus " << options.bus << ", scope \"Network\", to " << options.host << ":"
        << options.port << ", compression " << options.compression << ", "
        << static_cast<double>(GetSendFrames(input, options)) / input.sampleRate << " s of "
        << inputPath << ", clock skew " << options.clockSkewPpm << " ppm\n"
        << std::flush;
    return PlayInput(sender, input, options, out, errors);
}

int PlayInput(IPeerBlocks& sender, const CInputFile& input, const CNetworkPeerOptions& options,
              std::ostream& out, std::ostream& errors)
{
    const uint64_t totalFrames = GetSendFrames(input, options);
    // After the audio the run goes on with silence for a moment, as a host keeps processing
    // after the last note: what the sender still holds (the packet it was filling, a block
    // handed over with the next one) goes out instead of ending with the instance.
    const auto tailFrames = static_cast<uint64_t>(std::llround(kSendTailSeconds * input.sampleRate));
    const auto feed = [&](uint64_t position, int frames)
    {
        for (int channel = 0; channel < sender.GetInputChannels(); ++channel)
        {
            float* target = sender.GetInput(channel);
            // A mono file feeds both channels; a longer run loops the file.
            const unsigned source = std::min(static_cast<unsigned>(channel), input.channels - 1);
            for (int frame = 0; frame < frames; ++frame)
            {
                const uint64_t at = position + static_cast<uint64_t>(frame);
                target[frame] =
                    at < totalFrames ? input.GetSample(at % input.frameCount, source) : 0.0f;
            }
        }
    };
    const auto take = [](int) {};
    const uint64_t frames = RunPaced(sender, options, input.sampleRate, totalFrames + tailFrames,
                                     feed, take, out, errors);
    sender.Stop();
    out << "sent: " << std::min(frames, totalFrames) << " frames and "
        << (frames > totalFrames ? frames - totalFrames : 0) << " frames of silence after them\n";
    return 0;
}

int RunNetworkReceive(IPeerInstance& receiver, const std::string& outputPath,
                      const CNetworkPeerOptions& options, std::ostream& out,
                      std::ostream& errors)
{
    if (!receiver.Prepare(options, false, options.sampleRate, errors))
        return 1;
    out << "receiver: bus " << options.bus << ", scope \"Network\", port " << options.port
        << ", uPnP Redirect " << (options.isUPnPOn ? "on" : "off") << ", clock skew "
        << options.clockSkewPpm << " ppm, writing the master to " << outputPath << "\n"
        << std::flush;
    return RecordMaster(receiver, outputPath, options, out, errors);
}

int RecordMaster(IPeerBlocks& receiver, const std::string& outputPath,
                 const CNetworkPeerOptions& options, std::ostream& out, std::ostream& errors)
{
    const int channels = receiver.GetMasterChannels();
    std::optional<uint64_t> totalFrames;
    if (options.seconds)
        totalFrames = static_cast<uint64_t>(std::llround(*options.seconds * options.sampleRate));
    std::vector<float> recorded;
    // Room for the whole run up front (a minute when it has no end of its own): growing the
    // recording copies all of it between two blocks, which holds the paced loop up long enough
    // on a busy machine for its buffer to overflow.
    const uint64_t roomFrames = totalFrames.value_or(
        static_cast<uint64_t>(options.sampleRate) * kRecordingRoomSeconds);
    recorded.reserve(static_cast<size_t>(roomFrames) * static_cast<size_t>(channels));
    const auto feed = [&](uint64_t, int frames)
    {
        for (int channel = 0; channel < receiver.GetInputChannels(); ++channel)
            std::fill_n(receiver.GetInput(channel), frames, 0.0f);
    };
    const auto take = [&](int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                recorded.push_back(receiver.GetMaster(channel)[frame]);
    };
    const uint64_t frames =
        RunPaced(receiver, options, options.sampleRate, totalFrames, feed, take, out, errors);
    receiver.Stop();
    if (!WriteOutputFile(outputPath, recorded, channels, options.sampleRate, errors))
        return 1;
    out << "received: " << frames << " frames written to " << outputPath << "\n";
    return 0;
}

} // namespace Corvex::VST3Host
