// The keysym table of the X11 backend.
#include "Platform/X11/X11Keys.h"

#include "Platform/Keyboard.h"

#include <X11/keysym.h>

#include <iterator>

namespace Platform::X11
{

namespace X11KeysTable
{

// Turns X keysyms into virtual keys with scan codes, and into characters, keeping no state between
// calls. MapKeysym computes the keys that lie in unbroken runs and searches the table only for the
// rest, then fills in a scan code that is still zero from the virtual key. KeysymToCodePoint uses
// neither the table nor the virtual keys.
struct CEntry
{
    unsigned long keysym;
    unsigned virtualKey;
    // Zero: the US layout's scan code of the virtual key.
    unsigned scanCode;
};

// Keys beyond the ranges handled in MapKeysym. Right-hand modifiers keep their own scan codes.
constexpr CEntry kEntries[] = {
    {XK_BackSpace, Vk::Back, 0},
    {XK_Tab, Vk::Tab, 0},
    {XK_ISO_Left_Tab, Vk::Tab, 0},
    {XK_Return, Vk::Return, 0},
    {XK_Escape, Vk::Escape, 0},
    {XK_space, Vk::Space, 0},
    {XK_Pause, Vk::Pause, 0},
    {XK_Caps_Lock, Vk::Capital, 0},
    {XK_Prior, Vk::Prior, 0},
    {XK_Next, Vk::Next, 0},
    {XK_End, Vk::End, 0},
    {XK_Home, Vk::Home, 0},
    {XK_Left, Vk::Left, 0},
    {XK_Up, Vk::Up, 0},
    {XK_Right, Vk::Right, 0},
    {XK_Down, Vk::Down, 0},
    {XK_Insert, Vk::Insert, 0},
    {XK_Delete, Vk::Delete, 0},
    {XK_Shift_L, Vk::Shift, 0x2A},
    {XK_Shift_R, Vk::Shift, 0x36},
    {XK_Control_L, Vk::Control, 0x1D},
    {XK_Control_R, Vk::Control, 0x11D},
    {XK_Alt_L, Vk::Menu, 0x38},
    {XK_Alt_R, Vk::Menu, 0x138},
    {XK_ISO_Level3_Shift, Vk::Menu, 0x138},
    {XK_Super_L, Vk::LWin, 0x15B},
    {XK_Super_R, Vk::RWin, 0x15C},
    {XK_KP_Multiply, Vk::Multiply, 0},
    {XK_KP_Add, Vk::Add, 0},
    {XK_KP_Subtract, Vk::Subtract, 0},
    {XK_KP_Decimal, Vk::Decimal, 0},
    {XK_KP_Divide, Vk::Divide, 0x135},
    {XK_KP_Enter, Vk::Return, 0x11C},
    {XK_KP_Home, Vk::Home, 0x47},
    {XK_KP_End, Vk::End, 0x4F},
    {XK_KP_Left, Vk::Left, 0x4B},
    {XK_KP_Right, Vk::Right, 0x4D},
    {XK_KP_Up, Vk::Up, 0x48},
    {XK_KP_Down, Vk::Down, 0x50},
    {XK_KP_Prior, Vk::Prior, 0x49},
    {XK_KP_Next, Vk::Next, 0x51},
    {XK_KP_Insert, Vk::Insert, 0x52},
    {XK_KP_Delete, Vk::Delete, 0x53},
};

} // namespace X11KeysTable

// Each run is mapped by its offset from the first keysym, so both XK_c and XK_C give 'A' + 2 =
// 'C', and XK_KP_3 gives Vk::Numpad0 + 3. This relies on the virtual keys of a run being
// consecutive too.
CKeyMapping MapKeysym(unsigned long keysym)
{
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    if (keysym >= XK_a && keysym <= XK_z)
        virtualKey = 'A' + static_cast<unsigned>(keysym - XK_a);
    else if (keysym >= XK_A && keysym <= XK_Z)
        virtualKey = 'A' + static_cast<unsigned>(keysym - XK_A);
    else if (keysym >= XK_0 && keysym <= XK_9)
        virtualKey = '0' + static_cast<unsigned>(keysym - XK_0);
    else if (keysym >= XK_F1 && keysym <= XK_F24)
        virtualKey = Vk::F1 + static_cast<unsigned>(keysym - XK_F1);
    else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        virtualKey = Vk::Numpad0 + static_cast<unsigned>(keysym - XK_KP_0);
    else
        for (const X11KeysTable::CEntry& entry : X11KeysTable::kEntries)
            if (entry.keysym == keysym)
            {
                virtualKey = entry.virtualKey;
                scanCode = entry.scanCode;
                break;
            }
    // A scan code given by the table stays: XK_KP_Home keeps 0x47, which tells it from XK_Home
    // though both are Vk::Home. An unknown keysym skips the lookup and returns two zeros.
    if (virtualKey != 0 && scanCode == 0)
        scanCode = MapVirtualKeyToScanCode(virtualKey);
    return {virtualKey, scanCode};
}

char32_t KeysymToCodePoint(unsigned long keysym)
{
    // Latin-1 keysyms equal their code points; the gap from 0x7F to 0x9F holds control codes.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<char32_t>(keysym);
    // Unicode keysyms carry the code point under this mark.
    constexpr unsigned long kUnicodeMark = 0x01000000;
    // For example, 0x010020AC passes both tests and gives 0x20AC, the euro sign. The bound is
    // Unicode's last code point.
    if ((keysym & 0xFF000000) == kUnicodeMark && (keysym & 0x00FFFFFF) <= 0x10FFFF)
        return static_cast<char32_t>(keysym & 0x00FFFFFF);
    // Keys such as XK_Return (0xFF0D) end here.
    return 0;
}

} // namespace Platform::X11
