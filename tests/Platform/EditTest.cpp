// Single-line edit boxes: typing, selecting and replacing, deleting at both ends, the limit and
// its refusals, the clipboard keys (a paste of no text changing nothing), selections set by
// message, En::Update after every change and before the repaint, and the colours the parent
// gives.
#include "ControlTestSupport.h"
#include "PaintTestSupport.h"

#include "Platform/Focus.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/WindowTree.h"

#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"

#include <memory>
#include <string>

namespace Platform::Testing
{
namespace
{

// Drives edit boxes with injected keys, mouse input and messages, then checks the text and
// selection, the notifications their parent recorded, and captured pixels. Typed text, mouse input
// and clock steps are followed by PumpTranslated before their effect is checked. Texts are UTF-8,
// and selections and limits count bytes, so "é" takes two positions. The notification list keeps
// growing, so tests clear it where a count must cover one step only, and the system clipboard is
// shared state that they fill or empty before relying on it.
constexpr std::uintptr_t kEditId = 12;

class CEditTest : public CControlTest
{
protected:
    WindowHandle MakeEdit(const char* text, std::uint32_t style = 0) const
    {
        return MakeControl(kEditClass, text, Es::AutoHScroll | style, kEditId);
    }

    // Counts from the last clearing of the list. Other codes the box sends, such as En::MaxText,
    // are left out.
    static std::size_t CountUpdates()
    {
        std::size_t count = 0;
        for (const CNotification& notification : Notifications())
            if (notification.id == kEditId && notification.code == En::Update)
                ++count;
        return count;
    }

    // The length includes the terminating zero, which GetClipboardText relies on to find the end.
    // A failed assertion leaves only this helper; the calling test goes on.
    static void SetClipboardText(const std::string& text)
    {
        auto* const clipboard = Mirren::System::GetSystemClipboard();
        clipboard->Clear();
        ASSERT_TRUE(clipboard->SetData(text.c_str(), static_cast<int>(text.size() + 1),
            Mirren::Win32::GetUnicodeTextFormatName()));
    }

    // The caller owns the buffer GetData returns. With no text on the clipboard the result is "",
    // the same as for an empty text.
    static std::string GetClipboardText()
    {
        const std::unique_ptr<Mirren::Core::IConstBuffer> data(
            Mirren::System::GetSystemClipboard()->GetData(
                Mirren::Win32::GetUnicodeTextFormatName()));
        return data != nullptr ? std::string(static_cast<const char*>(data->GetData())) : "";
    }

    // Offsets are in bytes, and equal ones place the caret. An end of -1 reaches to the end of the
    // text, while a start of -1 drops the selection.
    static void Select(WindowHandle edit, int start, int end)
    {
        SendMessage(edit, Em::SetSel, static_cast<WParam>(start), end);
    }
};

TEST_F(CEditTest, TypingInsertsAtCaretAndReportsEveryCharacter)
{
    const WindowHandle edit = MakeEdit("");
    Headless::TypeInto(edit, "ab\xC3\xA9");
    PumpTranslated();
    const auto snapshot = Headless::GetControlSnapshot(edit);
    EXPECT_EQ(snapshot.text, "ab\xC3\xA9");
    EXPECT_EQ(snapshot.selectionStart, 4u);
    EXPECT_EQ(snapshot.selectionEnd, 4u);
    // Three characters in four bytes: the caret stands at 4, but the parent hears one update per
    // character, not per byte.
    EXPECT_EQ(CountUpdates(), 3u);
    EXPECT_EQ(SendMessage(edit, Msg::GetDlgCode, 0, 0),
        Dlgc::WantChars | Dlgc::HasSetSel | Dlgc::WantArrows);
}

TEST_F(CEditTest, ShiftSelectionIsReplacedByTyping)
{
    const WindowHandle edit = MakeEdit("");
    Headless::TypeInto(edit, "hello");
    PumpTranslated();
    PressKey(Vk::Shift, true);
    Tap(Vk::Left);
    Tap(Vk::Left);
    PressKey(Vk::Shift, false);
    PumpTranslated();
    // The caret was at 5 after "hello"; two steps left with Shift held select bytes 3 to 5, "lo".
    EXPECT_EQ(Headless::GetControlSnapshot(edit).selectionStart, 3u);
    // The "p" replaces "lo" and leaves "help"; the "!" then finds no selection and is inserted
    // after it.
    Headless::TypeText("p!");
    PumpTranslated();
    EXPECT_EQ(GetWindowText(edit), "help!");
    Chord(Vk::Shift, Vk::Home);
    Headless::TypeText("x");
    PumpTranslated();
    EXPECT_EQ(GetWindowText(edit), "x");
}

TEST_F(CEditTest, BackspaceAndDeleteAtBothEnds)
{
    // In "aéz" the bytes are a at 0, é at 1 and 2, z at 3, so 4 is the end. Back at 3 and Delete
    // at 1 both remove the whole é. A key with nothing to delete on its side changes nothing and
    // reports nothing.
    const struct
    {
        int caret;
        unsigned key;
        const char* text;
        std::size_t updates;
    } cases[] = {
        {0, Vk::Back, "a\xC3\xA9z", 0},
        {4, Vk::Back, "a\xC3\xA9", 1},
        {0, Vk::Delete, "\xC3\xA9z", 1},
        {4, Vk::Delete, "a\xC3\xA9z", 0},
        {3, Vk::Back, "az", 1},
        {1, Vk::Delete, "az", 1},
    };
    for (const auto& c : cases)
    {
        const WindowHandle edit = MakeEdit("a\xC3\xA9z");
        SetFocus(edit);
        Select(edit, c.caret, c.caret);
        // Cleared after the set-up, so the count belongs to the one key below.
        Notifications().clear();
        Tap(c.key);
        EXPECT_EQ(GetWindowText(edit), c.text) << c.caret << " " << c.key;
        EXPECT_EQ(CountUpdates(), c.updates) << c.caret << " " << c.key;
        DestroyWindow(edit);
    }
}

// A limit in bytes stops typing at it, cuts a paste at the last whole character that fits, lets a
// selection be replaced within it, and leaves a text the program sets whole.
TEST_F(CEditTest, ALimitStopsTypingAndCutsPastesAtAWholeCharacter)
{
    const WindowHandle edit = MakeEdit("");
    SendMessage(edit, Em::SetLimitText, 5, 0);
    EXPECT_EQ(SendMessage(edit, Em::GetLimitText, 0, 0), 5);
    Headless::TypeInto(edit, "abcdefg");
    PumpTranslated();
    EXPECT_EQ(GetWindowText(edit), "abcde");

    // "é" is two bytes: with one byte free it does not fit, and nothing changes.
    SetClipboardText("\xC3\xA9\xC3\xA9");
    Select(edit, 4, 5);
    Notifications().clear();
    Chord(Vk::Control, 'V');
    // The selected "e" stays too: a paste of which nothing fits does not delete the selection.
    EXPECT_EQ(GetWindowText(edit), "abcde");
    EXPECT_EQ(CountUpdates(), 0u);
    // With two bytes free one of them goes in.
    Select(edit, 3, 5);
    // Replacing "de" leaves 3 of 5 bytes used. The clipboard holds 4 bytes, of which the first é
    // fills the remaining 2.
    Chord(Vk::Control, 'V');
    EXPECT_EQ(GetWindowText(edit), "abc\xC3\xA9");
    EXPECT_EQ(CountUpdates(), 1u);

    const char* const longer = "0123456789";
    SendMessage(edit, Msg::SetText, 0, reinterpret_cast<LParam>(longer));
    EXPECT_EQ(GetWindowText(edit), longer);
}

// What the limit refuses is shown: the box is outlined in the highlight colour for a moment, and
// the parent hears En::MaxText; what fits is taken without either.
TEST_F(CEditTest, TheLimitRefusesVisibly)
{
    const auto countRefusals = []
    {
        std::size_t count = 0;
        for (const CNotification& notification : Notifications())
            count += notification.id == kEditId && notification.code == En::MaxText ? 1 : 0;
        return count;
    };
    // Paints what is pending before looking, so the corner pixel, part of the outline, shows the
    // current state.
    const auto isMarked = [](WindowHandle edit)
    {
        UpdateWindow(edit);
        return CCapture(edit).At(0, 0) == SysWord(SysColor::Highlight);
    };
    const WindowHandle edit = MakeEdit("");
    SetFocus(edit);
    SendMessage(edit, Em::SetLimitText, 8, 0);
    Notifications().clear();
    // Exactly 8 bytes for a limit of 8: filling the box to the limit is no refusal.
    SetClipboardText("host.lan");
    Chord(Vk::Control, 'V');
    EXPECT_EQ(GetWindowText(edit), "host.lan");
    EXPECT_EQ(countRefusals(), 0u);
    EXPECT_FALSE(isMarked(edit));

    // A long paste into the full box, then typing: both refused, the text unchanged.
    SetClipboardText(std::string(100'000, 'x'));
    Chord(Vk::Control, 'V');
    EXPECT_EQ(GetWindowText(edit), "host.lan");
    // The whole paste counts as one refusal, however many characters it held.
    EXPECT_EQ(countRefusals(), 1u);
    EXPECT_TRUE(isMarked(edit));
    // Moves the virtual clock past the mark's lifetime; pumping then lets the box take the mark
    // away.
    Headless::AdvanceClock(700);
    PumpTranslated();
    EXPECT_FALSE(isMarked(edit)) << "the mark stays";
    Headless::TypeText("z");
    PumpTranslated();
    EXPECT_EQ(GetWindowText(edit), "host.lan");
    EXPECT_EQ(countRefusals(), 2u);

    // A paste cut to fit is refused in part.
    Select(edit, 4, 8);
    SetClipboardText(".example.org");
    // Replacing ".lan" frees 4 of the 8 bytes, so ".exa" goes in and the rest is refused with one
    // more notification.
    Chord(Vk::Control, 'V');
    EXPECT_EQ(GetWindowText(edit), "host.exa");
    EXPECT_EQ(countRefusals(), 3u);
}

// A paste when the clipboard holds no text (another program offers only a picture) changes
// nothing: the selected text stays.
TEST_F(CEditTest, APasteWithNoTextChangesNothing)
{
    const WindowHandle edit = MakeEdit("Stage Left");
    SetFocus(edit);
    Select(edit, 0, 5);
    auto* const clipboard = Mirren::System::GetSystemClipboard();
    // Text left by an earlier test would be pasted, so the clipboard is emptied before the picture
    // goes on it.
    ASSERT_TRUE(clipboard->Clear());
    const unsigned char picture[] = {0x89, 'P', 'N', 'G'};
    ASSERT_TRUE(clipboard->SetData(picture, sizeof picture, "image/png"));
    Notifications().clear();
    // Deleting the selection before asking the clipboard for text would leave " Left" here.
    Chord(Vk::Control, 'V');
    EXPECT_EQ(GetWindowText(edit), "Stage Left");
    EXPECT_EQ(CountUpdates(), 0u);
    EXPECT_EQ(Headless::GetControlSnapshot(edit).selectionEnd, 5u);
}

TEST_F(CEditTest, ClipboardKeysCopyCutAndPasteAndOnlyChangesReport)
{
    const WindowHandle edit = MakeEdit("hello world");
    SetFocus(edit);
    Select(edit, 0, 5);
    Notifications().clear();
    Chord(Vk::Control, 'C');
    EXPECT_EQ(GetClipboardText(), "hello");
    EXPECT_EQ(CountUpdates(), 0u);
    // End drops the selection and puts the caret at 11; otherwise the paste would replace "hello"
    // with itself.
    Tap(Vk::End);
    Chord(Vk::Control, 'V');
    EXPECT_EQ(GetWindowText(edit), "hello worldhello");
    EXPECT_EQ(CountUpdates(), 1u);
    Chord(Vk::Control, 'A');
    Chord(Vk::Control, 'X');
    EXPECT_EQ(GetWindowText(edit), "");
    EXPECT_EQ(GetClipboardText(), "hello worldhello");
    // One update for the paste and one for the cut; copying and selecting all add none.
    EXPECT_EQ(CountUpdates(), 2u);
    SetClipboardText("one\ntwo");
    Chord(Vk::Control, 'V');
    // A single-line box takes a pasted text only up to its first line break.
    EXPECT_EQ(GetWindowText(edit), "one");
}

TEST_F(CEditTest, SetSelectionByTable)
{
    // The text is 6 bytes long. Reversed offsets are put in order, and those past the end are cut
    // back to 6.
    const struct
    {
        int start;
        int end;
        std::uint32_t expectedStart;
        std::uint32_t expectedEnd;
    } cases[] = {
        {1, 3, 1, 3},
        {3, 1, 1, 3},
        {0, -1, 0, 6},
        {2, 100, 2, 6},
        {100, 100, 6, 6},
        // Inside the two bytes of "é" (bytes 3 and 4) moves back to its first byte.
        {4, 5, 3, 5},
    };
    const WindowHandle edit = MakeEdit("abc\xC3\xA9z");
    for (const auto& c : cases)
    {
        Select(edit, c.start, c.end);
        // 99 lies outside the text, so an offset the message failed to write cannot pass for a
        // result.
        std::uint32_t start = 99;
        std::uint32_t end = 99;
        const LResult packed = SendMessage(edit, Em::GetSel, reinterpret_cast<WParam>(&start),
            reinterpret_cast<LParam>(&end));
        EXPECT_EQ(start, c.expectedStart) << c.start << ", " << c.end;
        EXPECT_EQ(end, c.expectedEnd) << c.start << ", " << c.end;
        // The return value carries the start in its low 16 bits and the end above them: 1 and 3
        // give 1 + 3 * 65536 = 196609.
        EXPECT_EQ(packed, static_cast<LResult>(c.expectedStart | (c.expectedEnd << 16)));
    }
    // Sets a real selection first, so that the start of -1 has something to drop.
    Select(edit, 1, 3);
    Select(edit, -1, 0);
    const auto snapshot = Headless::GetControlSnapshot(edit);
    EXPECT_EQ(snapshot.selectionStart, snapshot.selectionEnd) << "a start of -1 deselects";
}

TEST_F(CEditTest, UpdateReachesParentBeforeRepaintAlsoForSetText)
{
    const WindowHandle edit = MakeEdit("");
    PumpTranslated();
    for (const bool isTyped : {false, true})
    {
        // Not tied to one window, since the update goes to the parent and the paint to the box. A
        // new spy each round leaves out the previous round's messages.
        Headless::CMessageSpy spy;
        if (isTyped)
        {
            Headless::TypeInto(edit, "q");
            PumpTranslated();
        }
        else
        {
            SetWindowText(edit, "set");
            PumpTranslated();
        }
        const auto messages = spy.GetMessages();
        // The size of the list stands for "not found". The loop keeps the first update and the
        // first paint of the box after it; paints before the update are passed over, as no index
        // exceeds the size.
        std::size_t update = messages.size();
        std::size_t paint = messages.size();
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            if (messages[i].id == Msg::Command && HighWord(messages[i].wParam) == En::Update &&
                update == messages.size())
                update = i;
            if (messages[i].id == Msg::Paint && messages[i].window == edit && i > update &&
                paint == messages.size())
                paint = i;
        }
        ASSERT_LT(update, messages.size()) << isTyped;
        EXPECT_LT(paint, messages.size()) << "the change is painted after it is told";
    }
}

TEST_F(CEditTest, ColoursComeFromParentAndDisabledBoxAsksAsStatic)
{
    GetParentRecord().brush = CreateSolidBrush(Colors::kRed);
    GetParentRecord().textColor = Colors::kBlue;
    const WindowHandle edit = MakeEdit("");
    UpdateWindow(edit);
    // Comparing the whole list also proves that one repaint asks for the colours once.
    EXPECT_EQ(GetParentRecord().colorMessages, std::vector<MessageId>{Msg::CtlColorEdit});
    {
        const CCapture capture(edit);
        EXPECT_EQ(capture.At(1, 1), ToWord(Colors::kRed));
    }
    // Forgets the enabled box's question, so that the list holds only what the disabled box asks.
    GetParentRecord().colorMessages.clear();
    EnableWindow(edit, false);
    UpdateWindow(edit);
    EXPECT_EQ(GetParentRecord().colorMessages, std::vector<MessageId>{Msg::CtlColorStatic});
}

TEST_F(CEditTest, CaretBlinksOnBackendClock)
{
    const WindowHandle edit = MakeEdit("");
    SetFocus(edit);
    PumpTranslated();
    UpdateWindow(edit);
    // An empty box shows its caret at the left margin, halfway down.
    EXPECT_EQ(CCapture(edit).At(2, 12), SysWord(SysColor::WindowText));
    // One blink phase is 530 ms. Each step needs all three calls: the clock makes the blink due,
    // pumping delivers it, and UpdateWindow paints the result before the capture.
    Headless::AdvanceClock(530);
    PumpTranslated();
    UpdateWindow(edit);
    EXPECT_EQ(CCapture(edit).At(2, 12), SysWord(SysColor::Window));
    Headless::AdvanceClock(530);
    PumpTranslated();
    UpdateWindow(edit);
    EXPECT_EQ(CCapture(edit).At(2, 12), SysWord(SysColor::WindowText));
}

TEST_F(CEditTest, MouseDragSelectsAndClickPlacesCaret)
{
    const WindowHandle edit = MakeEdit("mmmm");
    CPoint left{1, 10};
    CPoint right{110, 10};
    // MouseMove takes screen coordinates, while ClickAt further down takes the box's own.
    ClientToScreen(edit, left);
    ClientToScreen(edit, right);
    // The drag runs from behind the last character to the left edge, yet the snapshot reports the
    // smaller offset as the start.
    Headless::MouseMove(right.x, right.y);
    Headless::MouseButton(Headless::EMouseButton::Left, true);
    Headless::MouseMove(left.x, left.y);
    Headless::MouseButton(Headless::EMouseButton::Left, false);
    PumpTranslated();
    auto snapshot = Headless::GetControlSnapshot(edit);
    EXPECT_EQ(snapshot.selectionStart, 0u);
    EXPECT_EQ(snapshot.selectionEnd, 4u);
    EXPECT_EQ(GetFocus(), edit);
    // A click without a drag collapses the selection of all four characters to a caret before the
    // first.
    Headless::ClickAt(edit, 1, 10);
    PumpTranslated();
    snapshot = Headless::GetControlSnapshot(edit);
    EXPECT_EQ(snapshot.selectionStart, 0u);
    EXPECT_EQ(snapshot.selectionEnd, 0u);
}

} // namespace
} // namespace Platform::Testing
