// Decoding the native messages: packed client coordinates converted from device to logical
// units, the button bits of the mouse messages, whole wheel notches, the key code, character and
// UTF-8 text of key messages, and the live modifier state.
#include "Mirren/GUI/Win32Events.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/System/UTF8.h"

#include "Platform/Messages.h"
#include "Platform/Mouse.h"

namespace Mirren::GUI
{

namespace Win32EventsDecoding
{

constexpr int kWheelDelta = 120;

// Signed low and high 16 bits of the low 32 bits.
int SignedLow(std::uint64_t value)
{
    // The narrowing to 16 bits restores the sign: 0xFFF6 gives -10, not 65526. Client coordinates
    // need this, since a captured mouse can lie left of or above the window.
    return static_cast<std::int16_t>(value & 0xFFFF);
}

int SignedHigh(std::uint64_t value)
{
    return static_cast<std::int16_t>((value >> 16) & 0xFFFF);
}

// The window's handle goes along because the conversion to logical units is made for that window.
Core::C2DPoint PackedPointToLogical(const INativeEvent& native)
{
    // Made unsigned first, so that the shift in SignedHigh works on plain bits even when the
    // lParam is negative.
    const auto packed = static_cast<std::uint64_t>(native.GetLParam());
    return PhysicalToLogical(native.GetWindowHandle(),
                             Core::C2DPoint{SignedLow(packed), SignedHigh(packed)});
}

// The event's modifiers are numbered as the input-state query's kinds; kCmd has no kind there,
// so it is never down.
static_assert(static_cast<int>(ModifierKey::kAlt) == static_cast<int>(EModifierKind::kAlt) &&
              static_cast<int>(ModifierKey::kShift) == static_cast<int>(EModifierKind::kShift) &&
              static_cast<int>(ModifierKey::kCtrl) == static_cast<int>(EModifierKind::kControl));
// The cast relies on the assertions above. No message is consulted, so the same event may answer
// differently when asked again later.
bool IsModifierKeyDown(ModifierKey key)
{
    return IsModifierDown(static_cast<int>(key));
}

} // namespace Win32EventsDecoding

CWin32NativeEvent::CWin32NativeEvent(Platform::WindowHandle window, std::uint32_t message,
                                     Platform::WParam wParam, Platform::LParam lParam)
    : message(message), wParam(wParam), lParam(lParam), window(window)
{
}

// Reads through the interface only, so any native event can be copied, and the copy does not
// depend on the source's lifetime.
CWin32NativeEvent::CWin32NativeEvent(const INativeEvent& other)
    : message(other.GetMessageId()), wParam(other.GetWParam()), lParam(other.GetLParam()),
      window(other.GetWindowHandle())
{
}

// The accessor is const, but its caller may set the message's result through the pointer, hence
// the cast.
INativeEvent* CWin32NativeEvent::GetNativeEvent() const
{
    return const_cast<CWin32NativeEvent*>(this);
}

INativeEvent* Private::CDummyEvent::GetNativeEvent() const
{
    return const_cast<CDummyEvent*>(this);
}

Core::C2DPoint CWin32MouseEvent::GetPosition() const
{
    return Win32EventsDecoding::PackedPointToLogical(native);
}

bool CWin32MouseEvent::IsModifierDown(ModifierKey key) const
{
    return Win32EventsDecoding::IsModifierKeyDown(key);
}

// The answer comes from the message's own wParam, not from the live state that the modifiers use.
bool CWin32MouseEvent::IsButtonDown(MouseButton button) const
{
    const Platform::WParam state = native.GetWParam();
    switch (button)
    {
    case MouseButton::kLeftButton:
        return (state & Platform::Mk::LButton) != 0;
    case MouseButton::kRightButton:
        return (state & Platform::Mk::RButton) != 0;
    case MouseButton::kMiddleButton:
        return (state & Platform::Mk::MButton) != 0;
    // The two extra buttons are not told apart: either one counts.
    case MouseButton::kExtraButton:
        return (state & (Platform::Mk::XButton1 | Platform::Mk::XButton2)) != 0;
    default:
        return false;
    }
}

bool CWin32MouseEvent::IsAnyButtonDown() const
{
    // The mask is 0x01, 0x02, 0x10, 0x20 and 0x40, the five button bits. It leaves out 0x04 and
    // 0x08, Shift and Control, so a wParam of 0x0C gives false.
    return (native.GetWParam() & 0x73) != 0;
}

// The signed high word of the wParam holds the rotation: 240 gives 2, -120 gives -1 and 90 gives
// 0. The remainder is not carried over to the next event.
std::int32_t CWin32MouseWheelEvent::GetWheelSteps() const
{
    // Integer division truncates toward zero: a partial notch either way gives 0.
    return Win32EventsDecoding::SignedHigh(native.GetWParam()) / Win32EventsDecoding::kWheelDelta;
}

bool CWin32MouseWheelEvent::IsModifierDown(ModifierKey key) const
{
    return Win32EventsDecoding::IsModifierKeyDown(key);
}

Keys::EVirtualKey CWin32KeyEvent::GetKey() const
{
    // A character message carries a character in its wParam, not a key code: 'a' is 0x61, which as
    // a virtual key would be a numeric keypad digit.
    if (native.GetMessageId() == Platform::Msg::Char)
        return Keys::kCharacter;
    return GetKeyCodeOfVirtualKey(static_cast<unsigned>(native.GetWParam()));
}

// Only the low byte of the code unit survives, so U+20AC gives 0xAC; GetText has the whole
// character. The 0xFF for other messages is also what U+00FF gives.
char CWin32KeyEvent::GetCharacter() const
{
    if (native.GetMessageId() != Platform::Msg::Char)
        return static_cast<char>(0xFF);
    return static_cast<char>(native.GetWParam() & 0xFF);
}

// The text lives in this event's own buffer: it is valid as long as the event and rewritten by
// each call on a character message.
const char* CWin32KeyEvent::GetText() const
{
    if (native.GetMessageId() != Platform::Msg::Char)
        return nullptr;
    // One code unit gives at most three bytes; an unpaired surrogate gives U+FFFD.
    const auto unit = static_cast<char16_t>(native.GetWParam() & 0xFFFF);
    // The size passed leaves one byte for the terminator: U+20AC becomes three bytes and the zero
    // goes to text[3].
    const int length = System::UTF16ToUTF8(&unit, 1, text, sizeof text - 1);
    text[length] = 0;
    return text;
}

bool CWin32KeyEvent::IsModifierDown(ModifierKey key) const
{
    return Win32EventsDecoding::IsModifierKeyDown(key);
}

std::uint16_t CWin32KeyEvent::GetRepeatCount() const
{
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(native.GetLParam()) & 0xFFFF);
}

// The lParam packs the key above the modifiers: 0x00410002 gives key 0x41 here and 2 from
// GetModifiers. The key stays a raw virtual-key code, unlike that of CWin32KeyEvent.
std::uint32_t CWin32HotKeyEvent::GetKey() const
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(native.GetLParam()) >> 16) &
                                      0xFFFF);
}

std::uint16_t CWin32HotKeyEvent::GetModifiers() const
{
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(native.GetLParam()) & 0xFFFF);
}

bool CWin32EnableEvent::IsEnabled() const
{
    // Exactly 1 counts as enabled; any other value gives false.
    return native.GetWParam() == 1;
}

// Reads the record at the time of the call, so ask while the creation message is being handled.
// The values are passed on as they stand, without the conversion to logical units that position
// and size get.
Core::C2DRectangle CWin32OpenEvent::GetRectangle() const
{
    const auto* record = reinterpret_cast<const Platform::CCreateRecord*>(native.GetLParam());
    if (record == nullptr)
        return {};
    return {record->x, record->y, record->width, record->height};
}

Core::C2DPoint CWin32PositionEvent::GetPosition() const
{
    return Win32EventsDecoding::PackedPointToLogical(native);
}

// Width is in the low word and height in the high word: 0x02580320 is 800 by 600 before the
// conversion.
Core::C2DSize CWin32SizeEvent::GetSize() const
{
    const auto packed = static_cast<std::uint64_t>(native.GetLParam());
    return PhysicalToLogical(native.GetWindowHandle(),
                             Core::C2DSize{Win32EventsDecoding::SignedLow(packed),
                                           Win32EventsDecoding::SignedHigh(packed)});
}

} // namespace Mirren::GUI
