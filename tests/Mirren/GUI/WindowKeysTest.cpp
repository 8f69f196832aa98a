// Keys and closing in a top-level window: Escape, the close box and hide-on-close (with the
// window's one-byte option set or cleared), Return pressing the default button, the keyboard
// target's share, keys going on to the owner window, the dialog code and Tab navigation.
#include "GuiTestSupport.h"
#include "TestPushButton.h"

#include "Mirren/GUI/DefaultButtonManager.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/Core/Command.h"

#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Platform::MessageId;
using Platform::WindowHandle;

// A frame window whose keyboard target a test may replace, recording the messages that reach its
// default processing.
class CKeysTestWindow final : public CFrameWindow
{
public:
    // With no replacement set, the window's own target answers, so a test can switch between the
    // two at any time by assigning the pointer.
    [[nodiscard]] IKeyboardTarget& GetKeyboardTarget() override
    {
        return keyboardTarget != nullptr ? *keyboardTarget : CFrameWindow::GetKeyboardTarget();
    }
    void WindowProc(INativeEvent& event) override
    {
        // The id is noted before the base class runs, so a message counts as reaching default
        // processing whatever that processing then does to the window.
        defaultProcessed.push_back(event.GetMessageId());
        CFrameWindow::WindowProc(event);
    }
    [[nodiscard]] bool WasDefaultProcessed(MessageId id) const
    {
        return std::find(defaultProcessed.begin(), defaultProcessed.end(), id) !=
               defaultProcessed.end();
    }

    // Borrowed from the test, which keeps the target alive while keys are being sent; null means
    // the window's own target.
    IKeyboardTarget* keyboardTarget = nullptr;
    // Also fills up with messages unrelated to the key under test, so a test that sends the same
    // message twice clears it in between.
    std::vector<MessageId> defaultProcessed;
};

// Takes the keys its predicate names and records what it was given.
class CKeysTestTarget final : public IKeyboardTarget
{
public:
    // The predicate decides only what WantsKey answers. Recording happens separately in OnKeyDown
    // and OnKeyUp, so a key that was asked about but not delivered leaves no trace in the two
    // lists.
    explicit CKeysTestTarget(std::function<bool(Keys::EVirtualKey)> takes) : takes(std::move(takes))
    {
    }
    void OnKeyDown(const IKeyEvent& event) override { downs.push_back(event.GetKey()); }
    void OnKeyUp(const IKeyEvent& event) override { ups.push_back(event.GetKey()); }
    void OnHotKey(const IHotKeyEvent&) override {}
    // May be asked about Keys::kCharacter as well as about the key itself, which lets a predicate
    // accept characters while refusing the plain key.
    bool WantsKey(const IKeyEvent& event) override { return takes(event.GetKey()); }
    void OnSetFocus(const IEvent&) override {}
    void OnKillFocus(const IEvent&) override {}

    std::vector<Keys::EVirtualKey> downs;
    std::vector<Keys::EVirtualKey> ups;

private:
    std::function<bool(Keys::EVirtualKey)> takes;
};

// Key messages' lParam: repeat count 1 and the scan code.
Platform::LParam KeyParam(unsigned scanCode)
{
    // The scan code sits in bits 16 to 23 and the repeat count in the low word: for Return, 0x1C
    // gives 0x001C0001. The owner test compares this whole value to show that a message was passed
    // on unchanged.
    return (Platform::LParam{scanCode} << 16) | 1;
}

constexpr unsigned kScanEscape = 0x01;
constexpr unsigned kScanReturn = 0x1C;
constexpr unsigned kScanTab = 0x0F;
constexpr unsigned kScanA = 0x1E;
constexpr unsigned kScanF5 = 0x3F;
constexpr unsigned kScanLeftShift = 0x2A;
// The function keys have consecutive virtual-key codes, so F5 is four past F1.
constexpr unsigned kVkF5 = Platform::Vk::F1 + 4;

class WindowKeysTest : public Testing::CGuiTest
{
protected:
    static WindowHandle MakeOwner()
    {
        return MakeWindow(Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow,
            400, 400, 100, 100);
    }
};

// Each case runs twice on a fresh window, with the option clear and then set. Both runs must meet
// the expected outcome and also produce the same sequence of native messages.
TEST_F(WindowKeysTest, EscapeTheCloseBoxAndHideOnCloseIgnoreTheOneByteOption)
{
    enum class EInput
    {
        kEscape,
        kCloseBox,
        kCloseMessage,
    };
    struct Case
    {
        const char* name;
        EInput input;
        bool closesOnEscape;
        bool hidesOnClose;
        // Names of the events raised, in order; an empty list means that neither listener was
        // called.
        std::vector<std::string> heard;
        bool staysCreated;
        bool staysShown;
    };
    const std::vector<std::string> closedThenDestroyed{"closed", "destroyed"};
    // Closing by Escape takes no notice of hide-on-close, while the close box and the close
    // message both obey it. Only Escape and the close box raise the close event before
    // destruction; a bare close message goes straight to "destroyed". A hidden window stays
    // created, and hiding raises neither event.
    const Case cases[] = {
        {"Escape closing", EInput::kEscape, true, false, closedThenDestroyed, false, false},
        {"Escape closing past hide", EInput::kEscape, true, true, closedThenDestroyed, false, false},
        {"Escape ignored", EInput::kEscape, false, false, {}, true, true},
        {"close box", EInput::kCloseBox, false, false, closedThenDestroyed, false, false},
        {"close box hiding", EInput::kCloseBox, false, true, {}, true, false},
        {"close by code", EInput::kCloseMessage, false, false, {"destroyed"}, false, false},
        {"close by code hiding", EInput::kCloseMessage, false, true, {}, true, false},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        // Index 0 holds the run with the option clear, index 1 the run with it set.
        std::vector<MessageId> idsPerOption[2];
        for (const bool isOptionSet : {false, true})
        {
            SCOPED_TRACE(isOptionSet);
            CKeysTestWindow window;
            // All three settings are made before Create, so they hold from the window's first
            // message on.
            window.SetOptionFlag(isOptionSet);
            window.SetCloseOnEscape(item.closesOnEscape);
            window.SetHideOnClose(item.hidesOnClose);
            ASSERT_TRUE(window.Create(Platform::kNoWindow));
            const WindowHandle native = window.GetNativeHandle();
            std::vector<std::string> heard;
            // These commands are declared after the window and so die before it. They must be
            // removed from the event lists at the end of the loop body, or the window would still
            // refer to them during its own destruction.
            System::Testing::CFunctionCommand closed([&] { heard.emplace_back("closed"); });
            System::Testing::CFunctionCommand destroyed([&] { heard.emplace_back("destroyed"); });
            window.GetCloseEvents().AddListener(closed);
            window.GetDestroyEvents().AddListener(destroyed);
            {
                // The spy starts after Create, so creation messages stay out of the comparison,
                // and it lives only in this block, so its ids are copied out before the block
                // ends.
                const Platform::Headless::CMessageSpy spy(native);
                switch (item.input)
                {
                case EInput::kEscape:
                    Platform::SendMessage(native, Platform::Msg::KeyDown, Platform::Vk::Escape,
                        KeyParam(kScanEscape));
                    break;
                case EInput::kCloseBox:
                    // A click on the close box arrives as a system command, whereas code that
                    // closes a window sends the close message directly. The two are kept apart
                    // because only the first counts as the user closing it.
                    Platform::SendMessage(native, Platform::Msg::SysCommand,
                        Platform::SysCommand::Close, 0);
                    break;
                case EInput::kCloseMessage:
                    Platform::SendMessage(native, Platform::Msg::Close, 0, 0);
                    break;
                }
                // Runs anything that was posted rather than sent, so that the ids and the window's
                // final state are complete when read.
                Platform::Headless::Pump();
                idsPerOption[isOptionSet ? 1 : 0] = spy.GetIds();
            }
            EXPECT_EQ(heard, item.heard);
            EXPECT_EQ(window.IsCreated(), item.staysCreated);
            EXPECT_EQ(window.IsShown(), item.staysShown);
            window.GetCloseEvents().RemoveListener(closed);
            window.GetDestroyEvents().RemoveListener(destroyed);
        }
        // Compared only after both runs, since one run alone cannot show whether the option
        // changed the message flow.
        EXPECT_EQ(idsPerOption[0], idsPerOption[1]);
    }
}

// Return is sent twice, before and after a default button is set, so the first press proves that
// the target would have taken the key.
TEST_F(WindowKeysTest, ReturnWithADefaultButtonClicksItAndGoesNoFurther)
{
    Testing::CTestPushButton button;
    CKeysTestWindow window;
    // Wants each key it is asked about, so a Return that slips past the default button would show
    // up as a second entry in downs.
    CKeysTestTarget target([](Keys::EVirtualKey) { return true; });
    window.keyboardTarget = &target;
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    // The content widget is used as the parent once the window exists, so the button is created
    // after it.
    ASSERT_TRUE(button.CreateInParent(window.GetContentWidget()));
    const WindowHandle native = window.GetNativeHandle();

    // Without a default button the key is the keyboard target's.
    Platform::SendMessage(native, Platform::Msg::KeyDown, Platform::Vk::Return,
        KeyParam(kScanReturn));
    EXPECT_EQ(target.downs, (std::vector<Keys::EVirtualKey>{Keys::kReturn}));

    window.GetDefaultButtonManager().SetDefaultButton(&button);
    // Drops what creation and the first Return left, so the last check speaks only of the second
    // press.
    window.defaultProcessed.clear();
    Platform::SendMessage(native, Platform::Msg::KeyDown, Platform::Vk::Return,
        KeyParam(kScanReturn));
    EXPECT_EQ(button.clickCount, 1);
    // Still the single entry from the first press: the click used up the key before the target's
    // turn.
    EXPECT_EQ(target.downs.size(), 1u);
    EXPECT_FALSE(window.WasDefaultProcessed(Platform::Msg::KeyDown));
}

// A key goes to the target if wanted, otherwise to the owner, and to default processing only if
// there is no owner. Each case uses a new owner and window, so nothing carries over from one to
// the next.
TEST_F(WindowKeysTest, KeysTheTargetLeavesGoToTheOwnerAsTheSameMessage)
{
    // kNative keeps the window's own target. kCharacters wants only the key value that stands for
    // a character, and kEverything wants each key it is asked about.
    enum class ETarget
    {
        kNative,
        kCharacters,
        kEverything,
    };
    struct Case
    {
        const char* name;
        ETarget target;
        MessageId message;
        unsigned key;
        unsigned scanCode;
        bool isOwned;
        bool reachesOwner;
        bool isDefaultProcessed;
        bool reachesTarget;
    };
    // The second row is the subtle one: the target refuses the key 'A' itself but takes the
    // character it will produce, so the key-down is neither forwarded, nor delivered, nor
    // processed by default. F5 produces no character, so with the same target it goes to the
    // owner. A character message is not forwarded even when there is an owner; it gets default
    // processing.
    const Case cases[] = {
        {"letter, native", ETarget::kNative, Platform::Msg::KeyDown, 'A', kScanA, true, true,
            false, false},
        {"letter whose character is taken", ETarget::kCharacters, Platform::Msg::KeyDown, 'A',
            kScanA, true, false, false, false},
        {"key without character", ETarget::kCharacters, Platform::Msg::KeyDown, kVkF5, kScanF5,
            true, true, false, false},
        {"letter, no owner", ETarget::kNative, Platform::Msg::KeyDown, 'A', kScanA, false, false,
            true, false},
        {"letter taken", ETarget::kEverything, Platform::Msg::KeyDown, 'A', kScanA, true, false,
            false, true},
        {"release, native", ETarget::kNative, Platform::Msg::KeyUp, 'A', kScanA, true, true, false,
            false},
        {"release, no owner", ETarget::kNative, Platform::Msg::KeyUp, 'A', kScanA, false, false,
            true, false},
        {"release taken", ETarget::kEverything, Platform::Msg::KeyUp, 'A', kScanA, true, false,
            false, true},
        {"character, native", ETarget::kNative, Platform::Msg::Char, 'a', kScanA, true, false,
            true, false},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        const WindowHandle owner = MakeOwner();
        CKeysTestTarget characters([](Keys::EVirtualKey key) { return key == Keys::kCharacter; });
        CKeysTestTarget everything([](Keys::EVirtualKey) { return true; });
        CKeysTestWindow window;
        if (item.target != ETarget::kNative)
            window.keyboardTarget =
                item.target == ETarget::kCharacters ? &characters : &everything;
        // The owner exists even in cases that do not use it, so the spy can show that an unowned
        // window sends it nothing.
        ASSERT_TRUE(window.Create(item.isOwned ? owner : Platform::kNoWindow));
        const Platform::Headless::CMessageSpy ownerSpy(owner);
        const Platform::LParam lParam = KeyParam(item.scanCode);
        Platform::SendMessage(window.GetNativeHandle(), item.message, item.key, lParam);
        // Lets a forwarded message arrive whether it was sent or posted.
        Platform::Headless::Pump();

        // The owner may receive other messages too, so only those with the id under test are
        // counted.
        std::vector<Platform::Headless::CSpiedMessage> forwarded;
        for (const Platform::Headless::CSpiedMessage& message : ownerSpy.GetMessages())
            if (message.id == item.message)
                forwarded.push_back(message);
        // An ASSERT rather than an EXPECT, because forwarded[0] below would be out of range on an
        // empty list.
        ASSERT_EQ(forwarded.size(), item.reachesOwner ? 1u : 0u);
        if (item.reachesOwner)
        {
            // The owner must see the original key and the full lParam, scan code and repeat count
            // included, not a rebuilt message.
            EXPECT_EQ(forwarded[0].wParam, item.key);
            EXPECT_EQ(forwarded[0].lParam, lParam);
        }
        EXPECT_EQ(window.WasDefaultProcessed(item.message), item.isDefaultProcessed);
        // Counts downs and ups together, so one check serves presses and releases. Only
        // kEverything cases can make it 1, as the other targets never touch this object.
        EXPECT_EQ(everything.downs.size() + everything.ups.size(), item.reachesTarget ? 1u : 0u);
        Platform::DestroyWindow(owner);
    }
}

TEST_F(WindowKeysTest, TheDialogCodeIsTheDefaultOnlyForTheWindowsOwnTarget)
{
    CKeysTestWindow window;
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    const WindowHandle native = window.GetNativeHandle();
    // Asked of the default procedure directly, without passing through the window's WindowProc, so
    // it is an independent value to compare with and is not recorded.
    const Platform::LResult plain = Platform::DefWindowProc(native, Platform::Msg::GetDlgCode, 0, 0);
    EXPECT_EQ(Platform::SendMessage(native, Platform::Msg::GetDlgCode, 0, 0), plain);
    EXPECT_TRUE(window.WasDefaultProcessed(Platform::Msg::GetDlgCode));

    // Refuses each key, yet the answer must still be WantAllKeys: what matters is that the target
    // is not the window's own, not what it says it wants.
    CKeysTestTarget own([](Keys::EVirtualKey) { return false; });
    window.keyboardTarget = &own;
    // Without this, the query made before the target was replaced would make the last check fail.
    window.defaultProcessed.clear();
    EXPECT_EQ(Platform::SendMessage(native, Platform::Msg::GetDlgCode, 0, 0),
        Platform::Dlgc::WantAllKeys);
    EXPECT_FALSE(window.WasDefaultProcessed(Platform::Msg::GetDlgCode));
}

class WindowTabTest : public WindowKeysTest
{
protected:
    // The size is given before Create, so the window already has room for the column of children
    // that the tests add.
    void SetUp() override
    {
        WindowKeysTest::SetUp();
        window.SetSize({300, 200});
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
    }

    // Children from the top of the z-order down, each a tab stop or not.
    std::vector<WindowHandle> MakeChildren(std::initializer_list<bool> tabStops)
    {
        std::vector<WindowHandle> children;
        for (const bool isTabStop : tabStops)
        {
            // Each child sits 20 below the last and is 15 high, so they do not overlap: the tops
            // are 10, 30, 50 and 70 for four children.
            const WindowHandle child = MakeWindow(Platform::Style::Child |
                                                      Platform::Style::Visible |
                                                      (isTabStop ? Platform::Style::TabStop : 0),
                window.GetNativeHandle(), 10, 10 + 20 * static_cast<int>(children.size()), 50, 15);
            // Sending each new child to the bottom makes the vector's order equal the z-order that
            // Tab follows, whatever place creation gave it. The flags leave position, size and
            // activation alone, so the zeros are ignored.
            Platform::SetWindowPos(child, Platform::kPlaceBottom, 0, 0, 0, 0,
                Platform::Swp::NoMove | Platform::Swp::NoSize | Platform::Swp::NoActivate);
            children.push_back(child);
        }
        return children;
    }

    // Tab (with Shift held when asked) as the window receives it from a child that left it.
    WindowHandle PressTab(bool withShift)
    {
        // Shift goes down before the Tab message and up after it, so that it counts as held while
        // Tab is handled and does not leak into the next press.
        if (withShift)
            PressShift(true);
        Platform::SendMessage(window.GetNativeHandle(), Platform::Msg::KeyDown, Platform::Vk::Tab,
            KeyParam(kScanTab));
        if (withShift)
            PressShift(false);
        // The result is read from the actual focus, so a Tab that moved nothing returns the window
        // that already had it.
        return Platform::GetFocus();
    }

    // Shift is fed in as keyboard input rather than as a message to the window, because the Tab
    // message carries no modifier. Pumping applies the new key state before the caller goes on.
    static void PressShift(bool isDown)
    {
        Platform::Headless::Key(Platform::Vk::Shift, kScanLeftShift, isDown);
        Platform::Headless::Pump();
    }

    CFrameWindow window;
};

TEST_F(WindowTabTest, TabWalksTheEnabledTabStopsBothWays)
{
    // Child 1 is no tab stop and child 3 is disabled below, which leaves 0 and 2 as the only
    // places to land.
    const std::vector<WindowHandle> children = MakeChildren({true, false, true, true});
    // Confirms that the vector starts at the top of the z-order, on which the expected indices
    // rest.
    ASSERT_EQ(Platform::GetWindow(window.GetNativeHandle(), Platform::Gw::Child), children[0]);
    Platform::EnableWindow(children[3], false);
    // Starts with the focus on no child, so the first Tab goes to the first tab stop.
    Platform::SetFocus(window.GetNativeHandle());

    EXPECT_EQ(PressTab(false), children[0]);
    EXPECT_EQ(PressTab(false), children[2]);
    // From child 2 the walk skips the disabled child 3 and wraps round to child 0. The next press,
    // with Shift, wraps the other way, from 0 back to 2.
    EXPECT_EQ(PressTab(false), children[0]);
    EXPECT_EQ(PressTab(true), children[2]);
    EXPECT_EQ(PressTab(true), children[0]);
}

TEST_F(WindowTabTest, WithoutTabStopsTabFocusesTheFirstCandidate)
{
    const std::vector<WindowHandle> children = MakeChildren({false, false, false});
    Platform::SetFocus(window.GetNativeHandle());
    EXPECT_EQ(PressTab(false), children[0]);
    // From the middle child, Tab goes to child 0 rather than on to child 2, so without tab stops
    // there is no forward walk. With Shift, the same start leads to child 2.
    Platform::SetFocus(children[1]);
    EXPECT_EQ(PressTab(false), children[0]);
    Platform::SetFocus(children[1]);
    EXPECT_EQ(PressTab(true), children[2]);
}

} // namespace
} // namespace Mirren::GUI
