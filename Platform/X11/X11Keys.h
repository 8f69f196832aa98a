// The server's keys as the window system's: keysyms to virtual keys and scan codes, and the
// character a keysym stands for.
#pragma once

#include <cstdint>

namespace Platform::X11
{

struct CKeyMapping
{
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
};

// The virtual key of a keysym (its unshifted one, as XLookupKeysym gives it for index 0):
// letters, digits, function keys to F24, arrows, Home, End, pages, Insert, Delete, Return, Tab,
// Escape, Backspace, Space, Shift, Control, Alt, Super and the keypad. Virtual key 0 for others.
[[nodiscard]] CKeyMapping MapKeysym(unsigned long keysym);
// The character of a keysym (Latin-1 and the Unicode keysyms); 0 for a keysym without one.
[[nodiscard]] char32_t KeysymToCodePoint(unsigned long keysym);

} // namespace Platform::X11
