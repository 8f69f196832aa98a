// Buttons: clicks by mouse, Space and Bm::Click, automatic check boxes, double clicks and dialog
// codes, seen from the parent's notifications.
#include "ControlTestSupport.h"

#include "Platform/Focus.h"
#include "Platform/WindowTree.h"

namespace Platform::Testing
{
namespace
{

// Every control made in these tests gets this identifier, and the expected notifications carry it
// back.
constexpr std::uintptr_t kId = 7;

// Adds nothing to CControlTest; it gives the tests here a suite name of their own.
class CButtonTest : public CControlTest
{
};

TEST_F(CButtonTest, ClassIsRegisteredBySystemAndSurvivesReset)
{
    CWindowClass info;
    EXPECT_TRUE(GetClassInfo(kButtonClass, nullptr, info));
    EXPECT_TRUE(GetClassInfo(kEditClass, nullptr, info));
    EXPECT_TRUE(GetClassInfo(kStaticClass, nullptr, info));
    // The three classes are looked up before this call, so they must exist without it.
    InitCommonControls();
    const CInitCommonControls init;
    EXPECT_TRUE(InitCommonControlsEx(&init));
}

TEST_F(CButtonTest, ClickInsideSendsClickedOnce)
{
    const WindowHandle button = MakeControl(kButtonClass, "OK", Bs::PushButton, kId);
    // Both lookups must lead to the one control made here. ASSERT stops the test otherwise, since
    // the click below would prove nothing.
    ASSERT_EQ(Headless::FindChildById(parent, kId), button);
    ASSERT_EQ(Headless::FindChildByClass(parent, kButtonClass), button);
    Headless::Click(button);
    PumpTranslated();
    // The whole list is compared, so a second Clicked or any other code would fail as well.
    EXPECT_EQ(Notifications(), (std::vector<CNotification>{{kId, Bn::Clicked, false}}));
    EXPECT_EQ(GetFocus(), button);
}

TEST_F(CButtonTest, PressInsideReleaseOutsideDoesNotClick)
{
    const WindowHandle button = MakeControl(kButtonClass, "OK", Bs::PushButton, kId);
    // The point starts in the button's client coordinates and is converted in place, because the
    // mouse moves below are given in screen coordinates.
    CPoint inside{20, 10};
    ClientToScreen(button, inside);
    Headless::MouseMove(inside.x, inside.y);
    Headless::MouseButton(Headless::EMouseButton::Left, true);
    Headless::MouseMove(inside.x + 200, inside.y + 100);
    Headless::MouseButton(Headless::EMouseButton::Left, false);
    PumpTranslated();
    EXPECT_TRUE(Notifications().empty());
    // Leaving and coming back before the release still clicks.
    Headless::MouseButton(Headless::EMouseButton::Left, true);
    PumpTranslated();
    // The pointer was still where the first part left it, so the press above began outside. Coming
    // in for the release must not turn it into a click.
    Headless::MouseMove(inside.x, inside.y);
    Headless::MouseButton(Headless::EMouseButton::Left, false);
    PumpTranslated();
    EXPECT_TRUE(Notifications().empty()) << "a press that began outside never clicks";
    // The pointer is now over the button, so this press begins inside. The list was empty until
    // here and is never cleared, so the size of one below counts this click alone.
    Headless::MouseButton(Headless::EMouseButton::Left, true);
    Headless::MouseMove(inside.x + 200, inside.y);
    Headless::MouseMove(inside.x, inside.y);
    Headless::MouseButton(Headless::EMouseButton::Left, false);
    PumpTranslated();
    EXPECT_EQ(Notifications().size(), 1u);
}

TEST_F(CButtonTest, SpaceOnFocusedButtonAndButtonClickMessageClick)
{
    const WindowHandle button = MakeControl(kButtonClass, "OK", Bs::DefPushButton, kId);
    // The key tap names no window, so the button must have the focus first.
    SetFocus(button);
    Tap(Vk::Space);
    // No pump follows, so the notification must have arrived by the time SendMessage returns.
    SendMessage(button, Bm::Click, 0, 0);
    EXPECT_EQ(Notifications(), (std::vector<CNotification>{
        {kId, Bn::Clicked, false}, {kId, Bn::Clicked, false}}));
}

TEST_F(CButtonTest, AutoCheckBoxTogglesBeforeTellingAndSetCheckTellsNothing)
{
    for (const std::uint32_t style : {Bs::AutoCheckBox, Bs::AutoCheckBox | Bs::PushLike})
    {
        // Both passes share one list; without this the second would find four entries instead of
        // two.
        Notifications().clear();
        const WindowHandle box = MakeControl(kButtonClass, "Loud", style, kId);
        Headless::Click(box);
        PumpTranslated();
        SendMessage(box, Bm::Click, 0, 0);
        // The third member is the check state at the time of telling: the mouse click turns it on
        // and reports true, then Bm::Click turns it off and reports false.
        EXPECT_EQ(Notifications(), (std::vector<CNotification>{
            {kId, Bn::Clicked, true}, {kId, Bn::Clicked, false}}));
        SendMessage(box, Bm::SetCheck, Bst::Checked, 0);
        EXPECT_EQ(SendMessage(box, Bm::GetCheck, 0, 0), Bst::Checked);
        EXPECT_TRUE(Headless::GetControlSnapshot(box).isChecked);
        // Still the two entries from the clicks, so Bm::SetCheck added none.
        EXPECT_EQ(Notifications().size(), 2u);
        DestroyWindow(box);
    }
}

TEST_F(CButtonTest, SecondPressOfDoubleClickReportsItselfAndTogglesNothing)
{
    const WindowHandle box = MakeControl(kButtonClass, "Loud", Bs::AutoCheckBox, kId);
    Headless::Click(box);
    // Short enough for the next click to count as the second press of a double click.
    Headless::AdvanceClock(100);
    Headless::Click(box);
    PumpTranslated();
    // A second toggle would show here as false and leave the box unchecked below.
    EXPECT_EQ(Notifications(), (std::vector<CNotification>{
        {kId, Bn::Clicked, true}, {kId, Bn::DoubleClicked, true}}));
    EXPECT_EQ(SendMessage(box, Bm::GetCheck, 0, 0), Bst::Checked);
}

TEST_F(CButtonTest, DialogCodesByKind)
{
    // A check box answers Dlgc::Button alone, and Bs::PushLike does not make it count as a push
    // button.
    const struct
    {
        std::uint32_t style;
        LResult code;
    } cases[] = {
        {Bs::PushButton, Dlgc::Button | Dlgc::UndefPushButton},
        {Bs::DefPushButton, Dlgc::Button | Dlgc::DefPushButton},
        {Bs::AutoCheckBox, Dlgc::Button},
        {Bs::AutoCheckBox | Bs::PushLike, Dlgc::Button},
    };
    for (const auto& c : cases)
    {
        const WindowHandle button = MakeControl(kButtonClass, "", c.style, kId);
        EXPECT_EQ(SendMessage(button, Msg::GetDlgCode, 0, 0), c.code) << c.style;
    }
}

} // namespace
} // namespace Platform::Testing
