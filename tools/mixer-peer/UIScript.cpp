// Reading the editor script's steps from the command line.
#include "tools/mixer-peer/UIScript.h"

#include "Platform/Keyboard.h"
#include "tools/vst3-host/PeerOptions.h"

#include <algorithm>

namespace Corvex::MixerPeer
{
namespace
{
// The time of a step run after the last block.
constexpr const char* kAtEnd = "end";
// The largest skin coordinate a click takes, beyond any editor's size.
constexpr int kLargestCoordinate = 16384;

std::optional<EUIAction> ParseAction(const std::string& name)
{
    // The names match exactly, case included, so "Click" gives none and ParseUIStep then refuses
    // the whole step.
    if (name == "click")
        return EUIAction::kClick;
    if (name == "doubleclick")
        return EUIAction::kDoubleClick;
    if (name == "type")
        return EUIAction::kType;
    if (name == "key")
        return EUIAction::kKey;
    if (name == "picture")
        return EUIAction::kPicture;
    return std::nullopt;
}

// The keys a step presses by name.
constexpr struct
{
    const char* name;
    unsigned virtualKey;
} kNamedKeys[] = {
    {"Return", Platform::Vk::Return}, {"Tab", Platform::Vk::Tab},
    {"Escape", Platform::Vk::Escape}, {"Back", Platform::Vk::Back},
    {"Delete", Platform::Vk::Delete}, {"Space", Platform::Vk::Space},
    {"Home", Platform::Vk::Home},     {"End", Platform::Vk::End},
    {"Left", Platform::Vk::Left},     {"Right", Platform::Vk::Right},
    {"Up", Platform::Vk::Up},         {"Down", Platform::Vk::Down},
};
constexpr const char* kControlPrefix = "Control+";
constexpr const char* kShiftPrefix = "Shift+";

// Takes prefix off the front of text; whether it was there.
bool TakePrefix(std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal here, so it is left as it was.
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    text.erase(0, prefix.size());
    return true;
}

// Names are matched by case: "Tab" and "A" are found, "tab" and "a" are not. Any "Control+" or
// "Shift+" must already be off the front.
std::optional<unsigned> ParseKeyName(const std::string& name)
{
    for (const auto& key : kNamedKeys)
        if (name == key.name)
            return key.virtualKey;
    // Letters and digits: their virtual keys are their upper-case characters.
    const bool isLetterOrDigit = name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') ||
                                                      (name[0] >= '0' && name[0] <= '9'));
    if (isLetterOrDigit)
        return static_cast<unsigned>(name[0]);
    return std::nullopt;
}
} // namespace

// Splits at the first two colons only. In "1.5:click:10,20" they are at 3 and 9, which gives the
// time "1.5", the action "click" and the argument "10,20".
std::optional<CUIStep> ParseUIStep(const std::string& text)
{
    const size_t timeEnd = text.find(':');
    // A missing first colon is passed on as npos, because npos + 1 would wrap to 0 and start the
    // search again from the front.
    const size_t actionEnd = timeEnd == std::string::npos ? timeEnd : text.find(':', timeEnd + 1);
    if (actionEnd == std::string::npos)
        return std::nullopt;
    CUIStep step;
    const std::string time = text.substr(0, timeEnd);
    double seconds = 0.0;
    // For "end" the step's seconds stay empty, which OrderUISteps sorts behind every timed step.
    if (time != kAtEnd)
    {
        if (!VST3Host::ParseDouble(time, 0.0, VST3Host::kLongestSeconds, seconds))
            return std::nullopt;
        step.seconds = seconds;
    }
    const std::optional<EUIAction> action =
        ParseAction(text.substr(timeEnd + 1, actionEnd - timeEnd - 1));
    step.argument = text.substr(actionEnd + 1);
    // A key's name is tried here, its result dropped, so that a misspelt key fails while the
    // command line is read and not in the middle of a run.
    if (!action || step.argument.empty() ||
        (*action == EUIAction::kKey && !ParseKeyPress(step.argument)))
        return std::nullopt;
    step.action = *action;
    return step;
}

std::vector<CUIStep> OrderUISteps(std::vector<CUIStep> steps)
{
    // The sort must be stable to keep the given order at equal times: a click and then typing,
    // both at 2, stay in that order. Steps at "end", 2 and 1 come out as 1, 2, "end".
    std::stable_sort(steps.begin(), steps.end(),
                     [](const CUIStep& first, const CUIStep& second)
                     {
                         // No time (the end) comes after every time.
                         return first.seconds &&
                                (!second.seconds || *first.seconds < *second.seconds);
                     });
    return steps;
}

std::optional<CSkinPoint> ParseSkinPoint(const std::string& argument)
{
    const size_t comma = argument.find(',');
    CSkinPoint point;
    // The comma is checked first, as the substr calls below rely on its position. None covers a
    // coordinate outside 0 to 16384 as well as an argument without a comma.
    if (comma == std::string::npos ||
        !VST3Host::ParseInt(argument.substr(0, comma), 0, kLargestCoordinate, point.x) ||
        !VST3Host::ParseInt(argument.substr(comma + 1), 0, kLargestCoordinate, point.y))
        return std::nullopt;
    return point;
}

std::optional<CKeyPress> ParseKeyPress(const std::string& text)
{
    std::string rest = text;
    CKeyPress press;
    // Control is taken before Shift, so the order in the text matters: "Control+Shift+A" sets
    // both, while "Shift+Control+A" leaves "Control+A" as the name and gives none.
    press.withControl = TakePrefix(rest, kControlPrefix);
    press.withShift = TakePrefix(rest, kShiftPrefix);
    const std::optional<unsigned> virtualKey = ParseKeyName(rest);
    if (!virtualKey)
        return std::nullopt;
    press.virtualKey = *virtualKey;
    return press;
}

} // namespace Corvex::MixerPeer
