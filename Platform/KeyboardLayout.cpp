// The US keyboard layout: the characters of keys, the keys of characters, scan codes, and the
// translation of key messages into character messages.
#include "Platform/Keyboard.h"

#include "Platform/InputState.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"

#include <iterator>

namespace Platform
{

namespace
{

// A scan code with this bit stands for a release.
constexpr unsigned kReleaseBit = 0x8000;

// A key of the layout that types characters: without and with Shift.
struct CPrintableKey
{
    unsigned virtualKey;
    char16_t plain;
    // In kControlKeys a 0 in either field means that the key gives nothing, except for the shifted
    // 0 of '2', which is the null character itself.
    char16_t shifted;
};

// Letters and the numeric pad's digits are missing because GetCharacter and VkKeyScan work them
// out or find them elsewhere. Order matters to VkKeyScan, which returns the first match: '*' is
// found as Shift+8 before Vk::Multiply is reached.
constexpr CPrintableKey kPrintableKeys[] = {
    {'1', u'1', u'!'}, {'2', u'2', u'@'}, {'3', u'3', u'#'}, {'4', u'4', u'$'},
    {'5', u'5', u'%'}, {'6', u'6', u'^'}, {'7', u'7', u'&'}, {'8', u'8', u'*'},
    {'9', u'9', u'('}, {'0', u'0', u')'}, {Vk::Oem1, u';', u':'}, {Vk::OemPlus, u'=', u'+'},
    {Vk::OemComma, u',', u'<'}, {Vk::OemMinus, u'-', u'_'}, {Vk::OemPeriod, u'.', u'>'},
    {Vk::Oem2, u'/', u'?'}, {Vk::Oem3, u'`', u'~'}, {Vk::Oem4, u'[', u'{'},
    {Vk::Oem5, u'\\', u'|'}, {Vk::Oem6, u']', u'}'}, {Vk::Oem7, u'\'', u'"'},
    {Vk::Space, u' ', u' '}, {Vk::Return, u'\r', u'\r'}, {Vk::Tab, u'\t', u'\t'},
    {Vk::Back, u'\b', u'\b'}, {Vk::Escape, 0x1B, 0x1B}, {Vk::Multiply, u'*', u'*'},
    {Vk::Add, u'+', u'+'}, {Vk::Subtract, u'-', u'-'}, {Vk::Decimal, u'.', u'.'},
    {Vk::Divide, u'/', u'/'},
};

// With Control: the control characters of the layout (letters give 1 to 26 apart from this).
constexpr CPrintableKey kControlKeys[] = {
    {Vk::Oem4, 0x1B, 0}, {Vk::Oem5, 0x1C, 0}, {Vk::Oem6, 0x1D, 0}, {'2', 0, 0x00},
    {'6', 0, 0x1E}, {Vk::OemMinus, 0, 0x1F}, {Vk::Return, 0x0A, 0x0A}, {Vk::Back, 0x7F, 0x7F},
    {Vk::Space, u' ', u' '}, {Vk::Escape, 0x1B, 0x1B},
};

// Scan codes of the keys of a PC keyboard (set 1).
struct CScanCode
{
    unsigned virtualKey;
    unsigned scanCode;
};

// A generic key and its left side have entries of their own with the same code (0x2A for Shift and
// LShift), so either can be looked up. F1 to F10 are computed in MapVirtualKeyToScanCode instead.
constexpr CScanCode kScanCodes[] = {
    {Vk::Escape, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06},
    {'6', 0x07}, {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {Vk::OemMinus, 0x0C},
    {Vk::OemPlus, 0x0D}, {Vk::Back, 0x0E}, {Vk::Tab, 0x0F}, {'Q', 0x10}, {'W', 0x11},
    {'E', 0x12}, {'R', 0x13}, {'T', 0x14}, {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18},
    {'P', 0x19}, {Vk::Oem4, 0x1A}, {Vk::Oem6, 0x1B}, {Vk::Return, 0x1C}, {Vk::Control, 0x1D},
    {Vk::LControl, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21}, {'G', 0x22},
    {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {Vk::Oem1, 0x27}, {Vk::Oem7, 0x28},
    {Vk::Oem3, 0x29}, {Vk::Shift, 0x2A}, {Vk::LShift, 0x2A}, {Vk::Oem5, 0x2B}, {'Z', 0x2C},
    {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30}, {'N', 0x31}, {'M', 0x32},
    {Vk::OemComma, 0x33}, {Vk::OemPeriod, 0x34}, {Vk::Oem2, 0x35}, {Vk::RShift, 0x36},
    {Vk::Multiply, 0x37}, {Vk::Menu, 0x38}, {Vk::LMenu, 0x38}, {Vk::Space, 0x39},
    {Vk::Capital, 0x3A}, {Vk::Numpad0, 0x52},
    {Vk::Subtract, 0x4A}, {Vk::Add, 0x4E}, {Vk::Decimal, 0x53},
};

bool IsDown(const std::uint8_t* keyState, unsigned virtualKey)
{
    return (keyState[virtualKey] & kKeyDownBit) != 0;
}

bool IsLetter(unsigned virtualKey)
{
    return virtualKey >= 'A' && virtualKey <= 'Z';
}

bool IsNumpadDigit(unsigned virtualKey)
{
    return virtualKey >= Vk::Numpad0 && virtualKey <= Vk::Numpad0 + 9;
}

// The character of the key, or -1 without one.
int GetCharacter(unsigned virtualKey, const std::uint8_t* keyState)
{
    // The state comes from ToUnicode's caller and may have just a side key or just the generic key
    // set, so all three bytes are checked for each modifier.
    const bool isShift = IsDown(keyState, Vk::Shift) || IsDown(keyState, Vk::LShift) ||
        IsDown(keyState, Vk::RShift);
    const bool isControl = IsDown(keyState, Vk::Control) || IsDown(keyState, Vk::LControl) ||
        IsDown(keyState, Vk::RControl);
    const bool isAlt =
        IsDown(keyState, Vk::Menu) || IsDown(keyState, Vk::LMenu) || IsDown(keyState, Vk::RMenu);
    // Alt alone does not stop a character: Alt+F still gives one, which TranslateMessage posts as
    // Msg::SysChar for a Msg::SysKeyDown.
    if (isControl && isAlt)
        return -1;
    if (isControl)
    {
        // Shift and Caps Lock make no difference here: Control+C gives 'C' - 'A' + 1 = 3 either
        // way.
        if (IsLetter(virtualKey))
            return static_cast<int>(virtualKey - 'A' + 1);
        for (const CPrintableKey& key : kControlKeys)
            if (key.virtualKey == virtualKey)
            {
                // A 0 that is not a real character lets the loop run out to the -1 below:
                // Control+6 gives nothing, while Control+Shift+6 gives 0x1E.
                const char16_t character = isShift ? key.shifted : key.plain;
                // Only Control+Shift+2 gives the null character.
                if (character != 0 || (isShift && virtualKey == '2'))
                    return character;
            }
        return -1;
    }
    if (IsLetter(virtualKey))
    {
        // Shift and Caps Lock cancel each other: with both, the A key gives 'a'. The lock is read
        // from the toggle bit, not from whether the key is held, and it affects letters alone.
        const bool isCapital = isShift != ((keyState[Vk::Capital] & kKeyToggledBit) != 0);
        return static_cast<int>(isCapital ? virtualKey : virtualKey - 'A' + 'a');
    }
    // The digits ignore Shift: 0x65 - 0x60 + '0' is '5'.
    if (IsNumpadDigit(virtualKey))
        return static_cast<int>(virtualKey - Vk::Numpad0 + '0');
    for (const CPrintableKey& key : kPrintableKeys)
        if (key.virtualKey == virtualKey)
            return isShift ? key.shifted : key.plain;
    return -1;
}

} // namespace

int ToUnicode(unsigned virtualKey, unsigned scanCode, const std::uint8_t* keyState,
    char16_t* buffer, int size, unsigned)
{
    // The size check leaves room for the one unit written below. A scan code such as 0x801E has
    // the release bit and gives nothing.
    if (keyState == nullptr || buffer == nullptr || size <= 0 || (scanCode & kReleaseBit) != 0 ||
        virtualKey > 0xFF)
        return 0;
    const int character = GetCharacter(virtualKey, keyState);
    // Tests for a negative value rather than 0, because 0 is a character here: Control+Shift+2
    // writes a null unit and returns 1.
    if (character < 0)
        return 0;
    buffer[0] = static_cast<char16_t>(character);
    return 1;
}

// Tries the plainest way to type the character first: letters, then keys with or without Shift,
// then Control combinations. So a carriage return is found as Return alone, not as Control+M.
std::int16_t VkKeyScan(char16_t character)
{
    if (character >= u'a' && character <= u'z')
        return static_cast<std::int16_t>(character - u'a' + 'A');
    // An upper-case letter is its own key code, so just the Shift bit is added: 'A' gives 0x0141.
    // Caps Lock is not taken into account.
    if (character >= u'A' && character <= u'Z')
        return static_cast<std::int16_t>(character | (KeyScanModifier::Shift << 8));
    for (const CPrintableKey& key : kPrintableKeys)
    {
        // The numeric pad's keys come after the main keys that type the same characters.
        if (key.plain == character)
            return static_cast<std::int16_t>(key.virtualKey);
        if (key.shifted == character)
            return static_cast<std::int16_t>(key.virtualKey | (KeyScanModifier::Shift << 8));
    }
    for (const CPrintableKey& key : kControlKeys)
    {
        // The 0 of an empty entry must not match, or a null character would be taken for a key
        // that types nothing. It is found at '2' instead, giving 0x0332 (Control and Shift).
        if (key.plain == character && key.plain != 0)
            return static_cast<std::int16_t>(key.virtualKey | (KeyScanModifier::Control << 8));
        if (key.shifted == character && (key.shifted != 0 || key.virtualKey == '2'))
            return static_cast<std::int16_t>(
                key.virtualKey | ((KeyScanModifier::Control | KeyScanModifier::Shift) << 8));
    }
    // Control with a letter; the keys above come first (Control+Return for a line feed).
    if (character >= 1 && character <= 26)
        return static_cast<std::int16_t>((character - 1 + 'A') | (KeyScanModifier::Control << 8));
    return -1;
}

unsigned MapVirtualKeyToScanCode(unsigned virtualKey)
{
    // F1 to F10 follow each other.
    if (virtualKey >= Vk::F1 && virtualKey <= Vk::F10)
        return 0x3B + (virtualKey - Vk::F1);
    for (const CScanCode& key : kScanCodes)
        if (key.virtualKey == virtualKey)
            return key.scanCode;
    return 0;
}

bool TranslateMessage(const CMessage& message)
{
    const bool isDown = message.id == Msg::KeyDown || message.id == Msg::SysKeyDown;
    if (!isDown && message.id != Msg::KeyUp && message.id != Msg::SysKeyUp)
        return false;
    // A release counts as a key message but types nothing, so it is answered before the key state
    // is read.
    if (!isDown)
        return true;
    // This is the state as of the messages retrieved so far, not the keys held now, so a Shift
    // released since the key message was retrieved still counts.
    std::uint8_t keyState[256];
    GetKeyboardState(keyState);
    char16_t units[4];
    // HighWord moves lParam's bits 16-23 to the bottom, and the mask drops the flags above them.
    // Without it the Released flag, bit 31, would land on bit 15, which ToUnicode reads as a
    // release.
    const int count = ToUnicode(static_cast<unsigned>(message.wParam),
        static_cast<unsigned>(HighWord(message.lParam)) & 0xFF, keyState, units,
        static_cast<int>(std::size(units)), 0);
    const MessageId id = message.id == Msg::KeyDown ? Msg::Char : Msg::SysChar;
    // Posts rather than sends, so the character arrives through the queue. The repeat count
    // travels in lParam: a key message with a count of 3 posts one character message with that
    // count, not three.
    for (int i = 0; i < count; ++i)
        PostMessage(message.window, id, units[i], message.lParam);
    return true;
}

} // namespace Platform
