// What happens to the demonstration while its blocks run, on the run's own clock: the receiver
// removed and replaced at the chosen time, as a host removes a plug-in and inserts a new one, and
// the peer of A's bus 3 led through serving, stalled, gone and back.
#pragma once

#include "tools/vst3-host/DemoInstances.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

namespace Corvex::VST3Host
{

class CMisbehavingPeer;

// One thread: the host's, between its blocks. Borrows the set-up for its lifetime.
class CDemoScenario
{
public:
    // Not RT: starts the peer listening when the options ask for one, so that it is there before A
    // starts. The run lasts totalFrames.
    CDemoScenario(const CDemoSetUp& setUp, uint64_t totalFrames, double sampleRate);
    CDemoScenario(const CDemoScenario&) = delete;
    CDemoScenario& operator=(const CDemoScenario&) = delete;
    ~CDemoScenario();

    // False with a message when the receiver's restart lies beyond the run.
    [[nodiscard]] bool Check(std::ostream& errors) const;
    // Not RT: before the block at position, between blocks: moves the peer to its phase and
    // replaces the receiver once its time has come. False with a message when the new receiver
    // cannot be set up.
    [[nodiscard]] bool BeforeBlock(CDemoInstances& instances, uint64_t position,
                                   std::ostream& errors);
    // The frame at which the receiver was replaced; none before, or without a restart.
    [[nodiscard]] std::optional<uint64_t> GetRestartFrame() const noexcept;
    // The scenario's lines of the report: the restart, the peer and its connections.
    void Report(std::ostream& out) const;

private:
    const CDemoSetUp& setUp;
    uint64_t totalFrames;
    double sampleRate;
    std::optional<uint64_t> restartFrame;
    bool isRestarted = false;
    std::unique_ptr<CMisbehavingPeer> peer;
};

} // namespace Corvex::VST3Host
