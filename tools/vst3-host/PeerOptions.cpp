// Parsing the command line of one end of a route.
#include "tools/vst3-host/PeerOptions.h"

#include <charconv>

namespace Corvex::VST3Host
{
namespace
{
// A skew beyond any sound card's, the network busses, the compression levels, the largest
// receive buffer the bus takes, a block the hosts allow, and the longest status period.
constexpr double kLargestSkewPpm = 10000.0;
constexpr int kNetworkBusses = 7;
constexpr int kHighestCompression = 5;
constexpr int kLargestReceiveBufferFrames = 20480;
constexpr int kLargestBlock = 1 << 16;
constexpr double kLongestStatusSeconds = 3600.0;
// Keeps the status period above zero; at 48000 Hz it comes to 480 frames.
constexpr double kShortestStatusSeconds = 0.01;

// HOST:PORT, split at the last colon.
bool ParseDestination(const std::string& text, CNetworkPeerOptions& options)
{
    const size_t colon = text.rfind(':');
    // A colon in first place would leave the host empty, so ":5000" is refused like a text without
    // a colon.
    if (colon == std::string::npos || colon == 0)
        return false;
    options.host = text.substr(0, colon);
    // With nothing after the colon ParseInt gets an empty text and refuses it. The host is already
    // stored by then, even when the port fails.
    return ParseInt(text.substr(colon + 1), kLowestPort, kHighestPort, options.port);
}

// An option that only one of the two ends takes; false when it is not one.
bool ParseEndOption(const std::string& option, int argc, char** argv, int& index, bool isSender,
                    CNetworkPeerOptions& options, bool& isValid)
{
    // An option that is the last word has no value, matches no branch that needs one and is
    // reported as not recognised.
    const bool hasValue = index + 1 < argc;
    isValid = true;
    if (isSender && option == "--to" && hasValue)
        isValid = ParseDestination(argv[++index], options);
    else if (isSender && option == "--compression" && hasValue)
        isValid = ParseInt(argv[++index], 0, kHighestCompression, options.compression);
    else if (!isSender && option == "--port" && hasValue)
        isValid = ParseInt(argv[++index], kLowestPort, kHighestPort, options.port);
    else if (!isSender && option == "--rcv-buffer" && hasValue)
        isValid = ParseInt(argv[++index], 0, kLargestReceiveBufferFrames,
                           options.receiveBufferFrames);
    else if (!isSender && option == "--upnp")
        options.isUPnPOn = true;
    else if (!isSender && option == "--no-drift-comp")
        options.isDriftCompOn = false;
    else
        return false;
    // True says only that the option belongs to this end; whether its value was accepted is in
    // isValid.
    return true;
}
} // namespace

bool ParseInt(const std::string& text, int minimum, int maximum, int& value)
{
    int parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars stops at the first character that does not fit, so "512x" parses as 512 and is
    // refused only because the end was not reached. A number too large for an int comes back as an
    // error.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || parsed < minimum ||
        parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParseDouble(const std::string& text, double minimum, double maximum, double& value)
{
    double parsed = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The comparisons are negated because each one with NaN is false: written as parsed < minimum,
    // the test would let "nan" through.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !(parsed >= minimum) || !(parsed <= maximum))
        return false;
    value = parsed;
    return true;
}

bool ParseRunOption(const std::string& option, int argc, char** argv, int& index,
                    CNetworkPeerOptions& options, bool& isValid)
{
    const bool hasValue = index + 1 < argc;
    // The options' fields are optionals, which the parsers cannot fill directly; the value goes
    // through a local and the field keeps what it had when the value is refused.
    double seconds = 0.0;
    int priority = 0;
    isValid = true;
    if (option == "--block" && hasValue)
        isValid = ParseInt(argv[++index], 1, kLargestBlock, options.blockSize);
    else if (option == "--seconds" && hasValue)
    {
        // The lower bound rules out a run of no length: 0.001 s is 48 frames at 48000 Hz.
        isValid = ParseDouble(argv[++index], 0.001, kLongestSeconds, seconds);
        if (isValid)
            options.seconds = seconds;
    }
    else if (option == "--clock-skew" && hasValue)
        isValid = ParseDouble(argv[++index], -kLargestSkewPpm, kLargestSkewPpm,
                              options.clockSkewPpm);
    else if (option == "--status-every" && hasValue)
        isValid = ParseDouble(argv[++index], kShortestStatusSeconds, kLongestStatusSeconds,
                              options.statusEverySeconds);
    else if (option == "--realtime-priority" && hasValue)
    {
        isValid = ParseInt(argv[++index], kLowestRealTimePriority, kHighestRealTimePriority,
                           priority);
        if (isValid)
            options.realTimePriority = priority;
    }
    else
        return false;
    return true;
}

bool ParsePeerOptions(int argc, char** argv, int first, bool isSender,
                      CNetworkPeerOptions& options)
{
    // The parsers step index past a value they take, so the loop's own increment lands on the next
    // option. An option given twice keeps its last value.
    for (int index = first; index < argc; ++index)
    {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        bool isValid = true;
        // The order is free of side effects: when ParseEndOption does not know the word it leaves
        // index where it was and isValid true, so ParseRunOption looks at the same word.
        if (ParseEndOption(option, argc, argv, index, isSender, options, isValid) ||
            ParseRunOption(option, argc, argv, index, options, isValid))
        {
            if (!isValid)
                return false;
        }
        else if (option == "--bus" && hasValue)
        {
            if (!ParseInt(argv[++index], 1, kNetworkBusses, options.bus))
                return false;
        }
        else if (option == "--nickname" && hasValue)
            options.nickname = argv[++index];
        else
            return false;
    }
    // The port starts at 0 and accepted ones begin at 1024, so 0 here means that neither --to nor
    // --port was given, provided the caller passed fresh options.
    return options.port != 0;
}

} // namespace Corvex::VST3Host
