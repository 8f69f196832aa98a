// The warning box, and the choice box that asks the user to pick one of up to four captioned
// buttons through the GUI core's message box.
#pragma once

#include "Mirren/Core/CharString.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::GUI
{

// The system message box with the warning icon, texts in UTF-8; its answer (the button's id), 0
// when it cannot be shown. On the owner's thread.
int ShowWarningBox(Platform::WindowHandle owner, const char* message, const char* caption);

// What the message box takes beyond owner, texts and flags.
struct CMessageBoxParameters
{
    // The custom captions joined by "\n", zero-terminated.
    static constexpr int kCustomButtonsBytes = 260;
    char customButtons[kCustomButtonsBytes] = {};
    // Used only when positive.
    int defaultButton = 0;
    // Seconds after which the box closes by itself, answering no button; used only when positive.
    int closeAfterSeconds = 0;
};

// The flag that asks the message box for the custom buttons of its parameters.
inline constexpr std::uint32_t kCustomButtonsFlag = 0x20000000;

// The message box that shows a choice box.
class IMessageBoxShower
{
public:
    // Returns the id of the button pressed: 1 or 23 for the first custom button, 24 to 26 for
    // the next ones, anything else for none.
    virtual int Show(Platform::WindowHandle owner, const char* text, const char* caption,
        std::uint32_t flags, const CMessageBoxParameters& parameters) = 0;
    virtual ~IMessageBoxShower() {}
};

// The icons of a choice box.
enum class EChoiceIcon : int
{
    kNone = 0,
    kInformation = 1,
    kError = 2,
    kWarning = 3,
};

struct CChoiceBoxRequest
{
    static constexpr int kMaxButtons = 4;
    Platform::WindowHandle owner{};
    // Null reads as "".
    const char* message = nullptr;
    const char* title = nullptr;
    const char* buttons[kMaxButtons] = {};
    // More than kMaxButtons count as kMaxButtons.
    int buttonCount = 0;
    int defaultButton = 0;
    int icon = 0;
    // Seconds after which the box closes by itself, answered -1; used only when positive.
    int closeAfterSeconds = 0;
};

// The first captions (up to four; a null caption reads as ""), each newline a space, joined by
// "\n" and cut to 259 bytes at a character boundary.
[[nodiscard]] Core::CCharString JoinChoiceCaptions(const CChoiceBoxRequest& request);
// The message-box flags of an icon value; 0 for an unknown one.
[[nodiscard]] std::uint32_t GetChoiceIconFlags(int icon);
// The index of the chosen button from the message box's answer: 1 and 23 give 0, 24 to 26 give 1
// to 3, anything else -1.
[[nodiscard]] int MapChoiceBoxResult(int result);
// Shows the request through the message box; the index of the chosen button, or -1 when the box
// was closed without one or by its close timer.
int ShowChoiceBox(const CChoiceBoxRequest& request, IMessageBoxShower& shower);

} // namespace Mirren::GUI
