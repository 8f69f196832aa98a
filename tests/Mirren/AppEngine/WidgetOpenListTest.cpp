// Open lists: entries run in order once the list is open, succeeded ones once, failed ones again;
// child lists follow their parent; the open commands create widgets and stack siblings in the
// order they were queued.
#include "Mirren/AppEngine/OpenCommands.h"
#include "Mirren/AppEngine/WidgetOpenList.h"

#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Appends its name to the log when run and answers the result it points at.
class COpenListRecordedCommand final : public Core::TIReturnCommand<bool>
{
public:
    // Both log and result are kept by reference, so a test can change a bool after the command is
    // queued and the next run answers the new value. Whatever is passed must outlive the list.
    COpenListRecordedCommand(std::vector<std::string>& log, std::string name, const bool& result)
        : log(log), name(std::move(name)), result(result)
    {
    }
    bool Execute() override
    {
        // The name is logged before the result is answered, so a failed run shows in the log just
        // as a succeeded one does.
        log.push_back(name);
        return result;
    }

private:
    std::vector<std::string>& log;
    std::string name;
    const bool& result;
};

class WidgetOpenListTest : public ::testing::Test
{
protected:
    // Pass a lasting bool such as a fixture member here. A literal would bind to a temporary that
    // is gone by the time the command runs.
    void Add(CWidgetOpenList& list, const char* name, const bool& result)
    {
        list.AddCommand(new COpenListRecordedCommand(log, name, result));
    }

    std::vector<std::string> log;
    const bool succeeds = true;
    bool secondResult = false;
};

TEST_F(WidgetOpenListTest, SucceededEntriesRunOnceAndFailedOnesAgain)
{
    CWidgetOpenList list;
    Add(list, "a", succeeds);
    Add(list, "b", secondResult);
    Add(list, "c", succeeds);
    EXPECT_TRUE(log.empty()) << "adding runs nothing";

    // The failure of "b" makes the whole run false but does not stop it: "c" still runs after it.
    // With "a" and "c" done, the second run has only "b" left.
    EXPECT_FALSE(list.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));

    log.clear();
    secondResult = true;
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));

    log.clear();
    EXPECT_TRUE(list.Execute());
    EXPECT_TRUE(log.empty());

    // Reset makes the done entries pending again, so all three run once more, although the run
    // before had nothing left to do.
    list.Reset();
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(WidgetOpenListTest, AClosedListRunsNothingAndAnOpenEmptyOneSucceeds)
{
    CWidgetOpenList empty;
    EXPECT_TRUE(empty.IsOpen());
    EXPECT_TRUE(empty.Execute());
    EXPECT_TRUE(empty.RunNext());
    // Being empty counts as success only while the list is open; closed, the same list answers
    // false to both calls.
    empty.SetOpen(false);
    EXPECT_FALSE(empty.Execute());
    EXPECT_FALSE(empty.RunNext());

    CWidgetOpenList closed(false);
    Add(closed, "a", succeeds);
    EXPECT_FALSE(closed.Execute());
    EXPECT_FALSE(closed.RunNext());
    EXPECT_TRUE(log.empty());
    closed.SetOpen(true);
    EXPECT_TRUE(closed.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(WidgetOpenListTest, RunNextRunsOnlyTheFirstPendingEntry)
{
    CWidgetOpenList list;
    Add(list, "a", secondResult);
    Add(list, "b", succeeds);
    // RunNext does not skip a failed entry. "a" is tried twice and "b" waits, unlike Execute,
    // which goes past a failure. Once secondResult is true, one call finishes "a" and the next one
    // runs "b".
    EXPECT_FALSE(list.RunNext());
    EXPECT_FALSE(list.RunNext());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
    secondResult = true;
    EXPECT_TRUE(list.RunNext());
    EXPECT_TRUE(list.RunNext());
    EXPECT_TRUE(list.RunNext()) << "every entry done";
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a", "b"}));
}

TEST_F(WidgetOpenListTest, AChildListRunsAtOnceInAnOpenListAndFollowsItsState)
{
    CWidgetOpenList child(false);
    Add(child, "child", succeeds);

    CWidgetOpenList closedParent(false);
    closedParent.AddChildList(&child);
    EXPECT_TRUE(log.empty()) << "a closed parent waits";
    // Opening the parent opens the child, which was built closed, but its entry runs only with the
    // parent's Execute.
    closedParent.SetOpen(true);
    EXPECT_TRUE(child.IsOpen()) << "the open state is passed on";
    EXPECT_TRUE(closedParent.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"child"}));
    closedParent.RemoveChildList(&child);
    EXPECT_EQ(closedParent.GetCount(), 0u);

    log.clear();
    // The child's entry was done under the first parent. Without this reset it would not be
    // pending, and adding the child to the open parent would log nothing.
    child.Reset();
    CWidgetOpenList openParent;
    Add(openParent, "first", succeeds);
    openParent.AddChildList(&child);
    EXPECT_EQ(log, (std::vector<std::string>{"child"})) << "an open parent runs the child at once";
    // The child list is entry 1 of the parent, after "first". That command is still pending, since
    // adding a plain command runs nothing even in an open list.
    EXPECT_TRUE(openParent.IsOpen(1));

    log.clear();
    openParent.Reset();
    EXPECT_FALSE(child.IsOpen(0)) << "reset reaches the child";
    // Closing and reopening the parent takes the child along. As the reset made both pending,
    // Execute now runs them in the order they were added, "first" before "child".
    openParent.SetOpen(false);
    EXPECT_FALSE(child.IsOpen());
    openParent.SetOpen(true);
    EXPECT_TRUE(openParent.Execute());
    EXPECT_EQ(log, (std::vector<std::string>{"first", "child"}));
    openParent.RemoveChildList(&child);
}

TEST_F(WidgetOpenListTest, QueuedSiblingsAreCreatedAndStackedInQueueOrder)
{
    Corvex::Testing::CLightWidgetHarness harness({200, 100});
    GUI::CLightWidgetAdapter& parent = harness.GetAdapter();
    ASSERT_TRUE(parent.IsCreated());
    auto* firstRoot = new GUI::LightWidgets::CGraphicsLightWidget(
        new Graphics::CColorDrawer(Core::CColor(1, 2, 3), true), 1);
    auto* secondRoot = new GUI::LightWidgets::CGraphicsLightWidget(
        new Graphics::CColorDrawer(Core::CColor(4, 5, 6), true), 1);
    GUI::CLightWidgetAdapter first(firstRoot, 1);
    GUI::CLightWidgetAdapter second(secondRoot, 1);

    CWidgetOpenList list;
    list.AddCommand(new TOpenWidgetCommand<GUI::IWidget>(&first, &parent, nullptr));
    // The third argument names the sibling to stack after. The command for second relies on first
    // having been created by the entry before it, which is why the order in the queue matters.
    list.AddCommand(new TOpenWidgetCommand<GUI::IWidget>(&second, &parent, &first));
    EXPECT_FALSE(first.IsCreated());
    EXPECT_TRUE(list.Execute());
    ASSERT_TRUE(first.IsCreated());
    ASSERT_TRUE(second.IsCreated());

    // Walks the native children from the top of the z-order down, so the vector holds the real
    // stacking and not the order of the adapters.
    std::vector<Platform::WindowHandle> stacked;
    for (Platform::WindowHandle at =
             Platform::GetWindow(parent.GetNativeHandle(), Platform::Gw::Child);
         at != Platform::kNoWindow; at = Platform::GetWindow(at, Platform::Gw::HwndNext))
        stacked.push_back(at);
    EXPECT_EQ(stacked, (std::vector<Platform::WindowHandle>{first.GetNativeHandle(),
                                                            second.GetNativeHandle()}));
    first.Destroy();
    second.Destroy();
}

TEST_F(WidgetOpenListTest, AWindowCommandCreatesTheWindowWithItsOwner)
{
    Corvex::Testing::CLightWidgetHarness harness({200, 100});
    Corvex::Testing::CLightWidgetHostWindow popup;
    TOpenWindowCommand<GUI::IWindow> command(&popup, &harness.GetWindow());
    EXPECT_TRUE(command.Execute());
    ASSERT_TRUE(popup.IsCreated());
    // The popup is a top-level window, for which GetParent answers the owner.
    EXPECT_EQ(Platform::GetParent(popup.GetNativeHandle()), harness.GetWindow().GetNativeHandle());
    // A command without a window answers false when it is executed.
    TOpenWindowCommand<GUI::IWindow> withoutWindow(nullptr, &harness.GetWindow());
    EXPECT_FALSE(withoutWindow.Execute());
    popup.Destroy();
}

} // namespace
} // namespace Mirren::AppEngine
