// The delay line's command line: its two ends, each direction's delay, jitter and bottleneck,
// the bottleneck's rate over time, and how long it runs.
#pragma once

#include "tools/net-delay-line/LinkDirection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvex::NetDelayLine
{

inline constexpr const char* kUsage =
    "usage: corvex-net-delay-line --tun-a NAME [--netns-a NS] --tun-b NAME --netns-b NS\n"
    "           --seconds S [--delay MS[,MS]] [--jitter MS] [--reorder]\n"
    "           [--rate BYTES_PER_S[@S]]... [--queue-ms MS] [--outage S+MS]...\n"
    "           [--delay-step MS[,MS]@S]...\n"
    "           [--loss-ppm N] [--seed N]\n"
    "  Copies IP packets between TUN device A (made in namespace NS, or where it starts) and\n"
    "  TUN device B (made in namespace NS: a name under /var/run/netns, or a path), each\n"
    "  after the delay (A to B, then B to A when two are given) plus a uniform jitter of up\n"
    "  to +-MS, in order unless --reorder. --rate limits each direction to a bottleneck of\n"
    "  that rate (0: unlimited) from second S on (0 by default), whose queue holds --queue-ms\n"
    "  of sending (100 by default) and drops what finds it full. --delay-step sets the delay\n"
    "  (as --delay) from second S on, for good: a path that grows longer or shorter, whose\n"
    "  packets still arrive in order unless --reorder. --outage cuts the link both\n"
    "  ways from second S for MS milliseconds (every packet sent then is lost); --loss-ppm\n"
    "  loses each packet with a chance of N in a million. Ends after S seconds or at\n"
    "  SIGINT or SIGTERM and prints its counts. Exit status 3: the machine refuses a TUN\n"
    "  device or the namespace.\n";

// From atNs after the start, the bottleneck's rate; 0 is unlimited.
struct CRateStep
{
    int64_t atNs = 0;
    int64_t bytesPerSecond = 0;
};

// From atNs after the start, each direction's delay.
struct CDelayStep
{
    int64_t atNs = 0;
    int64_t aToBNs = 0;
    int64_t bToANs = 0;
};

// From atNs after the start for lengthNs, the link is cut both ways.
struct COutage
{
    int64_t atNs = 0;
    int64_t lengthNs = 0;
};

struct CDelayLineOptions
{
    // Empty: where the program starts.
    std::string netnsA;
    std::string tunA;
    std::string netnsB;
    std::string tunB;
    CDirectionSettings aToB;
    CDirectionSettings bToA;
    // In the order of their times; none: unlimited throughout.
    std::vector<CRateStep> rates;
    // In the order of their times.
    std::vector<CDelayStep> delaySteps;
    std::vector<COutage> outages;
    int64_t seconds = 0;
    uint32_t seed = 1;
};

// Parses argv[1..argc); false with the error naming the option at fault.
[[nodiscard]] bool ParseDelayLineOptions(int argc, const char* const* argv,
                                         CDelayLineOptions& options, std::string& error);

} // namespace Corvex::NetDelayLine
