// The plain drop-down list on the headless desktop: its items and selection, the event of the
// user's picks, and a hidden control that draws nothing until shown.
#include "Mirren/GUI/Widgets/DropDownList.h"

#include "Mirren/Core/Command.h"
#include "Platform/Controls.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Keyboard.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/Headless/Capture.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mirren::GUI::Widgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

// Records the selection each notification finds.
class CSelectionRecorder final : public Core::ICommand
{
public:
    explicit CSelectionRecorder(CDropDownList& list) : list(list) {}
    // Reads the selection at the moment of the notice, so an entry shows what a listener finds
    // then: the new index, not the one before it.
    void Execute() override { seen.push_back(list.GetSelectedIndex()); }

    CDropDownList& list;
    std::vector<int> seen;
};

class DropDownListTest : public ::testing::Test
{
protected:
    DropDownListTest()
    {
        list.SetPosition({10, 10});
        list.GetSelectionChangedEvent().AddListener(recorder);
    }
    // Runs before the members go, so the recorder is taken off the event while both it and the
    // list are alive.
    ~DropDownListTest() override { list.GetSelectionChangedEvent().RemoveListener(recorder); }

    bool CreateWithItems()
    {
        if (!list.CreateInParent(&harness.GetAdapter()))
            return false;
        // Items are added once the window exists, and each text spells the index it is expected
        // at, so index 1 shows as "one".
        for (const char* text : {"zero", "one", "two"})
            list.AddItem(text);
        return true;
    }

    CLightWidgetHarness harness{{200, 100}};
    CDropDownList list;
    CSelectionRecorder recorder{list};
};

TEST_F(DropDownListTest, OnlyTheUsersPicksAreTold)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateWithItems());
    const auto style =
        static_cast<std::uint32_t>(Platform::GetWindowLongPtr(list.GetNativeHandle(), Platform::Gwlp::Style));
    // The kind of list is a number in the two low style bits, so they are compared whole; a test
    // for non-zero would let other kinds pass.
    EXPECT_EQ(style & 0x3u, Platform::Cbs::DropDownList);
    EXPECT_EQ(list.GetItemCount(), 3);
    // An index of -1 means no selection: adding items picks none of them.
    EXPECT_EQ(list.GetSelectedIndex(), -1);

    // A selection set by the program changes the index but must not reach the recorder.
    list.SetSelectedIndex(1);
    harness.Paint();
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    EXPECT_TRUE(recorder.seen.empty());

    // A pick takes two steps, one click to open the list and one on the entry; together they give
    // a single notice.
    Platform::Headless::Click(list.GetNativeHandle());
    harness.Paint();
    Platform::Headless::ClickListEntry(list.GetNativeHandle(), 2);
    harness.Paint();
    EXPECT_EQ(recorder.seen, std::vector<int>{2});

    // An arrow on the closed list is a change too.
    harness.PressKey(Platform::Vk::Up);
    // The arrow moves from index 2 to 1, and the new entry joins the earlier one because the
    // record is not emptied in between.
    EXPECT_EQ(recorder.seen, (std::vector<int>{2, 1}));

    list.ClearItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetSelectedIndex(), -1);
}

TEST_F(DropDownListTest, HiddenAtCreationDrawsNothingUntilShown)
{
    ASSERT_TRUE(harness.IsShown());
    // Hidden before there is a window, so creation has to respect the stored state.
    list.SetVisible(false);
    ASSERT_TRUE(CreateWithItems());
    const Platform::WindowHandle control = list.GetNativeHandle();
    EXPECT_FALSE(Platform::IsWindowVisible(control));
    list.SetSelectedIndex(0);
    // Asks for a repaint of the whole control; while it is hidden, neither this nor the new
    // selection may leave an area waiting to be painted.
    Platform::InvalidateRect(control, nullptr, true);
    EXPECT_FALSE(Platform::GetUpdateRect(control, nullptr, false));

    list.SetVisible(true);
    EXPECT_TRUE(Platform::IsWindowVisible(control));
    // Showing it must mark an area for painting by itself. A paint before this check would use
    // that area up and make it fail.
    EXPECT_TRUE(Platform::GetUpdateRect(control, nullptr, false));
}

// The closed list lets its parent show through and draws the control, with the selected item's
// text, over it.
TEST_F(DropDownListTest, TheClosedListWithASelectionMatchesItsReference)
{
    ASSERT_TRUE(harness.IsShown());
    list.SetSize({120, 24});
    ASSERT_TRUE(CreateWithItems());
    list.SetSelectedIndex(1);
    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(),
        "gui/native-controls/drop-down-list-closed.png", {8, 0.002}));
}

TEST_F(DropDownListTest, TheOpenListMatchesItsReference)
{
    ASSERT_TRUE(harness.IsShown());
    list.SetSize({120, 24});
    ASSERT_TRUE(CreateWithItems());
    list.SetSelectedIndex(1);
    Platform::Headless::Click(list.GetNativeHandle());
    harness.Paint();
    // The open list is a window of its own, so its handle has to be asked of the control. The
    // message is sent, not posted, so the local is filled when the call returns.
    Platform::CComboBoxInfo info;
    Platform::SendMessage(list.GetNativeHandle(), Platform::Cb::GetComboBoxInfo, 0,
        reinterpret_cast<Platform::LParam>(&info));
    ASSERT_NE(info.list, Platform::kNoWindow);
    // Finishes any waiting paint, so the capture below does not catch a half-drawn list.
    Platform::UpdateWindow(info.list);
    const Corvex::Testing::CCapturedImage popup(Platform::Headless::Capture(info.list));
    EXPECT_TRUE(Corvex::Testing::MatchesReference(popup.get(),
        "gui/native-controls/drop-down-list-open.png", {8, 0.002}));
}

} // namespace
} // namespace Mirren::GUI::Widgets
