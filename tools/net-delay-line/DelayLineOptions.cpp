// Parsing the delay line's command line.
#include "tools/net-delay-line/DelayLineOptions.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace Corvex::NetDelayLine
{

namespace
{

constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
// A day: any longer number is a mistake, and the products in ns stay far from overflow.
constexpr int64_t kMaxMilliseconds = 86'400'000;
constexpr int64_t kMaxSeconds = 86'400;
// Parts per million, so the maximum is a loss of 100 percent.
constexpr int64_t kMaxLossPpm = 1'000'000;

// The whole text must be the number: "12x" stops early and fails, and so do an empty text, a
// leading space or a plus sign. A negative number parses but is refused by the range. On false,
// value may already hold the refused number.
bool ParseNumber(std::string_view text, int64_t maximum, int64_t& value)
{
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size() && value >= 0 &&
           value <= maximum;
}

// "MS" for both directions or "MS,MS" for A to B and B to A.
bool ParseDelays(std::string_view text, int64_t& aToBNs, int64_t& bToANs)
{
    const size_t comma = text.find(',');
    int64_t aToBMs = 0;
    int64_t bToAMs = 0;
    // Without a comma the position is npos, and substr then gives the whole text. "20" sets both
    // directions to 20,000,000 ns, while "20,35" sets 20 ms for A to B and 35 ms for B to A.
    if (!ParseNumber(text.substr(0, comma), kMaxMilliseconds, aToBMs))
        return false;
    bToAMs = aToBMs;
    // A second comma stays in this part and fails there, as does nothing after the comma.
    if (comma != std::string_view::npos &&
        !ParseNumber(text.substr(comma + 1), kMaxMilliseconds, bToAMs))
        return false;
    // The results are written only once both parts are good, so a bad value leaves the earlier
    // delays in place.
    aToBNs = aToBMs * kNanosecondsPerMillisecond;
    bToANs = bToAMs * kNanosecondsPerMillisecond;
    return true;
}

// "MS[,MS]@S": the delays from second S on.
bool ParseDelayStep(std::string_view text, CDelayLineOptions& options)
{
    const size_t at = text.find('@');
    CDelayStep step;
    int64_t seconds = 0;
    if (at == std::string_view::npos || !ParseDelays(text.substr(0, at), step.aToBNs, step.bToANs) ||
        !ParseNumber(text.substr(at + 1), kMaxSeconds, seconds))
        return false;
    step.atNs = seconds * kNanosecondsPerSecond;
    // The list is kept sorted because CDelayLine::ApplyDelaySteps only looks at the next step.
    // upper_bound puts a step behind those of the same time, so the one given last is applied last
    // and holds.
    const auto place = std::upper_bound(options.delaySteps.begin(), options.delaySteps.end(),
                                        step.atNs, [](int64_t atNs, const CDelayStep& other)
                                        { return atNs < other.atNs; });
    options.delaySteps.insert(place, step);
    return true;
}

// "BYTES_PER_S" from the start or "BYTES_PER_S@S" from second S.
bool ParseRate(std::string_view text, CDelayLineOptions& options)
{
    const size_t at = text.find('@');
    CRateStep step;
    int64_t seconds = 0;
    // No upper limit of its own is set on the rate, as it is not multiplied here; only the second
    // after the "@" is.
    if (!ParseNumber(text.substr(0, at), INT64_MAX, step.bytesPerSecond))
        return false;
    if (at != std::string_view::npos && !ParseNumber(text.substr(at + 1), kMaxSeconds, seconds))
        return false;
    // Without "@" the seconds are still 0, so the step takes effect when the run starts.
    // "125000@10" gives 125000 bytes per second from 10,000,000,000 ns on.
    step.atNs = seconds * kNanosecondsPerSecond;
    // Stable: of two steps at one time the later given wins.
    const auto place = std::upper_bound(options.rates.begin(), options.rates.end(), step.atNs,
                                        [](int64_t atNs, const CRateStep& other)
                                        { return atNs < other.atNs; });
    options.rates.insert(place, step);
    return true;
}

// Takes one number for both directions; unlike ParseDelays it refuses "5,10". The results are
// untouched on false.
bool TakeMilliseconds(std::string_view value, int64_t& aToBNs, int64_t& bToANs)
{
    int64_t milliseconds = 0;
    if (!ParseNumber(value, kMaxMilliseconds, milliseconds))
        return false;
    aToBNs = milliseconds * kNanosecondsPerMillisecond;
    bToANs = aToBNs;
    return true;
}

// "S+MS": from second S for MS milliseconds.
bool ParseOutage(std::string_view text, CDelayLineOptions& options)
{
    const size_t plus = text.find('+');
    int64_t seconds = 0;
    int64_t milliseconds = 0;
    // An outage of 0 ms is refused, since its end is exclusive and it would cut nothing. "5+200"
    // starts at 5,000,000,000 ns and lasts 200,000,000 ns.
    if (plus == std::string_view::npos || !ParseNumber(text.substr(0, plus), kMaxSeconds, seconds) ||
        !ParseNumber(text.substr(plus + 1), kMaxMilliseconds, milliseconds) || milliseconds == 0)
        return false;
    // Appended unsorted, as CDelayLine::ApplyOutages goes through the whole list each time.
    options.outages.push_back(
        {seconds * kNanosecondsPerSecond, milliseconds * kNanosecondsPerMillisecond});
    return true;
}

// False with the error for an unknown option or a bad value.
bool TakeOption(std::string_view name, std::string_view value, CDelayLineOptions& options,
                std::string& error)
{
    // Each branch stores its value and sets isGood; the shared error is written once at the end.
    // An option given again replaces its value, except --delay-step, --rate and --outage, which
    // add one more entry each time.
    bool isGood = true;
    int64_t number = 0;
    if (name == "--netns-a" || name == "--tun-a" || name == "--netns-b" || name == "--tun-b")
    {
        std::string& target = name == "--netns-a"  ? options.netnsA
                              : name == "--tun-a"  ? options.tunA
                              : name == "--netns-b" ? options.netnsB
                                                    : options.tunB;
        target = value;
        // An empty name is refused here, so that a name still empty after parsing can only mean
        // the option was not given.
        isGood = !value.empty();
    }
    else if (name == "--delay")
        isGood = ParseDelays(value, options.aToB.delayNs, options.bToA.delayNs);
    else if (name == "--delay-step")
        isGood = ParseDelayStep(value, options);
    else if (name == "--jitter")
        isGood = TakeMilliseconds(value, options.aToB.jitterNs, options.bToA.jitterNs);
    else if (name == "--queue-ms")
        isGood = TakeMilliseconds(value, options.aToB.queueNs, options.bToA.queueNs);
    else if (name == "--rate")
        isGood = ParseRate(value, options);
    else if (name == "--outage")
        isGood = ParseOutage(value, options);
    else if (name == "--loss-ppm")
    {
        isGood = ParseNumber(value, kMaxLossPpm, number);
        // The limit of 1,000,000 fits in 32 bits, so an accepted number is not cut by the cast.
        // After a refused one, parsing stops with the error.
        options.aToB.lossPpm = static_cast<uint32_t>(number);
        options.bToA.lossPpm = options.aToB.lossPpm;
    }
    else if (name == "--seconds")
        isGood = ParseNumber(value, kMaxSeconds, options.seconds) && options.seconds > 0;
    else if (name == "--seed")
    {
        // Limited to what the 32-bit seed can hold, so that a larger number is an error and not
        // silently another seed.
        isGood = ParseNumber(value, UINT32_MAX, number);
        options.seed = static_cast<uint32_t>(number);
    }
    else
    {
        error = "unknown option " + std::string(name);
        return false;
    }
    if (!isGood)
        error = std::string(name) + ": bad value '" + std::string(value) + "'";
    return isGood;
}

} // namespace

// Fills options in place from left to right, so after false they may hold part of the command
// line. The checks across options come last, as the options may be given in any order.
bool ParseDelayLineOptions(int argc, const char* const* argv, CDelayLineOptions& options,
                           std::string& error)
{
    for (int index = 1; index < argc; ++index)
    {
        const std::string_view name = argv[index];
        // The one option without a value, so it is handled before the check that a value follows.
        if (name == "--reorder")
        {
            options.aToB.isReordering = true;
            options.bToA.isReordering = true;
            continue;
        }
        if (index + 1 >= argc)
        {
            error = std::string(name) + " needs a value";
            return false;
        }
        // The next argument is taken as the value even when it begins with dashes; the increment
        // makes the loop step past it.
        if (!TakeOption(name, argv[++index], options, error))
            return false;
    }
    // --netns-a is not among the required options and may stay empty.
    if (options.tunA.empty() || options.tunB.empty() || options.netnsB.empty() ||
        options.seconds == 0)
    {
        error = "--tun-a, --tun-b, --netns-b and --seconds are required";
        return false;
    }
    // The same device name is allowed when the namespaces differ: "tun0" twice passes with
    // --netns-b "b" and no --netns-a.
    if (options.tunA == options.tunB && options.netnsA == options.netnsB)
    {
        error = "the two TUN devices must differ in name or namespace";
        return false;
    }
    return true;
}

} // namespace Corvex::NetDelayLine
