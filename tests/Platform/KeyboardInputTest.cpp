// Keyboard input: typed text and key combinations as character and key messages, key state as of
// retrieval against the state as input arrives, the key messages' lParam, and the US layout's
// ToUnicode and VkKeyScan.
#include "InputTestSupport.h"

#include "Platform/Focus.h"

#include <string>

namespace
{

using namespace Platform;

// Feeds key presses into the headless desktop and checks the messages that reach a window and the
// key state around them. The fixture adds one visible popup window that holds the focus. Tests
// that read character messages pump through PumpTranslated, because TranslateMessage makes those
// from key messages. Key state is shared by all windows, so a case that leaves a key down would
// change the ones after it. The ToUnicode and VkKeyScan tests need no queue: they ask the layout
// directly.
class KeyboardInputTest : public Testing::CInputTest
{
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        window = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
        ASSERT_EQ(SetFocus(window), kNoWindow);
        // Handles what creating and focusing the window may have queued, so that a test's spy
        // starts with the test's own input.
        Headless::Pump();
    }

    // The UTF-16 units of the character messages with that id.
    static std::u16string Characters(const Headless::CMessageSpy& spy, MessageId id = Msg::Char)
    {
        std::u16string units;
        // A character message carries one UTF-16 unit in wParam, so a surrogate pair takes two
        // messages and is joined here in delivery order.
        for (const auto& message : Only(spy, id))
            units.push_back(static_cast<char16_t>(message.wParam));
        return units;
    }

    static void Press(unsigned virtualKey, bool isDown)
    {
        // The scan code comes from the layout, so callers name just the virtual key. Tests that
        // need a certain scan code, such as that of the right Shift, call Headless::Key
        // themselves.
        Headless::Key(virtualKey, MapVirtualKeyToScanCode(virtualKey), isDown);
    }

    WindowHandle window = kNoWindow;
};

TEST_F(KeyboardInputTest, TypedTextBecomesCharacterUnits)
{
    const struct
    {
        const char* text;
        std::u16string units;
        // Counts the modifier presses too. "a\tb\r" needs four plain keys and no Shift, hence 4.
        // The single byte 0xFF is not valid UTF-8, so it comes as the replacement character U+FFFD
        // without a key.
        std::size_t keyDowns;
    } kCases[] = {
        // Shift is pressed around Z and !: 5 key presses for the three keys.
        {"aZ!", u"aZ!", 5},
        // Characters the layout lacks come as characters alone.
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC", 0},
        // Beyond the basic plane: a surrogate pair.
        {"\xF0\x9D\x84\x9E", u"\xD834\xDD1E", 0},
        {"a\tb\r", u"a\tb\r", 4},
        {"\xFF", u"\uFFFD", 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        Headless::CMessageSpy spy(window);
        Headless::TypeText(c.text);
        Testing::PumpTranslated();
        EXPECT_EQ(Characters(spy), c.units);
        EXPECT_EQ(Only(spy, Msg::KeyDown).size(), c.keyDowns);
        // A negative key state means the key is down, so zero or more means it is up.
        EXPECT_GE(GetKeyState(Vk::Shift), 0) << "Shift is released again";
    }
}

TEST_F(KeyboardInputTest, CombinationsGiveTheirKeyAndCharacterMessages)
{
    const struct
    {
        const char* name;
        unsigned modifier;
        unsigned key;
        // With Alt held the key arrives as a system key and its character as Msg::SysChar, so both
        // ids belong to the case.
        MessageId down;
        MessageId characterId;
        std::u16string characters;
    } kCases[] = {
        {"Shift+A", Vk::Shift, 'A', Msg::KeyDown, Msg::Char, u"A"},
        {"Ctrl+C", Vk::Control, 'C', Msg::KeyDown, Msg::Char, u"\x03"},
        {"Alt+F", Vk::Menu, 'F', Msg::SysKeyDown, Msg::SysChar, u"f"},
        {"Ctrl+[", Vk::Control, Vk::Oem4, Msg::KeyDown, Msg::Char, u"\x1B"},
        {"Shift+1", Vk::Shift, '1', Msg::KeyDown, Msg::Char, u"!"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Headless::CMessageSpy spy(window);
        Press(c.modifier, true);
        Press(c.key, true);
        Press(c.key, false);
        Press(c.modifier, false);
        Testing::PumpTranslated();
        EXPECT_EQ(Characters(spy, c.characterId), c.characters);
        const auto downs = Only(spy, c.down);
        ASSERT_FALSE(downs.empty());
        // The modifier is pressed first and gives a key message of its own, so the key under test
        // is the last one.
        EXPECT_EQ(downs.back().wParam, c.key);
        const bool isAlt = c.modifier == Vk::Menu;
        EXPECT_EQ((downs.back().lParam & KeyFlag::AltDown) != 0, isAlt);
        // Two releases, the key's and the modifier's. For Alt+F both are expected as system key
        // messages.
        EXPECT_EQ(Only(spy, isAlt ? Msg::SysKeyUp : Msg::KeyUp).size(), 2u);
    }
}

TEST_F(KeyboardInputTest, KeyStateFollowsRetrievalAndAsyncStateFollowsInput)
{
    Press('A', true);
    // The asynchronous state changes as soon as the input arrives. GetKeyState changes when the
    // key message is taken from the queue, so it lags until the pump, both for the press and for
    // the release.
    EXPECT_LT(GetAsyncKeyState('A'), 0);
    EXPECT_GE(GetKeyState('A'), 0);
    Headless::Pump();
    EXPECT_LT(GetKeyState('A'), 0);
    Press('A', false);
    EXPECT_GE(GetAsyncKeyState('A'), 0);
    EXPECT_LT(GetKeyState('A'), 0);
    Headless::Pump();
    EXPECT_GE(GetKeyState('A'), 0);

    // The right Shift by its scan code: both it and the generic key are down, not the left one.
    Headless::Key(Vk::Shift, 0x36, true);
    Headless::CMessageSpy spy(window);
    Headless::Pump();
    EXPECT_LT(GetKeyState(Vk::Shift), 0);
    EXPECT_LT(GetKeyState(Vk::RShift), 0);
    EXPECT_GE(GetKeyState(Vk::LShift), 0);
    ASSERT_EQ(Only(spy, Msg::KeyDown).size(), 1u);
    // The message names the generic Shift. Which side was pressed shows in the key state.
    EXPECT_EQ(Only(spy, Msg::KeyDown)[0].wParam, Vk::Shift);
    Headless::Key(Vk::LShift, 0x2A, true);
    // The left Shift goes down before the right one goes up. The generic key must stay down until
    // the last of the two is released.
    Headless::Key(Vk::RShift, 0x36, false);
    Headless::Pump();
    EXPECT_LT(GetKeyState(Vk::Shift), 0) << "the left one is still down";
    Headless::Key(Vk::LShift, 0x2A, false);
    Headless::Pump();
    EXPECT_GE(GetKeyState(Vk::Shift), 0);

    std::uint8_t keys[256];
    Press(Vk::Control, true);
    Headless::Pump();
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_EQ(keys[Vk::Control] & 0x80, 0x80);
    // Pressing the generic Control key also marks the left one as down. Bit 0x80 of each entry is
    // the down flag.
    EXPECT_EQ(keys[Vk::LControl] & 0x80, 0x80);
    EXPECT_EQ(keys['A'] & 0x80, 0);
}

TEST_F(KeyboardInputTest, KeyMessagesCarryRepeatScanCodeAndTransition)
{
    Headless::CMessageSpy spy(window);
    Headless::Key('Q', 0x10, true);
    Headless::Key('Q', 0x10, true);
    Headless::Key('Q', 0x10, false);
    Headless::Pump();
    const auto downs = Only(spy, Msg::KeyDown);
    ASSERT_EQ(downs.size(), 2u);
    // The scan code 0x10 sits in bits 16 to 23 and the repeat count 1 in the low word, which gives
    // 0x00100001.
    EXPECT_EQ(downs[0].lParam, 0x00100001);
    // A second press without a release between is a repeat. It comes as a message of its own with
    // count 1 and the WasDown flag, not merged into the first with count 2.
    EXPECT_EQ(downs[1].lParam, 0x00100001 | KeyFlag::WasDown);
    const auto ups = Only(spy, Msg::KeyUp);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].lParam, 0x00100001 | KeyFlag::WasDown | KeyFlag::Released);
}

TEST_F(KeyboardInputTest, CapsLockTogglesTheCaseOfLetters)
{
    Headless::CMessageSpy spy(window);
    Press(Vk::Capital, true);
    Press(Vk::Capital, false);
    Press('B', true);
    Press('B', false);
    Press(Vk::Shift, true);
    Press('B', true);
    Press('B', false);
    Press(Vk::Shift, false);
    Testing::PumpTranslated();
    // The low bit is the toggle. It stays set after the key is released, while the high bit tells
    // whether the key is down.
    EXPECT_EQ(GetKeyState(Vk::Capital) & 1, 1);
    // The lock turns the plain B into a capital, and Shift under the lock turns it back into a
    // small letter.
    EXPECT_EQ(Characters(spy), u"Bb");
    // Typed text gives what it says whatever the lock.
    spy.Clear();
    Headless::TypeText("xY");
    Testing::PumpTranslated();
    EXPECT_EQ(Characters(spy), u"xY");
}

TEST_F(KeyboardInputTest, KeysGoToTheFocusWindowOrAsSystemKeysToTheActiveOne)
{
    const WindowHandle child = Make(Testing::kArrowClass, window, {0, 0, 10, 10});
    SetFocus(child);
    // Without a window the spy watches all of them, so the test can tell which one got the key.
    Headless::CMessageSpy spy;
    Press('K', true);
    Headless::Pump();
    EXPECT_EQ(spy.GetWindows(Msg::KeyDown), (std::vector<WindowHandle>{child}));
    SetFocus(kNoWindow);
    spy.Clear();
    // The press went to the child as a normal key. Without a focus window the release goes to the
    // active window as a system key.
    Press('K', false);
    Headless::Pump();
    EXPECT_EQ(spy.GetWindows(Msg::SysKeyUp), (std::vector<WindowHandle>{window}));
    // Nobody active: the key is dropped, its state kept.
    SetActiveWindow(kNoWindow);
    spy.Clear();
    Press('L', true);
    Headless::Pump();
    EXPECT_TRUE(Only(spy, Msg::SysKeyDown).empty());
    EXPECT_LT(GetKeyState('L'), 0);
}

TEST_F(KeyboardInputTest, ToUnicodeOnTheUsLayout)
{
    const struct
    {
        const char* name;
        unsigned key;
        // Virtual keys to mark as down. One case gives only the left Shift, which must work
        // without the generic key being set.
        std::initializer_list<unsigned> down;
        bool isCapsLock;
        // Ctrl with a letter gives its place in the alphabet: Z is the 26th, so 0x1A. Ctrl+Shift+2
        // types one zero unit, built with a count because a literal would end at the zero and look
        // like no character.
        std::u16string expected;
    } kCases[] = {
        {"a", 'A', {}, false, u"a"},
        {"Shift+a", 'A', {Vk::Shift}, false, u"A"},
        {"Caps a", 'A', {}, true, u"A"},
        {"Caps Shift+a", 'A', {Vk::LShift}, true, u"a"},
        {"Ctrl+z", 'Z', {Vk::Control}, false, u"\x1A"},
        {"Ctrl+Alt+a", 'A', {Vk::Control, Vk::Menu}, false, u""},
        {"Alt+a", 'A', {Vk::Menu}, false, u"a"},
        {"Shift+2", '2', {Vk::Shift}, false, u"@"},
        {"Ctrl+Shift+2", '2', {Vk::Control, Vk::Shift}, false, std::u16string(1, u'\0')},
        {"Ctrl+Return", Vk::Return, {Vk::Control}, false, u"\n"},
        {"Ctrl+Back", Vk::Back, {Vk::Control}, false, u"\x7F"},
        {"Ctrl+1", '1', {Vk::Control}, false, u""},
        {"Shift+'", Vk::Oem7, {Vk::Shift}, false, u"\""},
        {"`", Vk::Oem3, {}, false, u"`"},
        {"numpad 7", Vk::Numpad0 + 7, {}, false, u"7"},
        {"Return", Vk::Return, {}, false, u"\r"},
        {"Escape", Vk::Escape, {}, false, u"\x1B"},
        {"F1", Vk::F1, {}, false, u""},
        {"Left", Vk::Left, {}, false, u""},
        {"Shift alone", Vk::Shift, {Vk::Shift}, false, u""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::uint8_t keys[256] = {};
        for (const unsigned key : c.down)
            keys[key] = 0x80;
        // Caps Lock counts through its toggle bit 0x01, not through the down bit 0x80 used for the
        // other keys.
        keys[Vk::Capital] = c.isCapsLock ? 0x01 : 0x00;
        char16_t buffer[4] = {};
        const int count = ToUnicode(c.key, 0, keys, buffer, 4, 0);
        // A negative count would turn into a huge length when cast, so it is raised to 0 first.
        EXPECT_EQ(std::u16string(buffer, static_cast<std::size_t>(std::max(count, 0))),
            c.expected);
    }
    std::uint8_t keys[256] = {};
    char16_t buffer[4] = {};
    // Bit 0x8000 of the scan code argument marks the key as being released.
    EXPECT_EQ(ToUnicode('A', 0x8000, keys, buffer, 4, 0), 0) << "a release types nothing";
}

TEST_F(KeyboardInputTest, VkKeyScanOnTheUsLayout)
{
    const struct
    {
        char16_t character;
        // The low byte is the virtual key, 0x100 adds Shift and 0x200 adds Ctrl. So 'A' gives 0x41
        // | 0x100 = 0x141, and '\n' is Ctrl+Return while '\r' is Return alone. A character the
        // layout lacks gives -1.
        std::int16_t expected;
    } kCases[] = {
        {u'a', 'A'},
        {u'A', 'A' | 0x100},
        {u'7', '7'},
        {u'&', '7' | 0x100},
        {u'?', static_cast<std::int16_t>(Vk::Oem2 | 0x100)},
        {u' ', Vk::Space},
        {u'\r', Vk::Return},
        {u'\t', Vk::Tab},
        {u'\x03', 'C' | 0x200},
        {u'\n', static_cast<std::int16_t>(Vk::Return | 0x200)},
        {u'\x1B', Vk::Escape},
        {u'\x1C', static_cast<std::int16_t>(Vk::Oem5 | 0x200)},
        {u'\u00E9', -1},
        {u'\u20AC', -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.character));
        EXPECT_EQ(VkKeyScan(c.character), c.expected);
    }
    EXPECT_EQ(MapVirtualKeyToScanCode('A'), 0x1Eu);
    EXPECT_EQ(MapVirtualKeyToScanCode(Vk::F10), 0x44u);
    EXPECT_EQ(MapVirtualKeyToScanCode(Vk::Left), 0u);
}

} // namespace
