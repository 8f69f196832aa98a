// The message box action on the framework's box, driven from inside the box's loop by idle steps
// and the virtual clock: the icon of each style, the buttons shown, the answer of a button, of
// the close box and of the close timer, the result written inside a gesture and the button's
// action run.
#include "GUIActionsTestSupport.h"

#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/Messages.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

// The default -5 is none of the answers the tests expect (-1, 0 and 1), so an untouched result can
// be told from a written one. The range starts below zero to leave room for -1.
constexpr const char* kMessageBoxObjects =
    "  <PARAM id=\"result\" min=\"-10\" max=\"10\" default=\"-5\"/>\n"
    "  <PARAM id=\"a\"/>\n  <PARAM id=\"b\"/>\n";

// The box being shown: the active window while its loop runs.
Platform::WindowHandle ShownMessageBox()
{
    return Platform::GetActiveWindow();
}

// The ids of the box's buttons in z-order.
std::vector<int> ShownMessageBoxButtons()
{
    // This has to be called from an idle step while the box is up, because the box is found as the
    // active window.
    std::vector<int> ids;
    for (Platform::WindowHandle child =
             Platform::GetWindow(ShownMessageBox(), Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        // Children of other window classes are skipped, so only buttons add their ids.
        if (Platform::GetClassName(child) == Platform::kButtonClass)
            ids.push_back(static_cast<int>(Platform::GetWindowLongPtr(child, Platform::Gwlp::Id)));
    }
    return ids;
}

// Posted, so that the box's loop wakes up for it.
void ClickMessageBoxButton(int id)
{
    Platform::PostMessage(Platform::GetDlgItem(ShownMessageBox(), id), Platform::Bm::Click, 0, 0);
}

void PressMessageBoxCloseBox()
{
    // The handle is read once, so that the press and the message after it go to the same window.
    const Platform::WindowHandle box = ShownMessageBox();
    EXPECT_TRUE(Platform::Headless::PressCloseBox(box));
    // The null message asks for nothing. It is posted only to wake the box's loop, which can then
    // notice the press.
    Platform::PostMessage(box, Platform::Msg::Null, 0, 0);
}

// Runs step at every wait of the box's loop, a second apart on the virtual clock, with the
// seconds gone by, until it answers false.
void EveryMessageBoxSecond(std::function<bool(int)> step, int seconds = 0)
{
    // Each idle step registers the next one, so the chain lasts as long as step answers true. The
    // callback and the count are captured by value, because this function has returned before the
    // step runs.
    Platform::Headless::WhenIdle(
        [step, seconds]()
        {
            // The step is asked before the clock moves: the first call gets 0 at the start, and
            // the call with 4 comes after 4 advances of 1000 ms. On false the clock stays put and
            // no further step is registered.
            if (!step(seconds))
                return;
            Platform::Headless::AdvanceClock(1000);
            EveryMessageBoxSecond(step, seconds + 1);
        });
}

// Tests register their idle step first and then run the action, because Run does not return until
// the box has closed.
class ShowMessageBoxActionTest : public CGuiActionTest
{
protected:
    void Build(const std::string& attributes)
    {
        // Replaces the model of the previous case, so its journal and result start afresh.
        model = std::make_unique<CGuiActionModel>(WriteModelFile(
            temp, std::string(kMessageBoxObjects) +
                      "  <ACTION id=\"box\" type=\"DisplayMessageBox\" title=\"Title\" "
                      "message=\"Message\" result_param_id=\"result\" " + attributes + "/>\n"));
        // A failed assertion here leaves only this helper. The calling test goes on.
        ASSERT_TRUE(model->isParsed);
        // All three parameters write to one journal, which makes the order between the result and
        // the button's action visible.
        for (const char* id : {"result", "a", "b"})
            model->JournalParam(id);
    }

    std::unique_ptr<CGuiActionModel> model;
};

TEST_F(ShowMessageBoxActionTest, EachStyleShowsItsIconAndAnyOtherTextTheInformationIcon)
{
    // The style is matched with its case, so "Warning" falls back to the information icon just as
    // a missing style does. The icon is checked through the beep recorded with the box, which is 0
    // for "none".
    const struct
    {
        const char* attribute;
        std::uint32_t beep;
    } cases[] = {
        {"", Platform::Mb::IconInformation},
        {"style=\"info\"", Platform::Mb::IconInformation},
        {"style=\"Warning\"", Platform::Mb::IconInformation},
        {"style=\"warning\"", Platform::Mb::IconWarning},
        {"style=\"error\"", Platform::Mb::IconError},
        {"style=\"none\"", 0},
    };
    for (const auto& c : cases)
    {
        Build(c.attribute);
        std::string caption;
        Platform::Headless::WhenIdle(
            [&caption]
            {
                // Read while the box is up, since there is no window to ask once Run has returned.
                caption = Platform::GetWindowText(ShownMessageBox());
                // Id 1 is the single button shown when the action defines none.
                ClickMessageBoxButton(1);
            });
        model->Run("box");
        EXPECT_EQ(caption, "Title") << c.attribute;
        const std::vector<std::uint32_t> beeps = Platform::Headless::GetMessageBeeps();
        ASSERT_FALSE(beeps.empty()) << c.attribute;
        // Only the last beep is compared, so those recorded for earlier cases do not matter.
        EXPECT_EQ(beeps.back(), c.beep) << c.attribute;
    }
}

TEST_F(ShowMessageBoxActionTest, ButtonsAreReadUpToTheFirstAbsentOne)
{
    // There is no button1, so reading stops there. Button2 is dropped together with its unknown
    // action id, which is why no message is logged for "missing".
    Build("button0=\"Yes\" button0_action_id=\"a.BeginCapture\" button2=\"Later\" "
          "button2_action_id=\"missing\"");
    EXPECT_TRUE(model->Messages().empty());
    std::vector<int> shown;
    Platform::Headless::WhenIdle(
        [&shown]
        {
            shown = ShownMessageBoxButtons();
            // Button ids start at 23: button0 is 23 and button1 is 24.
            ClickMessageBoxButton(23);
        });
    model->Run("box");

    EXPECT_EQ(shown, std::vector<int>{23});
    // The result is written as one complete gesture before the button's action starts, so the
    // action can already read the answer.
    const std::vector<std::string> expected = {"result begin", "result = 0", "result end",
                                               "a begin"};
    EXPECT_EQ(model->journal, expected);
}

TEST_F(ShowMessageBoxActionTest, ClosingAnswersTheCloseButtonAndRunsItsAction)
{
    // Naming button1 makes closing the same as pressing it: result 1, then the action on b. With
    // no button matched the result is -1 and neither action runs.
    const struct
    {
        const char* closeButton;
        std::vector<std::string> journal;
    } cases[] = {
        {"close_button=\"button1\"", {"result begin", "result = 1", "result end", "b begin"}},
        {"", {"result begin", "result = -1", "result end"}},
        // Matched exactly.
        {"close_button=\"Button1\"", {"result begin", "result = -1", "result end"}},
    };
    for (const auto& c : cases)
    {
        Build(std::string("button0=\"Keep\" button0_action_id=\"a.BeginCapture\" "
                          "button1=\"Drop\" button1_action_id=\"b.BeginCapture\" ") +
              c.closeButton);
        Platform::Headless::WhenIdle(PressMessageBoxCloseBox);
        model->Run("box");
        EXPECT_EQ(model->journal, c.journal) << c.closeButton;
    }
}

TEST_F(ShowMessageBoxActionTest, ATimeoutClosesTheBoxAfterItsSecondsAndZeroNever)
{
    // The answer on timeout is that of the close button, here 1, so it cannot be mixed up with the
    // first button's 0.
    Build("button0=\"Keep\" button1=\"Drop\" close_button=\"button1\" timeout=\"5\"");
    bool wasOpenAtFour = false;
    EveryMessageBoxSecond(
        [&wasOpenAtFour](int seconds)
        {
            // After 4 of the 5 seconds the box must still be there, which rules out a timer that
            // fires early.
            if (seconds == 4)
                wasOpenAtFour = Platform::IsWindow(ShownMessageBox());
            return true;
        });
    model->Run("box");
    EXPECT_TRUE(wasOpenAtFour);
    EXPECT_EQ(model->Param("result").GetValue(), 1.0);

    // Zero seconds must mean no timer rather than one that is due at once.
    Build("button0=\"Keep\" button1=\"Drop\" close_button=\"button1\" timeout=\"0\"");
    EveryMessageBoxSecond(
        [](int seconds)
        {
            if (seconds < 30)
                return true;
            // After 30 seconds the first button is pressed. The result 0 shows that the click
            // closed the box, since a timeout would have answered 1.
            ClickMessageBoxButton(23);
            return false;
        });
    model->Run("box");
    EXPECT_EQ(model->Param("result").GetValue(), 0.0);
}

TEST_F(ShowMessageBoxActionTest, WithoutButtonsTheBoxHasOneOkAnsweredZeroRunningNothing)
{
    // An action id without a button text does not make a button, so the box falls back to its
    // single OK.
    Build("button0_action_id=\"a.BeginCapture\"");
    std::vector<int> shown;
    Platform::Headless::WhenIdle(
        [&shown]
        {
            shown = ShownMessageBoxButtons();
            ClickMessageBoxButton(1);
        });
    model->Run("box");

    EXPECT_EQ(shown, std::vector<int>{1});
    // The journal has no "a begin": the action id of the button that was not made is not passed on
    // to OK.
    const std::vector<std::string> expected = {"result begin", "result = 0", "result end"};
    EXPECT_EQ(model->journal, expected);
}

TEST_F(ShowMessageBoxActionTest, BindFailuresAreLoggedAndTheBoxStillShows)
{
    // The model is made here and not by Build, which would add a valid result parameter of its
    // own.
    model = std::make_unique<CGuiActionModel>(WriteModelFile(
        temp, "  <PARAM id=\"p\"/>\n"
              "  <ACTION id=\"box\" type=\"DisplayMessageBox\" button0=\"A\" "
              "button0_action_id=\"p\" button1=\"B\" button1_action_id=\"gone\" "
              "result_param_id=\"p.BeginCapture\"/>\n"));
    // Failures are listed in the order button0, button1, result parameter, with the message for
    // the whole build last.
    const std::vector<std::string> expected = {
        "0|p: Unknown action identifier (wrong object type).",
        "0|gone: Unknown identifier (object does not exist).",
        "0|p.BeginCapture: Unknown writable parameter identifier (wrong object type).",
        kBindFailedBuildMessage};
    EXPECT_EQ(model->Messages(), expected);
    bool wasShown = false;
    Platform::Headless::WhenIdle(
        [&wasShown]
        {
            wasShown = true;
            // Button1's action could not be bound. Pressing it must still close the box, or Run
            // would not return.
            ClickMessageBoxButton(24);
        });
    model->Run("box");
    EXPECT_TRUE(wasShown);
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing
