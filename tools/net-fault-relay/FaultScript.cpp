// Parsing of the fault relay's script lines: "<ms> <action> [value] [<action> [value]]...".
#include "tools/net-fault-relay/FaultScript.h"

#include <charconv>
#include <limits>

namespace Corvex::NetFaultRelay
{

namespace
{

// Longest duration or delay a step may name: a day, so that sums with clock times cannot overflow.
constexpr int64_t kMaxDurationMs = 24LL * 60 * 60 * 1000;
// The largest count that still fits an int64_t after the biggest suffix multiplies it by 2^20.
constexpr int64_t kMaxBytesPerSecond = std::numeric_limits<int64_t>::max() / (1LL << 20);

// The words are views into line and live no longer than the text behind it. A carriage return
// counts as a separator, so lines ending in CR LF split the same way.
std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t position = 0;
    while (position < line.size())
    {
        const size_t start = line.find_first_not_of(" \t\r", position);
        if (start == std::string_view::npos)
            break;
        // The last word has no separator after it; min turns npos into the end of the line.
        const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        position = end;
    }
    return words;
}

// A whole non-negative decimal number, at most maxValue.
bool ParseCount(std::string_view word, int64_t maxValue, int64_t& value)
{
    // from_chars accepts a leading minus, hence the test for value >= 0, and stops at the first
    // character that is no digit, hence the test of end: "20ms" parses as 20 but is refused
    // because "ms" remains. value may already be overwritten when this returns false.
    const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    return status == std::errc() && end == word.data() + word.size() && value >= 0 &&
           value <= maxValue;
}

// A rate in bytes per second with an optional binary suffix: 64k = 65536, 2m = 2097152.
bool ParseRate(std::string_view word, int64_t& bytesPerSecond)
{
    int64_t multiplier = 1;
    if (!word.empty() && (word.back() == 'k' || word.back() == 'K'))
        multiplier = 1LL << 10;
    else if (!word.empty() && (word.back() == 'm' || word.back() == 'M'))
        multiplier = 1LL << 20;
    // A lone "k" leaves an empty word, which ParseCount refuses.
    if (multiplier != 1)
        word.remove_suffix(1);
    if (!ParseCount(word, kMaxBytesPerSecond, bytesPerSecond))
        return false;
    // The count was checked before the suffix applies, so this cannot overflow: 64k is 64 * 1024 =
    // 65536.
    bytesPerSecond *= multiplier;
    return true;
}

std::string LinePrefix(int lineNumber)
{
    return "line " + std::to_string(lineNumber) + ": ";
}

// Reads the value word after an action into value; false with the error when it is absent or bad.
bool TakeValue(const std::vector<std::string_view>& words, size_t& index, bool isRate,
               int lineNumber, int64_t& value, std::string& error)
{
    const std::string action(words[index]);
    if (index + 1 >= words.size())
    {
        error = LinePrefix(lineNumber) + "'" + action + "' needs a value";
        return false;
    }
    // Moves the caller's index onto the value, so that its loop goes on with the next action. In
    // "0 delay 20 jitter 5" the index goes from 1 to 2 here, and the loop then continues at 3 with
    // "jitter".
    const std::string_view word = words[++index];
    const bool isGood = isRate ? ParseRate(word, value) : ParseCount(word, kMaxDurationMs, value);
    if (isGood)
        return true;
    error = LinePrefix(lineNumber) + "bad value '" + std::string(word) + "' for '" + action +
            "': " + (isRate ? "expected bytes per second, e.g. 65536 or 64k"
                            : "expected whole milliseconds from 0 to 86400000");
    return false;
}

// Applies one action word (and its value) to step; false with the error on a bad one.
bool TakeAction(const std::vector<std::string_view>& words, size_t& index, int lineNumber,
                CFaultStep& step, std::string& error)
{
    const std::string_view action = words[index];
    int64_t value = 0;
    // Stays null for normal and cut, which take no value; the other actions only choose where
    // their value goes and share the code below.
    std::optional<int64_t>* target = nullptr;
    bool isRate = false;
    if (action == "normal")
        step.isNormal = true;
    else if (action == "cut")
        step.isCut = true;
    else if (action == "delay")
        target = &step.delayMs;
    else if (action == "jitter")
        target = &step.jitterMs;
    else if (action == "stall")
        target = &step.stallMs;
    else if (action == "refuse")
        target = &step.refuseMs;
    else if (action == "throttle")
    {
        target = &step.throttleBytesPerSecond;
        isRate = true;
    }
    else
    {
        error = LinePrefix(lineNumber) + "unknown action '" + std::string(action) +
                "' (expected delay, jitter, throttle, stall, cut, refuse or normal)";
        return false;
    }
    // Repeating normal or cut on a line is accepted, since it sets the same flag again.
    if (target == nullptr)
        return true;
    // This works per line because ParseFaultLine hands in a fresh step; the same action may appear
    // again on another line.
    if (target->has_value())
    {
        error = LinePrefix(lineNumber) + "'" + std::string(action) + "' given twice";
        return false;
    }
    if (!TakeValue(words, index, isRate, lineNumber, value, error))
        return false;
    *target = value;
    return true;
}

} // namespace

// Words are read from left to right: the time first, then actions, each taking its own value. The
// error is cleared at the start because a caller tells a blank line from a bad one only by whether
// it is empty.
bool ParseFaultLine(std::string_view line, int lineNumber, CFaultStep& step, std::string& error)
{
    error.clear();
    step = CFaultStep();
    // Without a '#', find gives npos and substr keeps the whole line.
    const std::vector<std::string_view> words = SplitWords(line.substr(0, line.find('#')));
    if (words.empty())
        return false;
    if (!ParseCount(words[0], std::numeric_limits<int64_t>::max() / 2, step.atMs))
    {
        error = LinePrefix(lineNumber) + "bad time '" + std::string(words[0]) +
                "': expected whole milliseconds from the start";
        return false;
    }
    if (words.size() == 1)
    {
        error = LinePrefix(lineNumber) + "no action after the time";
        return false;
    }
    for (size_t index = 1; index < words.size(); ++index)
    {
        if (!TakeAction(words, index, lineNumber, step, error))
            return false;
    }
    return true;
}

// Steps are appended in the order of their lines, without sorting by time and without clearing
// what steps already holds.
bool ParseFaultScript(std::string_view text, std::string_view sourceName,
                      std::vector<CFaultStep>& steps, std::string& error)
{
    int lineNumber = 0;
    size_t position = 0;
    // With <=, the empty piece after a final newline, or an empty text, is still parsed as a blank
    // line and skipped. The loop ends because the last line sets position to text.size() + 1.
    while (position <= text.size())
    {
        const size_t end = std::min(text.find('\n', position), text.size());
        ++lineNumber;
        CFaultStep step;
        if (ParseFaultLine(text.substr(position, end - position), lineNumber, step, error))
            steps.push_back(step);
        else if (!error.empty())
        {
            error = std::string(sourceName) + " " + error;
            return false;
        }
        position = end + 1;
    }
    return true;
}

// Actions come out in the order in which they apply, and rates without a suffix: "0 throttle 64k
// delay 20" becomes "0 delay 20 throttle 65536".
std::string FormatFaultStep(const CFaultStep& step)
{
    std::string text = std::to_string(step.atMs);
    const auto add = [&text](const char* action, const std::optional<int64_t>& value)
    {
        if (value)
            text += std::string(" ") + action + " " + std::to_string(*value);
    };
    if (step.isNormal)
        text += " normal";
    add("delay", step.delayMs);
    add("jitter", step.jitterMs);
    add("throttle", step.throttleBytesPerSecond);
    add("refuse", step.refuseMs);
    add("stall", step.stallMs);
    if (step.isCut)
        text += " cut";
    return text;
}

} // namespace Corvex::NetFaultRelay
