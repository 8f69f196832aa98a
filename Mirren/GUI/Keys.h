// The framework's key codes, the key code of a key message, and the state of the modifier keys
// and mouse buttons.
#pragma once

#include <cstdint>

namespace Mirren::GUI
{

namespace Keys
{

// The key code of a key event: 0 for a character, a named key, or kOther.
enum EVirtualKey : int
{
    kCharacter = 0,
    kReturn = 1,
    kSpace = 2,
    kTab = 3,
    kEscape = 4,
    kShift = 5,
    kAlt = 6,
    kWindows = 7,
    kControl = 8,
    kUp = 9,
    kDown = 10,
    kLeft = 11,
    kRight = 12,
    kPageUp = 13,
    kPageDown = 14,
    kInsert = 15,
    kDelete = 16,
    kBackspace = 17,
    kF1 = 18,
    kF20 = 37,
    kOther = 38,
};

} // namespace Keys

// The modifier keys as the input-state queries name them; other kinds have no key.
enum class EModifierKind : int
{
    kAlt = 0,
    kShift = 1,
    kControl = 3,
};

// The mouse buttons; primary and secondary follow the system's swapped-buttons setting.
enum class EMouseButtonKind : int
{
    kPrimary = 0,
    kSecondary = 1,
    kMiddle = 2,
    kExtra1 = 3,
    kExtra2 = 4,
};

// A character message gives kCharacter whatever its character; a key-down or key-up message the
// code of its virtual key; other messages kOther.
[[nodiscard]] Keys::EVirtualKey GetKeyCode(std::uint32_t messageId, unsigned virtualKey);
// The code of a virtual key.
[[nodiscard]] Keys::EVirtualKey GetKeyCodeOfVirtualKey(unsigned virtualKey);
// The first UTF-16 unit that a key-down message (the virtual key in wParam, the scan code in bits
// 16 to 23 of lParam) types with the calling thread's keyboard state; false when it types none.
[[nodiscard]] bool GetTypedUnit(std::uint64_t wParam, std::int64_t lParam, char16_t& unit);
// Whether the modifier is down as of the input the calling thread retrieved; false for a kind
// without a key.
[[nodiscard]] bool IsModifierDown(int kind);
// Whether the button is down now; false for an unknown kind.
[[nodiscard]] bool IsMouseButtonDown(int kind);
// The virtual key a mouse button kind reads: the primary button is the right one when the
// buttons are swapped. 0 for an unknown kind.
[[nodiscard]] unsigned GetMouseButtonKey(int kind);

} // namespace Mirren::GUI
