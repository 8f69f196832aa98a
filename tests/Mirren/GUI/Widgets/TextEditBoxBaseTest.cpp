// The edit box bound to a plain text value, on the headless desktop: its creation and styles, the
// control notifications its parent sends back to it, what marks an edit for writing, what Escape
// takes back, its colours and its font.
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"

#include "Mirren/Graphics/FontDescription.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Focus.h"
#include "Platform/Gdi.h"
#include "Platform/Keyboard.h"
#include "Platform/Window.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/TextValueProbe.h"
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Mirren::GUI::Widgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CTextValueProbe;
using Corvex::Testing::PressKeyTranslated;
using Corvex::Testing::TypeTranslated;
using Strings = std::vector<std::string>;

// The fixture sets no size, so the box has the 75 by 23 that the first test reads back. Placed at
// (10, 10), it spans x 10 to 84 and y 10 to 32, and a click at (20, 20) lands in it.
constexpr Core::C2DPoint kEditBoxPlace{10, 10};
constexpr Core::C2DPoint kEditBoxInside{20, 20};
constexpr Core::C2DPoint kEditBoxOutside{150, 80};

std::uint32_t EditBoxStyleOf(Platform::WindowHandle window, int index)
{
    // The call returns a pointer-sized value, while style bits fill 32; narrowing it here lets the
    // tests mask the result with the unsigned style constants.
    return static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, index));
}

// A box on the harness's window, bound to a probe.
class TextEditBoxBaseTest : public ::testing::Test
{
protected:
    TextEditBoxBaseTest() : box(&probe) { box.SetPosition(kEditBoxPlace); }

    // May be called again on a box that already has a control: the old window is replaced. A
    // handle read earlier is then stale, so the tests ask BoxWindow() afresh after each call.
    bool CreateBox() { return box.CreateInParent(&harness.GetAdapter()); }
    Platform::WindowHandle BoxWindow() const { return box.GetNativeHandle(); }

    // The order of these three matters. Members are built from the top down, so the probe exists
    // when the box is bound to it, and they are destroyed from the bottom up, so a box that still
    // has the focus can report the end of its gesture to a living probe, inside a living parent
    // window.
    CLightWidgetHarness harness{{200, 100}};
    CTextValueProbe probe{"start"};
    CTextEditBoxBase box;
};

// Creates the control twice from one box. Between the two, the edges are turned off and the value
// changes, so the second window has to be built from what the box and its value hold at that
// moment, not from the first window's state.
TEST_F(TextEditBoxBaseTest, CreatingAgainReplacesTheControlWithTheStoredSettings)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateBox());
    // Kept to show later that the second control is a different window and that this one was
    // destroyed, not just left behind under the same parent.
    const Platform::WindowHandle first = BoxWindow();
    EXPECT_NE(EditBoxStyleOf(first, Platform::Gwlp::ExStyle) & Platform::ExStyle::ClientEdge, 0u);
    EXPECT_EQ(Platform::GetWindowText(first), "start");
    Platform::CRect frame;
    Platform::GetWindowRect(first, frame);
    EXPECT_EQ(frame.GetWidth(), 75);
    EXPECT_EQ(frame.GetHeight(), 23);

    box.SetShowEdges(false);
    probe.SetFromElsewhere("second");
    ASSERT_TRUE(CreateBox());
    EXPECT_NE(BoxWindow(), first);
    EXPECT_FALSE(Platform::IsWindow(first));
    const std::uint32_t style = EditBoxStyleOf(BoxWindow(), Platform::Gwlp::Style);
    EXPECT_EQ(EditBoxStyleOf(BoxWindow(), Platform::Gwlp::ExStyle) & Platform::ExStyle::ClientEdge,
              0u);
    EXPECT_NE(style & Platform::Style::TabStop, 0u);
    EXPECT_NE(style & Platform::Es::AutoHScroll, 0u);
    EXPECT_TRUE(box.IsTabStop());
    EXPECT_EQ(Platform::GetWindowText(BoxWindow()), "second");
    Platform::GetWindowRect(BoxWindow(), frame);
    EXPECT_EQ(frame.GetWidth(), 75);
    EXPECT_EQ(frame.GetHeight(), 23);
    // Setting the text at creation is the box's own write, not an edit.
    EXPECT_EQ(probe.TakeLog(), Strings{});
}

// Both settings are made before the control is created, and the style bits are read straight
// afterwards, so a control that was first shown or enabled and then corrected by a later step
// still has to end in the right state.
TEST_F(TextEditBoxBaseTest, HiddenOrDisabledBoxesNeverShowVisibleOrEnabled)
{
    ASSERT_TRUE(harness.IsShown());
    struct Case
    {
        bool visible;
        bool enabled;
    };
    // One box goes through all three cases, so each pass sets both flags; otherwise the hidden
    // state of the second case would carry over into the third. The native bit for enabling is
    // inverted: a set Disabled bit means the box is not enabled.
    for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}})
    {
        box.SetVisible(c.visible);
        box.SetEnabled(c.enabled);
        ASSERT_TRUE(CreateBox());
        const std::uint32_t style = EditBoxStyleOf(BoxWindow(), Platform::Gwlp::Style);
        EXPECT_EQ((style & Platform::Style::Visible) != 0, c.visible);
        EXPECT_EQ((style & Platform::Style::Disabled) != 0, !c.enabled);
    }
}

// An edit control asks its parent for colours, and the parent passes the request back to the box.
// The test plays the control's part by sending the message to the parent itself, with the asking
// window in the last parameter.
TEST_F(TextEditBoxBaseTest, ColourRequestsAreAnsweredOnlyForTheBoxItself)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateBox());
    box.SetTextColor({200, 10, 20});
    box.SetEditBackgroundColor({1, 2, 3});
    const Platform::WindowHandle parent = harness.GetAdapter().GetNativeHandle();
    // A sibling of the box under the same parent. It shows that the box compares the asking window
    // with its own and does not answer for whatever child happens to ask.
    const Platform::WindowHandle foreign = Platform::CreateWindowEx(
        0, "Static", "", Platform::Style::Child, 0, 0, 10, 10, parent, 0, nullptr, nullptr);
    ASSERT_NE(foreign, Platform::kNoWindow);
    const Platform::DcHandle dc = Platform::GetDC(parent);

    struct Case
    {
        Platform::MessageId message;
        Platform::WindowHandle from;
        bool answeredByBox;
    };
    // Both message kinds count for the box, because a native edit control sends the static one
    // instead of the edit one while it is disabled or read-only.
    for (const Case& c : {Case{Platform::Msg::CtlColorEdit, BoxWindow(), true},
                          Case{Platform::Msg::CtlColorStatic, BoxWindow(), true},
                          Case{Platform::Msg::CtlColorEdit, parent, false},
                          Case{Platform::Msg::CtlColorEdit, foreign, false}})
    {
        // A neutral colour is put in before each request. The device context is shared by all
        // cases, so without this the box's colour from an earlier case would pass for an answer in
        // a later one.
        Platform::SetTextColor(dc, Platform::MakeRgb(9, 9, 9));
        const Platform::LResult result = Platform::SendMessage(
            parent, c.message, static_cast<Platform::WParam>(dc), Platform::ToLParam(c.from));
        // Setting a colour returns the former one, so this call reads what the request left in the
        // device context: (200, 10, 20) if the box answered, otherwise the (9, 9, 9) from above.
        EXPECT_EQ(Platform::SetTextColor(dc, 0) == Platform::MakeRgb(200, 10, 20), c.answeredByBox)
            << c.message;
        if (c.answeredByBox)
        {
            // The result of a colour request is the brush for the control's background; zero would
            // mean that none was given.
            EXPECT_NE(result, 0);
            EXPECT_EQ(Platform::SetBkColor(dc, 0), Platform::MakeRgb(1, 2, 3));
        }
    }
    Platform::ReleaseDC(parent, dc);
    Platform::DestroyWindow(foreign);
}

TEST_F(TextEditBoxBaseTest, AnEqualColourRedrawsNothing)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateBox());
    // Gives the box a known colour first. Painting the parent and then the box empties the box's
    // update region, so whatever is pending afterwards comes from the setters below.
    box.SetBackgroundColor({10, 20, 30});
    harness.Paint();
    Platform::UpdateWindow(BoxWindow());
    box.SetBackgroundColor({10, 20, 30});
    box.SetTextColor(box.GetTextColor());
    box.SetEditBackgroundColor(box.GetEditBackgroundColor());
    // With no rectangle passed, the call just tells whether an area is waiting to be painted.
    EXPECT_FALSE(Platform::GetUpdateRect(BoxWindow(), nullptr, false));
    // The counter-check: a colour that does differ leaves an area to paint, so the expectation
    // before it is able to fail.
    box.SetTextColor({1, 1, 1});
    EXPECT_TRUE(Platform::GetUpdateRect(BoxWindow(), nullptr, false));
}

// Counts how often the event it listens to is raised. It has to be removed from the event before
// it goes out of scope, since the fixture's box outlives it.
class CEditBoxEnterCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST_F(TextEditBoxBaseTest, EditingKeysMarkTheTextForWritingButCopyDoesNot)
{
    ASSERT_TRUE(harness.IsShown());
    // With writing at each key off, a marked edit waits until the focus leaves. Each case then
    // logs "begin", perhaps one write, and "end", which makes the number of entries tell whether
    // the key marked the text.
    box.SetChangeOnType(false);
    ASSERT_TRUE(CreateBox());
    struct Case
    {
        const char* name;
        unsigned key;
        bool withControl;
        bool writes;
    };
    for (const Case& c :
         {Case{"copy", 'C', true, false}, Case{"delete", Platform::Vk::Delete, false, true},
          Case{"backspace", Platform::Vk::Back, false, true}, Case{"cut", 'X', true, true},
          Case{"paste", 'V', true, true}})
    {
        // Each pass ends with the focus on the parent, so this click brings it back and begins a
        // new gesture.
        harness.Click(kEditBoxInside);
        ASSERT_EQ(Platform::GetFocus(), BoxWindow()) << c.name;
        // Ends with the caret at the start, so that Delete and Backspace may change nothing.
        Platform::SendMessage(BoxWindow(), Platform::Em::SetSel, 0, 0);
        PressKeyTranslated(c.key, c.withControl);
        Platform::SetFocus(harness.GetAdapter().GetNativeHandle());
        const Strings log = probe.TakeLog();
        ASSERT_GE(log.size(), 2u) << c.name;
        EXPECT_EQ(log.front(), "begin") << c.name;
        EXPECT_EQ(log.back(), "end") << c.name;
        // Three entries mean one write between "begin" and "end"; two mean none. Backspace with
        // the caret at 0 and cut with nothing selected leave the text as it was and still count,
        // so it is the key that marks the edit and not a difference in the text.
        EXPECT_EQ(log.size() == 3, c.writes) << c.name;
    }
}

// With cancel-on-escape, Escape takes back what was typed since the last Enter and no more: the
// text Enter took stays, and the focus leaving afterwards writes nothing. Typing written at each
// key or only at Enter alike.
TEST_F(TextEditBoxBaseTest, EscapeTakesBackOnlyWhatWasTypedSinceTheLastEnter)
{
    ASSERT_TRUE(harness.IsShown());
    box.SetCancelOnEscape(true);
    for (const bool isChangeOnType : {true, false})
    {
        SCOPED_TRACE(isChangeOnType ? "change on type" : "change on Enter");
        // The first pass leaves "ab" in the value, so it is set back before the control is made
        // again.
        probe.SetFromElsewhere("start");
        box.SetChangeOnType(isChangeOnType);
        ASSERT_TRUE(CreateBox());
        harness.Click(kEditBoxInside);
        // With everything selected, typing replaces the text: "start" becomes "ab", Enter takes
        // it, "cd" makes it "abcd", and Escape goes back to "ab", not to "start".
        box.SelectAll();
        TypeTranslated("ab");
        PressKeyTranslated(Platform::Vk::Return);
        TypeTranslated("cd");
        PressKeyTranslated(Platform::Vk::Escape);
        EXPECT_STREQ(probe.GetValue(), "ab");
        EXPECT_EQ(Platform::GetWindowText(BoxWindow()), "ab");
        // The writes up to here differ between the two modes, so they are dropped; what follows
        // must be the same in both.
        static_cast<void>(probe.TakeLog());
        Platform::SetFocus(harness.GetAdapter().GetNativeHandle());
        EXPECT_EQ(probe.TakeLog(), Strings{"end"});
        EXPECT_STREQ(probe.GetValue(), "ab");
    }
}

TEST_F(TextEditBoxBaseTest, TabAndEnterNeverReachTheControl)
{
    ASSERT_TRUE(harness.IsShown());
    // Starts from an empty text, so that a tab or line break let through to the control would show
    // up beside "ab".
    probe.SetFromElsewhere("");
    ASSERT_TRUE(CreateBox());
    CEditBoxEnterCounter onEnter;
    box.enterEvent.AddListener(onEnter);
    harness.Click(kEditBoxInside);
    TypeTranslated("ab");
    PressKeyTranslated(Platform::Vk::Tab);
    PressKeyTranslated(Platform::Vk::Return);
    EXPECT_EQ(Platform::GetWindowText(BoxWindow()), "ab");
    // Exactly one: Return raises the event, Tab does not.
    EXPECT_EQ(onEnter.count, 1);
    box.enterEvent.RemoveListener(onEnter);
}

TEST_F(TextEditBoxBaseTest, OnlyTheUsersChangesAreWrittenOnType)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateBox());
    // A change of the value from outside goes to the control without coming back as a write, and
    // without a gesture, as the box has no focus yet.
    probe.SetFromElsewhere("from elsewhere");
    EXPECT_EQ(Platform::GetWindowText(BoxWindow()), "from elsewhere");
    EXPECT_EQ(probe.TakeLog(), Strings{});

    harness.Click(kEditBoxInside);
    box.SelectAll();
    TypeTranslated("xy");
    // The click gives "begin", and each character is written with the whole text so far. No "end"
    // appears because the focus is still in the box.
    EXPECT_EQ(probe.TakeLog(), (Strings{"begin", "write x", "write xy"}));
    // An edit reaching the control without a key is the user's too.
    Platform::SendMessage(BoxWindow(), Platform::Msg::SetText, 0,
                          reinterpret_cast<Platform::LParam>("pasted"));
    EXPECT_EQ(probe.TakeLog(), Strings{"write pasted"});
}

TEST_F(TextEditBoxBaseTest, AnEditWithoutAKeyIsWrittenWhenTheFocusLeaves)
{
    ASSERT_TRUE(harness.IsShown());
    box.SetChangeOnType(false);
    ASSERT_TRUE(CreateBox());
    harness.Click(kEditBoxInside);
    ASSERT_EQ(Platform::GetFocus(), BoxWindow());
    // Taking the log also empties it, so the checks below see just what happens after the focus
    // came.
    EXPECT_EQ(probe.TakeLog(), Strings{"begin"});
    // What a paste from a menu does: the text changes, no key goes through the box.
    Platform::SendMessage(BoxWindow(), Platform::Msg::SetText, 0,
                          reinterpret_cast<Platform::LParam>("pasted"));
    EXPECT_EQ(probe.TakeLog(), Strings{});
    Platform::SetFocus(harness.GetAdapter().GetNativeHandle());
    // The write comes before the end of the gesture, so the value receives the edit while the
    // gesture is still open.
    EXPECT_EQ(probe.TakeLog(), (Strings{"write pasted", "end"}));
}

// A box whose window goes while it has the focus (the window around it closed: no focus message
// comes) ends the gesture the focus began, once, and takes nothing of what was typed and not
// yet written; given the focus again in a new window, it begins and ends a gesture as before.
TEST_F(TextEditBoxBaseTest, ABoxDestroyedWithTheFocusEndsItsGesture)
{
    struct CDestroyCase
    {
        const char* name;
        bool isTyped;
        bool isTaken;
    };
    // With writing at each key off, "ab" reaches the value through Return alone. The second case
    // therefore leaves "ab" in it, while the third loses what was typed and keeps "start".
    const CDestroyCase cases[] = {
        {"focus only", false, false},
        {"typed and taken with Return", true, true},
        {"typed and not taken", true, false},
    };
    ASSERT_TRUE(harness.IsShown());
    box.SetChangeOnType(false);
    for (const CDestroyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        probe.SetFromElsewhere("start");
        ASSERT_TRUE(CreateBox());
        harness.Click(kEditBoxInside);
        ASSERT_EQ(Platform::GetFocus(), BoxWindow());
        if (c.isTyped)
        {
            box.SelectAll();
            TypeTranslated("ab");
        }
        if (c.isTaken)
            PressKeyTranslated(Platform::Vk::Return);
        static_cast<void>(probe.TakeLog());
        // Destroys the native window directly, past the box, as happens to a child when the window
        // around it is closed.
        ASSERT_TRUE(Platform::DestroyWindow(BoxWindow()));
        EXPECT_EQ(probe.TakeLog(), Strings{"end"});
        EXPECT_STREQ(probe.GetValue(), c.isTaken ? "ab" : "start");

        // The same box is given a new window, which shows that the lost one left no open gesture
        // behind: the next focus logs one "begin" and its leaving one "end".
        ASSERT_TRUE(CreateBox());
        harness.Click(kEditBoxInside);
        EXPECT_EQ(probe.TakeLog(), Strings{"begin"});
        Platform::SetFocus(harness.GetAdapter().GetNativeHandle());
        EXPECT_EQ(probe.TakeLog(), Strings{"end"});
        ASSERT_TRUE(Platform::DestroyWindow(BoxWindow()));
        EXPECT_EQ(probe.TakeLog(), Strings{}) << "no focus, no gesture to end";
    }
}

// The box taken apart while it has the focus ends the focus's gesture too.
TEST_F(TextEditBoxBaseTest, ABoxDeletedWithTheFocusEndsItsGesture)
{
    ASSERT_TRUE(harness.IsShown());
    // Declared outside the inner block so that it outlives the box and its log can still be read
    // after the box's destructor has run.
    CTextValueProbe value{"start"};
    {
        CTextEditBoxBase focused(&value);
        focused.SetPosition(kEditBoxPlace);
        ASSERT_TRUE(focused.CreateInParent(&harness.GetAdapter()));
        harness.Click(kEditBoxInside);
        ASSERT_EQ(Platform::GetFocus(), focused.GetNativeHandle());
        EXPECT_EQ(value.TakeLog(), Strings{"begin"});
    }
    EXPECT_EQ(value.TakeLog(), Strings{"end"});
}

TEST_F(TextEditBoxBaseTest, AValueShownAlreadyLeavesTheCaretAndSelection)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateBox());
    // Selects characters 1 and 2, the "ta" of "start". Putting the text into the control again
    // would reset this selection, so its survival shows that an equal value is not written to the
    // window.
    Platform::SendMessage(BoxWindow(), Platform::Em::SetSel, 1, 3);
    probe.SetFromElsewhere("start");
    // The control stores both ends through the pointers passed in the message, as 32-bit numbers,
    // so these variables must have that width.
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    Platform::SendMessage(BoxWindow(), Platform::Em::GetSel,
                          reinterpret_cast<Platform::WParam>(&start),
                          reinterpret_cast<Platform::LParam>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);

    box.SelectAll();
    Platform::SendMessage(BoxWindow(), Platform::Em::GetSel,
                          reinterpret_cast<Platform::WParam>(&start),
                          reinterpret_cast<Platform::LParam>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
}

// With select-on-focus a click that brings the focus selects the whole text, so that typing
// replaces it; the next click places the caret, and a drag that selects part of the text keeps
// its selection. Without it, the click only places the caret.
TEST_F(TextEditBoxBaseTest, AClickThatBringsTheFocusSelectsTheTextWhenAsked)
{
    const auto selection = [this]
    {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        Platform::SendMessage(BoxWindow(), Platform::Em::GetSel,
                              reinterpret_cast<Platform::WParam>(&start),
                              reinterpret_cast<Platform::LParam>(&end));
        return std::make_pair(start, end);
    };
    // Serves for both texts used below, since "start" and "typed" have five characters each.
    const std::pair<std::uint32_t, std::uint32_t> whole{0u, 5u};
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateBox());
    // Keeps the click from pairing with an earlier one. A double click selects the word under it,
    // and as the text is a single word, that would look like select-on-focus at work.
    harness.LetDoubleClickTimePass();
    harness.Click(kEditBoxInside);
    ASSERT_EQ(Platform::GetFocus(), BoxWindow());
    EXPECT_NE(selection(), whole) << "off by default";

    box.SetSelectOnFocus(true);
    // Takes the focus away first, since the setting concerns the click that brings it; the control
    // itself is not made again.
    Platform::SetFocus(harness.GetAdapter().GetNativeHandle());
    harness.LetDoubleClickTimePass();
    harness.Click(kEditBoxInside);
    ASSERT_EQ(Platform::GetFocus(), BoxWindow());
    EXPECT_EQ(selection(), whole);
    TypeTranslated("typed");
    EXPECT_EQ(Platform::GetWindowText(BoxWindow()), "typed");
    harness.LetDoubleClickTimePass();
    harness.Click(kEditBoxInside);
    EXPECT_EQ(selection().first, selection().second) << "a later click places the caret";

    // Focus brought by a drag that selects part of the text keeps that part.
    Platform::SetFocus(harness.GetAdapter().GetNativeHandle());
    harness.LetDoubleClickTimePass();
    // Presses at x 12 and releases at x 24, both inside the box, so the selection covers just the
    // letters within those 12 pixels.
    harness.MoveTo({kEditBoxPlace.x + 2, kEditBoxInside.y});
    harness.Press();
    harness.MoveTo({kEditBoxPlace.x + 14, kEditBoxInside.y});
    harness.Release();
    const auto dragged = selection();
    EXPECT_NE(dragged.first, dragged.second);
    EXPECT_NE(dragged, (std::pair<std::uint32_t, std::uint32_t>{0u, 5u}));
}

TEST_F(TextEditBoxBaseTest, TheFontGoesToTheControlAndComesBack)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateBox());
    // The font the control got at creation, before one was set; the handle is kept to show that
    // the control's font really changes.
    const auto defaultHandle = static_cast<Platform::GdiHandle>(
        Platform::SendMessage(BoxWindow(), Platform::Msg::GetFont, 0, 0));
    EXPECT_NE(defaultHandle, Platform::kNoGdiObject);

    Graphics::CFontDescription description;
    description.SetFace("DejaVu Sans");
    description.SetSize(19, Graphics::kFontSizeCellHeight);
    Graphics::CFont font(description);
    box.SetFont(&font);
    // The font read back is checked by its description, not by its address.
    Graphics::IFont* const shown = box.GetFont();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDescription().GetSize(), 19);
    EXPECT_NE(static_cast<Platform::GdiHandle>(
                  Platform::SendMessage(BoxWindow(), Platform::Msg::GetFont, 0, 0)),
              defaultHandle);
}

// A font set before the control exists is kept: read back as it was set, and given to the control
// once it is made.
TEST_F(TextEditBoxBaseTest, AFontSetBeforeTheControlIsKept)
{
    ASSERT_TRUE(harness.IsShown());
    Graphics::CFontDescription description;
    description.SetFace("DejaVu Sans");
    description.SetSize(23, Graphics::kFontSizeCellHeight);
    Graphics::CFont font(description);
    box.SetFont(&font);
    // There is no control to ask yet, so this answer has to come from the box.
    Graphics::IFont* const kept = box.GetFont();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetDescription().GetSize(), 23);
    EXPECT_STREQ(kept->GetDescription().GetFace(), "DejaVu Sans");

    ASSERT_TRUE(CreateBox());
    // Asked again now that the window exists: creation must not put the default font in place of
    // the one set.
    Graphics::IFont* const shown = box.GetFont();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDescription().GetSize(), 23);
}

} // namespace
} // namespace Mirren::GUI::Widgets
