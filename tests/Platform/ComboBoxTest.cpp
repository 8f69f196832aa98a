// Drop-down lists: the notification sequences of a pick, a pick of the entry already selected,
// Escape, a click outside, the focus leaving and arrows on the closed control, the answers of the
// entry messages, the keys only the open list asks for, and a closed control without scroll bars.
#include "ControlTestSupport.h"

#include "Platform/Focus.h"
#include "Platform/WindowTree.h"

#include <string>

namespace Platform::Testing
{
namespace
{

constexpr std::uintptr_t kComboBoxId = 21;

// Adds a way to fill a list, to open it and to compare notifications by code alone.
class CComboBoxTest : public CControlTest
{
protected:
    // Entries are named "Entry 0", "Entry 1" and so on, and none is selected afterwards. With 0
    // entries the control stays empty.
    WindowHandle MakeList(int entries) const
    {
        const WindowHandle combo =
            MakeControl(kComboBoxClass, "", Cbs::DropDownList, kComboBoxId, {10, 10, 150, 34});
        for (int i = 0; i < entries; ++i)
        {
            const std::string text = "Entry " + std::to_string(i);
            SendMessage(combo, Cb::AddString, 0, reinterpret_cast<LParam>(text.c_str()));
        }
        return combo;
    }

    // The list is cleared last, so a test sees only what happens after the opening. ASSERT_TRUE
    // needs a function returning void, and its failure leaves only this function: the calling test
    // goes on.
    static void Open(WindowHandle combo)
    {
        Headless::Click(combo);
        PumpTranslated();
        ASSERT_TRUE(Headless::GetControlSnapshot(combo).isListOpen);
        Notifications().clear();
    }

    // Keeps the order and drops the identifier and the check state, so tests can compare plain
    // sequences.
    static std::vector<unsigned> Codes()
    {
        std::vector<unsigned> codes;
        for (const CNotification& notification : Notifications())
            codes.push_back(notification.code);
        return codes;
    }
};

TEST_F(CComboBoxTest, PickSendsEndOkThenChangeAndCloses)
{
    const WindowHandle combo = MakeList(4);
    SendMessage(combo, Cb::SetCurSel, 1, 0);
    EXPECT_TRUE(Notifications().empty()) << "a programmatic selection tells nothing";
    // The first pass moves the selection from 1 to 2; the second picks 2 again and must tell the
    // same two codes.
    for (const int index : {2, 2})
    {
        Open(combo);
        Headless::ClickListEntry(combo, index);
        PumpTranslated();
        EXPECT_EQ(Codes(), (std::vector<unsigned>{Cbn::SelEndOk, Cbn::SelChange}))
            << "the entry already selected is told as any other";
        const auto snapshot = Headless::GetControlSnapshot(combo);
        EXPECT_EQ(snapshot.selectedEntry, index);
        EXPECT_FALSE(snapshot.isListOpen);
    }
}

TEST_F(CComboBoxTest, EscapeClickOutsideAndFocusLossCancel)
{
    const WindowHandle combo = MakeList(3);
    // Gives the focus somewhere to go in the third case, well away from the combo box.
    const WindowHandle other = MakeControl(kButtonClass, "x", 0, 99, {10, 150, 60, 170});
    SendMessage(combo, Cb::SetCurSel, 0, 0);
    Open(combo);
    Tap(Vk::Escape);
    // Open clears the list before each of the three cases, so one code here means one cancel, not
    // a running total.
    EXPECT_EQ(Codes(), std::vector<unsigned>{Cbn::SelEndCancel});
    Open(combo);
    // This point lies outside the rectangles of both controls.
    Headless::ClickAt(parent, 280, 180);
    PumpTranslated();
    EXPECT_EQ(Codes(), std::vector<unsigned>{Cbn::SelEndCancel});
    Open(combo);
    SetFocus(other);
    PumpTranslated();
    EXPECT_EQ(Codes(), std::vector<unsigned>{Cbn::SelEndCancel});
    const auto snapshot = Headless::GetControlSnapshot(combo);
    EXPECT_EQ(snapshot.selectedEntry, 0);
    EXPECT_FALSE(snapshot.isListOpen);
}

// So that a dialog or a window around does not take them as cancel or default.
TEST_F(CComboBoxTest, OnlyTheOpenListAsksForEscapeAndEnter)
{
    const WindowHandle combo = MakeList(2);
    // The key asked about travels in wParam. The answer is a set of bits, so only WantAllKeys is
    // picked out and the others may vary.
    const auto wantsAllKeys = [combo](unsigned key) {
        return (SendMessage(combo, Msg::GetDlgCode, key, 0) & Dlgc::WantAllKeys) != 0;
    };
    EXPECT_FALSE(wantsAllKeys(Vk::Escape));
    EXPECT_FALSE(wantsAllKeys(Vk::Return));
    Open(combo);
    EXPECT_TRUE(wantsAllKeys(Vk::Escape));
    EXPECT_TRUE(wantsAllKeys(Vk::Return));
    EXPECT_FALSE(wantsAllKeys(Vk::Tab));
    // Nothing was selected or highlighted since the list was filled, so Enter has no entry to
    // accept and ends as a cancel.
    Tap(Vk::Return);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{Cbn::SelEndCancel}));
    EXPECT_FALSE(wantsAllKeys(Vk::Escape));
}

TEST_F(CComboBoxTest, ArrowsOnClosedControlChangeSelectionAndTellOnlyChange)
{
    const WindowHandle combo = MakeList(2);
    SetFocus(combo);
    // With two entries and no selection, the first Down selects 0, the second 1, and the third
    // stays at 1 and tells nothing: three taps, two codes.
    Tap(Vk::Down);
    Tap(Vk::Down);
    Tap(Vk::Down);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{Cbn::SelChange, Cbn::SelChange}));
    EXPECT_EQ(SendMessage(combo, Cb::GetCurSel, 0, 0), 1);
    Notifications().clear();
    // From 1 the first Up goes to 0 and the second has nowhere to go, so only one change is told.
    Tap(Vk::Up);
    Tap(Vk::Up);
    EXPECT_EQ(Codes(), std::vector<unsigned>{Cbn::SelChange});
    EXPECT_EQ(SendMessage(combo, Cb::GetCurSel, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, Msg::GetDlgCode, 0, 0), Dlgc::WantArrows | Dlgc::WantChars);
}

TEST_F(CComboBoxTest, EntryMessagesByTable)
{
    const WindowHandle combo = MakeList(0);
    // The steps run in order on one control, so each answer depends on those before it. Adding
    // entries selects none, and selecting index 5 of two entries not only fails but also clears
    // the selection, as the next step shows. Inserting a step in the middle can change the later
    // answers.
    const struct
    {
        MessageId id;
        WParam wParam;
        const char* text;
        LResult answer;
    } steps[] = {
        {Cb::GetCount, 0, nullptr, 0},
        {Cb::GetCurSel, 0, nullptr, Cb::Error},
        {Cb::SetCurSel, 0, nullptr, Cb::Error},
        {Cb::AddString, 0, "one", 0},
        {Cb::AddString, 0, "two", 1},
        {Cb::GetCount, 0, nullptr, 2},
        {Cb::GetCurSel, 0, nullptr, Cb::Error},
        {Cb::SetCurSel, 1, nullptr, 1},
        {Cb::GetCurSel, 0, nullptr, 1},
        {Cb::SetCurSel, 5, nullptr, Cb::Error},
        {Cb::GetCurSel, 0, nullptr, Cb::Error},
        {Cb::GetLbTextLen, 1, nullptr, 3},
        {Cb::GetLbTextLen, 2, nullptr, Cb::Error},
        {Cb::SetCurSel, 0, nullptr, 0},
        {Cb::ResetContent, 0, nullptr, 0},
        {Cb::GetCount, 0, nullptr, 0},
        {Cb::GetCurSel, 0, nullptr, Cb::Error},
    };
    int step = 0;
    for (const auto& s : steps)
    {
        // A null text becomes an lParam of 0. The step number tells a failure apart, since several
        // steps send the same message.
        EXPECT_EQ(SendMessage(combo, s.id, s.wParam, reinterpret_cast<LParam>(s.text)), s.answer)
            << "step " << step;
        ++step;
    }
    EXPECT_GT(SendMessage(combo, Cb::InitStorage, 100, 4000), 100);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(CComboBoxTest, ScrollStylesLeaveTheClosedControlWithoutBars)
{
    const WindowHandle combo = MakeControl(kComboBoxClass, "",
        Cbs::DropDownList | Style::VScroll | Style::HScroll, kComboBoxId, {10, 10, 150, 34});
    ASSERT_NE(combo, kNoWindow);
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(combo, Gwlp::Style));
    EXPECT_EQ(style & (Style::VScroll | Style::HScroll), 0u);
    // Taking the bars away must leave the kind of combo box, held in the low two bits, as it was
    // asked for.
    EXPECT_EQ(style & 0x3u, Cbs::DropDownList);
    CRect client;
    ASSERT_TRUE(GetClientRect(combo, client));
    // The client area is the full rectangle, 150 - 10 = 140 wide and 34 - 10 = 24 high, so neither
    // bars nor a frame take any of it.
    EXPECT_EQ(client.GetWidth(), 140);
    EXPECT_EQ(client.GetHeight(), 24);
}

TEST_F(CComboBoxTest, LongListScrollsToKeepHighlightAndPicksByKeys)
{
    const WindowHandle combo = MakeList(20);
    Open(combo);
    // The first Down highlights entry 0, so the twelfth reaches entry 11. Moving through the open
    // list tells nothing; both codes come with Enter.
    for (int i = 0; i < 12; ++i)
        Tap(Vk::Down);
    Tap(Vk::Return);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{Cbn::SelEndOk, Cbn::SelChange}));
    EXPECT_EQ(SendMessage(combo, Cb::GetCurSel, 0, 0), 11);
}

} // namespace
} // namespace Platform::Testing
