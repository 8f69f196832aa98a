// Menus: item information by mask, positions, states, sub-menus, labels, popup menus answered by
// the headless desktop's chooser, and the system menu's close command.
#include "Platform/Headless/Dialogs.h"
#include "Platform/Menu.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Platform
{
namespace
{

using Testing::CWindowTest;

// Appends a text item with that id and text.
void AppendText(MenuHandle menu, std::uint32_t id, const char* text)
{
    CMenuItemInfo info;
    info.mask = Miim::FType | Miim::String | Miim::Id | Miim::Data;
    info.id = id;
    // The data is derived from the id, so a lookup can be checked against a value other than the
    // id it was asked by: id 7 carries 70.
    info.data = id * 10u;
    info.text = const_cast<char*>(text);
    // With the third argument true, 0xFFFF is a position. It lies past the end of each menu built
    // here, so the item is appended. A failed ASSERT_TRUE returns from this helper alone and the
    // calling test goes on, so later checks there may fail as a consequence.
    ASSERT_TRUE(InsertMenuItem(menu, 0xFFFF, true, info));
}

// A separator gets no id and no text, but it takes up a position like other items. In
// PopupMenuTest it sits at position 1, which puts "Close" at position 2.
void AppendSeparator(MenuHandle menu)
{
    CMenuItemInfo info;
    info.mask = Miim::FType | Miim::Data;
    info.type = Mft::Separator;
    ASSERT_TRUE(InsertMenuItem(menu, 0xFFFF, true, info));
}

// Hangs subMenu under a new last item. From then on the parent's destruction takes the sub-menu
// with it, so a caller destroys the outermost menu and leaves the attached ones alone, unless the
// item was taken out with RemoveMenu first.
void AppendSubMenu(MenuHandle menu, MenuHandle subMenu, const char* text)
{
    CMenuItemInfo info;
    info.mask = Miim::FType | Miim::String | Miim::SubMenu | Miim::Id;
    info.subMenu = subMenu;
    info.text = const_cast<char*>(text);
    ASSERT_TRUE(InsertMenuItem(menu, 0xFFFF, true, info));
}

std::string ItemText(MenuHandle menu, std::uint32_t position)
{
    char buffer[64] = {};
    CMenuItemInfo info;
    info.mask = Miim::String;
    info.text = buffer;
    // On the way in textSize is the capacity of the buffer in bytes; after the call it holds the
    // length of the text.
    info.textSize = sizeof(buffer);
    return GetMenuItemInfo(menu, position, true, info) ? std::string(buffer) : "<none>";
}

// Reads the state flags by position. EXPECT_TRUE is used because the ASSERT macros return without
// a value and so cannot stand in a function that returns one; after a failed read the test is
// marked failed and the answer means nothing.
std::uint32_t ItemState(MenuHandle menu, std::uint32_t position)
{
    CMenuItemInfo info;
    info.mask = Miim::State;
    EXPECT_TRUE(GetMenuItemInfo(menu, position, true, info));
    return info.state;
}

// Stores one item with its fields filled in, then reads it back under different masks. A field
// that was not asked for must come back as zero or as an empty handle, even though the item holds
// a value for it. The second half covers text lengths, lookup by id and positions past the end.
TEST(MenuTest, ItemInfoRoundTripsByMask)
{
    const MenuHandle menu = CreatePopupMenu();
    const MenuHandle subMenu = CreatePopupMenu();
    char text[] = "Save &As\tCtrl+Shift+S";
    CMenuItemInfo written;
    written.mask = Miim::FType | Miim::String | Miim::Data | Miim::Id | Miim::SubMenu |
        Miim::State | Miim::Bitmap;
    written.state = Mfs::Checked;
    written.id = 42;
    written.data = 0xDEADBEEF;
    written.text = text;
    written.subMenu = subMenu;
    written.bitmap = GdiHandle{0x1234};
    ASSERT_TRUE(InsertMenuItem(menu, 0, true, written));

    // Each field comes back only under its own mask bit.
    const struct
    {
        std::uint32_t mask;
        std::uint32_t id;
        std::uintptr_t data;
        std::uint32_t state;
        MenuHandle subMenu;
        GdiHandle bitmap;
    } kCases[] = {
        {Miim::Id, 42, 0, 0, kNoMenu, kNoGdiObject},
        {Miim::Data, 0, 0xDEADBEEF, 0, kNoMenu, kNoGdiObject},
        {Miim::State, 0, 0, Mfs::Checked, kNoMenu, kNoGdiObject},
        {Miim::SubMenu, 0, 0, 0, subMenu, kNoGdiObject},
        {Miim::Bitmap, 0, 0, 0, kNoMenu, GdiHandle{0x1234}},
        {Miim::Id | Miim::Data | Miim::State | Miim::SubMenu, 42, 0xDEADBEEF, Mfs::Checked,
            subMenu, kNoGdiObject},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mask);
        // A fresh structure for each case keeps a value read under an earlier mask from passing as
        // an answer to this one.
        CMenuItemInfo read;
        read.mask = c.mask;
        ASSERT_TRUE(GetMenuItemInfo(menu, 0, true, read));
        EXPECT_EQ(read.id, c.id);
        EXPECT_EQ(read.data, c.data);
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.subMenu, c.subMenu);
        EXPECT_EQ(read.bitmap, c.bitmap);
    }
    // The ampersand and the tab are stored as written. Splitting them into mnemonic and shortcut
    // is the work of ParseMenuText, not of the menu.
    EXPECT_EQ(ItemText(menu, 0), "Save &As\tCtrl+Shift+S");

    // Without a buffer the length is answered; a short buffer never cuts a character.
    CMenuItemInfo length;
    length.mask = Miim::String;
    ASSERT_TRUE(GetMenuItemInfo(menu, 0, true, length));
    // The length counts bytes without the terminating zero: 9 up to and including the tab and 12
    // for the shortcut, 21 in all.
    EXPECT_EQ(length.textSize, std::strlen(text));
    AppendText(menu, 7, "\xC3\xA9t\xC3\xA9");  // "été"
    char shortBuffer[2] = {'x', 'x'};
    CMenuItemInfo cut;
    cut.mask = Miim::String;
    cut.text = shortBuffer;
    // Two bytes leave room for one byte of text beside the terminator, but the first character
    // takes two in UTF-8. Nothing fits, so the length is 0. The buffer starts as 'x' so that the
    // check on its first byte proves the terminator was written.
    cut.textSize = sizeof(shortBuffer);
    ASSERT_TRUE(GetMenuItemInfo(menu, 1, true, cut));
    EXPECT_EQ(cut.textSize, 0u);
    EXPECT_EQ(shortBuffer[0], '\0');

    // By command, and false past the end.
    CMenuItemInfo byId;
    byId.mask = Miim::Data;
    // False as the third argument makes 7 a command id. That item is at position 1, and AppendText
    // gave it 7 * 10 = 70.
    ASSERT_TRUE(GetMenuItemInfo(menu, 7, false, byId));
    EXPECT_EQ(byId.data, 70u);
    CMenuItemInfo past;
    past.mask = Miim::Id;
    // The menu holds two items, at positions 0 and 1, so 2 is the first position that must be
    // refused, for reading and for writing alike.
    EXPECT_FALSE(GetMenuItemInfo(menu, 2, true, past));
    EXPECT_FALSE(SetMenuItemInfo(menu, 2, true, past));
    // The sub-menu is still attached to the first item, so this one call must end both handles.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(subMenu));
}

// Follows the order through each change: one, three; then one, two, three; then zero, one, two,
// three. The two removals leave one, two, and each check by position counts on the changes before
// it.
TEST(MenuTest, PositionsFollowInsertionsAndRemovals)
{
    const MenuHandle menu = CreateMenu();
    AppendText(menu, 1, "one");
    AppendText(menu, 3, "three");
    CMenuItemInfo two;
    two.mask = Miim::String | Miim::Id;
    two.id = 2;
    two.text = const_cast<char*>("two");
    ASSERT_TRUE(InsertMenuItem(menu, 1, true, two));
    CMenuItemInfo zero;
    zero.mask = Miim::String | Miim::Id;
    zero.text = const_cast<char*>("zero");
    // Taken as a position, 1 would put "zero" between "one" and "two". Finding it at position 0
    // afterwards shows that the number was read as an id.
    ASSERT_TRUE(InsertMenuItem(menu, 1, false, zero));  // before the item with id 1
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(ItemText(menu, 0), "zero");
    EXPECT_EQ(ItemText(menu, 2), "two");

    ASSERT_TRUE(RemoveMenu(menu, 0, Mf::ByPosition));
    // After the first removal "three" is at position 2 and there is no position 3, so this call
    // can succeed only if 3 is read as a command id.
    ASSERT_TRUE(RemoveMenu(menu, 3, Mf::ByCommand));
    EXPECT_FALSE(RemoveMenu(menu, 2, Mf::ByPosition));
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(ItemText(menu, 0), "one");
    EXPECT_EQ(ItemText(menu, 1), "two");
    EXPECT_TRUE(DestroyMenu(menu));
    // A destroyed menu answers -1, which a caller can tell from the 0 of a menu without items.
    // Destroying the same handle again fails.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(DestroyMenu(menu));
}

// EnableMenuItem returns the enabled state from before the call, or -1 if there is no such item.
// It changes that part of the state alone: the check mark set at the start survives both enabling
// and greying.
TEST(MenuTest, StatesChangeAndEnableMenuItemAnswersTheFormerOne)
{
    const MenuHandle menu = CreatePopupMenu();
    AppendText(menu, 1, "one");
    CMenuItemInfo state;
    state.mask = Miim::State;
    state.state = Mfs::Checked | Mfs::Grayed;
    ASSERT_TRUE(SetMenuItemInfo(menu, 0, true, state));
    EXPECT_EQ(ItemState(menu, 0), Mfs::Checked | Mfs::Grayed);
    EXPECT_EQ(EnableMenuItem(menu, 1, Mf::ByCommand | Mf::Enabled), 3);
    EXPECT_EQ(ItemState(menu, 0), Mfs::Checked);
    EXPECT_EQ(EnableMenuItem(menu, 0, Mf::ByPosition | Mf::Grayed), 0);
    // The check mark is still set here, so the mask leaves just the grey bits to compare.
    EXPECT_EQ(ItemState(menu, 0) & Mfs::Grayed, Mf::Grayed);
    EXPECT_EQ(EnableMenuItem(menu, 5, Mf::ByPosition), -1);
    DestroyMenu(menu);
}

// Builds menu holding middle, which holds inner, with kept beside middle. Destruction must reach
// inner two levels down, while RemoveMenu takes out the item and leaves its sub-menu alive and in
// the caller's hands.
TEST(MenuTest, DestroyingAMenuDestroysItsSubMenusAndRemovingKeepsThem)
{
    const MenuHandle menu = CreatePopupMenu();
    const MenuHandle middle = CreatePopupMenu();
    const MenuHandle inner = CreatePopupMenu();
    const MenuHandle kept = CreatePopupMenu();
    AppendText(inner, 1, "deep");
    AppendSubMenu(middle, inner, "inner");
    AppendSubMenu(menu, middle, "middle");
    AppendSubMenu(menu, kept, "kept");
    // Position 1 is the item that opens kept; middle is at position 0 and stays attached.
    ASSERT_TRUE(RemoveMenu(menu, 1, Mf::ByPosition));

    // A menu cannot be put inside itself, directly or through a sub-menu.
    CMenuItemInfo loop;
    loop.mask = Miim::SubMenu;
    loop.subMenu = menu;
    // The menu already holds inner by way of middle, so this would close a ring, and a walk down
    // the sub-menus would have no end. Both inserting and changing an item must refuse it. The
    // item "deep" exists at position 0, so the refused change is not due to a missing item.
    EXPECT_FALSE(InsertMenuItem(inner, 0, true, loop));
    EXPECT_FALSE(SetMenuItemInfo(inner, 0, true, loop));

    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(middle));
    EXPECT_FALSE(IsMenu(inner));
    EXPECT_TRUE(IsMenu(kept));
    // Once removed, kept has no parent to destroy it, so the test must do it.
    EXPECT_TRUE(DestroyMenu(kept));
}

// A single ampersand marks the next character as the mnemonic and is dropped, a doubled one shows
// as one, and a tab starts the shortcut. In "Sa&ve&&\tCtrl+S" this gives 'v', "Save&" and
// "Ctrl+S". With two marks, as in "&a&b", the first wins. An ampersand at the end has nothing to
// mark and stays visible.
TEST(MenuTest, LabelsKeepTheMnemonicAndShortcutConventions)
{
    const struct
    {
        const char* text;
        const char* shown;
        const char* shortcut;
        char mnemonic;
    } kCases[] = {
        {"&Open", "Open", "", 'O'},
        {"Save && Quit", "Save & Quit", "", 0},
        {"Sa&ve&&\tCtrl+S", "Save&", "Ctrl+S", 'v'},
        {"&a&b", "ab", "", 'a'},
        {"end&", "end&", "", 0},
        {"", "", "", 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        const CMenuLabel label = ParseMenuText(c.text);
        EXPECT_EQ(label.shown, c.shown);
        EXPECT_EQ(label.shortcut, c.shortcut);
        EXPECT_EQ(label.mnemonic, c.mnemonic);
    }
}

TEST(MenuTest, WindowsHaveNoMenuBar)
{
    EXPECT_EQ(GetMenu(kNoWindow), kNoMenu);
}

// A popup menu of "Open" (id 1), a separator, a greyed "Close" (id 3) and a sub-menu "Recent"
// holding "a.txt" (id 10) and "b.txt" (id 11), owned by a window of the test.
class PopupMenuTest : public CWindowTest
{
protected:
    // The choices in the tests are written as positions and depend on this order: 0 is "Open", 1
    // the separator, 2 "Close" and 3 "Recent", with "a.txt" at 0 and "b.txt" at 1 inside it.
    // Adding an item anywhere but at the end shifts them.
    void SetUp() override
    {
        CWindowTest::SetUp();
        owner = MakeWindow(Style::Overlapped, kNoWindow);
        menu = CreatePopupMenu();
        recent = CreatePopupMenu();
        AppendText(menu, 1, "&Open\tCtrl+O");
        AppendSeparator(menu);
        AppendText(menu, 3, "Close");
        EnableMenuItem(menu, 3, Mf::ByCommand | Mf::Grayed);
        AppendText(recent, 10, "a.txt");
        AppendText(recent, 11, "b.txt");
        AppendSubMenu(menu, recent, "Recent");
    }

    void TearDown() override
    {
        // Recent is attached to menu and goes with it, so it is not destroyed separately.
        DestroyMenu(menu);
        CWindowTest::TearDown();
    }

    // Switches the menu from posting Msg::Command with an id to posting Msg::MenuCommand with a
    // position. The style is set on the outer menu alone, yet it also governs choices made in its
    // sub-menu "Recent".
    void NotifyByPosition()
    {
        CMenuInfo info;
        info.mask = Mim::Style;
        info.style = Mns::NotifyByPos;
        ASSERT_TRUE(SetMenuInfo(menu, info));
    }

    // Tracks the menu with the chooser answering choice; answers what TrackPopupMenu returned
    // and fills posted with what reached the owner's queue.
    int Track(MenuChoice choice, std::vector<CMessage>& posted)
    {
        // The chooser keeps a copy of the request in shown, so a test can look at what the menu
        // offered after tracking has ended.
        Headless::SetMenuChooser(
            [this, choice](const CMenuRequest& request)
            {
                shown = request;
                return choice;
            });
        const int result = TrackPopupMenu(menu, Tpm::RightButton, 30, 40, 0, owner, nullptr);
        CMessage message;
        // Empties the owner's queue and keeps just the two kinds of message a menu choice can
        // post. Because the messages are removed, a second Track in the same test does not meet
        // those of the first.
        while (PeekMessage(message, owner, 0, 0, Peek::Remove))
            if (message.id == Msg::Command || message.id == Msg::MenuCommand)
                posted.push_back(message);
        return result;
    }

    WindowHandle owner = kNoWindow;
    MenuHandle menu = kNoMenu;
    MenuHandle recent = kNoMenu;
    CMenuRequest shown;
};

TEST_F(PopupMenuTest, TheChooserSeesItemsTextsAndStates)
{
    std::vector<CMessage> posted;
    // An empty choice cancels the menu. The answer does not matter here, since the test looks at
    // the request alone.
    Track({}, posted);
    EXPECT_EQ(shown.owner, owner);
    EXPECT_EQ(shown.point, (CPoint{30, 40}));
    EXPECT_EQ(shown.flags, Tpm::RightButton);
    ASSERT_EQ(shown.items.size(), 4u);
    EXPECT_EQ(shown.items[0].text, "&Open\tCtrl+O");
    EXPECT_EQ(shown.items[1].type, Mft::Separator);
    EXPECT_EQ(shown.items[2].state, Mf::Grayed);
    ASSERT_TRUE(shown.items[3].hasSubMenu);
    ASSERT_EQ(shown.items[3].subItems.size(), 2u);
    EXPECT_EQ(shown.items[3].subItems[1].id, 11u);
}

// A choice is a path of positions, one for each level. {3, 1} goes through "Recent" to "b.txt", so
// the message carries 1 and the handle of recent: the position has meaning only together with the
// menu that holds it.
TEST_F(PopupMenuTest, NotifyByPositionPostsThePositionAndTheHoldingMenu)
{
    NotifyByPosition();
    const struct
    {
        MenuChoice choice;
        WParam position;
        MenuHandle holder;
    } kCases[] = {
        {{0}, 0, menu},
        {{3, 1}, 1, recent},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.position);
        std::vector<CMessage> posted;
        // Without Tpm::ReturnCmd the result says just that something was chosen, so it is 1 in
        // both cases, whatever the position.
        EXPECT_EQ(Track(c.choice, posted), 1);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].id, Msg::MenuCommand);
        EXPECT_EQ(posted[0].wParam, c.position);
        EXPECT_EQ(posted[0].lParam, static_cast<LParam>(c.holder));
    }
}

TEST_F(PopupMenuTest, OtherMenusPostTheCommandId)
{
    std::vector<CMessage> posted;
    // NotifyByPosition is not called, so the path {3, 0} to "a.txt" posts its id 10 and no menu
    // handle.
    EXPECT_EQ(Track({3, 0}, posted), 1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, Msg::Command);
    EXPECT_EQ(posted[0].wParam, 10u);
    EXPECT_EQ(posted[0].lParam, 0);
}

// A path counts only if each step but the last opens a sub-menu and the last lands on an enabled
// item that can be chosen. {3, 2} fails because "Recent" ends at position 1, and {0, 0} because
// "Open" has no sub-menu. A refused path looks to the caller just like a cancel: 0 and no message.
TEST_F(PopupMenuTest, CancelsAndRefusedChoicesPostNothing)
{
    NotifyByPosition();
    const struct
    {
        const char* what;
        MenuChoice choice;
    } kCases[] = {
        {"cancel", {}},
        {"greyed item", {2}},
        {"separator", {1}},
        {"sub-menu opener", {3}},
        {"past the end", {4}},
        {"past the end of the sub-menu", {3, 2}},
        {"a step beyond an item", {0, 0}},
        {"negative", {-1}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<CMessage> posted;
        EXPECT_EQ(Track(c.choice, posted), 0);
        EXPECT_TRUE(posted.empty());
    }
}

// FindMenuChoice turns labels into the path of positions a chooser returns. It compares the shown
// part of the text, so "Open" matches and the raw "&Open\tCtrl+O" does not. If a label is missing
// at any level the path is empty, which a menu takes as a cancel.
TEST_F(PopupMenuTest, ChoicesAreFoundByTheLabelsShown)
{
    std::vector<CMessage> posted;
    // Tracked just to fill shown with the items that are searched below.
    Track({}, posted);
    const struct
    {
        std::vector<std::string> labels;
        MenuChoice choice;
    } kCases[] = {
        {{"Open"}, {0}},
        {{"Recent", "b.txt"}, {3, 1}},
        {{"Recent", "c.txt"}, {}},
        {{"&Open\tCtrl+O"}, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.labels.back());
        EXPECT_EQ(Headless::FindMenuChoice(shown.items, c.labels), c.choice);
    }
}

TEST_F(PopupMenuTest, ReturnCmdAnswersTheIdAndPostsNothing)
{
    Headless::SetMenuChooser([](const CMenuRequest&) { return MenuChoice{3, 1}; });
    // With Tpm::ReturnCmd the result is the id of the chosen item, 11 for "b.txt", in place of the
    // plain 1, and the owner's queue stays empty.
    EXPECT_EQ(TrackPopupMenu(menu, Tpm::ReturnCmd, 0, 0, 0, owner, nullptr), 11);
    CMessage message;
    EXPECT_FALSE(PeekMessage(message, owner, 0, 0, Peek::Remove));
}

// No chooser is set here, so the menu has no answer. The reporter is told what was shown, and
// tracking then ends as a cancel does, with 0.
TEST_F(PopupMenuTest, AnUnscriptedMenuIsReportedAndCancelled)
{
    std::vector<std::string> reports;
    Headless::SetUnscriptedReporter([&](const std::string& what) { reports.push_back(what); });
    EXPECT_EQ(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "a popup menu");
}

// The state of the Close item in the system menu decides whether the close box works. The test
// greys it, presses the box, enables it and presses again.
TEST_F(CWindowTest, AGreyedCloseCommandLeavesTheWindowOpen)
{
    const WindowHandle window =
        MakeWindow(Style::OverlappedWindow | Style::Visible, kNoWindow, {40, 40, 240, 140});
    const MenuHandle systemMenu = GetSystemMenu(window, false);
    ASSERT_NE(systemMenu, kNoMenu);
    // Asking again must give the same menu. Otherwise greying an item through one handle would be
    // lost on the next call.
    EXPECT_EQ(GetSystemMenu(window, false), systemMenu);
    EXPECT_EQ(GetSystemMenu(MakeWindow(Style::Popup, kNoWindow), false), kNoMenu);

    EXPECT_EQ(EnableMenuItem(systemMenu, SysCommand::Close, Mf::ByCommand | Mf::Grayed), 0);
    // PressCloseBox answers true whether or not the window closes, so IsWindow is what tells the
    // two presses apart.
    EXPECT_TRUE(Headless::PressCloseBox(window));
    EXPECT_TRUE(IsWindow(window));

    EnableMenuItem(systemMenu, SysCommand::Close, Mf::ByCommand | Mf::Enabled);
    EXPECT_TRUE(Headless::PressCloseBox(window));
    EXPECT_FALSE(IsWindow(window));
    // The menu of a window that is gone is destroyed on the next look.
    GetSystemMenu(kNoWindow, false);
    EXPECT_FALSE(IsMenu(systemMenu));
}

} // namespace
} // namespace Platform
