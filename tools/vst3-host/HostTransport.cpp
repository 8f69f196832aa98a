// The transport's state flags for each block of a run.
#include "tools/vst3-host/HostTransport.h"

#include "tools/vst3-host/PeerOptions.h"

namespace Corvex::VST3Host
{

using Steinberg::int64;
using Steinberg::Vst::ProcessContext;

// Holds a transport state and a list of recorded stretches, both read from text, and derives each
// block's process context from them. SetState and AddTake change nothing when they return false.
// Fill asks IsRecordingAt for the recording flag, and a block is judged by its first frame alone,
// however long it is.
bool CHostTransport::SetState(const std::string& text)
{
    if (text == "stopped")
        state = EState::Stopped;
    else if (text == "playing")
        state = EState::Playing;
    else if (text == "recording")
        state = EState::Recording;
    else
        return false;
    return true;
}

bool CHostTransport::AddTake(const std::string& text)
{
    const size_t dash = text.find('-');
    CTake take;
    // The npos test has to come first, since dash + 1 would otherwise wrap to 0. An empty stretch
    // such as "3-3" is refused along with a reversed one.
    if (dash == std::string::npos ||
        !ParseDouble(text.substr(0, dash), 0.0, kLongestSeconds, take.from) ||
        !ParseDouble(text.substr(dash + 1), 0.0, kLongestSeconds, take.to) || take.to <= take.from)
        return false;
    takes.push_back(take);
    return true;
}

bool CHostTransport::IsRecordingAt(int64 position, double sampleRate) const noexcept
{
    if (state == EState::Recording)
        return true;
    const double seconds = sampleRate > 0.0 ? static_cast<double>(position) / sampleRate : 0.0;
    for (const CTake& take : takes)
    {
        // The end is exclusive: at 48000 Hz, position 96000 is second 2.0, which lies outside a
        // take 1-2 and inside a take 2-3.
        if (seconds >= take.from && seconds < take.to)
            return true;
    }
    return false;
}

ProcessContext* CHostTransport::Fill(ProcessContext& context, int64 position,
                                     double sampleRate) const noexcept
{
    // Takes alone are enough for a context: with state None and one take, the blocks still report
    // playing.
    if (state == EState::None && takes.empty())
        return nullptr;
    context = ProcessContext{};
    context.sampleRate = sampleRate;
    context.projectTimeSamples = position;
    // Takes are stretches of a run that plays throughout.
    if (state == EState::Playing || state == EState::Recording || !takes.empty())
        context.state |= ProcessContext::kPlaying;
    if (IsRecordingAt(position, sampleRate))
        context.state |= ProcessContext::kRecording;
    return &context;
}

} // namespace Corvex::VST3Host
