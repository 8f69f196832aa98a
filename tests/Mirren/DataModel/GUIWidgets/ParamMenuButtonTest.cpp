// The parameter menu buttons on the headless desktop, their menus answered by a script: the items
// listed and checked, the position chosen, the brackets each opening makes; the wheel and the
// keys that move the parameter without a menu.
#include "Mirren/DataModel/GUIWidgets/GUIImageParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"

#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Keyboard.h"
#include "Platform/Menu.h"
#include "tests/Support/CharacterKeyTyping.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Platform::Headless::EMouseButton;

constexpr C2DPoint kMenuButtonAt{40, 40};
// The middle of the 40 x 20 button that MakeMenuButton places at kMenuButtonAt: 40 + 40 / 2 = 60
// and 40 + 20 / 2 = 50. It has to follow any change of that position or size, since the clicks and
// the wheel are aimed here.
constexpr C2DPoint kMenuButtonCentre{60, 50};

// A menu as the script saw it.
struct CShownMenu
{
    // The three vectors run in parallel: entry i of each describes item i of the menu, counted
    // from 0.
    std::vector<std::string> texts;
    std::vector<bool> checks;
    std::vector<bool> greyed;
    // In screen coordinates, unlike the client points the harness is given.
    Platform::CPoint point{};
};

// As TypeCharacterKey (CharacterKeyTyping.h), with a repeat count on the character.
void TypeMenuButtonCharacter(unsigned virtualKey, char character, int repeats = 1)
{
    // The key goes down and is pumped before the character is posted, so the widget sees them in
    // the order real typing gives. The character goes to whichever window has the focus, so
    // FocusMenuButton must have run first. The key is released only after the character has been
    // handled.
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
    Platform::Headless::Key(virtualKey, scanCode, true);
    CLightWidgetHarness::Pump();
    Platform::PostMessage(Platform::GetFocus(), Platform::Msg::Char,
        static_cast<Platform::WParam>(character), static_cast<Platform::LParam>(repeats));
    CLightWidgetHarness::Pump();
    Platform::Headless::Key(virtualKey, scanCode, false);
    CLightWidgetHarness::Pump();
}

// Each test builds a button with MakeMenuButton, drives it through the harness, and then reads the
// result from two places: shown, which holds what the scripted menu was offered, and param, which
// counts the begin and end calls around each change.
class ParamMenuButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        // The chooser stands in for the user. It runs while the button waits for its menu, records
        // the request in shown, and answers with whatever choice holds at that moment, so choice
        // must be set before the gesture that opens the menu.
        Platform::Headless::SetMenuChooser([this](const Platform::CMenuRequest& request) {
            CShownMenu menu;
            for (const Platform::CMenuItemView& item : request.items)
            {
                menu.texts.push_back(item.text);
                menu.checks.push_back((item.state & Platform::Mfs::Checked) != 0);
                menu.greyed.push_back((item.state & Platform::Mfs::Grayed) != 0);
            }
            menu.point = request.point;
            shown.push_back(menu);
            // A choice from 0 up is the index of an item; a negative one becomes an empty
            // MenuChoice, which stands for a dismissed menu.
            return choice < 0 ? Platform::MenuChoice{} : Platform::MenuChoice{choice};
        });
    }
    void TearDown() override { DropMenuButton(); }

    // A 40 x 20 invisible menu button on a new parameter at value.
    CGUIInvisibleParamDropDownList& MakeMenuButton(Objects::ParamType type, double min,
        double max, double value, double defaultValue = 0.0)
    {
        // The old button goes first because it was built on a pointer to the old parameter, which
        // the next line destroys. This also makes the function fit for calling repeatedly in a
        // loop, each call starting with fresh bracket counts.
        DropMenuButton();
        param = std::make_unique<CRecordingParam>(type, min, max, value, defaultValue);
        button = std::make_unique<CGUIInvisibleParamDropDownList>(&param->Get(),
            &harness.GetTimerProvider());
        button->SetSize({40, 20});
        harness.AddWidget(*button, kMenuButtonAt, false);
        // Keeps the next click from being paired with an earlier one as a double click.
        harness.LetDoubleClickTimePass();
        return *button;
    }
    // The parameter's own texts: whole numbers, or numbers with a format.
    void FormatValues(const char* printfFormat)
    {
        (*param)->GetWritableInfo().SetValueToText(
            new Objects::CParamValueToText(printfFormat, false, "{value}"), true);
    }
    // Does nothing when there is no button, so MakeMenuButton and TearDown can both call it
    // freely. The widget leaves the harness before it is destroyed. The parameter is left alive,
    // which lets a test read its counts after the button has gone.
    void DropMenuButton()
    {
        if (!button)
            return;
        harness.RemoveWidget(*button);
        button.reset();
    }
    // Clicks the button; the script answers with item (-1: dismissed).
    void OpenAndChoose(int item)
    {
        choice = item;
        harness.Click(kMenuButtonCentre);
        harness.LetDoubleClickTimePass();
    }
    // Focuses the button by itself, then rests the pointer on it, where the wheel acts.
    void FocusMenuButton()
    {
        // The pointer first goes to a spot outside the button, which covers x 40 to 80 and y 40 to
        // 60, so that the focus comes from SetFocus alone and not from the pointer.
        harness.MoveTo({150, 150});
        button->SetFocus(true);
        ASSERT_TRUE(button->HasFocus());
        harness.MoveTo(kMenuButtonCentre);
    }
    [[nodiscard]] double Value() { return (*param)->GetValue(); }
    // The counts run from the moment MakeMenuButton created the parameter, so a test passes the
    // running total, not the number since its last check. Equal counts also mean that no gesture
    // is still open.
    void ExpectBrackets(int count)
    {
        EXPECT_EQ(param->GetBeginCount(), count);
        EXPECT_EQ(param->GetEndCount(), count);
    }

    // The order of these members matters: they are destroyed in reverse, so the button goes before
    // the parameter it points to, and both go before the harness.
    CLightWidgetHarness harness{{200, 200}};
    std::unique_ptr<CRecordingParam> param;
    std::unique_ptr<CGUIInvisibleParamDropDownList> button;
    std::vector<CShownMenu> shown;
    int choice = -1;
};

TEST_F(ParamMenuButtonTest, ABoolParameterListsItsTwoTextsWithTheCurrentOneChecked)
{
    // Starts at 1, so the second text is the checked one and choosing item 0 is a real change.
    MakeMenuButton(Objects::kParamTypeBoolean, 0.0, 1.0, 1.0);
    (*param)->GetWritableInfo().SetValueToText(new Objects::CEnumToText("Off;On", 0, false), true);
    OpenAndChoose(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(shown[0].checks, (std::vector<bool>{false, true}));
    EXPECT_EQ(Value(), 0.0);
    ExpectBrackets(1);
}

TEST_F(ParamMenuButtonTest, AnIntegerParameterListsEachValueAndTheChoiceSetsIt)
{
    // The range 0 to 4 gives five items without any positions count being set, and the item index
    // equals the value.
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 4.0, 4.0);
    FormatValues("%.0f");
    OpenAndChoose(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(shown[0].checks, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(Value(), 2.0);
    ExpectBrackets(1);
    // Each opening is one bracket; a dismissed menu changes nothing and still closes it.
    OpenAndChoose(-1);
    ASSERT_EQ(shown.size(), 2u);
    // The check mark has moved to item 2, the value written by the first opening, so the marks are
    // worked out anew for each menu.
    EXPECT_EQ(shown[1].checks, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(Value(), 2.0);
    ExpectBrackets(2);
}

TEST_F(ParamMenuButtonTest, ARealParameterNeedsAPositionsCountForAMenu)
{
    // A real parameter has no natural number of steps. Until a count is set, the click opens no
    // menu and does not even begin a bracket.
    MakeMenuButton(Objects::kParamTypeReal, -6.0, 6.0, 0.0);
    OpenAndChoose(0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Value(), 0.0);
    ExpectBrackets(0);

    // Three positions over -6 to 6 lie 12 / 2 = 6 apart, giving -6, 0 and 6. The starting value 0
    // is the middle one, and item 2 writes 6.
    button->GetParamControl().SetPositionsCount(3);
    FormatValues("%.1f");
    OpenAndChoose(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"-6.0", "0.0", "6.0"}));
    EXPECT_EQ(shown[0].checks, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Value(), 6.0);
    ExpectBrackets(1);
}

TEST_F(ParamMenuButtonTest, ADisplayDescriptionGivesTheTextsWhileTheParameterKeepsItsRange)
{
    MakeMenuButton(Objects::kParamTypeReal, 0.0, 10.0, 0.0);
    // The parameter's positions are 0, 5 and 10, while the display description has 0, 1 and 2. The
    // two are matched by position: item 1 is halfway along both, so it reads "Mid" and writes 5.
    button->GetParamControl().SetPositionsCount(3);
    Objects::CParamInfo display(Objects::kParamTypeInteger, 0.0, 2.0, 0.0, nullptr, nullptr,
        nullptr, new Objects::CEnumToText("Low;Mid;High", 0, false));
    button->GetMenuAction().GetDisplayConfig().SetParamInfo(&display);
    OpenAndChoose(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"Low", "Mid", "High"}));
    EXPECT_EQ(shown[0].checks, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Value(), 5.0);
    // The display description is a local of this test, while the button lives until TearDown, so
    // the pointer is taken back before the description is destroyed.
    button->GetMenuAction().GetDisplayConfig().SetParamInfo(nullptr);
}

// Bound to a largest value, the items above it are greyed, as it is when the menu opens; the
// items up to it are offered; unbound again, every item is.
TEST_F(ParamMenuButtonTest, ItemsAboveTheLargestValueAreGreyed)
{
    MakeMenuButton(Objects::kParamTypeReal, 70.0, 200.0, 100.0);
    // Fourteen positions over 70 to 200 lie 130 / 13 = 10 apart: 70, 80 and so on up to 200.
    button->GetParamControl().SetPositionsCount(14);
    // Its range starts at 0, below the button's own minimum of 70, so that the row with 40 can put
    // the limit under every item.
    CRecordingParam largest(Objects::kParamTypeReal, 0.0, 200.0, 130.0, 200.0);
    button->GetMenuAction().GetMaxViewer().Connect(&largest.Get());
    const struct
    {
        double largest;
        // How many items, counted from the lowest, stay available. A limit of 130 admits 70 to
        // 130, which is 7 items, the limit itself included; 129.9 loses the item at 130 and leaves
        // 6.
        int offered;
    } cases[] = {{130.0, 7}, {129.9, 6}, {70.0, 1}, {40.0, 0}, {200.0, 14}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.largest);
        largest->SetValue(c.largest);
        // Emptied for each row so that shown[0] is the menu just opened.
        shown.clear();
        OpenAndChoose(-1);
        ASSERT_EQ(shown.size(), 1u);
        std::vector<bool> greyed(14, false);
        for (int item = c.offered; item < 14; ++item)
            greyed[static_cast<size_t>(item)] = true;
        EXPECT_EQ(shown[0].greyed, greyed);
    }
    // Needed for the last check, and also because largest is a local that is destroyed before
    // TearDown drops the button.
    button->GetMenuAction().GetMaxViewer().Disconnect();
    shown.clear();
    OpenAndChoose(-1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].greyed, std::vector<bool>(14, false));
}

// The wheel and the keys step no higher than the largest value that greys the items, up to the
// last position at or below it, and down freely; a value already above it only goes down.
TEST_F(ParamMenuButtonTest, TheWheelAndTheKeysStopAtTheLargestValue)
{
    // Chosen to fall between the positions 130 and 140, so stepping has to stop at 130 and must
    // not land on 135 itself.
    CRecordingParam largest(Objects::kParamTypeReal, 0.0, 200.0, 135.0, 200.0);
    struct Case
    {
        const char* name;
        double start;
        bool isReversed;
        std::function<void(CLightWidgetHarness&)> gesture;
        double expected;
    };
    // Steps are 10 wide. Three notches from 110 would reach 140 but end at 130, so a move that is
    // too long is shortened rather than refused. Reversed, four steps up from 120 would reach 160
    // and also end at 130. From 150, already above the limit, a notch up leaves the value alone,
    // and a notch down gives 140 although that is still above 135.
    const Case cases[] = {
        {"three notches up from 110", 110.0, false, [](auto& h) { h.Wheel(3); }, 130.0},
        {"one notch up at 130", 130.0, false, [](auto& h) { h.Wheel(1); }, 130.0},
        {"one notch down at 130", 130.0, false, [](auto& h) { h.Wheel(-1); }, 120.0},
        {"plus three times from 100", 100.0, false,
         [](auto&) { TypeMenuButtonCharacter(Platform::Vk::OemPlus, '+', 3); }, 130.0},
        {"plus, reversed", 120.0, true,
         [](auto&) { TypeMenuButtonCharacter(Platform::Vk::OemPlus, '+', 4); }, 130.0},
        {"right arrow at 130", 130.0, false,
         [](auto& h) { h.PressKey(Platform::Vk::Right); }, 130.0},
        {"a notch up above the largest", 150.0, false, [](auto& h) { h.Wheel(1); }, 150.0},
        {"a notch down above the largest", 150.0, false, [](auto& h) { h.Wheel(-1); }, 140.0},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        MakeMenuButton(Objects::kParamTypeReal, 70.0, 200.0, row.start);
        button->GetParamControl().SetPositionsCount(14);
        button->GetParamControl().SetReverse(row.isReversed);
        button->GetMenuControl().wheelEndCaptureDelayMs = 0;
        button->GetMenuAction().GetMaxViewer().Connect(&largest.Get());
        FocusMenuButton();
        row.gesture(harness);
        EXPECT_NEAR(Value(), row.expected, 1e-9);
        // Unbound while the button still exists, since the next pass of the loop replaces it.
        button->GetMenuAction().GetMaxViewer().Disconnect();
    }
    // Unbound, nothing is held back.
    MakeMenuButton(Objects::kParamTypeReal, 70.0, 200.0, 130.0);
    button->GetParamControl().SetPositionsCount(14);
    button->GetMenuControl().wheelEndCaptureDelayMs = 0;
    FocusMenuButton();
    // Two notches from 130 give 150, past the 135 that held the rows above.
    harness.Wheel(2);
    EXPECT_NEAR(Value(), 150.0, 1e-9);
}

TEST_F(ParamMenuButtonTest, AValueOutOfRangeChecksNothing)
{
    // Clamping is switched off next, because otherwise the parameter could not hold 7 in a range
    // of 0 to 4. Opening and dismissing the menu must neither check the nearest item nor pull the
    // value back into range.
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 4.0, 0.0);
    (*param)->isClamping = false;
    (*param)->SetValue(7.0);
    OpenAndChoose(-1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].checks, std::vector<bool>(5, false));
    EXPECT_EQ(Value(), 7.0);
    ExpectBrackets(1);
}

TEST_F(ParamMenuButtonTest, ASinglePositionListsOneItemAndNeverSteps)
{
    // Minimum and maximum are equal, so the range has no width and there is no step to divide it
    // into. The one item is still listed and checked, and neither the wheel nor the key moves the
    // value.
    MakeMenuButton(Objects::kParamTypeInteger, 2.0, 2.0, 2.0);
    FormatValues("%.0f");
    OpenAndChoose(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].texts, (std::vector<std::string>{"2"}));
    EXPECT_EQ(shown[0].checks, (std::vector<bool>{true}));
    EXPECT_EQ(Value(), 2.0);
    FocusMenuButton();
    harness.Wheel(-1);
    harness.PressKey(Platform::Vk::Down);
    EXPECT_EQ(Value(), 2.0);
}

TEST_F(ParamMenuButtonTest, TheMenuOpensAtTheWidgetsCentreOnTheScreen)
{
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 4.0, 0.0);
    OpenAndChoose(-1);
    ASSERT_EQ(shown.size(), 1u);
    // The expected point is the button's client centre converted to the screen, because the menu
    // request carries screen coordinates.
    const Platform::CPoint centre =
        Corvex::Testing::ClientPointOnScreen(harness, kMenuButtonCentre);
    EXPECT_EQ(shown[0].point.x, centre.x);
    EXPECT_EQ(shown[0].point.y, centre.y);
}

TEST_F(ParamMenuButtonTest, EnterOpensTheMenuAndTheRightButtonResets)
{
    // The default of 3 differs from both the start and the chosen value 1, so the reset can be
    // told apart from either.
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 4.0, 0.0, 3.0);
    FocusMenuButton();
    choice = 1;
    harness.PressKey(Platform::Vk::Return);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Value(), 1.0);
    ExpectBrackets(1);
    harness.Click(kMenuButtonCentre, EMouseButton::Right);
    // Still one menu: the right click resets directly, in a bracket of its own, without asking the
    // script.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(Value(), 3.0);
    ExpectBrackets(2);
}

TEST_F(ParamMenuButtonTest, AWheelNotchMovesOnePosition)
{
    struct Case
    {
        const char* name;
        Objects::ParamType type;
        // Zero leaves the count unset, which suits the integer rows, whose positions come from the
        // range.
        int positionsCount;
        bool isShift;
        bool isReversed;
        double expected;
    };
    // One position is 1 wide in each row. Shift makes the real parameter move a tenth of that,
    // from 2 to 1.9, while an integer has nothing finer and still moves a whole step to 1.
    const Case cases[] = {
        {"integer, down", Objects::kParamTypeInteger, 0, false, false, 1.0},
        {"integer, down reversed", Objects::kParamTypeInteger, 0, false, true, 3.0},
        {"integer, Shift", Objects::kParamTypeInteger, 0, true, false, 1.0},
        {"real with 5 positions, down", Objects::kParamTypeReal, 5, false, false, 1.0},
        {"real with 5 positions, Shift", Objects::kParamTypeReal, 5, true, false, 1.9},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        MakeMenuButton(row.type, 0.0, 4.0, 2.0);
        if (row.positionsCount > 0)
            button->GetParamControl().SetPositionsCount(row.positionsCount);
        button->GetMenuControl().SetReverseMouseWheel(row.isReversed);
        // With no delay the gesture ends without the clock being advanced, so the bracket can be
        // checked straight after the notch.
        button->GetMenuControl().wheelEndCaptureDelayMs = 0;
        FocusMenuButton();
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, true);
        harness.Wheel(-1);
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, false);
        EXPECT_NEAR(Value(), row.expected, 1e-9);
        ExpectBrackets(1);
        // Fine mode belongs to the gesture and must not remain once Shift is up and the bracket is
        // closed.
        EXPECT_FALSE(button->GetParamControl().IsFineMode());
    }
}

TEST_F(ParamMenuButtonTest, ABurstOfNotchesIsOneGestureEndedByTheTimer)
{
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 10.0, 0.0);
    FocusMenuButton();
    for (int i = 0; i < 3; ++i)
    {
        // The default delay is kept here. The notches come 50 ms apart, sooner than the delay runs
        // out, so all three share one begin and no end has been sent yet.
        harness.Wheel(1);
        harness.AdvanceClock(50);
    }
    EXPECT_EQ(Value(), 3.0);
    EXPECT_EQ(param->GetBeginCount(), 1);
    EXPECT_EQ(param->GetEndCount(), 0);
    int endedAfter = -1;
    // The clock already stands 50 ms past the last notch, so the first step of 10 makes 60 and
    // endedAfter is measured from that notch. If no end arrives within 500 ms it stays -1 and
    // fails the lower bound.
    for (int ms = 60; ms <= 500 && endedAfter < 0; ms += 10)
    {
        harness.AdvanceClock(10);
        if (param->GetEndCount() != 0)
            endedAfter = ms;
    }
    EXPECT_GE(endedAfter, 200);
    EXPECT_LE(endedAfter, 400);
    ExpectBrackets(1);
    // A further second shows that the timer does not send a second end.
    harness.AdvanceClock(1000);
    ExpectBrackets(1);
}

TEST_F(ParamMenuButtonTest, DestroyingTheButtonEndsAWheelGestureAtOnce)
{
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 10.0, 0.0);
    FocusMenuButton();
    harness.Wheel(1);
    EXPECT_EQ(param->GetEndCount(), 0);
    // The end must come from the destruction itself, as the clock has not moved since the notch.
    // The parameter is still alive to receive it, and the second that passes afterwards must not
    // bring another.
    DropMenuButton();
    ExpectBrackets(1);
    harness.AdvanceClock(1000);
    ExpectBrackets(1);
}

TEST_F(ParamMenuButtonTest, PlusAndMinusMovePositionsByTheirRepeatCount)
{
    for (const bool isReversed : {false, true})
    {
        SCOPED_TRACE(isReversed);
        MakeMenuButton(Objects::kParamTypeInteger, 0.0, 10.0, 5.0);
        button->GetParamControl().SetReverse(isReversed);
        FocusMenuButton();
        TypeMenuButtonCharacter(Platform::Vk::OemPlus, '+', 3);
        // The value goes up either way: reversed, the position goes down.
        EXPECT_EQ(Value(), 8.0);
        // Position runs from 0 to 1 along the range: 8 of 10 is 0.8, or 1 - 0.8 = 0.2 when
        // reversed.
        EXPECT_NEAR(button->GetParamControl().GetPosition(), isReversed ? 0.2 : 0.8, 1e-9);
        ExpectBrackets(1);
        TypeMenuButtonCharacter(Platform::Vk::OemMinus, '-');
        EXPECT_EQ(Value(), 7.0);
        ExpectBrackets(2);
    }
}

TEST_F(ParamMenuButtonTest, WithKeysOffEnterOpensNothingWhileTheMenuKeysStillAct)
{
    // The default is 2, which is what the "d" row expects, as that key resets the value.
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 10.0, 5.0, 2.0);
    button->GetUserControl().GetKeysEnabled().SetEnabled(false);
    FocusMenuButton();
    harness.PressKey(Platform::Vk::Return);
    EXPECT_TRUE(shown.empty());
    ExpectBrackets(0);
    struct Case
    {
        const char* name;
        unsigned key;
        // Zero marks a key that is sent as a plain press, with no character message.
        char character;
        double expected;
    };
    // Each row starts from 5. Up and Left lower the value and Down and Right raise it, as when
    // moving through a list whose lowest value is at the top; plus and minus follow the value
    // instead.
    const Case cases[] = {
        {"+", Platform::Vk::OemPlus, '+', 6.0},
        {"-", Platform::Vk::OemMinus, '-', 4.0},
        {"ArrowUp", Platform::Vk::Up, 0, 4.0},
        {"ArrowLeft", Platform::Vk::Left, 0, 4.0},
        {"ArrowDown", Platform::Vk::Down, 0, 6.0},
        {"ArrowRight", Platform::Vk::Right, 0, 6.0},
        {"d", 'D', 'd', 2.0},
    };
    // Counts on across the rows, because they all share one parameter. Setting it back to 5
    // directly adds no bracket.
    int brackets = 0;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        (*param)->SetValue(5.0);
        if (row.character != 0)
            TypeMenuButtonCharacter(row.key, row.character);
        else
            harness.PressKey(row.key);
        EXPECT_EQ(Value(), row.expected);
        ExpectBrackets(++brackets);
    }
}

TEST_F(ParamMenuButtonTest, FocusLossEndsAKeyGesture)
{
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 10.0, 5.0);
    FocusMenuButton();
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(Platform::Vk::Down);
    // Only the press is sent, so the key is still held and its gesture is open: the value has
    // moved but no end has come.
    Platform::Headless::Key(Platform::Vk::Down, scanCode, true);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(Value(), 6.0);
    EXPECT_EQ(param->GetEndCount(), 0);
    button->SetFocus(false);
    ExpectBrackets(1);
    // The release arrives after the focus has gone and must not end the gesture a second time.
    Platform::Headless::Key(Platform::Vk::Down, scanCode, false);
    CLightWidgetHarness::Pump();
    ExpectBrackets(1);
}

// A menu that takes the keyboard's focus while it is open, as the desktop's menus do, ends no
// gesture: the choice is written inside the opening's one bracket.
TEST_F(ParamMenuButtonTest, AMenuTakingTheFocusKeepsTheChoiceInsideItsBracket)
{
    MakeMenuButton(Objects::kParamTypeInteger, 0.0, 4.0, 4.0);
    button->SetFocus(true);
    // Replaces the fixture's chooser for this test. It drops the focus before answering, always
    // picks item 1, and records nothing in shown.
    Platform::Headless::SetMenuChooser([](const Platform::CMenuRequest&) {
        Platform::SetFocus(Platform::kNoWindow);
        return Platform::MenuChoice{1};
    });
    // Empties the log so that the comparison below sees only what the opening adds. The order of
    // the entries is the point: an end caused by the lost focus would come before the value.
    static_cast<void>(param->TakeLog());
    OpenAndChoose(1);
    EXPECT_EQ(param->TakeLog(), (std::vector<std::string>{"begin", "value 1", "end"}));
}

TEST(ParamMenuButtonBuildTest, TheImageMenuButtonRunsItsOwnActionAndIsEnabledByIt)
{
    // Built without a parameter or a timer provider, and never added to a harness, because only
    // the wiring between the button and its menu action is looked at.
    CGUIImageParamDropDownList button(nullptr, nullptr);
    EXPECT_EQ(button.GetLeftActionControl().GetAction(), &button.GetMenuAction());
    EXPECT_EQ(button.GetRightActionControl().GetAction(), nullptr);
    EXPECT_TRUE(button.IsEnabled());
    button.GetMenuAction().SetEnabled(false);
    EXPECT_FALSE(button.IsEnabled());
    // Without a host window nothing opens.
    button.GetMenuAction().SetEnabled(true);
    // The action is enabled again first, so it is the lack of a window that stops it. It must also
    // not be left marked as executing.
    button.GetMenuAction().Execute();
    EXPECT_FALSE(button.GetMenuAction().IsExecuting());
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
