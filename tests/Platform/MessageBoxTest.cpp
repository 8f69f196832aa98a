// The system message box answered by the headless desktop's responder, whether waited for or
// opened without waiting, beeps, and the system icons drawn into a bitmap.
#include "Platform/Dialog.h"
#include "Platform/Dpi.h"
#include "Platform/Drawing.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Icon.h"
#include "Platform/MessageBox.h"
#include "Platform/Styles.h"
#include "GdiTestSupport.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform
{
namespace
{

using Testing::CWindowTest;

// The flags hold a button set, a default button and an icon, and each must be read without the
// others getting in the way. The default counts from the first button, so DefButton3 of Abort,
// Retry, Ignore is Ignore. A value that names no known set, as in the last case, falls back to a
// single OK.
TEST(MessageBoxTest, ButtonSetsAndDefaultsByFlags)
{
    using namespace DialogId;
    const struct
    {
        std::uint32_t flags;
        std::vector<int> buttons;
        int defaultButton;
    } kCases[] = {
        {Mb::Ok, {Ok}, Ok},
        {Mb::OkCancel | Mb::DefButton2, {Ok, Cancel}, Cancel},
        {Mb::AbortRetryIgnore | Mb::DefButton3, {Abort, Retry, Ignore}, Ignore},
        {Mb::YesNoCancel | Mb::IconQuestion, {Yes, No, Cancel}, Yes},
        {Mb::YesNo | Mb::DefButton4, {Yes, No}, Yes},  // past the last button: the first
        {Mb::RetryCancel, {Retry, Cancel}, Retry},
        {Mb::CancelTryContinue | Mb::DefButton3, {Cancel, TryAgain, Continue}, Continue},
        {0xF, {Ok}, Ok},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(GetMessageBoxButtons(c.flags), c.buttons);
        EXPECT_EQ(GetMessageBoxDefault(c.flags), c.defaultButton);
    }
}

TEST_F(CWindowTest, MessageBoxesAreRecordedAndAnsweredByTheResponder)
{
    const WindowHandle owner = MakeWindow(Style::Popup, kNoWindow);
    std::vector<CMessageBoxRequest> shown;
    int answer = 0;
    Headless::CDialogResponder responder;
    // The lambda reads answer by reference, so a test changes the reply to the next box by
    // assigning the variable, without installing the responder again.
    responder.messageBox = [&](const CMessageBoxRequest& request)
    {
        shown.push_back(request);
        return answer;
    };
    Headless::SetDialogResponder(responder);

    const std::uint32_t flags = Mb::YesNoCancel | Mb::IconWarning | Mb::DefButton2;
    const struct
    {
        int answer;
        int result;
    } kCases[] = {
        {DialogId::No, DialogId::No},
        {DialogId::Cancel, DialogId::Cancel},
        {DialogId::Ok, 0},  // not a button of this box
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        // The literal is split after \x9C because a hex escape takes in as many hex digits as
        // follow, and the 'a' would be read as one of them.
        EXPECT_EQ(MessageBox(owner, "Save changes to \xE2\x80\x9C" "a\xE2\x80\x9D?", "Corvex",
                      flags),
            c.result);
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text, "Save changes to \xE2\x80\x9C" "a\xE2\x80\x9D?");
    EXPECT_EQ(shown[0].caption, "Corvex");
    EXPECT_EQ(shown[0].flags, flags);

    // Closing an OK box answers OK; a null caption is "Error".
    answer = DialogId::Cancel;
    // Cancel is not among the buttons of an OK box either, but here it stands for closing the box
    // and becomes OK. In the Yes, No, Cancel box above, an answer outside the set gives 0 instead.
    EXPECT_EQ(MessageBox(kNoWindow, nullptr, nullptr, Mb::Ok), DialogId::Ok);
    EXPECT_EQ(shown.back().caption, "Error");
    EXPECT_EQ(shown.back().text, "");
}

// The script answers a box opened without waiting as it is shown: no window stays, and the
// caller is told the answer as MessageBox would return it.
TEST_F(CWindowTest, AnOpenedMessageBoxIsAnsweredByTheResponderAsItIsShown)
{
    const WindowHandle owner = MakeWindow(Style::Popup, kNoWindow);
    std::vector<CMessageBoxRequest> shown;
    int answer = DialogId::Ok;
    Headless::CDialogResponder responder;
    responder.messageBox = [&](const CMessageBoxRequest& request)
    {
        shown.push_back(request);
        return answer;
    };
    Headless::SetDialogResponder(responder);
    std::vector<int> told;
    // Collects the answers passed to the callback. The function's own result is a window handle,
    // so the callback is the one way the caller learns which button was chosen.
    const auto tell = [&told](int id) { told.push_back(id); };
    EXPECT_EQ(OpenMessageBox(owner, "Loaded with errors", "Report", Mb::IconError, tell),
              kNoWindow);
    // Set before the next call because the box is answered while OpenMessageBox runs. The Cancel
    // must reach the callback as OK, by the same rule as for MessageBox.
    answer = DialogId::Cancel;
    EXPECT_EQ(OpenMessageBox(kNoWindow, nullptr, nullptr, Mb::Ok, tell), kNoWindow);
    // The callback may be left out. The box is still shown and recorded, so shown ends with three
    // entries while told has two.
    EXPECT_EQ(OpenMessageBox(kNoWindow, "No one listens", "Report", Mb::Ok), kNoWindow);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text, "Loaded with errors");
    EXPECT_EQ(shown[0].caption, "Report");
    EXPECT_EQ(shown[0].flags, Mb::IconError);
    EXPECT_EQ(shown[1].caption, "Error");
    // Closing an OK box answers OK.
    EXPECT_EQ(told, (std::vector<int>{DialogId::Ok, DialogId::Ok}));
}

// With a reporter but no responder, both ways of opening a box report the caption and the text and
// then return without an answer: 0 from the box that is waited for, no window from the other.
TEST_F(CWindowTest, AnUnscriptedMessageBoxIsReported)
{
    std::vector<std::string> reports;
    Headless::SetUnscriptedReporter([&](const std::string& what) { reports.push_back(what); });
    EXPECT_EQ(MessageBox(kNoWindow, "Text", "Title", Mb::Ok), 0);
    EXPECT_EQ(OpenMessageBox(kNoWindow, "Later", "Title", Mb::Ok), kNoWindow);
    EXPECT_EQ(reports, (std::vector<std::string>{"a message box \"Title\": Text",
                                                 "a message box \"Title\": Later"}));
}

using UnscriptedDialogDeathTest = CWindowTest;

TEST_F(UnscriptedDialogDeathTest, WithoutAReporterAnUnscriptedDialogStopsTheTest)
{
    // The threadsafe style starts the test program anew for the child process instead of going on
    // from a fork, which matters when the process may have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, which must end with this text on its error output. The
    // test's own process goes on.
    EXPECT_DEATH(MessageBox(kNoWindow, "Text", "Title", Mb::Ok),
        "a message box \"Title\": Text was shown with no script to answer it");
}

TEST_F(CWindowTest, TheCallersDpiAwarenessHoldsDuringTheBox)
{
    // Callers switch their thread's awareness around a box and restore it after.
    DpiAwarenessContext seen = 0;
    Headless::CDialogResponder responder;
    responder.messageBox = [&](const CMessageBoxRequest&)
    {
        // Read inside the responder, while the box is up; after MessageBox returns it would be too
        // late to see what held during it.
        seen = GetThreadDpiAwarenessContext();
        return DialogId::Ok;
    };
    Headless::SetDialogResponder(responder);
    ASSERT_TRUE(SetProcessDpiAwarenessContext(DpiContext::PerMonitorAwareV2));
    // The thread's setting overrides the process-wide one until previous is put back. The last
    // check proves that the restore brought back the per-monitor awareness set for the process.
    const DpiAwarenessContext previous = SetThreadDpiAwarenessContext(DpiContext::Unaware);
    EXPECT_EQ(MessageBox(kNoWindow, "Text", "Title", Mb::Ok), DialogId::Ok);
    SetThreadDpiAwarenessContext(previous);
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(seen, DpiContext::Unaware));
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(),
        DpiContext::PerMonitorAwareV2));
}

// The raw flag is recorded, so the simple beep appears as 0xFFFFFFFF and not as one of the icon
// sounds.
TEST_F(CWindowTest, BeepsAreRecordedInOrder)
{
    EXPECT_TRUE(MessageBeep(Mb::IconError));
    EXPECT_TRUE(MessageBeep(Mb::SimpleBeep));
    EXPECT_EQ(Headless::GetMessageBeeps(), (std::vector<std::uint32_t>{0x10, 0xFFFFFFFF}));
}

// Each icon is drawn at (4, 4) on a white bitmap and sampled at three points: on the picture's
// ground, in its transparent corner, and outside it.
TEST(IconTest, SystemIconsDrawTheirPicturesOverWhatIsThere)
{
    const struct
    {
        std::uintptr_t id;
        ColorRef ground;  // a point on the picture's ground
    } kCases[] = {
        {Idi::Error, MakeRgb(204, 26, 26)},
        {Idi::Question, MakeRgb(38, 89, 204)},
        {Idi::Warning, MakeRgb(242, 191, 26)},
        {Idi::Information, MakeRgb(38, 89, 204)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        const IconHandle icon = LoadIcon(nullptr, c.id);
        ASSERT_NE(icon, kNoIcon);
        // System icons are shared: loading the same id twice gives the same handle.
        EXPECT_EQ(LoadIcon(nullptr, c.id), icon);
        const Testing::CMemoryDc memory(Testing::MakeDib(40, 40, 32, true).handle);
        const CRect all{0, 0, 40, 40};
        // A system colour plus one stands for its brush, by the convention of FillRect.
        FillRect(memory.Get(), all, SysColor::Window + 1);
        ASSERT_TRUE(DrawIcon(memory.Get(), 4, 4, icon));
        // The point (8, 27) of the icon falls on pixel (12, 31), since the icon's origin is at (4,
        // 4).
        EXPECT_EQ(GetPixel(memory.Get(), 4 + 8, 4 + 27), c.ground);
        // The corners are transparent: the white below stays.
        EXPECT_EQ(GetPixel(memory.Get(), 4, 4), MakeRgb(255, 255, 255));
        // This pixel lies above and to the left of the icon's origin, so drawing must not have
        // touched it.
        EXPECT_EQ(GetPixel(memory.Get(), 2, 2), MakeRgb(255, 255, 255));
        EXPECT_TRUE(DestroyIcon(icon));
        // Destroying a system icon is accepted, but the id must still load afterwards.
        EXPECT_NE(LoadIcon(nullptr, c.id), kNoIcon);
    }
}

TEST(IconTest, ModulesAndOtherIdsHaveNoIcons)
{
    int module = 0;
    // Any non-null address serves as a module here. The id is one that loads with a null module,
    // so the module alone is the reason for the refusal.
    EXPECT_EQ(LoadIcon(&module, Idi::Error), kNoIcon);
    EXPECT_EQ(LoadIcon(nullptr, 1), kNoIcon);
    EXPECT_EQ(LoadIconByName(nullptr, "MAINICON"), kNoIcon);
    EXPECT_FALSE(DestroyIcon(kNoIcon));
    EXPECT_FALSE(DrawIcon(kNoDc, 0, 0, LoadIcon(nullptr, Idi::Error)));
}

} // namespace
} // namespace Platform
