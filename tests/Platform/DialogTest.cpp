// Dialogs from templates: controls at their dialog-unit places, the initialisation message, the
// tab order, Enter, Escape and the close box, centring, and the dialog-unit arithmetic.
#include "Platform/Dialog.h"
#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Menu.h"
#include "Platform/WindowTree.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform
{
namespace
{

// The value is not zero, so a log that SetUp has just cleared cannot pass for a parameter that was
// delivered.
constexpr LParam kInitParameter = 0x5EED;
constexpr int kLabelId = 100;
constexpr int kCheckId = 3;
// No test looks this control up. It stands last in the template, so that Tab from Cancel has to
// pass over it before the order wraps.
constexpr int kDisabledId = 4;

// What the dialog procedure of these tests saw: Msg::InitDialog's parameters and each command.
struct CDialogLog
{
    // The handle of the control about to get the focus, as it came in the message's wParam. The
    // tests cast a window handle to WParam to compare it.
    WParam initFocus = 0;
    LParam initParameter = 0;
    std::vector<WParam> commands;
};
// The procedure is a plain function pointer with no object behind it, so it records into this
// global. SetUp clears it, which keeps one test's commands out of the next.
CDialogLog dialogLog;

// Returning 1 for Msg::InitDialog accepts the focus the dialog proposes in wParam; 0 would mean
// that the procedure had set the focus itself. For other messages 0 leaves the default handling to
// the dialog.
std::intptr_t LoggingDialogProcedure(WindowHandle, MessageId message, WParam wParam,
    LParam lParam)
{
    if (message == Msg::InitDialog)
    {
        dialogLog.initFocus = wParam;
        dialogLog.initParameter = lParam;
        return 1;
    }
    if (message == Msg::Command)
    {
        // The whole wParam is kept, control id and notification code together, so comparing it
        // with MakeCommandParam checks both.
        dialogLog.commands.push_back(wParam);
        return 1;
    }
    return 0;
}

// A label, a check box, OK (the default button), Cancel and a disabled button; all but the
// label are tab stops.
CDialogTemplate MakeTemplate(std::uint32_t extraStyle)
{
    // Positions and sizes here are dialog units, not pixels. The order of the items is the tab
    // order, and two tests rely on it by index: one keeps just the first two items, another spoils
    // item 1.
    CDialogTemplate dialogTemplate;
    dialogTemplate.style = Style::Popup | Style::Caption | Style::SysMenu | Ds::ModalFrame |
        Style::Visible | extraStyle;
    dialogTemplate.x = 10;
    dialogTemplate.y = 20;
    dialogTemplate.width = 150;
    dialogTemplate.height = 70;
    dialogTemplate.caption = "Settings";
    const std::uint32_t tabStop = Style::Visible | Style::TabStop;
    dialogTemplate.items = {
        {Style::Visible, 0, 7, 7, 100, 8, kLabelId, DialogAtom::Static, "Name"},
        {Bs::AutoCheckBox | tabStop, 0, 7, 20, 80, 10, kCheckId, DialogAtom::Button, "Check"},
        {Bs::DefPushButton | tabStop, 0, 10, 50, 50, 14, DialogId::Ok, DialogAtom::Button, "OK"},
        {Bs::PushButton | tabStop, 0, 70, 50, 50, 14, DialogId::Cancel, DialogAtom::Button,
            "Cancel"},
        {Bs::PushButton | tabStop | Style::Disabled, 0, 125, 50, 20, 14, kDisabledId,
            DialogAtom::Button, "?"},
    };
    return dialogTemplate;
}

class DialogTest : public Testing::CInputTest
{
protected:
    // The base fixture is set up before the log is cleared, so nothing recorded during that set-up
    // can remain in it.
    void SetUp() override
    {
        CInputTest::SetUp();
        dialogLog = {};
    }

    WindowHandle MakeDialog(WindowHandle owner = kNoWindow, std::uint32_t extraStyle = 0)
    {
        return CreateDialogIndirectParam(GetThisModule(), MakeTemplate(extraStyle), owner,
            &LoggingDialogProcedure, kInitParameter);
    }

    // Presses and releases the keys, then runs the queue as a dialog's message loop does.
    static void PressKeys(WindowHandle dialog, std::initializer_list<unsigned> keys)
    {
        for (const unsigned key : keys)
            Headless::Key(key, 0, true);
        // The keys go up in reverse order, so a modifier spans the key after it: {Shift, Tab}
        // becomes Shift down, Tab down, Tab up, Shift up.
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            Headless::Key(*it, 0, false);
        CMessage message;
        // PeekMessage returns false on an empty queue, which ends the loop where GetMessage would
        // wait. IsDialogMessage sees each message first; what it takes must not be dispatched
        // again, or the key would act twice.
        while (PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
            if (!IsDialogMessage(dialog, message))
            {
                TranslateMessage(message);
                DispatchMessage(message);
            }
    }
};

TEST_F(DialogTest, ControlsSitAtTheirDialogUnitPlaces)
{
    const WindowHandle dialog = MakeDialog();
    ASSERT_NE(dialog, kNoWindow);
    EXPECT_EQ(GetWindowText(dialog), "Settings");
    // The high word is the base height, 16, and the low word the base width, 8. A horizontal unit
    // is a quarter of the width and a vertical one an eighth of the height, so both come to 2
    // pixels.
    EXPECT_EQ(GetDialogBaseUnits(), (16L << 16) | 8L);
    // A dialog unit is two pixels each way with the fixed base units.
    // The template places the window and sizes its client area.
    CRect client;
    ASSERT_TRUE(GetClientRect(dialog, client));
    EXPECT_EQ(client, (CRect{0, 0, 300, 140}));
    CRect window;
    ASSERT_TRUE(GetWindowRect(dialog, window));
    // The template's (10, 20) places the outer corner of the window, frame included, while 150 x
    // 70 gave the client area its 300 x 140.
    EXPECT_EQ((CPoint{window.left, window.top}), (CPoint{20, 40}));
    CPoint origin;
    ClientToScreen(dialog, origin);
    // Places are relative to the client area. OK, for example, is at (10, 50) with size 50 x 14 in
    // units: left 20, top 100, right 20 + 100 = 120, bottom 100 + 28 = 128.
    const struct
    {
        int id;
        CRect place;
        const char* text;
    } kCases[] = {
        {kLabelId, {14, 14, 214, 30}, "Name"},
        {kCheckId, {14, 40, 174, 60}, "Check"},
        {DialogId::Ok, {20, 100, 120, 128}, "OK"},
        {DialogId::Cancel, {140, 100, 240, 128}, "Cancel"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        const WindowHandle control = GetDlgItem(dialog, c.id);
        ASSERT_NE(control, kNoWindow);
        CRect rect;
        ASSERT_TRUE(GetWindowRect(control, rect));
        // GetWindowRect answers in screen coordinates, so the client origin is taken off each edge
        // before comparing.
        const CRect inClient{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x,
            rect.bottom - origin.y};
        EXPECT_EQ(inClient, c.place);
        EXPECT_EQ(GetWindowText(control), c.text);
    }
    EXPECT_EQ(GetDlgItem(dialog, 999), kNoWindow);
}

TEST_F(DialogTest, InitDialogCarriesTheParameterAndFocusesTheFirstTabStop)
{
    const WindowHandle dialog = MakeDialog();
    EXPECT_EQ(dialogLog.initParameter, kInitParameter);
    // The label comes first in the template but is no tab stop, so the check box is the control
    // proposed. No message loop has run: the message arrives while the dialog is being created.
    EXPECT_EQ(dialogLog.initFocus, static_cast<WParam>(GetDlgItem(dialog, kCheckId)));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kCheckId));
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(DialogTest, TabAndShiftTabFollowTheEnabledTabStops)
{
    const WindowHandle dialog = MakeDialog();
    const WindowHandle check = GetDlgItem(dialog, kCheckId);
    const WindowHandle ok = GetDlgItem(dialog, DialogId::Ok);
    const WindowHandle cancel = GetDlgItem(dialog, DialogId::Cancel);
    // The steps build on each other: each starts from the focus the one before left, and the first
    // from the check box, focused at creation.
    const struct
    {
        std::initializer_list<unsigned> keys;
        WindowHandle focus;
    } kSteps[] = {
        {{Vk::Tab}, ok},
        {{Vk::Tab}, cancel},
        {{Vk::Tab}, check},  // the disabled button is skipped and the order wraps
        {{Vk::Shift, Vk::Tab}, cancel},
        {{Vk::Shift, Vk::Tab}, ok},
    };
    for (const auto& step : kSteps)
    {
        PressKeys(dialog, step.keys);
        EXPECT_EQ(GetFocus(), step.focus);
    }
    // Moving the focus on to a button must not count as clicking it.
    EXPECT_TRUE(dialogLog.commands.empty());
}

TEST_F(DialogTest, EnterEscapeSpaceAndTheCloseBoxBecomeCommands)
{
    const WindowHandle dialog = MakeDialog();
    // Builds a log of exactly one command, so a comparison with it also fails when a key is
    // reported twice.
    const auto commandOf = [&](int id)
    {
        return std::vector<WParam>{MakeCommandParam(static_cast<unsigned>(id), Bn::Clicked)};
    };
    // Enter clicks the default button wherever the focus is.
    PressKeys(dialog, {Vk::Return});
    EXPECT_EQ(dialogLog.commands, commandOf(DialogId::Ok));
    dialogLog.commands.clear();
    PressKeys(dialog, {Vk::Escape});
    EXPECT_EQ(dialogLog.commands, commandOf(DialogId::Cancel));
    dialogLog.commands.clear();
    // Space clicks the focused check box.
    PressKeys(dialog, {Vk::Space});
    EXPECT_EQ(dialogLog.commands, commandOf(kCheckId));
    // The procedure only logs the command, so the changed mark is the work of the automatic check
    // box itself.
    EXPECT_TRUE(Headless::GetControlSnapshot(GetDlgItem(dialog, kCheckId)).isChecked);
    dialogLog.commands.clear();

    EXPECT_TRUE(Headless::PressCloseBox(dialog));
    EXPECT_EQ(dialogLog.commands, commandOf(DialogId::Cancel));
    dialogLog.commands.clear();
    // With Close greyed in the system menu, the press below still returns true but no Cancel
    // command follows.
    EnableMenuItem(GetSystemMenu(dialog, false), SysCommand::Close, Mf::ByCommand | Mf::Grayed);
    EXPECT_TRUE(Headless::PressCloseBox(dialog));
    EXPECT_TRUE(dialogLog.commands.empty());
    EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(DialogTest, EnterWithoutADefaultButtonSendsOk)
{
    CDialogTemplate dialogTemplate = MakeTemplate(0);
    // Only the label and the check box remain, so no control has the id DialogId::Ok. Enter must
    // still send that id as a clicked command.
    dialogTemplate.items.resize(2);
    const WindowHandle dialog = CreateDialogIndirectParam(GetThisModule(), dialogTemplate,
        kNoWindow, &LoggingDialogProcedure, 0);
    PressKeys(dialog, {Vk::Return});
    EXPECT_EQ(dialogLog.commands,
        std::vector<WParam>{MakeCommandParam(DialogId::Ok, Bn::Clicked)});
}

TEST_F(DialogTest, CentredOnTheOwnerOrTheScreen)
{
    const WindowHandle owner = MakeWindow(Style::Popup | Style::Visible, kNoWindow,
        {100, 100, 700, 500});
    const struct
    {
        WindowHandle owner;
        CPoint centre;
    } kCases[] = {
        {owner, {400, 300}},
        {kNoWindow, {960, 540}},
    };
    for (const auto& c : kCases)
    {
        // Ds::Center overrides the template's own position of (10, 20).
        const WindowHandle dialog = MakeDialog(c.owner, Ds::Center);
        CRect rect;
        ASSERT_TRUE(GetWindowRect(dialog, rect));
        // Halving in whole pixels can lose half a pixel, hence the tolerance of 1.
        EXPECT_NEAR((rect.left + rect.right) / 2, c.centre.x, 1);
        EXPECT_NEAR((rect.top + rect.bottom) / 2, c.centre.y, 1);
    }
}

TEST_F(DialogTest, RefusedTemplatesLeaveNothing)
{
    CDialogTemplate dialogTemplate = MakeTemplate(0);
    // The spoiled item is the second one, after a valid label, so the refusal must hold even when
    // only a later control is at fault.
    dialogTemplate.items[1].classAtom = 0x7F;
    EXPECT_EQ(CreateDialogIndirectParam(GetThisModule(), dialogTemplate, kNoWindow,
                  &LoggingDialogProcedure, 0),
        kNoWindow);
    EXPECT_EQ(CreateDialogIndirectParam(GetThisModule(), MakeTemplate(0), kNoWindow, nullptr, 0),
        kNoWindow);
    // A desktop without children shows that neither refusal left a half-built dialog behind.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), Gw::Child), kNoWindow);
}

TEST(DialogUnitsTest, MulDivRoundsHalvesAwayFromZero)
{
    // 5 * 1 / 2 is 2.5 and gives 3; the negative cases give -3, not -2. A zero denominator or a
    // result too big for an int, such as 0x40000000 * 4, gives -1, which a valid division can also
    // yield.
    const struct
    {
        int number, numerator, denominator, result;
    } kCases[] = {
        {38, 8, 4, 76},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {7, 3, 0, -1},
        {0x40000000, 4, 1, -1},  // does not fit
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result);
    }
}

} // namespace
} // namespace Platform
