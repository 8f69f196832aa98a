// Menus against the headless desktop's scripted menu chooser: labels as the native menu holds
// them, choices in sub-menus, cancels, action items following their action, emptying, and menu
// commands that carry no record of ours.
#include "Mirren/GUI/Menu.h"

#include "GuiTestSupport.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Platform/DialogProvider.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/Menu.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace
{

// An action that counts its runs and tells when it is deleted.
class CMenuTestAction : public DataModel::Objects::CAction
{
public:
    // The base class is built first and gets a command bound to this object before the runs
    // reference is set. The command must therefore not run until construction is over.
    CMenuTestAction(const char* name, int& runs, bool* isDeleted = nullptr)
        : CAction(new Core::TCommand<CMenuTestAction>(this, &CMenuTestAction::Run), true),
          runs(runs), isDeleted(isDeleted)
    {
        GetWritableInfo().SetName(name);
    }
    ~CMenuTestAction() override
    {
        if (isDeleted != nullptr)
            *isDeleted = true;
    }

private:
    void Run() { ++runs; }

    int& runs;
    bool* isDeleted;
};

// Counts the notifications of one event provider.
struct CMenuTestCounter
{
    void Count() { ++count; }
    int count = 0;
    // The command holds this counter's address, so a counter must stay where it is while it
    // listens. It does not remove itself: each test takes it off the provider before it goes out
    // of scope.
    Core::TCommand<CMenuTestCounter> command{this, &CMenuTestCounter::Count};
};

class MenuTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        // The menus are tracked for this window and their messages arrive here, which is where the
        // tests spy on them. If it cannot be made, the fatal assertion in SetUp keeps the test
        // body from running.
        owner = MakeWindow(Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow,
            100, 100, 300, 200);
        ASSERT_NE(owner, Platform::kNoWindow);
    }

    // The native text and state of the item at position.
    static std::string GetItemText(const IMenu& menu, int position)
    {
        // Zeroed, so that a failed query is reported once by the check below and then gives an
        // empty string instead of stray bytes. The returned string is a copy, as the buffer ends
        // with the call.
        char buffer[256] = {};
        Platform::CMenuItemInfo info;
        info.mask = Platform::Miim::String;
        info.text = buffer;
        info.textSize = sizeof buffer;
        EXPECT_TRUE(Platform::GetMenuItemInfo(menu.GetNativeHandle(),
            static_cast<std::uint32_t>(position), true, info));
        return buffer;
    }
    static std::uint32_t GetItemState(const IMenu& menu, int position)
    {
        Platform::CMenuItemInfo info;
        info.mask = Platform::Miim::State;
        EXPECT_TRUE(Platform::GetMenuItemInfo(menu.GetNativeHandle(),
            static_cast<std::uint32_t>(position), true, info));
        return info.state;
    }
    // The cast is right just for items added through the menu classes. A separator gives null, and
    // an item inserted natively may carry data that is no record at all.
    static CMenuBase::CItemData* GetRecord(const IMenu& menu, int position)
    {
        Platform::CMenuItemInfo info;
        info.mask = Platform::Miim::Data;
        EXPECT_TRUE(Platform::GetMenuItemInfo(menu.GetNativeHandle(),
            static_cast<std::uint32_t>(position), true, info));
        return reinterpret_cast<CMenuBase::CItemData*>(info.data);
    }

    // Tracks the popup with the chooser picking the item of those labels, and keeps what it was
    // shown.
    int TrackChoosing(CPopupMenu& popup, std::vector<std::string> labels)
    {
        // The labels are a path from the outermost menu inwards, as in {"More", "Chosen"}. An
        // empty path answers a default choice, which stands for a cancel. The labels are captured
        // by value, so the chooser does not depend on this call's parameter.
        Platform::Headless::SetMenuChooser(
            [this, labels](const Platform::CMenuRequest& request)
            {
                shown = request;
                return labels.empty() ? Platform::MenuChoice{}
                                      : Platform::Headless::FindMenuChoice(request.items, labels);
            });
        return popup.Track(owner, Core::C2DPoint(40, 50));
    }

    Platform::WindowHandle owner = Platform::kNoWindow;
    Platform::CMenuRequest shown;
};

TEST_F(MenuTest, LabelsReachTheNativeMenuWithDoubledAmpersandsAndShortcuts)
{
    int runs = 0;
    CMenuTestAction save("Save & Close", runs);
    CPopupMenu popup;
    CMenu sub("Tone & Colour");
    // Each call answers the new item's position. Separators, sub-menus and items without text
    // count too, so the seven calls give 0 to 6.
    EXPECT_EQ(popup.AddTextItem("Open", "O"), 0);
    EXPECT_EQ(popup.AddTextItem("Salt & Pepper", nullptr), 1);
    EXPECT_EQ(popup.AddTextItem(nullptr, nullptr), 2);
    EXPECT_EQ(popup.AddItem(&save, false, "s"), 3);
    EXPECT_EQ(popup.AddSeparator(), 4);
    EXPECT_EQ(popup.AddSubMenu(&sub, false), 5);
    EXPECT_EQ(popup.AddTextItem("Plain", ""), 6);

    // A native menu reads a single ampersand as the mark of a mnemonic and a tab as the start of
    // the shortcut column, hence the doubling and the \t. An empty shortcut behaves like a null
    // one and adds no tab. Position 4 is left out because a separator has no text.
    const struct
    {
        int position;
        const char* text;
    } kCases[] = {
        {0, "Open\tCtrl+O"},
        {1, "Salt && Pepper"},
        {2, ""},
        // No accelerator table in the process: the shortcut adds nothing.
        {3, "Save && Close"},
        {5, "Tone && Colour"},
        {6, "Plain"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(GetItemText(popup, c.position), c.text);
    }
    EXPECT_EQ(GetRecord(popup, 3)->acceleratorId, -1);
    // This mark tells the menu's own records from other item data; the test with foreign data puts
    // a different value in its record and gets -1.
    EXPECT_EQ(GetRecord(popup, 3)->magic, 0x49746D44u);
    // A separator has no record, so code that walks the items has to expect null here.
    EXPECT_EQ(GetRecord(popup, 4), nullptr);
    EXPECT_EQ(popup.GetItemCount(), 7);
    popup.Disconnect(false);

    // What the person sees: one ampersand, no mnemonic.
    const Platform::CMenuLabel seen = Platform::ParseMenuText(GetItemText(popup, 1));
    EXPECT_EQ(seen.shown, "Salt & Pepper");
    EXPECT_EQ(seen.mnemonic, 0);
}

TEST_F(MenuTest, AChoiceInASubMenuRunsItsActionOnceAndNotifiesEveryEnclosingMenu)
{
    int runs = 0;
    int otherRuns = 0;
    CPopupMenu popup;
    auto* const sub = new CMenu("More");
    sub->AddTextItem("First", nullptr);
    // Both actions are handed over with true and go when their menu does. The counters they refer
    // to are declared before the popup, so they outlive the actions.
    sub->AddItem(new CMenuTestAction("Other", otherRuns), true, nullptr);
    sub->AddItem(new CMenuTestAction("Chosen", runs), true, nullptr);
    popup.AddTextItem("Top", nullptr);
    popup.AddSubMenu(sub, true);
    CMenuTestCounter popupSelections;
    CMenuTestCounter subSelections;
    popup.GetSelectionEvents().AddListener(popupSelections.command);
    sub->GetSelectionEvents().AddListener(subSelections.command);

    // The answer is the position inside the sub-menu that holds the item: First is 0, Other 1,
    // Chosen 2. In the popup itself, More stands at position 1.
    EXPECT_EQ(TrackChoosing(popup, {"More", "Chosen"}), 2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(otherRuns, 0);
    EXPECT_EQ(subSelections.count, 1);
    EXPECT_EQ(popupSelections.count, 1);
    // The desktop is not DPI aware: the menu opens at the point itself.
    EXPECT_EQ(shown.point, (Platform::CPoint{40, 50}));
    EXPECT_EQ(shown.owner, owner);

    // A plain item answers its position and runs nothing.
    EXPECT_EQ(TrackChoosing(popup, {"Top"}), 0);
    EXPECT_EQ(runs, 1);
    // The popup hears choices at both levels, so it is now at 2, while the sub-menu stays at 1
    // because this choice was made outside it.
    EXPECT_EQ(popupSelections.count, 2);
    EXPECT_EQ(subSelections.count, 1);
    // The counters were declared after the popup and die before it, so they have to leave first.
    // The sub-menu pointer is still good here, since the popup that owns it is alive.
    popup.GetSelectionEvents().RemoveListener(popupSelections.command);
    sub->GetSelectionEvents().RemoveListener(subSelections.command);
}

TEST_F(MenuTest, ACancelAnswersMinusOneAndNotifiesNothing)
{
    int runs = 0;
    CMenuTestAction action("Run", runs);
    CPopupMenu popup;
    popup.AddItem(&action, false, nullptr);
    CMenuTestCounter selections;
    popup.GetSelectionEvents().AddListener(selections.command);
    const Platform::Headless::CMessageSpy spy(owner);

    EXPECT_EQ(TrackChoosing(popup, {}), -1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(selections.count, 0);
    const std::vector<Platform::MessageId> ids = spy.GetIds(owner);
    // Looking at the messages tells a cancel from a choice that was refused later: both answer -1,
    // but a choice of foreign item data does send one menu command to the owner.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), Platform::Msg::MenuCommand), 0);
    popup.GetSelectionEvents().RemoveListener(selections.command);
    popup.Disconnect(false);
}

TEST_F(MenuTest, AnActionItemFollowsItsActionUntilDisconnected)
{
    int runs = 0;
    CMenuTestAction action("Undo", runs);
    // Disabled before it is added, so the first check shows that a new item takes over the
    // action's current state, and the next one that it follows later changes.
    action.SetEnabled(false);
    CPopupMenu popup;
    ASSERT_EQ(popup.AddItem(&action, false, nullptr), 0);
    EXPECT_EQ(GetItemState(popup, 0) & Platform::Mfs::Grayed, Platform::Mfs::Grayed);

    action.SetEnabled(true);
    EXPECT_EQ(GetItemState(popup, 0) & Platform::Mfs::Grayed, 0u);
    ASSERT_TRUE(popup.SetItemState(0, true));
    action.SetEnabled(false);
    // Greying keeps the check mark.
    EXPECT_EQ(GetItemState(popup, 0), Platform::Mfs::Grayed | Platform::Mfs::Checked);
    // A greyed item cannot be chosen: the choice is refused and nothing runs.
    EXPECT_EQ(TrackChoosing(popup, {"Undo"}), -1);
    EXPECT_EQ(runs, 0);

    // Disconnecting leaves the item as it last was. It was grey, so enabling the action now must
    // not clear the grey; the record also stays in place, just marked as not connected.
    popup.Disconnect(false);
    action.SetEnabled(true);
    EXPECT_EQ(GetItemState(popup, 0) & Platform::Mfs::Grayed, Platform::Mfs::Grayed);
    EXPECT_FALSE(GetRecord(popup, 0)->isConnected);
}

TEST_F(MenuTest, DisconnectReachesSubMenusOnlyWhenRecursive)
{
    int runs = 0;
    CMenuTestAction action("Deep", runs);
    CPopupMenu popup;
    CMenu sub("Sub");
    sub.AddItem(&action, false, nullptr);
    popup.AddSubMenu(&sub, false);

    // The two greyed checks below prove opposite things. After the plain call, disabling the
    // action still greys the sub-menu's item, so the link lives. After the recursive call,
    // enabling it leaves the item grey, so the link is gone.
    popup.Disconnect(false);
    action.SetEnabled(false);
    EXPECT_EQ(GetItemState(sub, 0) & Platform::Mfs::Grayed, Platform::Mfs::Grayed);

    popup.Disconnect(true);
    action.SetEnabled(true);
    EXPECT_EQ(GetItemState(sub, 0) & Platform::Mfs::Grayed, Platform::Mfs::Grayed);
}

TEST_F(MenuTest, RemoveAllEmptiesSubMenusOnlyWhenRecursive)
{
    for (const bool isRecursive : {false, true})
    {
        SCOPED_TRACE(isRecursive);
        int runs = 0;
        bool isOwnedActionDeleted = false;
        bool isDeepActionDeleted = false;
        CMenuTestAction kept("Kept", runs);
        CMenu borrowed("Borrowed");
        borrowed.AddTextItem("Stays?", nullptr);
        auto* const owned = new CMenu("Owned");
        owned->AddItem(new CMenuTestAction("Deep", runs, &isDeepActionDeleted), true, nullptr);
        CPopupMenu popup;
        popup.AddItem(new CMenuTestAction("Owned", runs, &isOwnedActionDeleted), true, nullptr);
        popup.AddItem(&kept, false, nullptr);
        popup.AddSubMenu(&borrowed, false);
        popup.AddSubMenu(owned, true);
        popup.AddSeparator();

        // What the popup owns is deleted in both rounds, including the owned sub-menu and the
        // action inside it. The flag matters just for the borrowed sub-menu, which keeps its one
        // item when false and is emptied when true.
        popup.RemoveAll(isRecursive);
        EXPECT_EQ(popup.GetItemCount(), 0);
        EXPECT_TRUE(isOwnedActionDeleted);
        EXPECT_TRUE(isDeepActionDeleted);
        EXPECT_EQ(borrowed.GetItemCount(), isRecursive ? 0 : 1);
        // Emptying a borrowed menu must not destroy it: its owner still holds it, so the native
        // handle has to stay valid in both rounds.
        EXPECT_TRUE(Platform::IsMenu(borrowed.GetNativeHandle()));
        // The borrowed action is no longer followed.
        kept.SetEnabled(false);

        // The emptied menu takes new items from position 0.
        EXPECT_EQ(popup.AddTextItem("Again", nullptr), 0);
        // Choosing the new item shows that the emptied menu can still be tracked and that its
        // positions match again.
        EXPECT_EQ(TrackChoosing(popup, {"Again"}), 0);
    }
}

TEST_F(MenuTest, ACommandForItemDataOfAnotherKindIsDispatchedAndAnswersMinusOne)
{
    struct
    {
        std::uint32_t magic = 0x12345678;
    } foreign;
    CPopupMenu popup;
    popup.AddTextItem("Ours", nullptr);
    Platform::CMenuItemInfo info;
    // The mask names the fields that count. These items go straight into the native menu, past the
    // popup's own methods, so they get no record from it.
    info.mask = Platform::Miim::FType | Platform::Miim::String | Platform::Miim::Data;
    // The text field is a writable pointer because GetItemText uses the same structure to receive
    // text; here it just supplies a literal.
    info.text = const_cast<char*>("Theirs");
    info.data = reinterpret_cast<std::uintptr_t>(&foreign);
    ASSERT_TRUE(Platform::InsertMenuItem(popup.GetNativeHandle(), 1, true, info));
    info.text = const_cast<char*>("Number");
    // A plain number and not an address: a handler that followed it as a pointer to read the mark
    // would most likely crash, so it has to be turned down without that.
    info.data = 7;
    ASSERT_TRUE(Platform::InsertMenuItem(popup.GetNativeHandle(), 2, true, info));
    CMenuTestCounter selections;
    popup.GetSelectionEvents().AddListener(selections.command);

    for (const char* label : {"Theirs", "Number"})
    {
        SCOPED_TRACE(label);
        const Platform::Headless::CMessageSpy spy(owner);
        EXPECT_EQ(TrackChoosing(popup, {label}), -1);
        const std::vector<Platform::MessageId> ids = spy.GetIds(owner);
        // The choice itself went through, so exactly one menu command reached the owner; the -1
        // comes from its handling and not from a cancel.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), Platform::Msg::MenuCommand), 1);
    }
    EXPECT_EQ(selections.count, 0);
    popup.GetSelectionEvents().RemoveListener(selections.command);

    // Here the message itself is of the wrong kind, and its id alone is enough for the handler to
    // answer -1.
    Platform::CMessage other;
    other.id = Platform::Msg::Command;
    EXPECT_EQ(CMenuBase::HandleMenuCommand(other), -1);
}

TEST_F(MenuTest, ItemStatesPastTheEndFail)
{
    CPopupMenu popup;
    popup.AddTextItem("Only", nullptr);
    EXPECT_TRUE(popup.SetItemState(0, true));
    EXPECT_EQ(GetItemState(popup, 0), Platform::Mfs::Checked);
    EXPECT_TRUE(popup.SetItemState(0, false));
    EXPECT_EQ(GetItemState(popup, 0), 0u);
    // With one item, 1 is the first position past the end. Such a position, like -1, answers false
    // and leaves item 0 alone: the last check compares the whole state, so a stray check mark
    // would show beside the grey.
    EXPECT_FALSE(popup.SetItemState(1, true));
    EXPECT_FALSE(popup.EnableItem(1, false));
    EXPECT_FALSE(popup.EnableItem(-1, false));
    EXPECT_TRUE(popup.EnableItem(0, false));
    EXPECT_EQ(GetItemState(popup, 0), Platform::Mfs::Grayed);
}

} // namespace
} // namespace Mirren::GUI
