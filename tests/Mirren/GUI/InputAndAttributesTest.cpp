// Key codes by table, the modifier and mouse-button state with swapped buttons, opacity and the
// other window attributes.
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/WindowAttributes.h"

#include "GuiTestSupport.h"

#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;

using InputAndAttributesTest = Testing::CGuiTest;

// A key code depends on the message as well as on the key: Return gives kReturn with KeyDown but
// kCharacter with Char. With a key message, a key that has no code of its own, such as 'A', gives
// kOther.
TEST_F(InputAndAttributesTest, KeyCodesByTable)
{
    // The left and right Windows keys share one code. F20 and the virtual key right after it give
    // the neighbouring codes 37 and 38, so the run of function keys must not end at F20.
    const struct
    {
        std::uint32_t message;
        unsigned virtualKey;
        Keys::EVirtualKey code;
    } kCases[] = {
        {Platform::Msg::KeyDown, Platform::Vk::Return, Keys::kReturn},
        {Platform::Msg::KeyUp, Platform::Vk::Space, Keys::kSpace},
        {Platform::Msg::KeyDown, Platform::Vk::Tab, Keys::kTab},
        {Platform::Msg::KeyDown, Platform::Vk::Escape, Keys::kEscape},
        {Platform::Msg::KeyDown, Platform::Vk::Shift, Keys::kShift},
        {Platform::Msg::KeyDown, Platform::Vk::Menu, Keys::kAlt},
        {Platform::Msg::KeyDown, Platform::Vk::LWin, Keys::kWindows},
        {Platform::Msg::KeyDown, Platform::Vk::RWin, Keys::kWindows},
        {Platform::Msg::KeyDown, Platform::Vk::Control, Keys::kControl},
        {Platform::Msg::KeyDown, Platform::Vk::Prior, Keys::kPageUp},
        {Platform::Msg::KeyDown, Platform::Vk::Delete, Keys::kDelete},
        {Platform::Msg::KeyDown, Platform::Vk::Back, Keys::kBackspace},
        {Platform::Msg::KeyDown, Platform::Vk::F1, Keys::kF1},
        {Platform::Msg::KeyDown, Platform::Vk::F20, static_cast<Keys::EVirtualKey>(37)},
        {Platform::Msg::KeyDown, Platform::Vk::F20 + 1, static_cast<Keys::EVirtualKey>(38)},
        {Platform::Msg::KeyDown, 'A', Keys::kOther},
        {Platform::Msg::Char, Platform::Vk::Return, Keys::kCharacter},
        {Platform::Msg::Char, 'A', Keys::kCharacter},
    };
    for (const auto& c : kCases)
    {
        // The trace names only the virtual key. Return and 'A' each stand in two rows, so for
        // those the expected code in the failure text tells which row it was.
        SCOPED_TRACE(c.virtualKey);
        EXPECT_EQ(GetKeyCode(c.message, c.virtualKey), c.code);
    }
}

TEST_F(InputAndAttributesTest, ModifiersFollowTheRetrievedKeyState)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 0, 0, 50, 50);
    // Keyboard input goes to the window with the focus, so the focus is set before the first key
    // is pressed.
    Platform::SetFocus(window);
    Platform::Headless::Key(Platform::Vk::Control, 0, true);
    // The key is pumped before the state is read, because a state that follows retrieved messages
    // does not change while the press is still waiting in the queue. The release below needs the
    // same step.
    Platform::Headless::Pump();
    EXPECT_TRUE(IsModifierDown(static_cast<int>(EModifierKind::kControl)));
    EXPECT_FALSE(IsModifierDown(static_cast<int>(EModifierKind::kShift)));
    EXPECT_FALSE(IsModifierDown(static_cast<int>(EModifierKind::kAlt)));
    // Kind 2 names no key.
    EXPECT_FALSE(IsModifierDown(2));
    Platform::Headless::Key(Platform::Vk::Control, 0, false);
    Platform::Headless::Pump();
    EXPECT_FALSE(IsModifierDown(static_cast<int>(EModifierKind::kControl)));
}

TEST_F(InputAndAttributesTest, ThePrimaryButtonIsTheRightOneWithSwappedButtons)
{
    const int kPrimary = static_cast<int>(EMouseButtonKind::kPrimary);
    const int kSecondary = static_cast<int>(EMouseButtonKind::kSecondary);
    // This relies on the buttons not being swapped when the test starts; the fixture resets the
    // desktop before each test.
    EXPECT_EQ(GetMouseButtonKey(kPrimary), Platform::Vk::LButton);
    Platform::Headless::SetSwapButtons(true);
    EXPECT_EQ(GetMouseButtonKey(kPrimary), Platform::Vk::RButton);
    EXPECT_EQ(GetMouseButtonKey(kSecondary), Platform::Vk::LButton);
    // Swapping exchanges the primary and secondary buttons only, so an extra button keeps its key.
    // A kind that names no button gives 0.
    EXPECT_EQ(GetMouseButtonKey(static_cast<int>(EMouseButtonKind::kExtra2)),
        Platform::Vk::XButton2);
    EXPECT_EQ(GetMouseButtonKey(5), 0u);

    // The physical right button is down: the primary button reads it.
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Right, true);
    // Unlike the modifier test, nothing is pumped between the press and these reads, so the button
    // state must be visible without a message being retrieved.
    EXPECT_TRUE(IsMouseButtonDown(kPrimary));
    EXPECT_FALSE(IsMouseButtonDown(kSecondary));
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Right, false);
    EXPECT_FALSE(IsMouseButtonDown(kPrimary));
}

TEST_F(InputAndAttributesTest, OpacityBelowOneIsLayeredAndOneRemovesTheLayer)
{
    const WindowHandle window =
        MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 50, 50);
    // 0.999 * 255 is 254.745 and the fraction is cut off. Rounding would give 255, which is full
    // opacity, although the value is below one.
    EXPECT_EQ(OpacityToAlpha(0.999), 254);
    SetOpacity(window, 0.999);
    EXPECT_TRUE(IsTranslucent(window));
    std::uint8_t alpha = 0;
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 254);
    SetOpacity(window, 1.0);
    EXPECT_FALSE(IsTranslucent(window));
    // The layer was just removed, so this call has to put it back. 0.5 * 255 is 127.5, which is
    // cut to 127.
    SetOpacity(window, 0.5);
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 127);
}

TEST_F(InputAndAttributesTest, StylesTextParentsAndFocus)
{
    // The windows form one chain, top over child over grandChild, with other as a separate popup
    // that serves as the new parent later.
    const WindowHandle top = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 0, 0, 50, 50);
    const WindowHandle other = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 9, 9);
    const WindowHandle child = MakeWindow(Platform::Style::Child | Platform::Style::Visible, top,
        0, 0, 10, 10);
    const WindowHandle grandChild = MakeWindow(Platform::Style::Child, child, 0, 0, 5, 5);
    EXPECT_TRUE(IsChildWindow(child));
    EXPECT_FALSE(IsChildWindow(top));
    // The search climbs through child to the popup, while GetParentOfChild stops after one step
    // and gives no window for a popup.
    EXPECT_EQ(GetTopLevelAncestor(grandChild), top);
    EXPECT_EQ(GetParentOfChild(grandChild), child);
    EXPECT_EQ(GetParentOfChild(top), Platform::kNoWindow);

    SetStyleBits(child, Platform::Style::TabStop, true);
    EXPECT_TRUE(IsTabStop(child));
    SetStyleBits(child, Platform::Style::TabStop, false);
    EXPECT_FALSE(IsTabStop(child));

    // The umlaut and the sharp s take two bytes each in UTF-8, so a conversion that went byte by
    // byte would not return the same text.
    SetWindowTextUtf8(top, "Grüße");
    EXPECT_STREQ(GetWindowTextUtf8(top).c_str(), "Grüße");

    ReparentChild(grandChild, other);
    EXPECT_EQ(GetParentOfChild(grandChild), other);
    // The popup is not a child window, so the call must leave it without a parent.
    ReparentChild(top, other);
    EXPECT_EQ(GetParentOfChild(top), Platform::kNoWindow);

    SetNativeFocus(child);
    EXPECT_TRUE(HasFocus(child));
    EXPECT_FALSE(HasFocus(Platform::kNoWindow));
    // The focus is on the child, yet the active popup is the top-level window that holds it.
    EXPECT_EQ(GetActivePopup(), top);
    ShowNativeWindow(top, false);
    // The child still has its own visible style; it counts as hidden because its parent is.
    EXPECT_FALSE(IsNativeWindowVisible(child));
}

} // namespace
} // namespace Mirren::GUI
