// The fault relay's script: timed steps, one a line, that change how the relay forwards data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvex::NetFaultRelay
{

// One step of a script. A line may combine actions ("0 delay 20 jitter 5"); an action not named
// leaves its setting as it was. When applied, `normal` comes first, then delay, jitter, throttle,
// refuse, stall and cut, whatever their order on the line.
struct CFaultStep
{
    // When the step applies, in ms from the relay's start.
    int64_t atMs = 0;
    // Resets every setting (no delay, jitter, throttle, stall or refusal) before the others apply.
    bool isNormal = false;
    std::optional<int64_t> delayMs;
    std::optional<int64_t> jitterMs;
    // Bytes per second in each direction; 0 turns the throttle off.
    std::optional<int64_t> throttleBytesPerSecond;
    // Neither direction reads or writes for this long, counted from the step.
    std::optional<int64_t> stallMs;
    // New connections are accepted and reset at once for this long, counted from the step.
    std::optional<int64_t> refuseMs;
    // Closes every current connection on both sides.
    bool isCut = false;
};

// Parses one script line; lineNumber only names the line in the error. Returns false with a
// message naming the line and the offending word, and leaves step unspecified. A blank line or a
// comment ('#' to the end of the line) is not a step: false with an empty error.
[[nodiscard]] bool ParseFaultLine(std::string_view line, int lineNumber, CFaultStep& step,
                                  std::string& error);

// Parses a whole script, skipping blank lines and comments. sourceName prefixes each error
// ("relay.txt line 3: ..."). On failure steps holds the steps before the bad line.
[[nodiscard]] bool ParseFaultScript(std::string_view text, std::string_view sourceName,
                                    std::vector<CFaultStep>& steps, std::string& error);

// The step as a line of the script syntax, normalised ("2000 throttle 65536").
std::string FormatFaultStep(const CFaultStep& step);

} // namespace Corvex::NetFaultRelay
