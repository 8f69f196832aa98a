// The framework's own message box: the system box's look with custom button captions, more button
// sets, a "Don't ask me again" check box, a countdown that presses the default button, a delay
// with the buttons disabled, a Report button, custom colours and Ctrl+C copying of the box as text.
#pragma once

#include "Mirren/GUI/MessageBoxes.h"
#include "Platform/MessageBox.h"
#include "Platform/Types.h"

#include <cstdint>

namespace Mirren::GUI
{

// ShowMessageBox's flags beyond the button set (bits 0-3), the icon (bits 4-7: 16 error, 32
// question, 48 warning, 64 information) and the default button (bits 8-11, 256 per button).
namespace XMessageBoxFlags
{
inline constexpr std::uint32_t kButtonSetMask = Platform::Mb::TypeMask;
inline constexpr std::uint32_t kIconMask = Platform::Mb::IconMask;
inline constexpr std::uint32_t kErrorIcon = Platform::Mb::IconError;
inline constexpr std::uint32_t kDefaultButtonMask = Platform::Mb::DefMask;
inline constexpr int kDefaultButtonShift = 8;
inline constexpr std::uint32_t kSystemModal = Platform::Mb::SystemModal;
inline constexpr std::uint32_t kHelp = Platform::Mb::Help;
inline constexpr std::uint32_t kSetForeground = Platform::Mb::SetForeground;
inline constexpr std::uint32_t kTopMost = Platform::Mb::TopMost;
inline constexpr std::uint32_t kDontAskAgain = 0x01000000;
inline constexpr std::uint32_t kDontTellAgain = 0x02000000;
inline constexpr std::uint32_t kDontShowAgain = 0x04000000;
inline constexpr std::uint32_t kYesToAll = 0x08000000;
inline constexpr std::uint32_t kNoToAll = 0x10000000;
// The captions are the defaults (or the caption table); no string resource is asked.
inline constexpr std::uint32_t kNoResourceCaptions = kCustomButtonsFlag;
inline constexpr std::uint32_t kNoBeep = 0x40000000;
} // namespace XMessageBoxFlags

// ShowMessageBox's answers beside the button ids.
namespace XMessageBoxResult
{
// Added when the countdown pressed the default button.
inline constexpr std::uint32_t kTimedOut = 0x80000000;
// The close timer expired, or a box without Cancel (not OK-only) was closed.
inline constexpr int kClosed = -1;
// The ids of the custom buttons, left to right, and of the Help and Report buttons.
inline constexpr int kFirstCustomButton = 23;
inline constexpr int kMaxCustomButtons = 4;
inline constexpr int kHelpButton = 300;
inline constexpr int kReportButton = 301;
} // namespace XMessageBoxResult

// The caption indexes of MessageBoxParams::captionTable.
namespace XMessageBoxCaption
{
inline constexpr int kCount = 19;
}

// Called by the Report button with the box's message and MessageBoxParams::reportUserData.
using ReportCallback = void (*)(const char* message, std::uint32_t userData);

// What a message box takes beside owner, texts and flags. Zero everywhere (colours
// kDefaultColor) is the plain box. Texts are UTF-8.
struct MessageBoxParams
{
    static constexpr std::uint32_t kDefaultColor = 0xFFFFFFFF;
    static constexpr int kTextBytes = 260;
    // Counts of kMaxSeconds or more become kLongSeconds.
    static constexpr int kMaxSeconds = 1000;
    static constexpr int kLongSeconds = 10;
    // The options bits.
    static constexpr std::uint32_t kAlignRight = 1;
    static constexpr std::uint32_t kModernLook = 2;
    static constexpr std::uint32_t kNarrow = 4;

    // The Help button's context; there is no help viewer, so the button does nothing.
    std::uint32_t helpContextId = 0;
    // Seconds until the default button is pressed; 0 none.
    std::int32_t countdownSeconds = 0;
    // Seconds until the box closes answering XMessageBoxResult::kClosed; 0 none.
    std::int32_t closeAfterSeconds = 0;
    // Seconds during which the buttons and the close box are disabled; 0 none.
    std::int32_t disabledSeconds = 0;
    // Screen position of the box; (0, 0) centres it on its owner.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t options = 0;
    // Modules of string and icon resources. Modules carry none here: texts given as ids read as
    // empty, captions keep their defaults, custom icons are not found.
    Platform::ModuleHandle stringsModule = nullptr;
    Platform::ModuleHandle iconModule = nullptr;
    std::uint32_t iconId = 0;
    char iconName[kTextBytes] = {};
    std::uint32_t customCaptionsId = 0;
    // Up to four captions separated by "\n"; they replace the button set (ids 23 to 26).
    char customCaptions[kTextBytes] = {};
    std::uint32_t reportCaptionId = 0;
    char reportCaption[kTextBytes] = {};
    std::uint32_t reportUserData = 0;
    // Adds the Report button when set.
    ReportCallback reportCallback = nullptr;
    // Colours of the message area.
    std::uint32_t textColor = kDefaultColor;
    std::uint32_t backgroundColor = kDefaultColor;
    // With it, the non-empty entries of captionTable replace the captions of their index.
    bool useCaptionTable = false;
    char captionTable[XMessageBoxCaption::kCount][kTextBytes] = {};
};

// Shows the box modal to owner (null: the last active popup of the active window) with its own
// message loop and answers the id of the button pressed, plus the check box's flag bit when it
// is shown and ticked, plus XMessageBoxResult::kTimedOut when the countdown pressed it. Escape
// and the close box answer 2 with a Cancel button, 1 in an OK-only box, -1 otherwise; -1 when
// the box cannot be made. A null caption is "Error"; text and caption values below 65536 are
// string ids, which read as empty. The error icon with the system-modal flag shows the system's
// message box instead. params may be null. GUI thread.
int ShowMessageBox(Platform::WindowHandle owner, const char* text, const char* caption,
    std::uint32_t flags, const MessageBoxParams* params);

// The message box that choice boxes are shown with; the parameters' default button is a
// zero-based button index.
[[nodiscard]] IMessageBoxShower& GetMessageBoxShower();
// A choice box shown with that message box.
int ShowChoiceBox(const CChoiceBoxRequest& request);

} // namespace Mirren::GUI
