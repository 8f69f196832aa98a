// What a user does in the editor, as a timed script given on the command line: clicks, typing,
// keys and pictures of the editor, each at a time from the start of the run or at its end.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Corvex::MixerPeer
{

enum class EUIAction
{
    // A left click: on "X,Y" (the skin's coordinates) or on the widget bound to a model id.
    kClick,
    // Two left clicks there within the double-click time (a value field opens its typing box).
    kDoubleClick,
    // Typed text, to the widget with the keyboard focus.
    kType,
    // A key pressed and released, with Control or Shift held around it (ParseKeyPress).
    kKey,
    // A PNG picture of the editor, written to a file.
    kPicture,
};

struct CUIStep
{
    // Seconds from the start of the run; none: at its end, after the last block.
    std::optional<double> seconds;
    EUIAction action = EUIAction::kClick;
    // The click's target, the text, the key's name or the picture's path.
    std::string argument;
};

// A step written "TIME:ACTION:ARGUMENT": TIME in seconds (at least 0) or "end", ACTION "click",
// "doubleclick", "type", "key" or "picture"; the argument is the rest of the text, colons included,
// and must not be empty (a key's must be one ParseKeyPress reads). None for anything else.
[[nodiscard]] std::optional<CUIStep> ParseUIStep(const std::string& text);

// The steps in the order they run: by time, those at the end last, steps of the same time in
// the order given.
[[nodiscard]] std::vector<CUIStep> OrderUISteps(std::vector<CUIStep> steps);

// A click's target: the point (x, y) in the skin's coordinates when the argument is "X,Y" of two
// whole numbers; none when it names a model id instead.
struct CSkinPoint
{
    int x = 0;
    int y = 0;
};
[[nodiscard]] std::optional<CSkinPoint> ParseSkinPoint(const std::string& argument);

// A key a step presses: "NAME" or "Control+NAME", "Shift+NAME", "Control+Shift+NAME", where
// NAME is Return, Tab, Escape, Back, Delete, Space, Home, End, Left, Right, Up or Down, or a
// letter A to Z or digit 0 to 9 as on the US layout. None for anything else.
struct CKeyPress
{
    unsigned virtualKey = 0;
    bool withControl = false;
    bool withShift = false;
};
[[nodiscard]] std::optional<CKeyPress> ParseKeyPress(const std::string& text);

} // namespace Corvex::MixerPeer
