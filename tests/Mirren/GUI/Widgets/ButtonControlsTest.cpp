// The check box and the push button on the headless desktop: clicks by mouse, keys and message,
// double clicks, the stored look and label across re-creation, the default button, and the
// parent's painting flag.
#include "Mirren/GUI/Widgets/CheckBoxBase.h"
#include "Mirren/GUI/Widgets/PushButton.h"

#include "Mirren/GUI/DefaultButtonManager.h"
#include "Mirren/GUI/Window.h"
#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/LogLineCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::GUI::Widgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CLogLineCommand;
using ButtonLog = std::vector<std::string>;

// With the check box at (10, 10) and 60 x 20 in size, the click point (20, 15) lies 10 right of
// and 5 below its corner. The second button starts at (10, 45), so (20, 55) lies 10 right of and
// 10 below its corner. Moving a button means moving its click point too.
constexpr Core::C2DPoint kButtonPlace{10, 10};
constexpr Core::C2DPoint kInsideButton{20, 15};
constexpr Core::C2DPoint kInsideSecondButton{20, 55};
constexpr Core::C2DPoint kOutsideButtons{180, 90};

// Reads the style from the native window, not from the widget's own state, so a check fails when
// the two fall out of step.
std::uint32_t ButtonStyleOf(Platform::WindowHandle window)
{
    return static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::Style));
}

// Logs each click it is told of with the mark the box shows then.
class CLoggingCheckBox final : public CCheckBoxBase, private IButtonEventsHandler
{
public:
    // The listener is a member, already built when the constructor body runs, so it can be
    // registered here.
    explicit CLoggingCheckBox(ButtonLog& log) : log(log) { GetClickedEvent().AddListener(event); }
    // The destructor body runs before the members go, so the listener leaves the base's event
    // while both still live.
    ~CLoggingCheckBox() override { GetClickedEvent().RemoveListener(event); }

private:
    // The box is its own handler, so the base's report of a click lands in OnClicked below.
    IButtonEventsHandler* GetEventsHandler() override { return this; }
    // The mark is read during the call, which is what shows the order: "handler checked" can be
    // logged only if the box has toggled before the handler runs.
    void OnClicked() override { log.push_back(IsChecked() ? "handler checked" : "handler unchecked"); }

    // Declared before the listener, whose initializer reads this reference; the other order would
    // hand it an unbound one.
    ButtonLog& log;
    CLogLineCommand event{log, "event"};
};

// Takes its clicks through the OnClick override instead of a handler object; the line it logs is
// told apart from the listener's "event".
class CLoggingButton final : public CButton
{
public:
    explicit CLoggingButton(ButtonLog& log) : log(log) { GetClickedEvent().AddListener(event); }
    ~CLoggingButton() override { GetClickedEvent().RemoveListener(event); }

private:
    void OnClick() override { log.push_back("click"); }

    ButtonLog& log;
    CLogLineCommand event{log, "event"};
};

// A framework child window that records the painting flag its children raise and lower.
class CPaintFlagParent final : public CWidget
{
public:
    bool CreateInParent(IWidget* parent) override
    {
        return CreateChildWindow(parent, false, false, 0);
    }
    // Notes the flag and then passes it on, so the base's own handling still takes place under the
    // test.
    void SetPaintingChild(bool isPainting) override
    {
        flags.push_back(isPainting);
        CWidget::SetPaintingChild(isPainting);
    }
    // Gains an entry with each call, in call order, so a flag raised twice or left raised shows up
    // in the sequence.
    std::vector<bool> flags;
};

// The widgets start without windows; a test creates those it needs, and settings made before that
// have to carry over into the new window.
class ButtonControlsTest : public ::testing::Test
{
protected:
    ButtonControlsTest()
    {
        // The check box and the first button share this place, so a test that clicks creates just
        // one of the two.
        checkBox.SetPosition(kButtonPlace);
        checkBox.SetSize({60, 20});
        button.SetPosition(kButtonPlace);
        secondButton.SetPosition({10, 45});
    }

    IWidget* Parent() { return &harness.GetAdapter(); }
    // Swapping empties the log, so each check sees just the lines written since the last take.
    ButtonLog TakeLog()
    {
        ButtonLog taken;
        taken.swap(log);
        return taken;
    }

    // Members go in reverse order: the widgets first, then the log they refer to, and last the
    // harness whose desktop holds their windows.
    CLightWidgetHarness harness{{200, 100}};
    ButtonLog log;
    CLoggingCheckBox checkBox{log};
    CLoggingButton button{log};
    CLoggingButton secondButton{log};
};

TEST_F(ButtonControlsTest, CheckBoxClicksToggleBeforeTheHandlerAndTheEvent)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(checkBox.CreateInParent(Parent()));
    EXPECT_FALSE(checkBox.IsChecked());
    const std::uint32_t style = ButtonStyleOf(checkBox.GetNativeHandle());
    // The button type is a number under the mask, not a flag of its own, so the masked bits are
    // compared whole.
    EXPECT_EQ(style & Platform::Bs::TypeMask, Platform::Bs::AutoCheckBox);
    EXPECT_NE(style & Platform::Style::TabStop, 0u);

    harness.Click(kInsideButton);
    EXPECT_TRUE(checkBox.IsChecked());
    // Comparing the whole log checks the order, handler before event, and also that the click was
    // told once.
    EXPECT_EQ(TakeLog(), (ButtonLog{"handler checked", "event"}));

    // The second press of a double click toggles nothing and tells nothing.
    harness.AdvanceClock(1000);
    // The clock step keeps the first press here from pairing with the click above. Were both
    // presses to toggle, the box would end checked again and the log would hold four lines instead
    // of two.
    harness.DoubleClick(kInsideButton);
    EXPECT_FALSE(checkBox.IsChecked());
    EXPECT_EQ(TakeLog(), (ButtonLog{"handler unchecked", "event"}));

    // Keys go to the focused window, and the mouse clicks above gave the box the focus; without it
    // the Space below would test nothing.
    ASSERT_EQ(Platform::GetFocus(), checkBox.GetNativeHandle());
    harness.PressKey(Platform::Vk::Space);
    EXPECT_TRUE(checkBox.IsChecked());
    EXPECT_EQ(TakeLog(), (ButtonLog{"handler checked", "event"}));

    // A programmatic change is not a click.
    checkBox.SetChecked(false);
    harness.Paint();
    EXPECT_FALSE(checkBox.IsChecked());
    EXPECT_EQ(TakeLog(), ButtonLog{});
}

TEST_F(ButtonControlsTest, CheckBoxWithoutWindowIsUncheckedAndIgnoresChanges)
{
    // Unlike the label, the push-like look and the default flag, the mark is not kept for a later
    // window, so callers set it after creation.
    checkBox.SetChecked(true);
    EXPECT_FALSE(checkBox.IsChecked());
}

TEST_F(ButtonControlsTest, PushLikeLookAppliesAtOnceOrAtCreation)
{
    ASSERT_TRUE(harness.IsShown());
    // Without a window the wish is stored and becomes part of the style at creation; the later
    // calls change the style of the living window.
    checkBox.SetPushLike(true);
    ASSERT_TRUE(checkBox.CreateInParent(Parent()));
    EXPECT_NE(ButtonStyleOf(checkBox.GetNativeHandle()) & Platform::Bs::PushLike, 0u);
    checkBox.SetPushLike(false);
    EXPECT_EQ(ButtonStyleOf(checkBox.GetNativeHandle()) & Platform::Bs::PushLike, 0u);
    checkBox.SetPushLike(true);
    EXPECT_NE(ButtonStyleOf(checkBox.GetNativeHandle()) & Platform::Bs::PushLike, 0u);
    // Switching the look must leave the type bits alone, or the control would stop being a
    // self-toggling check box.
    EXPECT_EQ(ButtonStyleOf(checkBox.GetNativeHandle()) & Platform::Bs::TypeMask,
        Platform::Bs::AutoCheckBox);
}

TEST_F(ButtonControlsTest, StoredLabelShowsOnEveryNewWindow)
{
    ASSERT_TRUE(harness.IsShown());
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (CButtonControlBase* control : {static_cast<CButtonControlBase*>(&checkBox),
             static_cast<CButtonControlBase*>(&button)})
    {
        control->SetText("before");
        ASSERT_TRUE(control->CreateInParent(Parent()));
        EXPECT_EQ(Platform::GetWindowText(control->GetNativeHandle()), "before");
        control->SetText("after");
        EXPECT_EQ(Platform::GetWindowText(control->GetNativeHandle()), "after");
        // Creating again replaces the window. The new one must show "after", which proves that a
        // change made on a living window was stored as well as shown.
        ASSERT_TRUE(control->CreateInParent(Parent()));
        EXPECT_EQ(Platform::GetWindowText(control->GetNativeHandle()), "after");
    }
}

TEST_F(ButtonControlsTest, PushButtonClicksOnceByMouseEnterDoubleClickAndMessage)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(button.CreateInParent(Parent()));
    EXPECT_TRUE(button.IsTranslucent());
    EXPECT_EQ(ButtonStyleOf(button.GetNativeHandle()) & Platform::Bs::TypeMask,
        Platform::Bs::PushButton);
    // Each way of clicking must give exactly this pair: the button's own OnClick first, then the
    // listeners.
    const ButtonLog oneClick{"click", "event"};

    harness.Click(kInsideButton);
    EXPECT_EQ(TakeLog(), oneClick);
    ASSERT_EQ(Platform::GetFocus(), button.GetNativeHandle());
    // Return goes to the focused button, hence the focus check before it.
    harness.PressKey(Platform::Vk::Return);
    EXPECT_EQ(TakeLog(), oneClick);
    harness.AdvanceClock(1000);
    harness.DoubleClick(kInsideButton);
    EXPECT_EQ(TakeLog(), oneClick);
    // A call to Click counts as a real click and is told, in contrast to the check box's
    // SetChecked, which is silent.
    button.Click();
    EXPECT_EQ(TakeLog(), oneClick);
}

TEST_F(ButtonControlsTest, FocusMovesTheWindowsDefaultButton)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(button.CreateInParent(Parent()));
    ASSERT_TRUE(secondButton.CreateInParent(Parent()));
    CDefaultButtonManager& manager = harness.GetWindow().GetDefaultButtonManager();
    manager.RegisterButton(&button);
    manager.RegisterButton(&secondButton);
    const auto isDefaultLook = [](CButton& b) {
        return (ButtonStyleOf(b.GetNativeHandle()) & Platform::Bs::DefPushButton) != 0;
    };

    // The click moves the focus to the button, and the focus in turn makes it the default; nothing
    // here calls SetDefault.
    harness.Click(kInsideButton);
    EXPECT_EQ(manager.GetDefaultButton(), &button);
    EXPECT_TRUE(isDefaultLook(button));
    EXPECT_FALSE(isDefaultLook(secondButton));

    harness.Click(kInsideSecondButton);
    EXPECT_EQ(manager.GetDefaultButton(), &secondButton);
    EXPECT_FALSE(isDefaultLook(button));
    EXPECT_TRUE(isDefaultLook(secondButton));
    // The stored flag has to fall with the look, since a flag left set would bring the default
    // look back when the window is created again.
    EXPECT_FALSE(button.IsDefault());
    // The manager belongs to the harness window, which outlives the buttons, so it has to let go
    // of their addresses here.
    manager.Clear();
}

TEST_F(ButtonControlsTest, DefaultFlagSurvivesRecreation)
{
    ASSERT_TRUE(harness.IsShown());
    // Set while there is no window, so the first creation has just the stored flag to go by.
    button.SetDefault(true);
    ASSERT_TRUE(button.CreateInParent(Parent()));
    EXPECT_NE(ButtonStyleOf(button.GetNativeHandle()) & Platform::Bs::DefPushButton, 0u);
    ASSERT_TRUE(button.CreateInParent(Parent()));
    EXPECT_NE(ButtonStyleOf(button.GetNativeHandle()) & Platform::Bs::DefPushButton, 0u);
    button.SetDefault(false);
    EXPECT_EQ(ButtonStyleOf(button.GetNativeHandle()) & Platform::Bs::DefPushButton, 0u);
}

TEST_F(ButtonControlsTest, ParentsPaintingFlagIsRaisedOnlyWhileAButtonPaints)
{
    ASSERT_TRUE(harness.IsShown());
    CPaintFlagParent parent;
    parent.SetPosition({0, 0});
    parent.SetSize({200, 100});
    ASSERT_TRUE(parent.CreateInParent(Parent()));
    for (CButtonControlBase* control : {static_cast<CButtonControlBase*>(&checkBox),
             static_cast<CButtonControlBase*>(&button)})
    {
        ASSERT_TRUE(control->CreateInParent(&parent));
        // Settles the painting left over from creation; the list is then cleared so that it holds
        // just the one repaint asked for below.
        harness.Paint();
        parent.flags.clear();
        Platform::InvalidateRect(control->GetNativeHandle(), nullptr, true);
        // Paints at once instead of waiting for the message loop, so the flags are complete when
        // they are compared.
        Platform::UpdateWindow(control->GetNativeHandle());
        EXPECT_EQ(parent.flags, (std::vector<bool>{true, false}));
        // The controls outlive this local parent, so their windows are taken down before it goes;
        // it also clears the shared place for the next one.
        control->Destroy();
    }
}

// Compares the test window with a reference of a check box's look.
::testing::AssertionResult ButtonLookMatches(CLightWidgetHarness& harness, const char* look)
{
    const auto image = harness.Capture();
    return Corvex::Testing::MatchesReference(image.get(),
        "gui/native-controls/" + std::string(look) + ".png", {8, 0.002});
}

TEST_F(ButtonControlsTest, CheckBoxLooksMatchTheirReferences)
{
    ASSERT_TRUE(harness.IsShown());
    checkBox.SetText("Loop");
    ASSERT_TRUE(checkBox.CreateInParent(Parent()));
    EXPECT_TRUE(ButtonLookMatches(harness, "check-box-unchecked"));
    checkBox.SetChecked(true);
    EXPECT_TRUE(ButtonLookMatches(harness, "check-box-checked"));
    // The push-like look shows at once on the existing box, as on a box created with it.
    checkBox.SetPushLike(true);
    // The mark was set before the look changed, so this reference shows a checked box.
    EXPECT_TRUE(ButtonLookMatches(harness, "check-box-push-like"));
    ASSERT_TRUE(checkBox.CreateInParent(Parent()));
    // The new window is marked again so that both ways to the look can be held against one
    // reference.
    checkBox.SetChecked(true);
    EXPECT_TRUE(ButtonLookMatches(harness, "check-box-push-like"));
}

// The push button lets its parent show through and draws the control over it.
TEST_F(ButtonControlsTest, PushButtonLooksMatchTheirReferences)
{
    ASSERT_TRUE(harness.IsShown());
    // A fixed size keeps the picture independent of the button's default size.
    button.SetSize({80, 24});
    button.SetText("Apply");
    ASSERT_TRUE(button.CreateInParent(Parent()));
    EXPECT_TRUE(ButtonLookMatches(harness, "push-button-plain"));
    button.SetDefault(true);
    EXPECT_TRUE(ButtonLookMatches(harness, "push-button-default"));
    // The default look is dropped first, so the last picture shows a plain button that is
    // disabled.
    button.SetDefault(false);
    button.SetEnabled(false);
    EXPECT_TRUE(ButtonLookMatches(harness, "push-button-disabled"));
}

} // namespace
} // namespace Mirren::GUI::Widgets
