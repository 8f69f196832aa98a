// The system message box: a caption, a text, an icon and a set of buttons, answered with the id
// of the button pressed; shown by the process's dialog provider. MessageBeep is handed to the
// provider too (nothing need sound).
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Platform
{

// MessageBox flags: the button set (bits 0-3), the icon (bits 4-7), the default button (bits
// 8-11) and the modality and placement bits.
namespace Mb
{
inline constexpr std::uint32_t Ok = 0x0;
inline constexpr std::uint32_t OkCancel = 0x1;
inline constexpr std::uint32_t AbortRetryIgnore = 0x2;
inline constexpr std::uint32_t YesNoCancel = 0x3;
inline constexpr std::uint32_t YesNo = 0x4;
inline constexpr std::uint32_t RetryCancel = 0x5;
inline constexpr std::uint32_t CancelTryContinue = 0x6;
inline constexpr std::uint32_t TypeMask = 0xF;
inline constexpr std::uint32_t IconHand = 0x10;
inline constexpr std::uint32_t IconQuestion = 0x20;
inline constexpr std::uint32_t IconExclamation = 0x30;
inline constexpr std::uint32_t IconAsterisk = 0x40;
inline constexpr std::uint32_t IconError = IconHand;
inline constexpr std::uint32_t IconWarning = IconExclamation;
inline constexpr std::uint32_t IconInformation = IconAsterisk;
inline constexpr std::uint32_t IconMask = 0xF0;
inline constexpr std::uint32_t DefButton1 = 0x000;
inline constexpr std::uint32_t DefButton2 = 0x100;
inline constexpr std::uint32_t DefButton3 = 0x200;
inline constexpr std::uint32_t DefButton4 = 0x300;
inline constexpr std::uint32_t DefMask = 0xF00;
inline constexpr std::uint32_t SystemModal = 0x1000;
inline constexpr std::uint32_t TaskModal = 0x2000;
inline constexpr std::uint32_t Help = 0x4000;
inline constexpr std::uint32_t SetForeground = 0x10000;
inline constexpr std::uint32_t TopMost = 0x40000;
// MessageBeep's simple beep.
inline constexpr std::uint32_t SimpleBeep = 0xFFFFFFFF;
} // namespace Mb

// The button ids of the flags' set, left to right (DialogId values); the OK button alone for a
// set above Mb::CancelTryContinue.
[[nodiscard]] std::vector<int> GetMessageBoxButtons(std::uint32_t flags);
// The id of the flags' default button: the first when the number is past the last button.
[[nodiscard]] int GetMessageBoxDefault(std::uint32_t flags);

// Shows the box (texts UTF-8; a null caption is "Error", a null text empty) and answers the id
// of the button pressed. Closing a box (DialogId::Cancel) whose set has no Cancel button
// answers DialogId::Ok for the OK box; an answer that is not a button of the box, or no one to
// show it, answers 0.
int MessageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t flags);
// Shows the same box without waiting for its answer, so that no message loop runs inside the
// caller: the box closes itself when answered, and goes with its owner. Answers the box's window
// (destroying it takes the box away unanswered), or none when the box was answered as it was
// shown (the headless desktop's script answers it there) or no one could show it. answered (may
// be empty) is told the answer, as MessageBox would return it, once the box is answered.
WindowHandle OpenMessageBox(WindowHandle owner, const char* text, const char* caption,
                            std::uint32_t flags, std::function<void(int)> answered = {});
// Hands the sound type (an Mb icon value, 0 or Mb::SimpleBeep) to the provider; false without
// one.
bool MessageBeep(std::uint32_t type);

} // namespace Platform
