// Key codes by table, and the modifier and button state over the window system's key state.
#include "Mirren/GUI/Keys.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/Metrics.h"

#include <array>

namespace Mirren::GUI
{

namespace
{

// Turns the window system's key numbers into the framework's codes and reads the state of
// modifiers and mouse buttons. GetKeyCode decides by message first and leaves virtual keys to
// GetKeyCodeOfVirtualKey, which falls back on a table of these pairs. The state queries map a kind
// to a virtual key and then test its down bit. Nothing is cached here, so each query asks the
// system afresh.
struct CKeyCode
{
    unsigned virtualKey;
    Keys::EVirtualKey code;
};

// The size has to match the rows: a spare element would be zero-filled and map virtual key 0 to
// kCharacter. Both Windows keys share one code, so the table cannot be read backwards.
constexpr std::array<CKeyCode, 17> kNamedKeys = {{
    {Platform::Vk::Return, Keys::kReturn},
    {Platform::Vk::Space, Keys::kSpace},
    {Platform::Vk::Tab, Keys::kTab},
    {Platform::Vk::Escape, Keys::kEscape},
    {Platform::Vk::Shift, Keys::kShift},
    {Platform::Vk::Menu, Keys::kAlt},
    {Platform::Vk::LWin, Keys::kWindows},
    {Platform::Vk::RWin, Keys::kWindows},
    {Platform::Vk::Control, Keys::kControl},
    {Platform::Vk::Up, Keys::kUp},
    {Platform::Vk::Down, Keys::kDown},
    {Platform::Vk::Left, Keys::kLeft},
    {Platform::Vk::Right, Keys::kRight},
    {Platform::Vk::Prior, Keys::kPageUp},
    {Platform::Vk::Next, Keys::kPageDown},
    {Platform::Vk::Insert, Keys::kInsert},
    {Platform::Vk::Delete, Keys::kDelete},
}};

// The units ToUnicode may give for one key.
constexpr int kTranslationUnits = 4;

// The high bits of GetKeyState: the key is down.
constexpr std::int16_t kDownBits = static_cast<std::int16_t>(0xFF80);

} // namespace

Keys::EVirtualKey GetKeyCodeOfVirtualKey(unsigned virtualKey)
{
    if (virtualKey == Platform::Vk::Back)
        return Keys::kBackspace;
    // Both ranges are contiguous, so the offset carries over: F5 gives 18 + 4 = 22 and F20 gives
    // 18 + 19 = 37, which is kF20.
    if (virtualKey >= Platform::Vk::F1 && virtualKey <= Platform::Vk::F20)
        return static_cast<Keys::EVirtualKey>(Keys::kF1 + (virtualKey - Platform::Vk::F1));
    for (const CKeyCode& key : kNamedKeys)
        if (key.virtualKey == virtualKey)
            return key.code;
    return Keys::kOther;
}

Keys::EVirtualKey GetKeyCode(std::uint32_t messageId, unsigned virtualKey)
{
    // In a character message the number is a character, not a virtual key, so it must not reach
    // the table.
    if (messageId == Platform::Msg::Char)
        return Keys::kCharacter;
    if (messageId == Platform::Msg::KeyDown || messageId == Platform::Msg::KeyUp)
        return GetKeyCodeOfVirtualKey(virtualKey);
    return Keys::kOther;
}

bool GetTypedUnit(std::uint64_t wParam, std::int64_t lParam, char16_t& unit)
{
    std::uint8_t keyState[256] = {};
    Platform::GetKeyboardState(keyState);
    char16_t units[kTranslationUnits] = {};
    // Bits 16 to 23 hold the scan code: an lParam of 0x001E0001 gives 0x1E.
    const unsigned scanCode = (static_cast<std::uint32_t>(lParam) >> 16) & 0xFFu;
    // Zero means no translation and a negative result a dead key; both leave unit untouched.
    if (Platform::ToUnicode(static_cast<unsigned>(wParam), scanCode, keyState, units,
            kTranslationUnits, 0) < 1)
        return false;
    unit = units[0];
    return true;
}

bool IsModifierDown(int kind)
{
    unsigned key = 0;
    switch (static_cast<EModifierKind>(kind))
    {
    case EModifierKind::kAlt:
        key = Platform::Vk::Menu;
        break;
    case EModifierKind::kShift:
        key = Platform::Vk::Shift;
        break;
    case EModifierKind::kControl:
        key = Platform::Vk::Control;
        break;
    default:
        return false;
    }
    // The mask leaves out the lowest bit, the toggle state: 0x0001 reads as up, 0xFF81 as down.
    return (Platform::GetKeyState(static_cast<int>(key)) & kDownBits) != 0;
}

unsigned GetMouseButtonKey(int kind)
{
    // The asynchronous key state reports physical buttons, so the swap has to be applied here.
    const bool isSwapped = GetSystemMetric(Platform::Sm::SwapButton) != 0;
    switch (static_cast<EMouseButtonKind>(kind))
    {
    case EMouseButtonKind::kPrimary:
        return isSwapped ? Platform::Vk::RButton : Platform::Vk::LButton;
    case EMouseButtonKind::kSecondary:
        return isSwapped ? Platform::Vk::LButton : Platform::Vk::RButton;
    case EMouseButtonKind::kMiddle:
        return Platform::Vk::MButton;
    case EMouseButtonKind::kExtra1:
        return Platform::Vk::XButton1;
    case EMouseButtonKind::kExtra2:
        return Platform::Vk::XButton2;
    }
    return 0;
}

bool IsMouseButtonDown(int kind)
{
    const unsigned key = GetMouseButtonKey(kind);
    // The down bit is the sign bit of the result, hence the test for a negative value.
    return key != 0 && Platform::GetAsyncKeyState(static_cast<int>(key)) < 0;
}

} // namespace Mirren::GUI
