// The framework's message box on the headless desktop, driven from inside its own loop by idle
// steps and the virtual clock: button sets, Escape and the close box, countdown, disabled delay,
// close timer, check boxes, Ctrl+C, beeps, pixels, a word longer than the box breaking into lines,
// and the choice box shown with it.
#include "Mirren/GUI/XMessageBox.h"
#include "Mirren/GUI/XDialogTemplate.h"

#include "GuiTestSupport.h"
#include "tests/Support/ImageCompare.h"

#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Dialog.h"
#include "Platform/Focus.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/WindowClass.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cairo.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace
{

// A copy of one button's state, taken while the box is open. The tests compare it after the box
// has returned, when the button windows can no longer be asked.
struct CShownButton
{
    int id = 0;
    std::string caption;
    bool isEnabled = false;
};

class XMessageBoxTest : public Testing::CGuiTest
{
protected:
    // The base class prepares the desktop first, since the owner window is made on it. The owner's
    // place matters to the centring test, which works out its expected middle from these numbers.
    void SetUp() override
    {
        CGuiTest::SetUp();
        owner = MakeWindow(Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow,
            200, 150, 800, 600);
        ASSERT_NE(owner, Platform::kNoWindow);
    }

    // The box being shown: the active window while its loop runs.
    static Platform::WindowHandle GetBox() { return Platform::GetActiveWindow(); }

    // The box's buttons in z-order, the check box included.
    static std::vector<CShownButton> GetButtons()
    {
        // Walks the box's direct children from the first one through its next siblings, so the
        // order of the result is the window order that the tests compare with their expected ids.
        std::vector<CShownButton> shown;
        for (Platform::WindowHandle child = Platform::GetWindow(GetBox(), Platform::Gw::Child);
             child != Platform::kNoWindow;
             child = Platform::GetWindow(child, Platform::Gw::HwndNext))
        {
            // Children of other window classes, such as the message area if it is not a button,
            // would otherwise add entries without a matching expected id.
            if (Platform::GetClassName(child) != Platform::kButtonClass)
                continue;
            shown.push_back({static_cast<int>(Platform::GetWindowLongPtr(child,
                                 Platform::Gwlp::Id)),
                Platform::GetWindowText(child), Platform::IsWindowEnabled(child)});
        }
        return shown;
    }

    // Posted, so that the box's loop wakes up for it.
    static void Click(int id)
    {
        // The button is looked up now, so the box must be the active window at this call, but the
        // click is handled only after the idle step has returned to the loop. Several clicks
        // posted in one step are handled in the order they were posted.
        Platform::PostMessage(Platform::GetDlgItem(GetBox(), id), Platform::Bm::Click, 0, 0);
    }

    // The close box's click is delivered at once; a posted null message wakes the box's loop
    // to see that it ended.
    static bool PressCloseBox()
    {
        const bool isPressed = Platform::Headless::PressCloseBox(GetBox());
        Platform::PostMessage(GetBox(), Platform::Msg::Null, 0, 0);
        return isPressed;
    }

    // Enters the key as keyboard input instead of calling the box, so it takes the route of a real
    // key press. Down and up carry the same scan code, and the key is not left held.
    static void PressKey(unsigned virtualKey)
    {
        const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
        Platform::Headless::Key(virtualKey, scanCode, true);
        Platform::Headless::Key(virtualKey, scanCode, false);
    }

    // Runs step at every wait of the box's loop, a second apart on the virtual clock, until it
    // answers false.
    static void EveryIdle(std::function<bool()> step)
    {
        // A registration serves one wait, so the function registers itself again after a step that
        // answers true. A step that answers false ends the chain, and the clock is not moved after
        // it.
        Platform::Headless::WhenIdle(
            [step]()
            {
                if (!step())
                    return;
                // The clock moves after the step, so the first call sees the box before any second
                // has passed, the second call sees it after one second, and so on.
                Platform::Headless::AdvanceClock(1000);
                EveryIdle(step);
            });
    }

    // Blocks until the box has ended, so whatever is to act on the box must be registered before
    // this call. The silent flag is added here for every box shown this way; the test of the
    // sounds calls ShowMessageBox itself.
    int Show(const char* text, const char* caption, std::uint32_t flags,
        const MessageBoxParams* params = nullptr)
    {
        return ShowMessageBox(owner, text, caption, flags | XMessageBoxFlags::kNoBeep, params);
    }

    // Owner of the boxes and the window they disable. GetBox must differ from it while a box is
    // open.
    Platform::WindowHandle owner = Platform::kNoWindow;
};

TEST_F(XMessageBoxTest, ButtonSetsShowTheirButtonsAndAnswerTheButtonPressed)
{
    using namespace XMessageBoxFlags;
    // The low number of the flags picks the button set and the named flags add to it: kYesToAll
    // puts 19 right after Yes and kNoToAll puts 20 right after No. For example 3 gives 6, 7, 2 and
    // with both flags 6, 19, 7, 20, 2. The value 12 gives the same single OK as 0. Captions are
    // written in one string, parted by a bar.
    const struct
    {
        std::uint32_t flags;
        bool hasReport;
        std::vector<int> ids;
        const char* captions;
    } kCases[] = {
        {0, false, {1}, "OK"},
        {1, false, {1, 2}, "OK|Cancel"},
        {2, false, {3, 4, 5}, "&Abort|&Retry|&Ignore"},
        {3, false, {6, 7, 2}, "&Yes|&No|Cancel"},
        {3 | kYesToAll | kNoToAll, false, {6, 19, 7, 20, 2},
            "&Yes|Y&es to All|&No|N&o to All|Cancel"},
        {4 | kYesToAll, false, {6, 19, 7}, "&Yes|Y&es to All|&No"},
        {4 | kNoToAll, false, {6, 7, 20}, "&Yes|&No|N&o to All"},
        {5, false, {4, 2}, "&Retry|Cancel"},
        {6, false, {2, 10, 11}, "Cancel|&Try Again|&Continue"},
        {7, false, {11, 3}, "&Continue|&Abort"},
        {8, false, {14, 15, 2}, "&Skip|S&kip All|Cancel"},
        {9, false, {5, 16, 2}, "&Ignore|I&gnore All|Cancel"},
        {12, false, {1}, "OK"},
        {1 | kHelp, true, {1, 2, 300, 301}, "OK|Cancel|&Help|Re&port"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.flags);
        MessageBoxParams params;
        // The report button comes from the callback and not from kHelp: the caption table test
        // below gets one with the callback alone.
        if (c.hasReport)
            params.reportCallback = [](const char*, std::uint32_t) {};
        std::vector<CShownButton> shown;
        // Registered before the box is shown and run from inside its loop. The captures by
        // reference hold because Show returns within the same pass of the loop.
        Platform::Headless::WhenIdle(
            [&]()
            {
                shown = GetButtons();
                Click(c.ids.front());
            });
        // The answer is the id of the pressed button, whatever its meaning: set 6 begins with
        // Cancel, so its pass expects 2.
        EXPECT_EQ(Show("Message", "Title", c.flags, &params), c.ids.front());
        std::vector<int> ids;
        std::string captions;
        for (const CShownButton& button : shown)
        {
            ids.push_back(button.id);
            // The bar goes before each caption except the first, so OK and Cancel become
            // "OK|Cancel", in the form of the table.
            captions += (captions.empty() ? "" : "|") + button.caption;
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(captions, c.captions);
    }
}

// Custom captions are parted by line feeds and take the ids 23, 24, 25 and 26 in their order. They
// replace the Yes, No, Cancel set that the flags ask for, and the box has room for four.
TEST_F(XMessageBoxTest, CustomCaptionsReplaceTheSetAndAFifthIsIgnored)
{
    MessageBoxParams params;
    std::strcpy(params.customCaptions, "Red\nGreen\nBlue\nGrey\nPink");
    // The first and the last of the four ids, so that both ends of the range are seen to answer
    // their own id.
    for (const int pressed : {23, 26})
    {
        SCOPED_TRACE(pressed);
        std::vector<CShownButton> shown;
        Platform::Headless::WhenIdle(
            [&]()
            {
                shown = GetButtons();
                Click(pressed);
            });
        EXPECT_EQ(Show("Pick", "Colours", 3, &params), pressed);
        ASSERT_EQ(shown.size(), 4u);
        const char* const kCaptions[] = {"Red", "Green", "Blue", "Grey"};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(shown[static_cast<std::size_t>(i)].id, 23 + i);
            EXPECT_EQ(shown[static_cast<std::size_t>(i)].caption, kCaptions[i]);
        }
    }
}

// Three sources of captions meet here: the built-in ones, the table and the separate report
// caption. The table is read only on request, through useCaptionTable, and it changes the text but
// not the id, so the button reading "Fine" still answers 1.
TEST_F(XMessageBoxTest, TheCaptionTableAndTheReportCaptionReplaceCaptions)
{
    MessageBoxParams params;
    params.useCaptionTable = true;
    std::strcpy(params.captionTable[11], "Fine");
    // An empty entry keeps its caption.
    std::strcpy(params.captionTable[1], "");
    // This text must not appear on the box: the third button is expected to read the reportCaption
    // set on the next line.
    std::strcpy(params.captionTable[12], "Tell");
    std::strcpy(params.reportCaption, "Send report");
    params.reportCallback = [](const char*, std::uint32_t) {};
    std::vector<CShownButton> shown;
    Platform::Headless::WhenIdle(
        [&]()
        {
            shown = GetButtons();
            Click(1);
        });
    EXPECT_EQ(Show("Message", "Title", 1, &params), 1);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Fine");
    EXPECT_EQ(shown[1].caption, "Cancel");
    EXPECT_EQ(shown[2].caption, "Send report");
}

// What the report callback was given.
struct CReportTestCall
{
    std::string message;
    std::uint32_t userData = 0;
    int count = 0;
};
// The report callback captures nothing, so it cannot reach a test's local variables. It writes to
// this one record instead, which outlives the test and has to be cleared before use.
CReportTestCall& GetReportTestCall()
{
    static CReportTestCall call;
    return call;
}

TEST_F(XMessageBoxTest, HelpDoesNothingAndReportCallsBackWithoutEndingTheBox)
{
    GetReportTestCall() = {};
    MessageBoxParams params;
    params.reportUserData = 77;
    params.reportCallback = [](const char* message, std::uint32_t userData)
    {
        GetReportTestCall().message = message;
        GetReportTestCall().userData = userData;
        ++GetReportTestCall().count;
    };
    bool wasOpenAfterHelpAndReport = false;
    Platform::Headless::WhenIdle(
        [&]()
        {
            // Both clicks are queued in this step and handled once it returns to the loop. The
            // inner step is registered for the following wait, so by the time it runs the box has
            // dealt with Help and Report and would be gone if either had ended it.
            Click(300);
            Click(301);
            Platform::Headless::WhenIdle(
                [&]()
                {
                    wasOpenAfterHelpAndReport = Platform::IsWindow(GetBox());
                    Click(1);
                });
        });
    EXPECT_EQ(Show("What went wrong", "Title", XMessageBoxFlags::kHelp, &params), 1);
    EXPECT_TRUE(wasOpenAfterHelpAndReport);
    // One call for two clicks: Report made it and Help did not.
    EXPECT_EQ(GetReportTestCall().count, 1);
    EXPECT_EQ(GetReportTestCall().message, "What went wrong");
    EXPECT_EQ(GetReportTestCall().userData, 77u);
}

// A number in place of a text pointer is the Windows way to name a string resource. The box must
// recognise such a value and not read memory at address 9100; title and message then come out
// empty, and the box still opens and answers.
TEST_F(XMessageBoxTest, TextsGivenAsStringIdsReadAsEmpty)
{
    std::string title;
    std::string message;
    Platform::Headless::WhenIdle(
        [&]()
        {
            title = Platform::GetWindowText(GetBox());
            // 1001 is the id of the control that holds the message.
            message = Platform::GetWindowText(Platform::GetDlgItem(GetBox(), 1001));
            Click(1);
        });
    const auto* const textId = reinterpret_cast<const char*>(std::uintptr_t{9100});
    const auto* const captionId = reinterpret_cast<const char*>(std::uintptr_t{9101});
    EXPECT_EQ(Show(textId, captionId, 0), 1);
    EXPECT_EQ(title, "");
    EXPECT_EQ(message, "");
}

TEST_F(XMessageBoxTest, EscapeAnswersByTheBoxKind)
{
    // A set with Cancel answers 2 on Escape, as 1 and 3 do. OK alone answers its own id, 1. Yes/No
    // (4) and Abort/Retry/Ignore (2) have no button that stands for leaving, so Escape closes them
    // with -1.
    const struct
    {
        std::uint32_t flags;
        int result;
    } kCases[] = {{4, -1}, {0, 1}, {1, 2}, {3, 2}, {2, -1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.flags);
        Platform::Headless::WhenIdle([]() { PressKey(Platform::Vk::Escape); });
        EXPECT_EQ(Show("Message", "Title", c.flags), c.result);
    }
}

TEST_F(XMessageBoxTest, TheBoxIsModalToItsOwnerAndANullCaptionReadsError)
{
    bool wasOwnerEnabled = true;
    std::string title;
    Platform::WindowHandle boxOwner = Platform::kNoWindow;
    Platform::Headless::WhenIdle(
        [&]()
        {
            // Read while the box is open, because the owner is enabled again by the time Show
            // returns. The same question is asked once more afterwards, and the two answers must
            // differ.
            wasOwnerEnabled = Platform::IsWindowEnabled(owner);
            title = Platform::GetWindowText(GetBox());
            boxOwner = Platform::GetParent(GetBox());
            Click(1);
        });
    EXPECT_EQ(Show("Message", nullptr, 0), 1);
    EXPECT_FALSE(wasOwnerEnabled);
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(boxOwner, owner);
}

TEST_F(XMessageBoxTest, TheBoxStandsAtItsPositionOrCentredOnItsOwner)
{
    // A position of (0, 0) means none was given, so the box is centred on its owner; (50, 60) is
    // taken as the screen place of its upper left corner.
    const struct
    {
        int x;
        int y;
    } kCases[] = {{50, 60}, {0, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.x);
        MessageBoxParams params;
        params.x = c.x;
        params.y = c.y;
        Platform::CRect box;
        Platform::Headless::WhenIdle(
            [&]()
            {
                Platform::GetWindowRect(GetBox(), box);
                Click(1);
            });
        EXPECT_EQ(Show("Message", "Title", 0, &params), 1);
        if (c.x != 0)
        {
            EXPECT_EQ(box.left, c.x);
            EXPECT_EQ(box.top, c.y);
            continue;
        }
        // The owner spans (200, 150) to (1000, 750).
        EXPECT_NEAR((box.left + box.right) / 2, 600, 1);
        // The owner's middle is (200 + 1000) / 2 = 600 across and (150 + 750) / 2 = 450 down. One
        // pixel of tolerance covers the halving of an odd width or height.
        EXPECT_NEAR((box.top + box.bottom) / 2, 450, 1);
    }
}

// A word longer than the box may be wide (a path without spaces) breaks into lines: every line
// of the message, as its area lays it out, fits that area, and the box stays on the screen.
TEST_F(XMessageBoxTest, AWordLongerThanTheBoxBreaksIntoLinesThatFit)
{
    // The path holds this name twice with no space anywhere in it, so breaking at spaces alone
    // cannot make it fit.
    const std::string name(150, 'n');
    const std::string text = "No program on this computer opened the user manual. It is the "
                             "file:\n\n/home/musician/" +
                             name + "/" + name + "/manual.pdf";
    Platform::CRect area;
    Platform::CRect needed;
    Platform::CRect box;
    Platform::Headless::WhenIdle(
        [&]()
        {
            const Platform::WindowHandle message =
                Platform::GetDlgItem(GetBox(), CXDialogTemplate::kMessageId);
            Platform::GetClientRect(message, area);
            // Starts as wide as the message area and with no height. The measurement below sets
            // the height, and it would widen the rectangle if a word could not be broken to fit.
            needed = {0, 0, area.GetWidth(), 0};
            const Platform::DcHandle dc = Platform::GetDC(message);
            // The text is measured in the font the message control itself uses; a fresh device
            // context has a different one selected, and its line breaks would not be those of the
            // box.
            const Platform::GdiHandle former =
                Platform::SelectObject(dc, static_cast<Platform::GdiHandle>(Platform::SendMessage(
                                               message, Platform::Msg::GetFont, 0, 0)));
            // CalcRect measures without drawing. WordBreak breaks lines between words, and
            // EditControl adds the breaking of a word that is too long for a line.
            Platform::DrawText(dc, Platform::GetWindowText(message).c_str(), -1, needed,
                               Platform::Dt::CalcRect | Platform::Dt::WordBreak |
                                   Platform::Dt::EditControl);
            // The former font goes back before the context is released, so the control's font is
            // not left selected in it.
            Platform::SelectObject(dc, former);
            Platform::ReleaseDC(message, dc);
            Platform::GetWindowRect(GetBox(), box);
            Click(1);
        });
    EXPECT_EQ(Show(text.c_str(), "User Manual", 0x40), 1);
    // Width and height are both needed: the width shows that no line sticks out, the height that
    // the added lines are not cut off at the bottom.
    EXPECT_LE(needed.GetWidth(), area.GetWidth());
    EXPECT_LE(needed.GetHeight(), area.GetHeight());
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, Platform::GetSystemMetrics(Platform::Sm::CxScreen));
}

// The countdown is shown in the default button's caption. The first wait still sees the plain
// "&No", later ones see 5 down to 1, and then the button is pressed without a click.
TEST_F(XMessageBoxTest, ACountdownShowsTheSecondsThenPressesTheDefaultButton)
{
    MessageBoxParams params;
    params.countdownSeconds = 5;
    std::vector<std::string> captions;
    bool isRunning = true;
    EveryIdle(
        [&]()
        {
            const std::string caption =
                Platform::GetWindowText(Platform::GetDlgItem(GetBox(), 7));
            // A caption equal to the last one is left out, so the list holds the changes and not
            // the number of waits.
            if (captions.empty() || captions.back() != caption)
                captions.push_back(caption);
            return isRunning;
        });
    // Yes/No with the second button as the default.
    const int result = Show("Message", "Title", 4 | 0x100, &params);
    isRunning = false;
    // The answer is the pressed button's id with the timed-out bit added, which lets a caller tell
    // a countdown from a real click on No.
    EXPECT_EQ(static_cast<std::uint32_t>(result), 7u | XMessageBoxResult::kTimedOut);
    const std::vector<std::string> kExpected = {
        "&No", "&No = 5", "&No = 4", "&No = 3", "&No = 2", "&No = 1"};
    EXPECT_EQ(captions, kExpected);
}

TEST_F(XMessageBoxTest, AClickInTheBoxStopsTheCountdownAndRestoresTheCaption)
{
    MessageBoxParams params;
    params.countdownSeconds = 1000;
    std::string firstCaption;
    std::string restored;
    // 0 while the countdown is watched, 1 once the box has been clicked. The waits see "OK", "OK =
    // 10", "OK = 9" and "OK = 8"; the last triggers the click, and the wait after it reads the
    // restored caption and closes the box.
    int step = 0;
    EveryIdle(
        [&]()
        {
            const Platform::WindowHandle ok = Platform::GetDlgItem(GetBox(), 1);
            const std::string caption = Platform::GetWindowText(ok);
            if (firstCaption.empty() && caption != "OK")
                firstCaption = caption;
            if (caption != "OK = 8" || step > 0)
            {
                if (step == 1)
                {
                    restored = caption;
                    Click(1);
                    return false;
                }
                return true;
            }
            // Two seconds gone: a click on the box's empty lower left corner.
            Platform::CRect client;
            Platform::GetClientRect(GetBox(), client);
            Platform::CPoint point{3, client.bottom - 3};
            // Mouse input is given in screen coordinates, while the corner was worked out in the
            // box's client area.
            Platform::ClientToScreen(GetBox(), point);
            Platform::Headless::MouseMove(point.x, point.y);
            Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
            Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
            step = 1;
            // Going on lets another second pass before the caption is read, so a countdown that
            // was still running would show a number again.
            return true;
        });
    EXPECT_EQ(Show("Message", "Title", 0, &params), 1);
    // 1000 seconds count as ten.
    EXPECT_EQ(firstCaption, "OK = 10");
    EXPECT_EQ(restored, "OK");
}

TEST_F(XMessageBoxTest, ADisabledDelayCountsInTheTitleThenEnablesTheButtons)
{
    MessageBoxParams params;
    params.disabledSeconds = 3;
    // Grows together with enabled below, one entry for each change of title, so equal positions in
    // the two lists describe the same moment.
    std::vector<std::string> titles;
    std::vector<bool> enabled;
    bool wasCloseBoxPressedWhileDisabled = false;
    EveryIdle(
        [&]()
        {
            const std::string title = Platform::GetWindowText(GetBox());
            if (!titles.empty() && titles.back() == title)
                return true;
            titles.push_back(title);
            enabled.push_back(GetButtons().front().isEnabled);
            if (title == "Title 2")
            {
                // The close box is pressed during the delay and must not end the box: the titles
                // "Title 1" and "Title" are still expected after it. The helper answers true here
                // although the box stays open.
                wasCloseBoxPressedWhileDisabled = PressCloseBox();
            }
            // The plain title is seen twice, before the count appears and after it has run out.
            // The size tells them apart: with one entry it is the first, and the box is left
            // alone.
            if (title != "Title" || titles.size() == 1)
                return true;
            EXPECT_TRUE(PressCloseBox());
            return false;
        });
    // With the delay over, the close box answers 2, the Cancel of the OK/Cancel set.
    EXPECT_EQ(Show("Message", "Title", 1, &params), 2);
    EXPECT_TRUE(wasCloseBoxPressedWhileDisabled);
    const std::vector<std::string> kTitles = {"Title", "Title 3", "Title 2", "Title 1", "Title"};
    EXPECT_EQ(titles, kTitles);
    // The buttons are already disabled at the first wait, before the title shows a number, and
    // they are enabled when the plain title returns.
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, true}));
}

// The quit request arrives while the box's own loop is taking the messages. The box ends with -1,
// enables its owner again and leaves the request in the queue, exit code 3 included; if it were
// swallowed, the caller's loop would go on running.
TEST_F(XMessageBoxTest, AQuitRequestEndsTheBoxAndStaysForTheCallersLoop)
{
    Platform::Headless::WhenIdle([]() { Platform::PostQuitMessage(3); });
    EXPECT_EQ(Show("Message", "Title", 1), -1);
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
    Platform::CMessage message;
    ASSERT_TRUE(Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove));
    EXPECT_EQ(message.id, Platform::Msg::Quit);
    EXPECT_EQ(message.wParam, 3u);
}

// No idle step is registered, so nothing but the box's own timer can end it. The answer is -1 even
// though the set has a Cancel button.
TEST_F(XMessageBoxTest, TheCloseTimerEndsTheBoxWithMinusOne)
{
    MessageBoxParams params;
    params.closeAfterSeconds = 2;
    EXPECT_EQ(Show("Message", "Title", 1, &params), -1);
}

TEST_F(XMessageBoxTest, ATickedCheckBoxAddsItsBit)
{
    using namespace XMessageBoxFlags;
    // The box's tick adds a bit far above the button ids, as in 6 | 0x1000000. Where
    // kDontShowAgain is given together with the ask or tell flag, the other flag decides both the
    // caption and the bit. An unticked box adds nothing.
    const struct
    {
        std::uint32_t flags;
        const char* caption;
        bool isTicked;
        std::uint32_t result;
    } kCases[] = {
        {kDontAskAgain | kDontShowAgain, "Don't ask me again", true, 6u | 0x1000000},
        {kDontTellAgain | kDontShowAgain, "Don't tell me again", true, 6u | 0x2000000},
        {kDontShowAgain, "Don't show again", true, 6u | 0x4000000},
        {kDontAskAgain, "Don't ask me again", false, 6u},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.caption);
        std::string caption;
        Platform::Headless::WhenIdle(
            [&]()
            {
                caption = Platform::GetWindowText(Platform::GetDlgItem(GetBox(), 5555));
                // The tick is posted before Yes, so it is handled while the box is still open; in
                // the other order the box would end unticked.
                if (c.isTicked)
                    Click(5555);
                Click(6);
            });
        EXPECT_EQ(static_cast<std::uint32_t>(Show("Again?", "Title", 4 | c.flags)), c.result);
        EXPECT_EQ(caption, c.caption);
    }
}

TEST_F(XMessageBoxTest, CtrlCCopiesTheBoxAsText)
{
    std::string copied;
    const unsigned controlScan = Platform::MapVirtualKeyToScanCode(Platform::Vk::Control);
    const unsigned cScan = Platform::MapVirtualKeyToScanCode('C');
    Platform::Headless::WhenIdle(
        [&]()
        {
            // Control goes down first and stays down, so that the C arrives as Ctrl+C. The
            // clipboard is read at the next wait, when the box has handled the keys, and the keys
            // are let go after that.
            Platform::Headless::Key(Platform::Vk::Control, controlScan, true);
            Platform::Headless::Key('C', cScan, true);
            Platform::Headless::WhenIdle(
                [&]()
                {
                    System::IClipboard* const clipboard = System::GetSystemClipboard();
                    // The caller owns the data it gets, so the unique_ptr frees it. With nothing
                    // on the clipboard it is null, the string stays empty and the comparison below
                    // fails.
                    const std::unique_ptr<Core::IConstBuffer> data(
                        clipboard->GetData(Win32::GetUnicodeTextFormatName()));
                    if (data != nullptr)
                        copied.assign(static_cast<const char*>(data->GetData()),
                            data->GetSize());
                    Platform::Headless::Key('C', cScan, false);
                    Platform::Headless::Key(Platform::Vk::Control, controlScan, false);
                    Click(1);
                });
        });
    EXPECT_EQ(Show("M", "T", 0), 1);
    const std::string kSeparator = "---------------------------\r\n";
    // Title, message and button row stand between separator lines, and the button caption is
    // followed by three spaces. The terminating null belongs to the copied size, so it is appended
    // as a character of its own; in a plain literal it would not count.
    const std::string expected = kSeparator + "T\r\n" + kSeparator + "M\r\n" + kSeparator +
                                 "OK   \r\n" + kSeparator + std::string(1, '\0');
    EXPECT_EQ(copied, expected);
}

TEST_F(XMessageBoxTest, TheIconSoundsUnlessTheBoxIsSilent)
{
    // The beeps add up: the silent box adds none.
    for (const bool isSilent : {false, true})
    {
        SCOPED_TRACE(isSilent);
        Platform::Headless::WhenIdle([]() { Click(1); });
        const std::uint32_t flags = 0x30 | (isSilent ? XMessageBoxFlags::kNoBeep : 0);
        // Called directly, as Show would silence both passes. The list holds a single 0x30 after
        // the first box and must be the same after the silent one.
        EXPECT_EQ(ShowMessageBox(owner, "Careful", "Title", flags, nullptr), 1);
        EXPECT_EQ(Platform::Headless::GetMessageBeeps(), std::vector<std::uint32_t>{0x30});
    }
}

TEST_F(XMessageBoxTest, AnErrorIconWithSystemModalUsesTheSystemBox)
{
    Platform::CMessageBoxRequest asked;
    Platform::Headless::CDialogResponder responder;
    // Stands in for the system's own box: it keeps the request for the checks below and answers 2,
    // which has to come back as the result of Show.
    responder.messageBox = [&](const Platform::CMessageBoxRequest& request)
    {
        asked = request;
        return 2;
    };
    Platform::Headless::SetDialogResponder(responder);
    EXPECT_EQ(Show("Broken", "Failure", 0x10 | 0x1000 | 1), 2);
    EXPECT_EQ(asked.text, "Broken");
    EXPECT_EQ(asked.caption, "Failure");
    // The mask drops the flags above the low 16 bits, among them whatever the framework's own
    // options set there. What remains is 0x10 + 0x1000 + 1 = 0x1011.
    EXPECT_EQ(asked.flags & 0xFFFF, 0x1011u);
}

TEST_F(XMessageBoxTest, ABoxWithIconCheckBoxAndColoursLooksAsItsReference)
{
    MessageBoxParams params;
    params.backgroundColor = 0x00F0E0D0;
    params.textColor = 0x00203080;
    bool isCaptured = false;
    // The box has painted by the time its loop first waits.
    Platform::Headless::WhenIdle(
        [&]()
        {
            cairo_surface_t* const capture = Platform::Headless::Capture(GetBox(), true);
            EXPECT_TRUE(Corvex::Testing::MatchesReference(capture,
                "gui/message-box-icon-check-colours.png"));
            // The capture belongs to the caller and is released whether or not the picture
            // matched.
            cairo_surface_destroy(capture);
            isCaptured = true;
            Click(6);
        });
    EXPECT_EQ(Show("Save the changes to the preset before closing?\nThey are lost otherwise.",
                  "Presets", 0x20 | 4 | XMessageBoxFlags::kDontAskAgain, &params),
        6);
    // Shows that the step ran; without it a box that ended early could pass with no picture
    // compared.
    EXPECT_TRUE(isCaptured);
}

// The buttons have the ids 23 to 26 and the answer is the index from zero, so a click on 25
// answers 25 - 23 = 2. A line feed in a caption is shown as a space.
TEST_F(XMessageBoxTest, AChoiceBoxShowsFourButtonsAndAnswersTheirIndex)
{
    CChoiceBoxRequest request;
    request.owner = owner;
    request.message = "Which one?";
    request.title = "Choice";
    const char* const kCaptions[] = {"One", "Two\nlines", "Three", "Four"};
    for (int i = 0; i < 4; ++i)
        request.buttons[i] = kCaptions[i];
    // Six captions asked for: the request holds four, and four are shown.
    request.buttonCount = 6;
    // Counted from zero as well: 2 is the button with the id 25, which has the focus when the box
    // opens.
    request.defaultButton = 2;
    std::vector<CShownButton> shown;
    Platform::LongPtr focusedId = 0;
    Platform::Headless::WhenIdle(
        [&]()
        {
            shown = GetButtons();
            focusedId = Platform::GetWindowLongPtr(Platform::GetFocus(), Platform::Gwlp::Id);
            Click(25);
        });
    EXPECT_EQ(ShowChoiceBox(request), 2);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].caption, "Two lines");
    EXPECT_EQ(shown[3].caption, "Four");
    EXPECT_EQ(shown[3].id, 26);
    // The default button is the third.
    EXPECT_EQ(focusedId, 25);

    Platform::Headless::WhenIdle([&]() { PressCloseBox(); });
    // The same request can be shown again. Closing it without a button answers -1, which no index
    // can be.
    EXPECT_EQ(ShowChoiceBox(request), -1);
}

TEST_F(XMessageBoxTest, AChoiceBoxClosesByItsTimerAfterItsSecondsAnsweringNoButton)
{
    CChoiceBoxRequest request;
    request.owner = owner;
    request.message = "Keep the take?";
    request.title = "Recording";
    const char* const kCaptions[] = {"Keep", "Drop"};
    request.buttons[0] = kCaptions[0];
    request.buttons[1] = kCaptions[1];
    request.buttonCount = 2;

    // Zero and below never close the box: it still answers a click half a minute later. Nor does
    // a timeout whose milliseconds pass 2^32 (a 704 ms timer, were they wrapped).
    for (const int seconds : {0, -2, 4294968})
    {
        SCOPED_TRACE(seconds);
        // For the last value, 4294968 * 1000 = 4294968000 milliseconds, which is 704 more than
        // 2^32 = 4294967296.
        request.closeAfterSeconds = seconds;
        int secondsGone = 0;
        EveryIdle(
            [&secondsGone]()
            {
                // Thirty calls answer true and let a second pass after each; the next one clicks
                // the second button, whose index is 1.
                if (secondsGone++ < 30)
                    return true;
                Click(24);
                return false;
            });
        EXPECT_EQ(ShowChoiceBox(request), 1);
    }

    request.closeAfterSeconds = 5;
    int secondsGone = 0;
    bool wasOpenAtFour = false;
    EveryIdle(
        [this, &secondsGone, &wasOpenAtFour]()
        {
            // Once the box has closed, the active window may be the owner, which is a window too,
            // so asking IsWindow alone would not show that the box is still open.
            if (secondsGone == 4)
                wasOpenAtFour = GetBox() != owner && Platform::IsWindow(GetBox());
            // A box that outlives its timer is ended by a button, which answers its index.
            if (secondsGone >= 30)
            {
                // Keeps the test from waiting for ever if the timer does not fire: this button
                // answers 0, and the -1 expected below then fails.
                Click(23);
                return false;
            }
            ++secondsGone;
            return true;
        });
    EXPECT_EQ(ShowChoiceBox(request), -1);
    EXPECT_TRUE(wasOpenAtFour);
    // The steps count 0 to 4 up to 5, and a second passes after each. The fifth second ends the
    // box before another step is counted, so the timer fired neither early nor late.
    EXPECT_EQ(secondsGone, 5);
}

} // namespace
} // namespace Mirren::GUI
