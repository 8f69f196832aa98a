// The command line of one end of a route between two processes, shared by the offline host's
// send and receive and by the mixer peer: what the user chose, and the parsing of it.
#pragma once

#include "tools/vst3-host/MixerSettings.h"

#include <optional>
#include <string>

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
    // The receiver's "UPnP Redirect".
    bool isUPnPOn = false;
    // The receiver's "Drift Comp"; off, the audio plays exactly as sent (compensation resamples).
    bool isDriftCompOn = true;
    int blockSize = 512;
    // The receiver's sample rate (the sender takes its file's).
    unsigned sampleRate = 48000;
    // The period of the status lines.
    double statusEverySeconds = 1.0;
    // The receiver's "Rcv Buffer", in frames.
    int receiveBufferFrames = kReceiveBufferFrames;
    // The mixer's "Nickname", which the other end shows; the plug-in's own when none.
    std::optional<std::string> nickname;
    // The block loop's first-in-first-out real-time priority, as a sound card's callback thread
    // runs: taken when the loop starts and given back when it ends, so that a peer still setting
    // up or writing its file never keeps the loops of the others waiting. None: the priority the
    // peer was started at.
    std::optional<int> realTimePriority;
};

// The ports a route takes: unprivileged ones (a demonstration takes up to three in a row).
inline constexpr int kLowestPort = 1024;
inline constexpr int kHighestPort = 65533;
// The real-time priorities a block loop may ask for.
inline constexpr int kLowestRealTimePriority = 1;
inline constexpr int kHighestRealTimePriority = 99;
// The longest run, in seconds.
inline constexpr double kLongestSeconds = 86400.0;

// text as a whole number in [minimum, maximum]; false, value unchanged, otherwise.
[[nodiscard]] bool ParseInt(const std::string& text, int minimum, int maximum, int& value);
// The same for a number; NaN is refused.
[[nodiscard]] bool ParseDouble(const std::string& text, double minimum, double maximum,
                               double& value);

// The options of a run's pacing and length at argv[index] (its value after it): --block,
// --seconds, --clock-skew, --status-every and --realtime-priority. False when it is none of
// them (or lacks its value); otherwise index moves past its value and isValid says whether the
// value was in range.
[[nodiscard]] bool ParseRunOption(const std::string& option, int argc, char** argv, int& index,
                                  CNetworkPeerOptions& options, bool& isValid);

// The options of send (isSender) or receive from argv[first] on; false at an option that is
// unknown, lacks its value or is out of range, or when the one each needs (--to, --port) is
// missing.
[[nodiscard]] bool ParsePeerOptions(int argc, char** argv, int first, bool isSender,
                                    CNetworkPeerOptions& options);

// The options of send and receive as a usage text shows them, after the command and its file.
inline constexpr const char* kSendUsage =
    "--to HOST:PORT [--bus N] [--compression K] [--seconds S] [--clock-skew PPM] [--block N]"
    " [--status-every S] [--nickname NAME] [--realtime-priority P]";
inline constexpr const char* kReceiveUsage =
    "--port PORT [--bus N] [--seconds S] [--upnp] [--no-drift-comp] [--clock-skew PPM]"
    " [--block N] [--rcv-buffer FRAMES] [--status-every S] [--nickname NAME]"
    " [--realtime-priority P]";

} // namespace Corvex::VST3Host
