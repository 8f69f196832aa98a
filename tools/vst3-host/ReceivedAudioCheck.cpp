// The received audio against the sent file: lag, then exact frames or the RMS error.
#include "tools/vst3-host/ReceivedAudioCheck.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <span>
#include <vector>

namespace Corvex::VST3Host
{
namespace
{
std::vector<float> FirstChannel(const CInputFile& file)
{
    std::vector<float> channel(file.frameCount);
    for (uint64_t frame = 0; frame < file.frameCount; ++frame)
        channel[frame] = file.GetSample(frame, 0);
    return channel;
}

bool IsSameFrame(const CInputFile& sent, uint64_t sentFrame, const CInputFile& received,
                 uint64_t receivedFrame, unsigned channels)
{
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        if (sent.GetSample(sentFrame % sent.frameCount, channel) !=
            received.GetSample(receivedFrame, channel))
            return false;
    }
    return true;
}

// The two files and the lag of the received one behind the sent one: received frame f + offset
// is sent frame f. It is negative when the receiver's file starts after the sent audio's start
// (a sender that began playing before the receiver began recording).
struct CAlignedFiles
{
    CInputFile sent;
    CInputFile received;
    int64_t offset = 0;
    unsigned channels = 0;

    // The sent frames [FirstFrame(), EndFrame()) have a received frame at the lag.
    [[nodiscard]] uint64_t FirstFrame() const
    {
        return static_cast<uint64_t>(std::max<int64_t>(-offset, 0));
    }
    [[nodiscard]] uint64_t EndFrame() const
    {
        const int64_t end = static_cast<int64_t>(received.frameCount) - offset;
        return static_cast<uint64_t>(std::max<int64_t>(end, 0));
    }
    [[nodiscard]] uint64_t ReceivedFrame(uint64_t sentFrame) const
    {
        return static_cast<uint64_t>(static_cast<int64_t>(sentFrame) + offset);
    }
};

bool ReadAlignedFiles(const std::string& sentPath, const std::string& receivedPath,
                      CAlignedFiles& files, std::ostream& errors)
{
    if (!ReadInputFile(sentPath, files.sent, errors) ||
        !ReadInputFile(receivedPath, files.received, errors))
        return false;
    // The lag is looked for from shortly before the received file's first sound: a receiver may
    // have waited longer for its sender than the stretch the correlation reads, and its first
    // sound may come from well inside the sent audio (what was sent before the connection, or
    // beyond the buffer's target when it started, never plays), and when the sender began
    // playing before the receiver began its file, the file starts inside the sent audio: a lag
    // below 0.
    const std::vector<float> received = FirstChannel(files.received);
    const auto sound =
        std::find_if(received.begin(), received.end(), [](float sample) { return sample != 0.0f; });
    const auto lead = std::max<int64_t>(sound - received.begin() - kMaxCorrelatedFrames / 2, 0);
    const std::span<const float> heard(received.data() + lead, received.size() - lead);
    const std::vector<float> sent = FirstChannel(files.sent);
    const std::optional<int64_t> lag = FindLag(sent, heard, static_cast<int64_t>(heard.size()),
                                               -static_cast<int64_t>(sent.size()));
    if (!lag || files.sent.frameCount == 0)
    {
        errors << receivedPath << " does not hold the sent audio: no lag found\n";
        return false;
    }
    files.offset = lead + *lag;
    files.channels = std::min(files.sent.channels, files.received.channels);
    return true;
}

void PrintLag(const CAlignedFiles& files, std::ostream& out)
{
    out << std::fixed << std::setprecision(1) << "lag " << files.offset << " samples ("
        << 1000.0 * static_cast<double>(files.offset) / files.sent.sampleRate << " ms), ";
}

// The sum of the squared differences of the frames [first, end) of the sent file's one pass
// against the received frames at the lag.
double SumSquaredError(const CAlignedFiles& files, uint64_t first, uint64_t end)
{
    double squares = 0.0;
    for (uint64_t frame = first; frame < end; ++frame)
    {
        for (unsigned channel = 0; channel < files.channels; ++channel)
        {
            const double difference = static_cast<double>(files.sent.GetSample(frame, channel)) -
                                      files.received.GetSample(files.ReceivedFrame(frame), channel);
            squares += difference * difference;
        }
    }
    return squares;
}
} // namespace

int CheckReceivedAudio(const std::string& sentPath, const std::string& receivedPath,
                       double minSeconds, std::ostream& out, std::ostream& errors)
{
    CAlignedFiles files;
    if (!ReadAlignedFiles(sentPath, receivedPath, files, errors))
        return 1;
    const CInputFile& sent = files.sent;
    const CInputFile& received = files.received;
    uint64_t longestRun = 0;
    uint64_t run = 0;
    uint64_t identical = 0;
    for (uint64_t frame = files.FirstFrame(); frame < files.EndFrame(); ++frame)
    {
        run = IsSameFrame(sent, frame, received, files.ReceivedFrame(frame), files.channels)
                  ? run + 1
                  : 0;
        identical += run > 0 ? 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    const double rate = sent.sampleRate;
    PrintLag(files, out);
    out << "identical frames " << identical << " of "
        << files.EndFrame() - std::min(files.FirstFrame(), files.EndFrame())
        << ", longest identical run " << longestRun << " frames (" << std::setprecision(2)
        << static_cast<double>(longestRun) / rate << " s)\n";
    if (static_cast<double>(longestRun) < minSeconds * rate)
    {
        errors << "the received audio matches the sent audio for less than " << minSeconds
               << " s\n";
        return 1;
    }
    return 0;
}

int CheckReceivedAudioError(const std::string& sentPath, const std::string& receivedPath,
                            double minSeconds, double maxRmsError, std::ostream& out,
                            std::ostream& errors)
{
    CAlignedFiles files;
    if (!ReadAlignedFiles(sentPath, receivedPath, files, errors))
        return 1;
    const double rate = files.sent.sampleRate;
    // From the route's start: what was sent before it (before the connection, or beyond the
    // buffer's target when it started) never plays, and is no error of what arrived.
    const std::vector<float> received = FirstChannel(files.received);
    const uint64_t firstHeard =
        std::min<uint64_t>(files.ReceivedFrame(files.FirstFrame()), received.size());
    const auto sound = std::find_if(received.begin() + static_cast<int64_t>(firstHeard),
                                    received.end(), [](float sample) { return sample != 0.0f; });
    const auto heardFrom =
        files.FirstFrame() + static_cast<uint64_t>(sound - received.begin()) - firstHeard;
    const uint64_t first = heardFrom + static_cast<uint64_t>(std::llround(kSettleSeconds * rate));
    const uint64_t end = std::min(files.sent.frameCount, files.EndFrame());
    const uint64_t frames = end > first ? end - first : 0;
    const double samples = static_cast<double>(frames) * files.channels;
    const double rms =
        samples > 0.0 ? std::sqrt(SumSquaredError(files, first, end) / samples) : 0.0;
    PrintLag(files, out);
    out << "RMS error " << std::scientific << std::setprecision(3) << rms << " over " << frames
        << " frames (" << std::fixed << std::setprecision(2) << static_cast<double>(frames) / rate
        << " s)\n";
    if (frames == 0 || static_cast<double>(frames) < minSeconds * rate)
    {
        errors << "the received audio overlaps the sent audio for less than " << minSeconds
               << " s after the lag\n";
        return 1;
    }
    if (!(rms <= maxRmsError))
    {
        errors << "the received audio differs from the sent audio by an RMS error above "
               << maxRmsError << "\n";
        return 1;
    }
    return 0;
}

} // namespace Corvex::VST3Host
