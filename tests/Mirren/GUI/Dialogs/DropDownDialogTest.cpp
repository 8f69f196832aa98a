// The drop-down dialog on the headless desktop, driven from inside its modal loop by idle steps
// and injected input: the result of each way to end it, a second run, a window that cannot be
// made, the default button and Tab, the list's storage, the layout, the centring and the pixels.
#include "Mirren/GUI/Dialogs/DropDownDialog.h"

#include "DialogsTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/TestFonts.h"

#include "Mirren/GUI/NullWindow.h"
#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/Input.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI::Dialogs
{
namespace
{

using Platform::WindowHandle;

// One step of a run, given the dialog's native window.
using CDropDownStep = std::function<void(WindowHandle)>;

struct CDropDownResult
{
    bool isConfirmed = false;
    // 99 is neither an entry index nor the -1 of no choice, so a run that never wrote the
    // selection would show up in the comparison.
    int selection = 99;
};

// The dialog's child window of that class and, for buttons, that text.
WindowHandle FindDropDownChild(WindowHandle dialog, const char* className,
    const char* text = nullptr)
{
    // Walks the direct children only, from the first sibling onwards, and returns the first match.
    // A null text matches any child of the class.
    for (WindowHandle child = Platform::GetWindow(dialog, Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        if (Platform::GetClassName(child) == className &&
            (text == nullptr || Platform::GetWindowText(child) == text))
            return child;
    }
    return Platform::kNoWindow;
}

WindowHandle DropDownListOf(WindowHandle dialog)
{
    return FindDropDownChild(dialog, Platform::kComboBoxClass);
}

// Buttons are told apart by their text alone, so the captions passed here must match the dialog's
// exactly.
WindowHandle DropDownButtonOf(WindowHandle dialog, const char* text)
{
    return FindDropDownChild(dialog, Platform::kButtonClass, text);
}

// The key goes through the desktop's input and not straight to a window, so the focus decides who
// gets it. The Tab and Enter cases depend on that.
void PressDropDownKey(unsigned virtualKey)
{
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
    Platform::Headless::Key(virtualKey, scanCode, true);
    Platform::Headless::Key(virtualKey, scanCode, false);
}

CDropDownStep ClickDropDownButton(const char* text)
{
    // The button is looked up when the step runs, not when it is built, since the tables of cases
    // are filled before their dialogs exist.
    return [text](WindowHandle dialog)
    {
        const WindowHandle button = DropDownButtonOf(dialog, text);
        ASSERT_NE(button, Platform::kNoWindow) << text;
        Platform::Headless::Click(button);
    };
}

CDropDownStep PressKeyInDropDown(unsigned virtualKey)
{
    return [virtualKey](WindowHandle) { PressDropDownKey(virtualKey); };
}

// Opening the list and clicking the entry: two steps.
std::vector<CDropDownStep> PickDropDownEntry(int index)
{
    // The list has to be open before an entry can be clicked. As two steps, the loop handles the
    // first click before the second is made.
    return {[](WindowHandle dialog) { Platform::Headless::Click(DropDownListOf(dialog)); },
        [index](WindowHandle dialog)
        { Platform::Headless::ClickListEntry(DropDownListOf(dialog), index); }};
}

CDropDownStep PressDropDownCloseBox()
{
    return [](WindowHandle dialog)
    {
        EXPECT_TRUE(Platform::Headless::PressCloseBox(dialog));
    };
}

// The first list is taken by value and extended, so the caller's steps stay as they were.
std::vector<CDropDownStep> JoinDropDownSteps(std::vector<CDropDownStep> first,
    const std::vector<CDropDownStep>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Queues step next of steps for the loop's next wait; after the last one a dialog still open
// fails the test and is closed. Steps left over once the run is over do nothing.
void QueueDropDownStep(CDropDownDialog& dialog, std::vector<CDropDownStep> steps,
    std::size_t next, std::shared_ptr<bool> isOver)
{
    // Each callback runs one step and then queues the next. The dialog is held by reference and
    // may be gone when a leftover callback runs, so isOver is shared by value and has to be tested
    // before the dialog is touched.
    Platform::Headless::WhenIdle(
        [&dialog, steps, next, isOver]()
        {
            if (*isOver)
                return;
            if (next == steps.size())
            {
                // Normally the last step has already ended the dialog and there is nothing to do
                // here.
                if (dialog.IsCreated())
                {
                    ADD_FAILURE() << "the dialog is still open after the last step";
                    // Ends the modal loop, so a dialog that ignored its last step gives a failed
                    // test and not one that hangs.
                    dialog.Destroy();
                }
            }
            else
            {
                steps[next](dialog.GetNativeHandle());
                // Queued only after the step has run, so the loop handles the step's input before
                // the next step starts.
                QueueDropDownStep(dialog, steps, next + 1, isOver);
            }
            // The loop waits on after an idle step: a message wakes it to see what the step did.
            Platform::PostMessage(Platform::kNoWindow, Platform::Msg::Null, 0, 0);
        });
}

// Runs the dialog with one step at each wait of its loop.
CDropDownResult RunDropDown(CDropDownDialog& dialog, const std::vector<CDropDownStep>& steps)
{
    auto isOver = std::make_shared<bool>(false);
    // The steps must be queued before RunModal, which does not return until the dialog has ended.
    QueueDropDownStep(dialog, steps, 0, isOver);
    CDropDownResult result;
    // The flag is set right after this call returns, and from then on a callback still waiting
    // does nothing.
    result.isConfirmed = dialog.RunModal(&result.selection);
    *isOver = true;
    return result;
}

// A rectangle of a child in its parent's client coordinates.
Platform::CRect DropDownChildRect(WindowHandle child)
{
    // Only the top left corner is converted; the size is taken over from the screen rectangle.
    // With the parent's client area at (100, 60), a child at (120, 90) to (200, 115) becomes (20,
    // 30) to (100, 55).
    Platform::CRect rect;
    Platform::GetWindowRect(child, rect);
    const WindowHandle parent = Platform::GetParent(child);
    Platform::CPoint topLeft{rect.left, rect.top};
    Platform::ScreenToClient(parent, topLeft);
    return {topLeft.x, topLeft.y, topLeft.x + rect.GetWidth(), topLeft.y + rect.GetHeight()};
}

class DropDownDialogTest : public Testing::CDialogTest
{
protected:
    void SetUp() override
    {
        CDialogTest::SetUp();
        // Text widths decide the dialog's layout, and the glyphs appear in the reference image, so
        // the fonts must be fixed before a dialog is created.
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    }

    // Title, label and entries set, created owned by the test's owner window.
    static void Prepare(CDropDownDialog& dialog, const char* labelText,
        const std::vector<const char*>& entries, WindowHandle owner)
    {
        // The texts and entries are given before Create, so the window is built and sized with its
        // content already known. The modal loop is not started here.
        dialog.SetTitle("Choose");
        dialog.SetLabel(labelText);
        for (const char* entry : entries)
            dialog.AddItem(entry);
        ASSERT_TRUE(dialog.Create(owner));
    }
};

// The position is the selection that a run reports: "Low" is 0 and "High" is 2.
const std::vector<const char*> kThreeDropDownEntries = {"Low", "Medium", "High"};

TEST_F(DropDownDialogTest, EachWayToEndGivesItsResult)
{
    // Cancel and Escape both return false but differ in the selection: the Cancel button still
    // reports the picked entry, 1 here, while Escape and the close box report -1. Ok confirms even
    // an empty list, with -1. In the last case the focus starts on the list and two Tabs lead past
    // Ok to Cancel. Enter then presses the focused button and not the default one, and the
    // selection is still the opening entry 0.
    const struct
    {
        const char* name;
        std::vector<const char*> entries;
        std::vector<CDropDownStep> steps;
        bool isConfirmed;
        int selection;
    } kCases[] = {
        {"Ok after picking entry 2", kThreeDropDownEntries,
            JoinDropDownSteps(PickDropDownEntry(2), {ClickDropDownButton("Ok")}), true, 2},
        {"Ok at once", kThreeDropDownEntries, {ClickDropDownButton("Ok")}, true, 0},
        {"Cancel after picking entry 1", kThreeDropDownEntries,
            JoinDropDownSteps(PickDropDownEntry(1), {ClickDropDownButton("Cancel")}), false, 1},
        {"Escape after picking entry 2", kThreeDropDownEntries,
            JoinDropDownSteps(PickDropDownEntry(2), {PressKeyInDropDown(Platform::Vk::Escape)}),
            false, -1},
        {"the close box after picking entry 2", kThreeDropDownEntries,
            JoinDropDownSteps(PickDropDownEntry(2), {PressDropDownCloseBox()}), false, -1},
        {"no entries and Ok", {}, {ClickDropDownButton("Ok")}, true, -1},
        {"Enter presses Ok, the default button", kThreeDropDownEntries,
            {PressKeyInDropDown(Platform::Vk::Return)}, true, 0},
        {"Tab to Cancel, then Enter", kThreeDropDownEntries,
            {PressKeyInDropDown(Platform::Vk::Tab), PressKeyInDropDown(Platform::Vk::Tab),
                [](WindowHandle dialog)
                {
                    // Checked before Enter is pressed, so a wrong tab order is reported as such
                    // and not only as a wrong result.
                    EXPECT_EQ(Platform::GetFocus(), DropDownButtonOf(dialog, "Cancel"));
                    PressDropDownKey(Platform::Vk::Return);
                }},
            false, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CDropDownDialog dialog;
        Prepare(dialog, "Pick a quality", c.entries, ownerWindow);
        const CDropDownResult result = RunDropDown(dialog, c.steps);
        EXPECT_EQ(result.isConfirmed, c.isConfirmed);
        EXPECT_EQ(result.selection, c.selection);
        // The run takes the native window down itself, however it ended.
        EXPECT_FALSE(dialog.IsCreated());
        // The owner has its input back.
        EXPECT_TRUE(Platform::IsWindowEnabled(ownerWindow));
    }
}

TEST_F(DropDownDialogTest, OpensWithEntryZeroTheListFocusedAndOkAsTheDefaultButton)
{
    CDropDownDialog dialog;
    Prepare(dialog, "Pick a quality", kThreeDropDownEntries, ownerWindow);
    // Set inside the step and tested after the run. Without it, a step that never ran would leave
    // its checks unmade and the test would still pass.
    bool isChecked = false;
    const CDropDownResult result = RunDropDown(dialog,
        {[&](WindowHandle native)
            {
                const WindowHandle list = DropDownListOf(native);
                EXPECT_EQ(Platform::Headless::GetControlSnapshot(list).selectedEntry, 0);
                EXPECT_EQ(Platform::GetFocus(), list);
                // The owner is disabled for as long as the modal loop runs.
                EXPECT_FALSE(Platform::IsWindowEnabled(ownerWindow));
                const auto styleOf = [](WindowHandle button)
                {
                    return static_cast<std::uint32_t>(
                        Platform::GetWindowLongPtr(button, Platform::Gwlp::Style));
                };
                // The default button is known by its style bit: Ok must carry it and Cancel must
                // not.
                EXPECT_NE(styleOf(DropDownButtonOf(native, "Ok")) & Platform::Bs::DefPushButton,
                    0u);
                EXPECT_EQ(
                    styleOf(DropDownButtonOf(native, "Cancel")) & Platform::Bs::DefPushButton, 0u);
                EXPECT_EQ(Platform::GetWindowText(native), "Choose");
                isChecked = true;
            },
            PressKeyInDropDown(Platform::Vk::Escape)});
    EXPECT_TRUE(isChecked);
    EXPECT_FALSE(result.isConfirmed);
}

// An earlier "Ok" must not turn a later cancel into a choice.
TEST_F(DropDownDialogTest, EscapeAfterARunEndedWithOkReportsNoChoice)
{
    // One dialog object serves both runs, as the point is what the first run leaves in it.
    CDropDownDialog dialog;
    Prepare(dialog, "Pick a quality", kThreeDropDownEntries, ownerWindow);
    const CDropDownResult first = RunDropDown(dialog, {ClickDropDownButton("Ok")});
    EXPECT_TRUE(first.isConfirmed);
    EXPECT_EQ(first.selection, 0);

    // The first run destroyed the window, so it has to be created again before RunModal; the
    // title, label and entries need not be set again.
    ASSERT_TRUE(dialog.Create(ownerWindow));
    const CDropDownResult second =
        RunDropDown(dialog, {PressKeyInDropDown(Platform::Vk::Escape)});
    EXPECT_FALSE(second.isConfirmed);
    // Entry 0 was confirmed in the first run, so a result kept from it would show as 0 here.
    EXPECT_EQ(second.selection, -1);
}

// Creating the window a second time must neither lose the entries nor connect the buttons in a way
// that upsets the second result.
TEST_F(DropDownDialogTest, ASecondRunHasItsEntriesAgainAndOneResultPerClick)
{
    CDropDownDialog dialog;
    Prepare(dialog, "Pick a quality", kThreeDropDownEntries, ownerWindow);
    const CDropDownResult first =
        RunDropDown(dialog, JoinDropDownSteps(PickDropDownEntry(1), {ClickDropDownButton("Ok")}));
    EXPECT_TRUE(first.isConfirmed);
    EXPECT_EQ(first.selection, 1);

    ASSERT_TRUE(dialog.Create(ownerWindow));
    int entryCount = 0;
    const CDropDownResult second = RunDropDown(dialog,
        JoinDropDownSteps(
            {[&](WindowHandle native)
                {
                    // The native list is asked from inside the second run, while its window
                    // exists. A count of 0 would mean lost entries, and 6 would mean that they
                    // were added twice.
                    entryCount = static_cast<int>(Platform::SendMessage(DropDownListOf(native),
                        Platform::Cb::GetCount, 0, 0));
                }},
            JoinDropDownSteps(PickDropDownEntry(2), {ClickDropDownButton("Ok")})));
    EXPECT_EQ(entryCount, 3);
    EXPECT_TRUE(second.isConfirmed);
    // The first run ended with 1, so 2 can only come from the pick made in this run.
    EXPECT_EQ(second.selection, 2);
}

TEST_F(DropDownDialogTest, AWindowThatCannotBeMadeBuildsNothingAndRunsNoLoop)
{
    // This kind of window stands in for one that cannot be made: the dialog's CreateInWindow is
    // expected to fail on it.
    CNullWindow nullWindow;
    ASSERT_TRUE(nullWindow.Create(Platform::kNoWindow));
    // Set up before the dialog, so that any list message sent during the failed creation would be
    // recorded.
    const Platform::Headless::CMessageSpy spy;
    CDropDownDialog dialog;
    dialog.SetLabel("Pick a quality");
    for (const char* entry : kThreeDropDownEntries)
        dialog.AddItem(entry);
    EXPECT_FALSE(dialog.CreateInWindow(&nullWindow));
    EXPECT_FALSE(dialog.IsCreated());
    // A loop that waited would run this step.
    bool hasWaited = false;
    Platform::Headless::WhenIdle([&hasWaited] { hasWaited = true; });
    // Starts at 99 to show that RunModal writes -1 even when it returns at once for want of a
    // window.
    int selection = 99;
    EXPECT_FALSE(dialog.RunModal(&selection));
    EXPECT_EQ(selection, -1);
    EXPECT_FALSE(hasWaited);
    // Neither message was sent, so the failed creation stopped before it filled a list.
    EXPECT_TRUE(spy.GetWindows(Platform::Cb::AddString).empty());
    EXPECT_TRUE(spy.GetWindows(Platform::Cb::InitStorage).empty());
    nullWindow.Destroy();
}

TEST_F(DropDownDialogTest, TheListStorageIsPreparedForTheLongestEntryInBytes)
{
    // The count and the byte length must both fit the entries. In the first case the lengths are
    // 5, 7 and 3, so 7 is expected; a count of characters would give 5. The literal is split
    // before the "e", which would otherwise be read as one more hex digit of the escape. A null
    // entry still takes a place in the list, so the second case has a count of 2 and a length of
    // 3.
    const struct
    {
        const char* name;
        std::vector<const char*> entries;
        Platform::WParam count;
        Platform::LParam bytes;
    } kCases[] = {
        // "Größe" has five characters in seven bytes.
        {"a multi-byte entry", {"Level", "Gr\xC3\xB6\xC3\x9F" "e", "Pan"}, 3, 7},
        {"a null entry counts, empty", {"Mix", nullptr}, 2, 3},
        {"no entries", {}, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new spy for each case, so the messages of the case before are not counted again.
        const Platform::Headless::CMessageSpy spy;
        CDropDownDialog dialog;
        Prepare(dialog, "Pick", c.entries, Platform::kNoWindow);
        std::vector<Platform::Headless::CSpiedMessage> storage;
        for (const Platform::Headless::CSpiedMessage& message : spy.GetMessages())
            if (message.id == Platform::Cb::InitStorage)
                storage.push_back(message);
        // Storage is prepared exactly once per creation, and this holds for an empty list too.
        ASSERT_EQ(storage.size(), 1u);
        EXPECT_EQ(storage[0].wParam, c.count);
        EXPECT_EQ(storage[0].lParam, c.bytes);
        // The list really holds as many entries as were announced, the null one included.
        EXPECT_EQ(static_cast<Platform::WParam>(Platform::SendMessage(
                      DropDownListOf(dialog.GetNativeHandle()), Platform::Cb::GetCount, 0, 0)),
            c.count);
    }
}

TEST_F(DropDownDialogTest, TheWindowFollowsItsContentWithTheButtonsBottomRight)
{
    // Declared outside the table because the cases keep pointers into it, which must stay good
    // through the whole loop.
    const std::string longText(60, 'W');
    const struct
    {
        const char* name;
        const char* label;
        std::vector<const char*> entries;
    } kCases[] = {
        {"short texts", "Pick", {"A", "B"}},
        {"a long label", longText.c_str(), {"A", "B"}},
        {"a long entry", "Pick", {"A", longText.c_str()}},
    };
    // Filled by the first case and compared with by the others, so the short texts must stay first
    // in the table.
    int shortWidth = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CDropDownDialog dialog;
        Prepare(dialog, c.label, c.entries, ownerWindow);
        const WindowHandle native = dialog.GetNativeHandle();
        Platform::CRect client;
        Platform::GetClientRect(native, client);
        const Platform::CRect list = DropDownChildRect(DropDownListOf(native));
        const Platform::CRect ok = DropDownChildRect(DropDownButtonOf(native, "Ok"));
        const Platform::CRect cancel = DropDownChildRect(DropDownButtonOf(native, "Cancel"));
        // The list spans the inner width; the buttons sit at the bottom right, 10 apart, one
        // more gap below the list.
        EXPECT_EQ(list.left, 20);
        // The same margin of 20 as on the left, so the list grows with the window when the label
        // or an entry is long.
        EXPECT_EQ(list.right, client.right - 20);
        EXPECT_EQ(cancel.right, client.right - 20);
        // The gap to the bottom edge is 10, while the gap to the right edge is 20.
        EXPECT_EQ(cancel.bottom, client.bottom - 10);
        EXPECT_EQ(ok.right + 10, cancel.left);
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_EQ(ok.top, list.bottom + 10);
        // Zero means that no width has been noted yet. The long texts must then widen the window
        // by more than 100, which a mere rounding difference could not do.
        if (shortWidth == 0)
            shortWidth = client.GetWidth();
        else
            EXPECT_GT(client.GetWidth(), shortWidth + 100);
        // No modal run takes place here to end the dialog, so the test destroys the window itself.
        dialog.Destroy();
    }
}

// Centring happens in Create, so the position can be read without running the modal loop.
TEST_F(DropDownDialogTest, TheWindowIsCentredOnItsOwnerOrOnTheScreen)
{
    const struct
    {
        const char* name;
        bool isOwned;
    } kCases[] = {{"owned", true}, {"without owner", false}};
    Platform::CRect ownerRect;
    Platform::GetWindowRect(ownerWindow, ownerRect);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CDropDownDialog dialog;
        Prepare(dialog, "Pick", kThreeDropDownEntries,
            c.isOwned ? ownerWindow : Platform::kNoWindow);
        Platform::CRect rect;
        Platform::GetWindowRect(dialog.GetNativeHandle(), rect);
        // Without an owner, the whole headless screen of 1920 by 1080 takes the owner's place.
        const Platform::CRect around = c.isOwned ? ownerRect : Platform::CRect{0, 0, 1920, 1080};
        // The sum of two opposite edges is twice the centre, which avoids halves. The tolerance of
        // 1 covers an odd difference in size: a window 301 wide on a 1920 screen would lie from
        // 809 to 1110, a sum of 1919 against 1920.
        EXPECT_NEAR(rect.left + rect.right, around.left + around.right, 1);
        EXPECT_NEAR(rect.top + rect.bottom, around.top + around.bottom, 1);
        dialog.Destroy();
    }
}

TEST_F(DropDownDialogTest, TheOpenDialogLooksAsItsReference)
{
    CDropDownDialog dialog;
    Prepare(dialog, "Pick a quality", kThreeDropDownEntries, ownerWindow);
    bool isCaptured = false;
    // The picture is taken in a step of the run, so it shows the dialog as it looks while open,
    // with its focus and default button in place. The second step only ends the run.
    RunDropDown(dialog,
        {[&](WindowHandle native)
            {
                cairo_surface_t* const capture = Platform::Headless::Capture(native, true);
                EXPECT_TRUE(Corvex::Testing::MatchesReference(capture,
                    "gui/dialogs/drop-down-dialog.png", {8, 0.002}));
                // The test owns the captured surface and releases it once the comparison is done.
                cairo_surface_destroy(capture);
                isCaptured = true;
            },
            ClickDropDownButton("Cancel")});
    EXPECT_TRUE(isCaptured);
}

} // namespace
} // namespace Mirren::GUI::Dialogs
