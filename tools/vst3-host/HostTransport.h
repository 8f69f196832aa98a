// The transport the host reports with each block, as a host's play and record buttons set it:
// none at all, stopped, playing, or recording while it plays, throughout or in stretches.
#pragma once

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <string>
#include <vector>

namespace Corvex::VST3Host
{

class CHostTransport
{
public:
    enum class EState
    {
        // The blocks carry no process context.
        None,
        Stopped,
        Playing,
        // Playing and recording.
        Recording,
    };

    CHostTransport() = default;
    explicit CHostTransport(EState state) : state(state) {}

    // "stopped", "playing" or "recording"; false for another text.
    [[nodiscard]] bool SetState(const std::string& text);
    // "FROM-TO" in seconds of the run (FROM below TO): the host records in that stretch and
    // plays around it. False for another text.
    [[nodiscard]] bool AddTake(const std::string& text);

    [[nodiscard]] bool HasTakes() const noexcept { return !takes.empty(); }
    // Whether the block that starts position frames into the run is recorded, at sampleRate.
    [[nodiscard]] bool IsRecordingAt(Steinberg::int64 position, double sampleRate) const noexcept;
    // RT: the context of the block that starts position frames into the run (its project
    // position too); null when the host reports no transport.
    [[nodiscard]] Steinberg::Vst::ProcessContext* Fill(Steinberg::Vst::ProcessContext& context,
                                                       Steinberg::int64 position,
                                                       double sampleRate) const noexcept;

private:
    struct CTake
    {
        double from = 0.0;
        double to = 0.0;
    };

    EState state = EState::None;
    std::vector<CTake> takes;
};

} // namespace Corvex::VST3Host
