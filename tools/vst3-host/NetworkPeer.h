// One end of the networked mixer's route between two processes, as on two computers: an instance
// that sends a file's audio on one bus to a host name and port, or one that receives on a bus and
// writes what it plays; each paced in real time by its own clock, which may run fast or slow.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace Steinberg
{
class IPluginFactory;
} // namespace Steinberg

namespace Corvex::VST3Host
{

struct CNetworkPeerOptions
{
    // The sender's destination: an IPv4 address or a name.
    std::string host;
    // The sender's destination port, or the port the receiver listens on.
    int port = 0;
    // The network bus, counted from 1.
    int bus = 1;
    // The sender's "Compression", 0 (none) to 5.
    int compression = 0;
    // The run's length; by default the file's for the sender, and until a signal for the
    // receiver.
    std::optional<double> seconds;
    // The block clock runs this many parts per million fast (above 0) or slow; the plug-in is
    // told the nominal sample rate.
    double clockSkewPpm = 0.0;
    // The receiver's "uPnP Redirect".
    bool isUPnPOn = false;
    // The receiver's "Drift Comp"; off, the audio plays exactly as sent (compensation resamples).
    bool isDriftCompOn = true;
    int blockSize = 512;
    // The receiver's sample rate (the sender takes its file's).
    unsigned sampleRate = 48000;
};

// Sends inputPath (looped for a longer run) on the options' bus with scope "Network" to
// host:port. Prints the set-up, about once a second the bus's state as a user sees it, and a
// summary to out. SIGINT and SIGTERM end the run early. Returns 0, or 1 with a message in
// errors.
int RunNetworkSend(Steinberg::IPluginFactory& factory, const std::string& inputPath,
                   const CNetworkPeerOptions& options, std::ostream& out, std::ostream& errors);

// Receives on the options' bus with scope "Network" on the port and writes the receiver's master
// output to outputPath when the run ends: after its seconds or at SIGINT or SIGTERM, which end it
// cleanly. Prints as RunNetworkSend. Returns 0, or 1 with a message in errors.
int RunNetworkReceive(Steinberg::IPluginFactory& factory, const std::string& outputPath,
                      const CNetworkPeerOptions& options, std::ostream& out,
                      std::ostream& errors);

} // namespace Corvex::VST3Host
