// The networked mixer's demonstration in one process: two instances send a file's audio over
// TCP on loopback to a third, block by block in real time, and the host reports what arrived.
#pragma once

#include "tools/vst3-host/ParameterSweep.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Steinberg
{
class IPluginFactory;
} // namespace Steinberg

namespace Corvex::VST3Host
{

struct CNetworkDemoOptions
{
    int blockSize = 512;
    // The first route's port; the second route takes the next one.
    int firstPort = 48010;
    // Processing goes on this long after the file, so that delayed audio arrives.
    int tailMs = 1000;
    // Each block waits for its time, as a host's audio thread does; off, the blocks run at once.
    bool isPaced = true;
    // The block loop's first-in-first-out real-time priority, as a host runs its audio thread:
    // taken when the blocks start and given back when they end. None: the priority the host was
    // started at, where on a busy machine the loop is held up and then runs its blocks back to
    // back, as no host's audio thread does.
    std::optional<int> realTimePriority;
    // Parameters moved at every block (see CParameterSweep): the instance's name ("A", "B" or
    // "C") and the parameter's title.
    std::vector<std::pair<std::string, std::string>> automatedParams;
    int automationPeriodMs = CParameterSweep::kDefaultPeriodMs;
    // This far into the run (milliseconds of audio), C is removed as a host removes a plug-in and
    // a new C with the same routes takes its place; the senders reconnect by themselves.
    std::optional<int> restartReceiverMs;
    // A also sends on its bus 3, to a peer of the host's on the port after the second route's,
    // which serves for the first quarter of the run, stops reading for the second, is gone for the
    // third and serves again for the last.
    bool hasStalledPeer = false;
};

// Instances A, B and C of the factory's first audio effect class: A sends inputPath uncompressed
// on its bus 1 and B sends it losslessly compressed on its bus 1, scope "Local Machine", to C's
// busses 1 and 2; C's bus 2 also feeds its aux output, so that each route is heard on its own.
// C's master output is written to outputPath. Prints the instances, the routes, each route's
// latencies and lag, the levels (after a restart of C too) and the peer's connections to out.
// Returns 0, or 1 with a message in errors when the run fails or a route delivers nothing over the
// whole run.
int RunNetworkDemo(Steinberg::IPluginFactory& factory, const std::string& inputPath,
                   const std::string& outputPath, const CNetworkDemoOptions& options,
                   std::ostream& out, std::ostream& errors);

} // namespace Corvex::VST3Host
