// The built-in controls as tests drive them: finding a control, clicking it and typing into it
// with injected input, and reading its state.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <string>

namespace Platform::Headless
{

// The first child of parent with that id, or of that class name; null when there is none.
[[nodiscard]] WindowHandle FindChildById(WindowHandle parent, std::uintptr_t id);
[[nodiscard]] WindowHandle FindChildByClass(WindowHandle parent, const char* className);

// Moves the pointer to the window's client point (x, y), or to the centre of its client area,
// and presses and releases the left button there. The input waits in the queue: pump it.
void ClickAt(WindowHandle window, int x, int y);
void Click(WindowHandle window);
// Clicks the entry of a combo box's open list (it must be shown: pump after opening it).
void ClickListEntry(WindowHandle comboBox, int index);
// Gives the window the focus and types the text into it.
void TypeInto(WindowHandle window, const char* text);

// What a control shows: its text, its selection (edit boxes; byte positions), its check state
// (buttons), its selected entry and whether its list is open (combo boxes).
struct CControlSnapshot
{
    std::string text;
    std::uint32_t selectionStart = 0;
    std::uint32_t selectionEnd = 0;
    bool isChecked = false;
    int selectedEntry = -1;
    bool isListOpen = false;
};
[[nodiscard]] CControlSnapshot GetControlSnapshot(WindowHandle control);

} // namespace Platform::Headless
