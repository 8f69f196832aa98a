// The built-in controls as drawn, against reference images: each in its normal, focused and
// disabled state, the drop-down list open, and a tooltip showing; and the buttons and the
// drop-down list printing into a context what they paint on the screen.
#include "ControlTestSupport.h"
#include "GdiTestSupport.h"
#include "PaintTestSupport.h"

#include "tests/Support/ImageCompare.h"
#include "tests/Support/TestFonts.h"

#include "Platform/Focus.h"
#include "Platform/Paint.h"
#include "Platform/ScrollBar.h"

#include <string>

namespace Platform::Testing
{
namespace
{

// Draws each kind of built-in control in a test window and compares the captured picture with a
// stored PNG. CheckStates makes a new control for every state, lets Fill give it content by its
// window class, applies focus or disabling, and passes it to Expect, which settles the window
// before capturing it. The open list, the tooltip and the scroll bars need set-up of their own, so
// their tests do it by hand. The printing test has no reference picture: it compares what a
// control prints with what the same control painted.
enum class EState
{
    Normal,
    Focused,
    Disabled,
};

// The result is the last part of a picture's name, as in "check-box-focused.png", so a changed
// word here loses the reference images.
const char* StateName(EState state)
{
    switch (state)
    {
    case EState::Normal:
        return "normal";
    case EState::Focused:
        return "focused";
    default:
        return "disabled";
    }
}

class CControlPictureTest : public CControlTest
{
protected:
    void SetUp() override
    {
        // The fonts come before the base set-up, which makes the parent window. A failure returns
        // at once, and GoogleTest then skips the test body.
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        CControlTest::SetUp();
    }

    static void Settle(WindowHandle window)
    {
        // Messages go first because handling them can make the window need painting again;
        // UpdateWindow then paints what is still pending.
        PumpTranslated();
        UpdateWindow(window);
    }

    static void Expect(WindowHandle window, const std::string& name)
    {
        // Without this the capture could miss the effect of a focus change, a new text or a
        // selection still waiting to be painted.
        Settle(window);
        const CCapture capture(window);
        EXPECT_TRUE(Corvex::Testing::MatchesReference(capture.Get(),
            ("platform/controls/" + name + ".png").c_str()));
    }

    // Makes the control, fills it by its kind, puts it in the state and compares it.
    void CheckStates(const char* className, const char* text, std::uint32_t style,
        const std::string& name, const CRect& rect = {10, 10, 130, 34})
    {
        // A new control for each state keeps focus, selection and check marks from leaking into
        // the next picture.
        for (const EState state : {EState::Normal, EState::Focused, EState::Disabled})
        {
            const WindowHandle control = MakeControl(className, text, style, 1, rect);
            Fill(control);
            if (state == EState::Focused)
                SetFocus(control);
            if (state == EState::Disabled)
                EnableWindow(control, false);
            Expect(control, name + "-" + StateName(state));
            DestroyWindow(control);
            // The focus goes back to the parent so that the next control starts without it.
            SetFocus(parent);
        }
    }

    static void Fill(WindowHandle control)
    {
        const std::string className = GetClassName(control);
        if (className == kButtonClass)
            SendMessage(control, Bm::SetCheck, Bst::Checked, 0);
        // Selects characters 0 up to but not including 4, the word "Gain" of "Gain -6 dB", so that
        // the picture can show a selection.
        if (className == kEditClass)
            SendMessage(control, Em::SetSel, 0, 4);
        if (className == kComboBoxClass)
        {
            for (const char* entry : {"44.1 kHz", "48 kHz", "96 kHz"})
                SendMessage(control, Cb::AddString, 0, reinterpret_cast<LParam>(entry));
            // The index counts from zero, so 1 picks "48 kHz".
            SendMessage(control, Cb::SetCurSel, 1, 0);
        }
        if (className == kTabControlClass)
            for (const char* tab : {"Mixer", "Network"})
            {
                CTabItem item;
                item.mask = Tcif::Text;
                item.text = tab;
                // Index 9 is past the end at both insertions, so the tabs keep the order of the
                // list.
                SendMessage(control, Tcm::InsertItem, 9, reinterpret_cast<LParam>(&item));
            }
    }
};

TEST_F(CControlPictureTest, Buttons)
{
    CheckStates(kButtonClass, "Apply", Bs::PushButton, "push-button");
    CheckStates(kButtonClass, "OK", Bs::DefPushButton, "default-button");
    CheckStates(kButtonClass, "Mute", Bs::AutoCheckBox, "check-box");
    CheckStates(kButtonClass, "Solo", Bs::AutoCheckBox | Bs::PushLike, "push-like-check-box");
}

TEST_F(CControlPictureTest, EditStaticAndTabs)
{
    CheckStates(kEditClass, "Gain -6 dB", Es::AutoHScroll, "edit");
    CheckStates(kStaticClass, "A centred text that wraps over two lines", Ss::Center, "static",
        {10, 10, 130, 50});
    CheckStates(kTabControlClass, "", 0, "tabs", {10, 10, 200, 80});
}

TEST_F(CControlPictureTest, DropDownListAndItsOpenList)
{
    // CheckStates destroys the controls it makes, so the open list needs another one below.
    CheckStates(kComboBoxClass, "", Cbs::DropDownList, "drop-down-list");
    const WindowHandle combo = MakeControl(kComboBoxClass, "", Cbs::DropDownList, 1);
    Fill(combo);
    SendMessage(combo, Cb::ShowDropDown, 1, 0);
    CComboBoxInfo info;
    // The open list is a window apart from the combo box, and its handle is needed to capture it.
    SendMessage(combo, Cb::GetComboBoxInfo, 0, reinterpret_cast<LParam>(&info));
    ASSERT_NE(info.list, kNoWindow);
    Expect(info.list, "drop-down-list-open");
}

// Framework widgets that let their parent show through draw a control by printing it: the
// control must answer Msg::PrintClient with its own picture.
TEST_F(CControlPictureTest, ButtonsAndTheDropDownListPrintWhatTheyPaint)
{
    struct CPrintCase
    {
        const char* className;
        const char* text;
        std::uint32_t style;
    };
    const CPrintCase cases[] = {
        {kButtonClass, "Apply", Bs::PushButton},
        {kButtonClass, "OK", Bs::DefPushButton},
        {kButtonClass, "Mute", Bs::AutoCheckBox},
        {kButtonClass, "Solo", Bs::AutoCheckBox | Bs::PushLike},
        {kComboBoxClass, "", Cbs::DropDownList},
    };
    // Both sizes serve the control and the bitmap alike, so one x and y name the same pixel in
    // each.
    constexpr int kWidth = 120;
    constexpr int kHeight = 24;
    for (const CPrintCase& printCase : cases)
    {
        SCOPED_TRACE(printCase.text);
        const WindowHandle control = MakeControl(printCase.className, printCase.text,
            printCase.style, 1, {10, 10, 10 + kWidth, 10 + kHeight});
        Fill(control);
        Settle(control);
        // Taken before printing, this is the expected picture.
        const CCapture painted(control);
        const auto dib = MakeDib(kWidth, kHeight, 32, true);
        const CMemoryDc memory(dib.handle);
        SendMessage(control, Msg::Print, static_cast<WParam>(memory.Get()),
            Prf::CheckVisible | Prf::Client | Prf::EraseBackground);
        // A bitmap's fourth byte is no alpha: only the colours count.
        constexpr std::uint32_t kColourBits = 0x00FFFFFFu;
        // Each comparison adds 0 or 1, so this counts the pixels with a channel off by more than
        // 8. The single check after the loops reports once instead of up to 120 * 24 = 2880 times.
        // Pixel (3, 2) is read at byte 4 * (120 * 2 + 3) = 972.
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += Corvex::Testing::Detail::GetLargestChannelDifference(
                             ReadWord(dib.bits + 4 * (kWidth * y + x)) & kColourBits,
                             painted.At(x, y) & kColourBits) > 8;
        EXPECT_EQ(wrong, 0);
        DestroyWindow(control);
    }
}

TEST_F(CControlPictureTest, ShowingTooltip)
{
    const WindowHandle tool = MakeTestWindow(Style::Child | Style::Visible, parent,
        {20, 20, 120, 80});
    const WindowHandle tooltip = CreateWindowEx(0, kTooltipClass, nullptr, Style::Popup, 0, 0,
        0, 0, parent, 0, nullptr, nullptr);
    CToolInfo info;
    // The first flag says that the id is a window handle; the second has the tooltip watch that
    // window's mouse messages itself, so the test need not relay them.
    info.flags = Ttf::IdIsHwnd | Ttf::Subclass;
    info.id = static_cast<std::uintptr_t>(tool);
    info.text = "Input gain";
    SendMessage(tooltip, Ttm::AddTool, 0, reinterpret_cast<LParam>(&info));
    CPoint point{10, 10};
    // The point is given within the tool, but the simulated mouse moves in screen coordinates.
    ClientToScreen(tool, point);
    Headless::MouseMove(point.x, point.y);
    PumpTranslated();
    // The move must be handled before the clock advances, since the delay runs from it; the second
    // pump then lets the elapsed delay take effect.
    Headless::AdvanceClock(Ttm::kDelayMs);
    PumpTranslated();
    ASSERT_TRUE(IsWindowVisible(tooltip));
    Expect(tooltip, "tooltip");
}

TEST_F(CControlPictureTest, ScrollBarsInsideASunkenEdge)
{
    // Both window scroll bars, their thumbs away from the ends, within the sunken client edge.
    const WindowHandle window = CreateWindowEx(ExStyle::ClientEdge, kStaticClass, "",
        Style::Child | Style::Visible | Style::HScroll | Style::VScroll, 10, 10, 160, 110, parent,
        1, nullptr, nullptr);
    ASSERT_NE(window, kNoWindow);
    for (const auto& [bar, position] : {std::pair{SbBar::Vertical, 30}, {SbBar::Horizontal, 60}})
    {
        CScrollInfo info;
        info.mask = Sif::Range | Sif::Page | Sif::Pos;
        info.max = 99;
        // With a page of 25 in a range ending at 99, the last position is 99 - 25 + 1 = 75, so 30
        // and 60 both leave room on either side of the thumb.
        info.page = 25;
        info.pos = position;
        SetScrollInfo(window, bar, info, true);
    }
    Settle(window);
    // The bars and the edge lie outside the client area. Expect captures without the second
    // argument, so the comparison is written out here.
    const CCapture whole(window, true);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(whole.Get(),
        "platform/controls/scroll-bars-sunken-edge.png"));
}

} // namespace
} // namespace Platform::Testing
