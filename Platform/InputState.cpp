// The input state and its bookkeeping: the key tables, the windows that hold the focus,
// activation, capture and tracking, and what is forgotten when a window goes.
#include "Platform/InputState.h"

#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"
#include "Platform/WindowTree.h"

namespace Platform
{

namespace
{

// The side key an injected generic key stands for (the right Shift by its scan code).
unsigned GetSideKey(unsigned virtualKey, unsigned scanCode)
{
    constexpr unsigned kRightShiftScanCode = 0x36;
    switch (virtualKey)
    {
    case Vk::Shift:
        // Just the low byte is compared, so 0x136 counts as the right Shift as 0x36 does; other
        // scan codes, 0 included, give the left one.
        return (scanCode & 0xFF) == kRightShiftScanCode ? Vk::RShift : Vk::LShift;
    case Vk::Control:
        return Vk::LControl;
    case Vk::Menu:
        return Vk::LMenu;
    default:
        return virtualKey;
    }
}

} // namespace

// The generic key a side key stands for (Shift for the left and right Shift keys, ...).
unsigned GetGenericKey(unsigned virtualKey)
{
    // A key without sides comes back unchanged, and so does a generic key; ApplyKey takes that
    // equality to mean there is no separate generic byte to update.
    switch (virtualKey)
    {
    case Vk::LShift:
    case Vk::RShift:
        return Vk::Shift;
    case Vk::LControl:
    case Vk::RControl:
        return Vk::Control;
    case Vk::LMenu:
    case Vk::RMenu:
        return Vk::Menu;
    default:
        return virtualKey;
    }
}

WParam GetMouseKeyFlag(unsigned virtualKey)
{
    switch (virtualKey)
    {
    case Vk::LButton:
        return Mk::LButton;
    case Vk::RButton:
        return Mk::RButton;
    case Vk::MButton:
        return Mk::MButton;
    case Vk::XButton1:
        return Mk::XButton1;
    case Vk::XButton2:
        return Mk::XButton2;
    default:
        return 0;
    }
}

void ApplyKey(std::array<std::uint8_t, 256>& table, unsigned virtualKey, unsigned scanCode,
    bool isDown)
{
    // The mask keeps the index inside the table's 256 entries whatever code is passed in.
    const unsigned side = GetSideKey(virtualKey, scanCode) & 0xFF;
    const unsigned generic = GetGenericKey(side);
    // The toggle bit flips on a press and survives a release: starting from 0x00, press, release,
    // press, release give 0x81, 0x01, 0x80, 0x00.
    if (isDown)
        table[side] = static_cast<std::uint8_t>((table[side] | kKeyDownBit) ^ kKeyToggledBit);
    else
        table[side] = static_cast<std::uint8_t>(table[side] & ~kKeyDownBit);
    if (generic == side)
        return;
    // The right key's code is the left one's plus 1 (0xA0 and 0xA1 for Shift), so the left code is
    // enough to find the pair.
    const unsigned left = generic == Vk::Shift ? Vk::LShift
        : generic == Vk::Control              ? Vk::LControl
                                              : Vk::LMenu;
    // Must come after the side key's byte is written. With both Shift keys down, releasing the
    // left one still leaves 0x80 in the right one's byte, so generic Shift stays down.
    const bool isEitherDown = ((table[left] | table[left + 1]) & kKeyDownBit) != 0;
    if (isDown)
        table[generic] ^= kKeyToggledBit;
    table[generic] = static_cast<std::uint8_t>(isEitherDown ? (table[generic] | kKeyDownBit)
                                                            : (table[generic] & ~kKeyDownBit));
}

// Hands out the state without locking it; callers take its mutex before they touch the fields.
CInputState& GetInputState()
{
    // Never destroyed: windows of threads that outlive static destruction may still ask.
    static CInputState* const state = new CInputState();
    return *state;
}

// A null window lies below nothing, even when ancestor is null too.
bool IsSelfOrChildOf(WindowHandle window, WindowHandle ancestor)
{
    return window != kNoWindow && (window == ancestor || IsChild(ancestor, window));
}

WParam GetMouseKeyFlags(const CInputState& state)
{
    WParam flags = 0;
    for (const unsigned key : {Vk::LButton, Vk::RButton, Vk::MButton, Vk::XButton1, Vk::XButton2})
        if ((state.keys[key] & kKeyDownBit) != 0)
            flags |= GetMouseKeyFlag(key);
    // The generic byte covers both sides, since ApplyKey keeps it down while either side is.
    if ((state.keys[Vk::Shift] & kKeyDownBit) != 0)
        flags |= Mk::Shift;
    if ((state.keys[Vk::Control] & kKeyDownBit) != 0)
        flags |= Mk::Control;
    return flags;
}

// Takes the state's lock itself, and std::mutex is not recursive, so the caller must not hold it.
// Handles are compared exactly: a child window needs its own call.
void ForgetWindowInput(WindowHandle window)
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    for (WindowHandle* const held : {&state.focus, &state.active, &state.capture,
             &state.pendingFocus, &state.pointerWindow, &state.lastPressWindow})
        if (*held == window)
            *held = kNoWindow;
    if (state.tracked == window)
    {
        // The flags go together with the window, so neither stays set without a tracked window.
        state.tracked = kNoWindow;
        state.isTrackingHover = false;
        state.isTrackingLeave = false;
    }
}

void ResetInputState()
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    state.async.fill(0);
    state.keys.fill(0);
    state.focus = state.active = state.capture = state.pendingFocus = kNoWindow;
    state.pointerWindow = state.tracked = state.lastPressWindow = kNoWindow;
    state.isTrackingLeave = state.isTrackingHover = false;
    state.wasLastPressDouble = false;
    state.lastPressButton = 0;
}

} // namespace Platform
