// Input injected into the headless desktop as tests drive it: the pointer, the mouse buttons and
// wheel, keys and typed text. Each piece joins the GUI thread's queue as input and is routed to a
// window when it is retrieved; GetAsyncKeyState and GetCursorPos follow it at once.
#pragma once

#include "Platform/Types.h"

namespace Platform::Headless
{

enum class EMouseButton
{
    Left,
    Right,
    Middle,
    Extra1,
    Extra2,
};

// Moves the pointer to the screen point (physical pixels).
void MouseMove(int x, int y);
// Presses or releases a physical button where the pointer is; with Sm::SwapButton set the left
// and right buttons are exchanged in the messages and in GetKeyState.
void MouseButton(EMouseButton button, bool isDown);
// Turns the wheel by delta 120ths of a notch (positive: away from the user).
void Wheel(int delta);
// Presses or releases a key (a Vk code; Shift, Control and Menu stand for their left side
// unless the scan code says otherwise) with its scan code.
void Key(unsigned virtualKey, unsigned scanCode, bool isDown);
// Types UTF-8 text: characters of the US layout as their keys (Shift pressed and released around
// them as needed), which TranslateMessage turns into Msg::Char; any other character as Msg::Char
// alone, as two UTF-16 units beyond the basic plane. Invalid UTF-8 types U+FFFD.
void TypeText(const char* text);

} // namespace Platform::Headless
