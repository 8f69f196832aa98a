// The editor script of the mixer peer as the command line gives it: steps read or refused, the
// order they run in, the click targets and the keys.
#include "tools/mixer-peer/UIScript.h"

#include "Platform/Keyboard.h"

#include <gtest/gtest.h>

namespace Corvex::MixerPeer
{
namespace
{

// Checks the path of a scripted step from text to action. ParseUIStep splits a step into its time,
// action and argument, OrderUISteps puts the steps in running order, and ParseSkinPoint and
// ParseKeyPress read the arguments of clicks and keys. Each parser answers with an optional that
// is empty for refused text. The tables therefore check first whether a value came back, and
// compare its fields only if one did; the other columns of a refused row are fillers.
TEST(UIScriptTest, StepsAreReadOrRefused)
{
    // A time is a number of seconds from 0 up, or "end", which is read as no time at all. Refused
    // are a negative or worded time, an unknown action, a missing or empty argument, and a key
    // name that is not known ("Enter", where "Return" is the name).
    const struct
    {
        const char* text;
        bool isRead;
        std::optional<double> seconds;
        EUIAction action;
        const char* argument;
    } kCases[] = {
        {"0.5:click:120,40", true, 0.5, EUIAction::kClick, "120,40"},
        {"1:click:dsp.input130", true, 1.0, EUIAction::kClick, "dsp.input130"},
        {"3:doubleclick:dsp.input136", true, 3.0, EUIAction::kDoubleClick, "dsp.input136"},
        // The text is the rest of the step, colons included.
        {"2:type:host:8010", true, 2.0, EUIAction::kType, "host:8010"},
        {"1.2:key:Control+A", true, 1.2, EUIAction::kKey, "Control+A"},
        {"end:picture:/tmp/a b.png", true, std::nullopt, EUIAction::kPicture, "/tmp/a b.png"},
        {"0:type: ", true, 0.0, EUIAction::kType, " "},
        {"1:type:", false, {}, EUIAction::kType, ""},
        {"1:type", false, {}, EUIAction::kType, ""},
        {"-1:click:1,1", false, {}, EUIAction::kClick, ""},
        {"soon:click:1,1", false, {}, EUIAction::kClick, ""},
        {"1:drag:1,1", false, {}, EUIAction::kClick, ""},
        {"1:key:Enter", false, {}, EUIAction::kKey, ""},
        {"", false, {}, EUIAction::kClick, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<CUIStep> step = ParseUIStep(c.text);
        // An assertion rather than an expectation: the fields below may be read only when a step
        // is there.
        ASSERT_EQ(step.has_value(), c.isRead);
        if (!step)
            continue;
        EXPECT_EQ(step->seconds, c.seconds);
        EXPECT_EQ(step->action, c.action);
        EXPECT_EQ(step->argument, c.argument);
    }
}

TEST(UIScriptTest, StepsRunByTimeThoseAtTheEndLastAndTiesAsGiven)
{
    std::vector<CUIStep> given;
    // Given out of order on purpose. The two steps at 2 seconds and the two at the end show that
    // equal times keep the order they were given in: b before c, first.png before second.png.
    for (const char* text : {"end:picture:first.png", "2:type:b", "0.5:type:a", "2:type:c",
                             "end:picture:second.png", "0:key:Tab"})
        given.push_back(*ParseUIStep(text));
    std::vector<std::string> order;
    for (const CUIStep& step : OrderUISteps(given))
        order.push_back(step.argument);
    EXPECT_EQ(order, (std::vector<std::string>{"Tab", "a", "b", "c", "first.png", "second.png"}));
}

TEST(UIScriptTest, AClickTargetIsAPointOnlyAsTwoWholeNumbers)
{
    // Text that is not a point, such as "dsp.input130", gives an empty result and no error, which
    // lets a caller take it for a control's name. A sign, a fraction, a missing number or a third
    // number also makes it no point.
    const struct
    {
        const char* target;
        bool isPoint;
        int x;
        int y;
    } kCases[] = {
        {"12,340", true, 12, 340}, {"0,0", true, 0, 0},     {"dsp.input130", false, 0, 0},
        {"12,", false, 0, 0},      {"12.5,3", false, 0, 0}, {"-1,3", false, 0, 0},
        {"1,2,3", false, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.target);
        const std::optional<CSkinPoint> point = ParseSkinPoint(c.target);
        ASSERT_EQ(point.has_value(), c.isPoint);
        if (point)
        {
            EXPECT_EQ(point->x, c.x);
            EXPECT_EQ(point->y, c.y);
        }
    }
}

TEST(UIScriptTest, KeysAreNamedLettersOrDigitsWithTheirModifiers)
{
    // The key code of a letter or digit is its own character, as 'A' or '7'; the named keys have
    // codes from Platform::Vk.
    const struct
    {
        const char* text;
        bool isKey;
        unsigned virtualKey;
        bool withControl;
        bool withShift;
    } kCases[] = {
        {"Return", true, Platform::Vk::Return, false, false},
        {"Back", true, Platform::Vk::Back, false, false},
        {"Control+A", true, 'A', true, false},
        {"Shift+Tab", true, Platform::Vk::Tab, false, true},
        {"Control+Shift+End", true, Platform::Vk::End, true, true},
        {"7", true, '7', false, false},
        // Modifiers in the one order, letters in upper case, one key.
        {"Shift+Control+A", false, 0, false, false},
        {"Control+a", false, 0, false, false},
        {"Control+", false, 0, false, false},
        {"AB", false, 0, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<CKeyPress> press = ParseKeyPress(c.text);
        ASSERT_EQ(press.has_value(), c.isKey);
        if (!press)
            continue;
        EXPECT_EQ(press->virtualKey, c.virtualKey);
        EXPECT_EQ(press->withControl, c.withControl);
        EXPECT_EQ(press->withShift, c.withShift);
    }
}

} // namespace
} // namespace Corvex::MixerPeer
