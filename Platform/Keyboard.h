// The keyboard: virtual-key codes, the state of keys and mouse buttons, the US layout's
// characters (ToUnicode, VkKeyScan, scan codes) and the translation of key messages into
// character messages.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
namespace Vk
{
inline constexpr unsigned LButton = 0x01;
inline constexpr unsigned RButton = 0x02;
inline constexpr unsigned MButton = 0x04;
inline constexpr unsigned XButton1 = 0x05;
inline constexpr unsigned XButton2 = 0x06;
inline constexpr unsigned Back = 0x08;
inline constexpr unsigned Tab = 0x09;
inline constexpr unsigned Return = 0x0D;
inline constexpr unsigned Shift = 0x10;
inline constexpr unsigned Control = 0x11;
inline constexpr unsigned Menu = 0x12;
inline constexpr unsigned Pause = 0x13;
inline constexpr unsigned Capital = 0x14;
inline constexpr unsigned Escape = 0x1B;
inline constexpr unsigned Space = 0x20;
inline constexpr unsigned Prior = 0x21;
inline constexpr unsigned Next = 0x22;
inline constexpr unsigned End = 0x23;
inline constexpr unsigned Home = 0x24;
inline constexpr unsigned Left = 0x25;
inline constexpr unsigned Up = 0x26;
inline constexpr unsigned Right = 0x27;
inline constexpr unsigned Down = 0x28;
inline constexpr unsigned Insert = 0x2D;
inline constexpr unsigned Delete = 0x2E;
inline constexpr unsigned LWin = 0x5B;
inline constexpr unsigned RWin = 0x5C;
inline constexpr unsigned Numpad0 = 0x60;
inline constexpr unsigned Multiply = 0x6A;
inline constexpr unsigned Add = 0x6B;
inline constexpr unsigned Subtract = 0x6D;
inline constexpr unsigned Decimal = 0x6E;
inline constexpr unsigned Divide = 0x6F;
inline constexpr unsigned F1 = 0x70;
inline constexpr unsigned F10 = 0x79;
inline constexpr unsigned F20 = 0x83;
inline constexpr unsigned LShift = 0xA0;
inline constexpr unsigned RShift = 0xA1;
inline constexpr unsigned LControl = 0xA2;
inline constexpr unsigned RControl = 0xA3;
inline constexpr unsigned LMenu = 0xA4;
inline constexpr unsigned RMenu = 0xA5;
inline constexpr unsigned Oem1 = 0xBA;       // ;:
inline constexpr unsigned OemPlus = 0xBB;    // =+
inline constexpr unsigned OemComma = 0xBC;   // ,<
inline constexpr unsigned OemMinus = 0xBD;   // -_
inline constexpr unsigned OemPeriod = 0xBE;  // .>
inline constexpr unsigned Oem2 = 0xBF;       // /?
inline constexpr unsigned Oem3 = 0xC0;       // `~
inline constexpr unsigned Oem4 = 0xDB;       // [{
inline constexpr unsigned Oem5 = 0xDC;       // \|
inline constexpr unsigned Oem6 = 0xDD;       // ]}
inline constexpr unsigned Oem7 = 0xDE;       // '"
} // namespace Vk

// The bits of the key messages' lParam above the repeat count (bits 0-15) and the scan code
// (bits 16-23).
namespace KeyFlag
{
inline constexpr LParam Extended = LParam{1} << 24;
inline constexpr LParam AltDown = LParam{1} << 29;
inline constexpr LParam WasDown = LParam{1} << 30;
inline constexpr LParam Released = LParam{1} << 31;
} // namespace KeyFlag

// VkKeyScan's modifiers, in the high byte of its answer.
namespace KeyScanModifier
{
inline constexpr int Shift = 1;
inline constexpr int Control = 2;
inline constexpr int Alt = 4;
} // namespace KeyScanModifier

// The state of a key or mouse button as of the input messages the calling thread retrieved so
// far: bit 15 (negative) while down, bit 0 toggled by each press (Caps Lock's lock). The generic
// Shift, Control and Menu keys are down while either side is; the mouse buttons are the logical
// ones (swapped when Sm::SwapButton is set).
[[nodiscard]] std::int16_t GetKeyState(int virtualKey);
// The state now, as input arrived, whatever was retrieved: negative while down. The mouse
// buttons are the physical ones.
[[nodiscard]] std::int16_t GetAsyncKeyState(int virtualKey);
// GetKeyState of every key: 0x80 while down, 0x01 when toggled.
bool GetKeyboardState(std::uint8_t (&state)[256]);

// The characters the key gives on the US layout with that keyboard state (Shift, Caps Lock,
// Control letters and brackets as control characters, nothing with Control and Alt together):
// the number of UTF-16 units written (at most size); 0 when the key gives none, or scanCode has
// bit 15 (a release).
int ToUnicode(unsigned virtualKey, unsigned scanCode, const std::uint8_t* keyState,
    char16_t* buffer, int size, unsigned flags);
// The key and modifiers that type the character on the US layout: the key in the low byte,
// KeyScanModifier bits in the high byte; -1 when no key types it.
[[nodiscard]] std::int16_t VkKeyScan(char16_t character);
// MapVirtualKey's first kind: the US layout's scan code of the key; 0 without one.
[[nodiscard]] unsigned MapVirtualKeyToScanCode(unsigned virtualKey);
// Msg::KeyDown and Msg::SysKeyDown: posts the characters the key gives as Msg::Char (or
// Msg::SysChar) to the same window with the same lParam, read with the calling thread's
// GetKeyboardState. True for the four key messages, whether or not a character came of it.
bool TranslateMessage(const CMessage& message);

} // namespace Platform
