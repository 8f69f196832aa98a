// Input injected into the GUI thread's queue.
#include "Platform/Headless/Input.h"

#include "Platform/Backend.h"
#include "Platform/CodePoints.h"
#include "Platform/Cursor.h"
#include "Platform/Headless/HeadlessBackend.h"
#include "Platform/InputState.h"
#include "Platform/Keyboard.h"
#include "Platform/Metrics.h"
#include "Platform/ThreadQueue.h"

#include <string_view>

namespace Platform::Headless
{

namespace
{

// Turns a test's mouse, key and text calls into input events for the GUI thread's queue. Moves,
// buttons and keys first update the pointer or the async key state, then Push stamps the event
// with the clock and queues it, so state queries run ahead of the messages. TypeText prefers real
// key presses through TypeWithKey and falls back to character events. A GUI thread must have been
// set, or the events are dropped.
constexpr unsigned kLeftShiftScanCode = 0x2A;

void Push(CInputEvent event)
{
    // The cast keeps the low 32 bits, so the time wraps after about 49.7 days of clock time.
    event.timeMs = static_cast<std::uint32_t>(GetClockMs());
    if (const std::shared_ptr<CThreadQueue> queue = CHeadlessBackend::Get().GetGuiQueue())
        queue->PushInput(event);
}

// The physical key of a button: its virtual key before any swap.
unsigned GetButtonKey(EMouseButton button)
{
    switch (button)
    {
    case EMouseButton::Left:
        return Vk::LButton;
    case EMouseButton::Right:
        return Vk::RButton;
    case EMouseButton::Middle:
        return Vk::MButton;
    case EMouseButton::Extra1:
        return Vk::XButton1;
    default:
        return Vk::XButton2;
    }
}

void SetAsync(unsigned virtualKey, unsigned scanCode, bool isDown)
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    ApplyKey(state.async, virtualKey, scanCode, isDown);
}

bool IsAsyncDown(unsigned virtualKey)
{
    // The top bit of the 16-bit result means down, which makes the value negative.
    return GetAsyncKeyState(static_cast<int>(virtualKey)) < 0;
}

bool IsCapsLockOn()
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    // The low bit holds the toggle, not whether the key is held.
    return (state.async[Vk::Capital] & 0x01) != 0;
}

void PushCharacter(char16_t unit)
{
    CInputEvent event;
    event.kind = CInputEvent::Kind::Char;
    event.unit = unit;
    Push(event);
}

// Types the character with its key; false when the layout has no key for it without Control or
// Alt.
bool TypeWithKey(char32_t codePoint)
{
    // VkKeyScan takes a single UTF-16 unit; the cast would cut U+1F600 down to 0xF600.
    if (codePoint > 0xFFFF)
        return false;
    const std::int16_t scan = VkKeyScan(static_cast<char16_t>(codePoint));
    // The low byte is the key and the high byte its modifiers: 'A' gives 0x0141, key 0x41 with
    // Shift. -1 means no key at all.
    if (scan == -1 || ((scan >> 8) & ~KeyScanModifier::Shift) != 0)
        return false;
    const unsigned virtualKey = static_cast<unsigned>(scan) & 0xFF;
    bool needsShift = ((scan >> 8) & KeyScanModifier::Shift) != 0;
    // Caps Lock reverses Shift for letters: with it on, 'a' needs Shift and 'A' does not.
    if (virtualKey >= 'A' && virtualKey <= 'Z' && IsCapsLockOn())
        needsShift = !needsShift;
    // A Shift the test already holds is neither pressed again nor released afterwards.
    const bool pressesShift = needsShift && !IsAsyncDown(Vk::Shift);
    if (pressesShift)
        Key(Vk::Shift, kLeftShiftScanCode, true);
    const unsigned scanCode = MapVirtualKeyToScanCode(virtualKey);
    Key(virtualKey, scanCode, true);
    Key(virtualKey, scanCode, false);
    if (pressesShift)
        Key(Vk::Shift, kLeftShiftScanCode, false);
    return true;
}

} // namespace

void MouseMove(int x, int y)
{
    // Stored at once because MouseButton and Wheel read their point from here.
    SetPointerPosition({x, y});
    CInputEvent event;
    event.kind = CInputEvent::Kind::MouseMove;
    event.point = {x, y};
    Push(event);
}

void MouseButton(EMouseButton button, bool isDown)
{
    const unsigned physical = GetButtonKey(button);
    // The async state records the physical button and the event the logical one. With the buttons
    // swapped, Left sets LButton here but queues RButton.
    SetAsync(physical, 0, isDown);
    unsigned logical = physical;
    if (AreButtonsSwapped() && (physical == Vk::LButton || physical == Vk::RButton))
        logical = physical == Vk::LButton ? Vk::RButton : Vk::LButton;
    CInputEvent event;
    event.kind = CInputEvent::Kind::MouseButton;
    event.point = GetPointerPosition();
    event.virtualKey = logical;
    event.isDown = isDown;
    Push(event);
}

void Wheel(int delta)
{
    CInputEvent event;
    event.kind = CInputEvent::Kind::Wheel;
    event.point = GetPointerPosition();
    event.wheelDelta = delta;
    Push(event);
}

void Key(unsigned virtualKey, unsigned scanCode, bool isDown)
{
    SetAsync(virtualKey, scanCode, isDown);
    CInputEvent event;
    event.kind = CInputEvent::Kind::Key;
    event.virtualKey = virtualKey & 0xFF;
    event.scanCode = scanCode;
    event.isDown = isDown;
    Push(event);
}

void TypeText(const char* text)
{
    std::string_view rest = text != nullptr ? text : "";
    while (!rest.empty())
    {
        // Also moves rest past the bytes it read, which is what ends the loop.
        const char32_t codePoint = ReadCodePoint(rest);
        if (TypeWithKey(codePoint))
            continue;
        if (codePoint <= 0xFFFF)
        {
            PushCharacter(static_cast<char16_t>(codePoint));
            continue;
        }
        // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600; its upper bits 0x3D
        // give 0xD83D and its lower ten bits 0x200 give 0xDE00.
        const char32_t offset = codePoint - 0x10000;
        PushCharacter(static_cast<char16_t>(0xD800 + (offset >> 10)));
        PushCharacter(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
}

} // namespace Platform::Headless
