// The received audio against the sent file: lag, then exact frames.
#include "tools/vst3-host/ReceivedAudioCheck.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/SignalAnalysis.h"

#include <algorithm>
#include <iomanip>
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
} // namespace

int CheckReceivedAudio(const std::string& sentPath, const std::string& receivedPath,
                       double minSeconds, std::ostream& out, std::ostream& errors)
{
    CInputFile sent;
    CInputFile received;
    if (!ReadInputFile(sentPath, sent, errors) || !ReadInputFile(receivedPath, received, errors))
        return 1;
    const std::optional<int64_t> lag = FindLag(FirstChannel(sent), FirstChannel(received),
                                               static_cast<int64_t>(received.frameCount));
    if (!lag || sent.frameCount == 0)
    {
        errors << receivedPath << " does not hold the sent audio: no lag found\n";
        return 1;
    }
    const auto offset = static_cast<uint64_t>(*lag);
    const unsigned channels = std::min(sent.channels, received.channels);
    uint64_t longestRun = 0;
    uint64_t run = 0;
    uint64_t identical = 0;
    for (uint64_t frame = 0; frame + offset < received.frameCount; ++frame)
    {
        run = IsSameFrame(sent, frame, received, frame + offset, channels) ? run + 1 : 0;
        identical += run > 0 ? 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    const double rate = sent.sampleRate;
    out << std::fixed << std::setprecision(1) << "lag " << offset << " samples ("
        << 1000.0 * static_cast<double>(offset) / rate << " ms), identical frames " << identical
        << " of " << received.frameCount - offset << ", longest identical run " << longestRun
        << " frames (" << std::setprecision(2) << static_cast<double>(longestRun) / rate
        << " s)\n";
    if (static_cast<double>(longestRun) < minSeconds * rate)
    {
        errors << "the received audio matches the sent audio for less than " << minSeconds
               << " s\n";
        return 1;
    }
    return 0;
}

} // namespace Corvex::VST3Host
