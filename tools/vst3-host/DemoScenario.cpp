// The demonstration's receiver restart and stalled peer.
#include "tools/vst3-host/DemoScenario.h"

#include "tools/vst3-host/MisbehavingPeer.h"
#include "tools/vst3-host/NetworkDemo.h"

#include <algorithm>
#include <cmath>

namespace Corvex::VST3Host
{
namespace
{
// The peer's phases, an equal share of the run each.
constexpr EPeerMode kPeerPhases[] = {EPeerMode::Serving, EPeerMode::Stalled, EPeerMode::Gone,
                                     EPeerMode::Serving};
// Both the multiplier and the upper bound of the phase index in BeforeBlock, so a phase added to
// the table changes each share by itself; the words "a quarter of the run each" in Report are
// fixed text and do not follow.
constexpr uint64_t kPeerPhasesCount = std::size(kPeerPhases);
constexpr double kMillisecondsPerSecond = 1000.0;
} // namespace

CDemoScenario::CDemoScenario(const CDemoSetUp& setUp, uint64_t totalFrames, double sampleRate)
    : setUp(setUp), totalFrames(totalFrames), sampleRate(sampleRate)
{
    const CNetworkDemoOptions& options = setUp.GetOptions();
    // Turns the option's milliseconds into a frame of the run, rounded to the nearest: 500 ms at
    // 48000 Hz gives 500 * 48000 / 1000 = frame 24000. Without the option restartFrame stays
    // empty, which the other methods read as no restart.
    if (options.restartReceiverMs)
        restartFrame = static_cast<uint64_t>(std::llround(
            static_cast<double>(*options.restartReceiverMs) * sampleRate /
            kMillisecondsPerSecond));
    if (options.hasStalledPeer)
        peer = std::make_unique<CMisbehavingPeer>(setUp.GetPeerPort());
}

// Defaulted here, not in the header, because unique_ptr needs the complete CMisbehavingPeer to
// delete it and the header only declares that class.
CDemoScenario::~CDemoScenario() = default;

bool CDemoScenario::Check(std::ostream& errors) const
{
    // A restart exactly at totalFrames is refused too, since the run's last frame is totalFrames -
    // 1.
    if (!restartFrame || *restartFrame < totalFrames)
        return true;
    errors << "the run is " << std::llround(static_cast<double>(totalFrames) *
                                            kMillisecondsPerSecond / sampleRate)
           << " ms long: it ends before the receiver's restart at "
           << *setUp.GetOptions().restartReceiverMs << " ms\n";
    return false;
}

bool CDemoScenario::BeforeBlock(CDemoInstances& instances, uint64_t position,
                                std::ostream& errors)
{
    // Integer division picks the phase: with 48000 frames, position 24000 gives 24000 * 4 / 48000
    // = 2, which is Gone. The min keeps a position at or past the end in the last phase, and the
    // test for totalFrames avoids dividing by zero.
    if (peer != nullptr && totalFrames > 0)
        peer->SetMode(kPeerPhases[std::min(position * kPeerPhasesCount / totalFrames,
                                           kPeerPhasesCount - 1)]);
    // The restart falls on the first block that begins at or after restartFrame: with blocks of
    // 512 frames and a restart at 24000, that is the block at 24064.
    if (!restartFrame || isRestarted || position < *restartFrame)
        return true;
    // Set before the set-up is tried, so a failed Prepare is reported once and not repeated at the
    // next block.
    isRestarted = true;
    instances[kReceiver].Remove();
    return setUp.Prepare(instances, kReceiver, errors);
}

std::optional<uint64_t> CDemoScenario::GetRestartFrame() const noexcept
{
    // Gives the planned frame, which can lie a little before the start of the block at which the
    // replacement took place.
    return isRestarted ? restartFrame : std::nullopt;
}

void CDemoScenario::Report(std::ostream& out) const
{
    if (restartFrame)
        out << "restart: C removed and a new C started at "
            << *setUp.GetOptions().restartReceiverMs << " ms\n";
    if (peer != nullptr)
        out << "peer: A bus " << CDemoSetUp::kPeerBus << " -> port " << setUp.GetPeerPort()
            << ", serving, stalled, gone and back a quarter of the run each; connections "
            << peer->GetConnections() << ", most unread bytes " << peer->GetMaxUnreadBytes()
            << "\n";
}

} // namespace Corvex::VST3Host
